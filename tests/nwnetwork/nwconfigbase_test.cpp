/*
 * Writes the network settings object to a file, reads it back and checks what survives, what a
 * refused file leaves behind, and how the pool's size follows from the buffer size. The file tests
 * go through WriteFile and ReadFile: a lambda fills the file, either from a settings object or
 * field by field, and ReadFile loads it into an object the test made. A block written by hand must
 * keep the field order in which the settings are read.
 */
#include "nwnetwork/nwconfigbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ccore/cfile.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/recordfile.h"
#include "common/scratchdir.h"
#include "nwnetwork/nwnetwork.h"

namespace {

class NetworkConfig : public cRecordFileTest {
protected:
};

TEST_F(NetworkConfig, RoundTripsItsSettingsAndKeepsTheDefaults) {
    {
        nwConfigBase defaults;
        EXPECT_EQ(nwConfigBase::Get(), &defaults);
        EXPECT_EQ(defaults.m_nGameVersion, 101);
        EXPECT_EQ(defaults.m_nGamePort, 9876);
        EXPECT_EQ(defaults.m_nBufferSize, 16384);
        EXPECT_FALSE(defaults.m_bLockStep);
        EXPECT_EQ(defaults.m_nServiceSetting, 167936);
        EXPECT_STREQ(defaults.m_sServiceGameName.c_str(), "testgame");
        // No built-in key: the service key is a setting of the game's data.
        EXPECT_STREQ(defaults.m_sServiceKey.c_str(), "");
        // Each value differs from its default, so a field lost on the way shows up. 40000 does not
        // fit a signed 16-bit number, and -3 needs its sign kept.
        defaults.m_nGameVersion = 7;
        defaults.m_nGamePort = 40000;
        defaults.m_nBufferSize = 2048;
        defaults.m_bLockStep = true;
        defaults.m_nServiceSetting = -3;
        defaults.m_sServiceGameName.Set("a name longer than the thirty-one characters kept");
        defaults.m_sServiceKey.Set("k3y");
        WriteFile("config.obj", [&](cFile& file) { defaults.Write(file); });
    }
    // The first object ended with its scope, so what is read below cannot come from it.
    EXPECT_EQ(nwConfigBase::Get(), nullptr);
    nwConfigBase read;
    ASSERT_TRUE(ReadFile("config.obj", read));
    EXPECT_EQ(read.m_nGameVersion, 7);
    EXPECT_EQ(read.m_nGamePort, 40000);
    EXPECT_EQ(read.m_nBufferSize, 2048);
    EXPECT_TRUE(read.m_bLockStep);
    EXPECT_EQ(read.m_nServiceSetting, -3);
    EXPECT_STREQ(read.m_sServiceGameName.c_str(), "a name longer than the thirty-o");
    EXPECT_STREQ(read.m_sServiceKey.c_str(), "k3y");
    EXPECT_EQ(nwConfigBase::Type()->GetTypeId(), 652);
    EXPECT_STREQ(nwConfigBase::Type()->GetDisplayName(), "Network Config");
}

TEST_F(NetworkConfig, RefusesOtherVersionsAndKeepsThirtyTwoByteTexts) {
    // Version 2 is skipped whole; the trailer after it still reads.
    WriteFile("v2.obj", [](cFile& file) {
        cWriteBlock block(file, 2);
        block.WriteInt(55);
        block.End();
    });
    // Service texts that fill all 32 bytes with no terminator are cut, never read past.
    WriteFile("full.obj", [](cFile& file) {
        cWriteBlock block(file, 1);
        block.WriteInt(101);
        block.WriteU16(9876);
        block.WriteInt(16384);
        block.WriteBool(false);
        block.WriteInt(0);
        char full[32];
        std::memset(full, 'x', sizeof(full));
        block.WriteChars(32, full);
        block.WriteChars(32, full);
        block.End();
    });
    nwConfigBase config;
    {
        cLogCapture log;
        EXPECT_FALSE(ReadFile("v2.obj", config));
        EXPECT_TRUE(log.Contains("Read failed for object of type: [nwConfigBase]. FileVersion: [2/1]"));
        EXPECT_TRUE(log.Asserted("nVersion <= nCodeVersion"));
    }
    // The 55 in the refused block has not reached the settings, which still hold the default.
    EXPECT_EQ(config.m_nGameVersion, 101);
    ASSERT_TRUE(ReadFile("full.obj", config));
    EXPECT_EQ(std::strlen(config.m_sServiceGameName.c_str()), 31u);
    EXPECT_EQ(std::strlen(config.m_sServiceKey.c_str()), 31u);
}

TEST(NetworkPool, IsSizedForThreeConnectionsOfTheBufferSize) {
    // Twice the buffer plus 4,096, for three connections, plus a fixed 73,728: (32,768 + 4,096) *
    // 3 = 110,592, which makes 184,320.
    EXPECT_EQ(nwNetwork::GetPoolSize(16384), 184320u);
    EXPECT_EQ(nwNetwork::GetPoolSize(1024), (1024u * 2 + 4096) * 3 + 73728);
    ASSERT_NE(nwNetwork::GetPool(), nullptr);
    EXPECT_STREQ(nwNetwork::GetPool()->GetName(), "nwNetwork");
}

}  // namespace
