#include "forms/Application.h"
#include "frame/DialogCommands.h"
#include "frame/Program.h"

int main(int argc, char** argv) {
    // The file is compacted while the toolkit starts and the splash comes up.
    if (!frame::BeginCompaction()) return 0;
    forms::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Корванта"));
    frame::InstallAllCommands();
    return frame::RunProgram(app);
}
