/*
 * Runs the tests under one application object, built after the environment is set because Qt reads
 * the platform then.
 */
#include <gtest/gtest.h>

#include "forms/Application.h"
#include "support/TestSupport.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::isolateUserFiles();
    forms::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
