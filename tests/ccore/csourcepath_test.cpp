/*
 * Checks the conversion of a source path to its short form: folders above the root go, slashes
 * become backslashes, the extension goes.
 */
#include <gtest/gtest.h>

#include "ccore/csourcepath.h"

namespace {

template <std::size_t N>
std::string Convert(const char (&file)[N]) {
    return cDetail::cSourcePathText<N>(file).s;
}

TEST(SourcePath, IsRootRelativeWithBackslashesAndNoExtension) {
    EXPECT_STREQ(cSOURCE_FILE, "tests\\ccore\\csourcepath_test");
    EXPECT_EQ(Convert("common/src/ccore/cstrutil.cpp"), "common\\src\\ccore\\cstrutil");
    EXPECT_EQ(Convert("/home/x/kelgrin/dtw/src/ccore/cthread.cpp"), "dtw\\src\\ccore\\cthread");
    EXPECT_EQ(Convert("common/inc/ccore/carray.h"), "common\\inc\\ccore\\carray");
    // Only the last extension is cut, so the ".v2" stays.
    EXPECT_EQ(Convert("pc/src/eengine/ed3d.v2.cpp"), "pc\\src\\eengine\\ed3d.v2");
    EXPECT_EQ(Convert("noroot.cpp"), "noroot");
}

}  // namespace
