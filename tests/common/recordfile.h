#pragma once
// Test helper: records written to and read from object files in a scratch folder. A trailer block
// follows each record, and reading checks it, so a reader that does not end exactly behind its
// record fails the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ccore/cbase.h"
#include "ccore/cfile.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "common/scratchdir.h"

class cRecordFileTest : public ::testing::Test {
protected:
    static constexpr uint32_t TRAILER = 0x5EA1ED00;

    std::string PathOf(const char* name) const { return m_dir / name; }
    // Writes what the function writes, then the trailer.
    template <class F>
    void WriteFile(const char* name, F&& content) {
        cFile file;
        ASSERT_TRUE(file.Create(PathOf(name).c_str()));
        content(file);
        cWriteBlock trailer(file, 1);
        trailer.WriteU32(TRAILER);
        trailer.End();
        file.Close();
    }
    // Reads the object's record, then checks the trailer; the record's answer.
    bool ReadFile(const char* name, cBase& object) {
        cFile file;
        EXPECT_TRUE(file.Open(PathOf(name).c_str()));
        bool ok = object.Read(file, &m_pool);
        cReadBlock trailer(file, 1, true);
        EXPECT_EQ(trailer.ReadU32(), TRAILER);
        trailer.End();
        file.Close();
        return ok;
    }

    cScratchDir m_dir;
    cStaticMemPool m_pool{"RecordFileTest", 0x20000, 0};
};
