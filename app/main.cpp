#include <QApplication>

#include "forms/Dialogs.h"
#include "frame/Program.h"
#include "print/PrintDispatch.h"
#include "tables/TableCommands.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Корванта"));
    forms::installTranslations(app);
    tables::RegisterCommands();
    print::RegisterCommands();
    return frame::RunProgram(app);
}
