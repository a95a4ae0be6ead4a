#include "exchange/ExchangeCommands.h"
#include "forms/Application.h"
#include "frame/AddDatabase.h"
#include "frame/DialogCommands.h"
#include "frame/Program.h"
#include "print/PrintDispatch.h"
#include "tables/TableCommands.h"
#include "views/ViewCommands.h"

int main(int argc, char** argv) {
    // The file is compacted while the toolkit starts and the splash comes up.
    if (!frame::BeginCompaction()) return 0;
    forms::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Корванта"));
    frame::InstallDialogCommands();
    tables::RegisterCommands();
    views::RegisterCommands();
    print::RegisterCommands();
    exchange::RegisterCommands();
    frame::InstallMerge();
    return frame::RunProgram(app);
}
