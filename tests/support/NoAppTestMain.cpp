#include <gtest/gtest.h>

#include "support/TestSupport.h"

// The engine layer and the calculations need no application object, and are tested
// without one: anything in them that starts to need one fails here first.
int main(int argc, char** argv) {
    testsupport::isolateUserFiles();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
