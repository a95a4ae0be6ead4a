#include <QApplication>

#include "exchange/AddDatabase.h"
#include "forms/Dialogs.h"
#include "frame/DialogCommands.h"
#include "frame/Program.h"
#include "print/PrintDispatch.h"
#include "tables/TableCommands.h"
#include "views/ViewCommands.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Корванта"));
    forms::installTranslations(app);
    frame::InstallDialogCommands();
    tables::RegisterCommands();
    views::RegisterCommands();
    print::RegisterCommands();
    exchange::RegisterCommands();
    return frame::RunProgram(app);
}
