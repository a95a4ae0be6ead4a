#include "tables/TableCommands.h"

#include "frame/frmMain.h"
#include "tables/frmTableHighFreq.h"
#include "tables/frmTableLowFreq.h"
#include "tables/frmTableMode.h"
#include "tables/frmTableSpeed.h"
#include "tables/frmTableVectors.h"

namespace tables {

void RegisterCommands() {
    frmMain::SetCommand(QStringLiteral("frmTableVectors"),
                        [] { frame::ShowChild<frmTableVectors>(); });
    frmMain::SetCommand(QStringLiteral("frmTableMode"), [] { frame::ShowChild<frmTableMode>(); });
    frmMain::SetCommand(QStringLiteral("frmTableSpeed"), [] { frame::ShowChild<frmTableSpeed>(); });
    frmMain::SetCommand(QStringLiteral("frmTableLowFreq"),
                        [] { frame::ShowChild<frmTableLowFreq>(); });
    frmMain::SetCommand(QStringLiteral("frmTableHighFreq"),
                        [] { frame::ShowChild<frmTableHighFreq>(); });
}

}  // namespace tables
