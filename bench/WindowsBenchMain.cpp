// The start of the benchmarks that drive the program's windows: off-screen, with the
// user's files out of reach and every module's commands installed.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "support/TestSupport.h"
#include "tables/TableCommands.h"
#include "views/ViewCommands.h"

int main(int argc, char** argv) {
    testsupport::isolateUserFiles();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Корванта"));
    tables::RegisterCommands();
    views::RegisterCommands();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
