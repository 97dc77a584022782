// The Windows resource script and the Linux layer's resource table must say the same: the resource
// compiler of the Windows build compiles the script, and its strings, menu tree and command ids and icon
// groups are held against the Linux table that the build wrote from the same script.
#include "tests/support/resource_table_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ResourceScript : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (*PELLUCOR_WINDRES) {
            const std::string source = PELLUCOR_SOURCE_DIR;
            error = rc::Compile(PELLUCOR_WINDRES, "resources/pellucor.rc", source, {source}, compiled);
        }
    }
    void SetUp() override {
        if (!*PELLUCOR_WINDRES) {
            ASSERT_FALSE(PELLUCOR_REQUIRE_WINDOWS)
                << "no i686-w64-mingw32-windres, which this build requires";
            GTEST_SKIP() << "no i686-w64-mingw32-windres";
        }
        ASSERT_EQ(error, "");
    }

    static rc::Compiled compiled;
    static std::string error;
};
rc::Compiled ResourceScript::compiled;
std::string ResourceScript::error;

TEST_F(ResourceScript, StringTableMatchesTheLinuxTable) {
    // The code loads these two by id.
    ASSERT_TRUE(compiled.strings.count(103));
    ASSERT_TRUE(compiled.strings.count(109));
    rc::ExpectStringsMatch(compiled);
}

TEST_F(ResourceScript, MenuMatchesTheLinuxTable) {
    ASSERT_TRUE(compiled.menus.count(109));
    rc::ExpectMenusMatch(compiled);
}

TEST_F(ResourceScript, IconGroupsMatchTheLinuxLayersIcons) {
    ASSERT_TRUE(compiled.iconGroups.count(107));
    ASSERT_TRUE(compiled.iconGroups.count(108));
    rc::ExpectIconsMatch(compiled);
}

} // namespace
