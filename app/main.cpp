#include <QApplication>

#include "forms/Dialogs.h"
#include "frame/Program.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Корванта"));
    forms::installTranslations(app);
    return frame::RunProgram(app);
}
