// The test programs' main: gtest's own, except that a run whose tests all passed but some were skipped
// exits with the code ctest counts as skipped (SKIP_RETURN_CODE), so that skipping never reads as passing.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    if (failed == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0) {
        return PELLUCOR_SKIP_CODE;
    }
    return failed;
}
