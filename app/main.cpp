#include "exchange/ExchangeCommands.h"
#include "forms/Application.h"
#include "frame/AddDatabase.h"
#include "frame/DialogCommands.h"
#include "frame/Program.h"
#include "print/PrintDispatch.h"
#include "tables/TableCommands.h"
#include "views/ViewCommands.h"

int main(int argc, char** argv) {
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
