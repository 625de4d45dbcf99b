#include <gtest/gtest.h>
#include "support/XlibSetup.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    testsupport::prepareXlib();
    return RUN_ALL_TESTS();
}
