/*
 * Tests how the game's configuration gets its defaults, is saved and loaded again, and turns down
 * files it cannot use. Most tests make a live configuration under a scratch data root, change it
 * through gcConfig::Get, save and unload it, then load the file just written. Where an ordinary
 * save cannot give the wanted file, the blocks are written by hand. The live configuration, the
 * data root, the time scale and the frame step belong to the process, so a test that changes one
 * has to put it back before the next runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "ccore/ccoreconfig.h"
#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/ctime.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "eengine/ebase/eengineconfig.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "nwnetwork/nwconfigbase.h"

namespace {

// The data root in a scratch folder; no configuration lives before or after a test.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_sOldRoot = cFileSystem::GetDataRoot();
        cFileSystem::SetDataRoot(m_dir.Path().c_str());
        // A configuration left by an earlier test would stop this one here, before it can mix its
        // values in.
        ASSERT_EQ(gcConfiguration::Get(), nullptr);
    }
    // Also runs after tests that have already unloaded, so Unload must accept that no
    // configuration is live.
    void TearDown() override {
        gcConfig::Unload();
        cFileSystem::SetDataRoot(m_sOldRoot.c_str());
    }
    // Saves the live configuration, then unloads it.
    static void SaveAndUnload() {
        // A failed ASSERT leaves only this helper, not the calling test; the configuration then
        // stays live until the caller or TearDown unloads it.
        gcConfiguration* configuration = gcConfiguration::Get();
        configuration->SetDirty();
        ASSERT_TRUE(configuration->Save());
        gcConfig::Unload();
    }
    // Writes the configuration's file with the cObject part in a block of the version.
    static void SaveVersion(gcConfiguration& configuration, uint32_t version) {
        // The path and header come from the live object, so Load looks for the file in the same
        // place. Only the cObject part goes into the inner block, without the four configuration
        // records, and the inner block ends before the one around it.
        cFixedString path;
        configuration.GetFilePath(path);
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        cWriteBlock outer(file, 1);
        configuration.WriteFileHeader(file);
        cWriteBlock block(file, version);
        configuration.cObject::Write(file);
        block.End();
        outer.End();
        file.Close();
    }
    static gcConfiguration* Fresh() { return gcConfiguration::Create(cMemPool::GetGlobal()); }

    // Each test has its own fixture object and so its own folder, which is destroyed only after
    // TearDown has pointed the data root elsewhere.
    cScratchDir m_dir;
    std::string m_sOldRoot;
};

TEST_F(ConfigTest, DefaultsGivePresetsAndAudioPools) {
    gcConfiguration* configuration = Fresh();
    const gcConfig* config = gcConfig::Get();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(configuration->GetGameConfig(), config);
    EXPECT_STREQ(configuration->GetName(), "dtw");
    EXPECT_EQ(configuration->GetGUID(), cGUID(1, 1));
    EXPECT_EQ(configuration->GetCoreConfig(), cConfigBase::Get());
    EXPECT_EQ(configuration->GetEngineConfig(), eConfigBase::Instance());
    EXPECT_EQ(configuration->GetNetworkConfig(), nwConfigBase::Get());
    // Columns are pool, video and audio bytes. Preset 1 differs from preset 0 only in its pool,
    // which is smaller by 0xC0000: room for two region pools is taken off.
    const uint32_t presets[4][3] = {{0x400000, 0xC00000, 8820000},
                                    {0x340000, 0xC00000, 8820000},
                                    {133040, 8192, 8192},
                                    {33556400, 0x2000000, 0x2000000}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(config->GetMapPoolSize(i), presets[i][0]);
        EXPECT_EQ(config->GetMapVideoSize(i), presets[i][1]);
        EXPECT_EQ(config->GetMapAudioSize(i), presets[i][2]);
    }
    // At 88200 bytes a second these are 100 and 30 seconds.
    EXPECT_EQ(gcConfig::GetAudioBytes(config->m_nGameAudioSeconds), 8820000u);
    EXPECT_EQ(gcConfig::GetAudioBytes(config->m_nLoadingAudioSeconds), 2646000u);
    EXPECT_EQ(gcConfig::MRP_WITHREGIONS, 1);
    EXPECT_EQ(gcConfig::MAX_OPTIONS_BUFFER_SIZE, 0x10000u);
}

TEST(ConfigAudio, RatesByPlatform) {
    const struct {
        int platform;
        uint32_t rate;
    } rates[] = {{1, 128},   {2, 24840}, {3, 12600}, {4, 12600}, {6, 25200},
                 {7, 24840}, {8, 18432}, {5, 88200}, {0, 88200}, {9, 88200}};
    for (const auto& r : rates) EXPECT_EQ(gcConfig::GetAudioRate(r.platform), r.rate) << r.platform;
}

TEST(ConfigTimeScale, ScaledStepRoundsToTicks) {
    // Kept to be restored at the end, as the step and the scale outlive the test. The checks
    // between are EXPECTs, so the restoring lines run even when one fails.
    const cTime step = cTime::GetFrameStep();
    cTime::SetFrameStep(20);
    gcConfig::SetTimeScale(0.5f);
    EXPECT_EQ(gcConfig::GetScaledFrameStep().GetTicks(), 10);
    // 20 * 0.33 is 6.6, which must give 7; cutting off the fraction would give 6.
    gcConfig::SetTimeScale(0.33f);
    EXPECT_EQ(gcConfig::GetScaledFrameStep().GetTicks(), 7);
    EXPECT_FLOAT_EQ(gcConfig::GetTimeScale(), 0.33f);
    cTime::SetFrameStep(step.GetTicks());
    gcConfig::SetTimeScale(1.0f);
}

TEST_F(ConfigTest, RecordRoundTripsEveryField) {
    Fresh();
    gcConfig* config = gcConfig::Get();
    int32_t* fields[] = {
        &config->m_nGamePoolSize,    &config->m_nGameVideoSize,       &config->m_nGameAudioSeconds,
        &config->m_nLoadingPoolSize, &config->m_nLoadingVideoSize,    &config->m_nLoadingAudioSeconds,
        &config->m_nMapPoolSize,     &config->m_nMapVideoSize,        &config->m_nMapAudioSeconds,
        &config->m_nRegionPoolSize,  &config->m_nDynamicInstancesSize};
    // Adding i and a different multiple makes each value distinct, so two fields swapped in the
    // record would show: field 0 gets 0x30000, field 3 gets 0x60003.
    for (int i = 0; i < 11; ++i) *fields[i] = 0x10000 * (i + 3) + i;
    // The loop's values would be refused at load for these fields: 0x50002 seconds overflows the
    // audio byte count, and a region pool of 0xC0009 is more than half the map pool of 0x90006.
    config->m_nGameAudioSeconds = 11;
    config->m_nLoadingAudioSeconds = 12;
    config->m_nMapAudioSeconds = 13;
    config->m_nRegionPoolSize = 0x20000;
    config->m_nGameSaveSize = 0x8000;
    config->m_nRegionStateSize = 0x20000;
    config->m_nProfileBufferSize = 0x10000;
    // Copied by value after the last change, because the pointers in fields are not to be used
    // once the configuration is unloaded.
    std::vector<int32_t> want;
    for (int32_t* f : fields) want.push_back(*f);
    SaveAndUnload();
    ASSERT_TRUE(gcConfig::Load());
    config = gcConfig::Get();
    int32_t* loaded[] = {
        &config->m_nGamePoolSize,    &config->m_nGameVideoSize,       &config->m_nGameAudioSeconds,
        &config->m_nLoadingPoolSize, &config->m_nLoadingVideoSize,    &config->m_nLoadingAudioSeconds,
        &config->m_nMapPoolSize,     &config->m_nMapVideoSize,        &config->m_nMapAudioSeconds,
        &config->m_nRegionPoolSize,  &config->m_nDynamicInstancesSize};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(*loaded[i], want[i]) << i;
    EXPECT_EQ(config->m_nGameSaveSize, 0x8000u);
    EXPECT_EQ(config->m_nRegionStateSize, 0x20000u);
    EXPECT_EQ(config->m_nProfileBufferSize, 0x10000u);
    // The preset is worked out from the loaded sizes: 0x90006 - 2 * 0x20000 = 0x50006.
    EXPECT_EQ(config->GetMapPoolSize(1), static_cast<uint32_t>(want[6] - 2 * 0x20000));
}

TEST_F(ConfigTest, WrongVersionAndMissingFileFailToLoad) {
    // The code's own version is 1, so a block of version 2 counts as newer, which the log gives as
    // [2/1].
    SaveVersion(*Fresh(), 2);
    gcConfig::Unload();
    {
        cLogCapture log;
        EXPECT_FALSE(gcConfig::Load());
        EXPECT_TRUE(log.Contains("Read failed for object of type: [gcConfiguration]. FileVersion: [2/1]"));
        EXPECT_TRUE(log.Contains("Failed to load configuration [dtw]!"));
        EXPECT_TRUE(
            log.Asserted("ReadBlock file version is newer than code.\r\nPlease update your binaries.") ||
            !log.Assertions().empty());
    }
    gcConfig::Unload();
    // The file is named after the configuration's GUID, cGUID(1, 1).
    std::remove((m_dir / "Configurations/0000000100000001.cfg").c_str());
    cLogCapture log;
    EXPECT_FALSE(gcConfig::Load());
    EXPECT_TRUE(log.Contains("Failed to load configuration [dtw]!"));
    // A missing file gives only the general failure; the read message and an assertion belong to a
    // file that was opened and turned down.
    EXPECT_FALSE(log.Contains("Read failed"));
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(ConfigTest, LoadOrCreateUsesDefaults) {
    cLogCapture log;
    // False means that no stored configuration was found, yet a usable one is live afterwards.
    EXPECT_FALSE(gcConfig::LoadOrCreate());
    EXPECT_TRUE(log.Contains("gcConfiguration: [dtw] does not yet exist. Using defaults."));
    gcConfiguration* configuration = gcConfiguration::Get();
    ASSERT_NE(configuration, nullptr);
    EXPECT_TRUE(configuration->IsPlatformSpecific());
    EXPECT_TRUE(configuration->IsDirty());
    EXPECT_TRUE(log.Assertions().empty());
}

// Sizes that would make a negative preset, a huge region or an overflowing buffer are refused at
// read, naming the field.
TEST_F(ConfigTest, SizesThatCannotStandAreRefused) {
    const struct {
        const char* field;
        void (*apply)(gcConfig&);
    } cases[] = {
        {"Map video size", [](gcConfig& c) { c.m_nMapVideoSize = -1; }},
        {"Region pool size", [](gcConfig& c) { c.m_nRegionPoolSize = c.m_nMapPoolSize / 2 + 256; }},
        {"Game audio seconds", [](gcConfig& c) { c.m_nGameAudioSeconds = 50000; }},
        {"Game save size", [](gcConfig& c) { c.m_nGameSaveSize = 0x48000 - c.m_nRegionStateSize + 1; }},
        {"m_nProfileBufferSize", [](gcConfig& c) { c.m_nProfileBufferSize = 0x10001; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // Starts from defaults each time, so the field under test is the only bad one. Saving
        // still succeeds, as the check is made at read.
        Fresh();
        c.apply(*gcConfig::Get());
        SaveAndUnload();
        cLogCapture log;
        EXPECT_FALSE(gcConfig::Load());
        EXPECT_TRUE(log.Contains(std::string("gcConfig: invalid value of [") + c.field + "]"));
        EXPECT_TRUE(log.Contains("Failed to load configuration [dtw]!"));
        gcConfig::Unload();
    }
}

TEST_F(ConfigTest, RecordOfTheWrongClassIsReplacedByDefaults) {
    gcConfiguration* configuration = Fresh();
    // Differs from the default, so the check for 9876 below proves that the port comes from a new
    // default record and not from this object.
    configuration->GetNetworkConfig()->m_nGamePort = 1234;
    cFixedString path;
    configuration->GetFilePath(path);
    {
        // The network record's slot holds a core configuration record.
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        cWriteBlock outer(file, 1);
        configuration->WriteFileHeader(file);
        // The current version lets the block itself be accepted, leaving the record's class as the
        // only fault.
        cWriteBlock block(file, gcConfiguration::VERSION);
        configuration->cObject::Write(file);
        block.WriteObjectRef(configuration->GetCoreConfig());
        block.WriteObjectRef(configuration->GetEngineConfig());
        block.WriteObjectRef(configuration->GetCoreConfig());
        block.WriteObjectRef(configuration->GetGameConfig());
        block.End();
        outer.End();
        file.Close();
    }
    gcConfig::Unload();
    cLogCapture log;
    ASSERT_TRUE(gcConfig::Load());
    nwConfigBase* network = gcConfiguration::Get()->GetNetworkConfig();
    ASSERT_NE(network, nullptr);
    EXPECT_TRUE(network->IsType(nwConfigBase::Type()));
    EXPECT_EQ(network->m_nGamePort, 9876);
    EXPECT_EQ(nwConfigBase::Get(), network);
    // The extra core record read from the network slot must not stay registered in place of the
    // configuration's own.
    EXPECT_EQ(cConfigBase::Get(), gcConfiguration::Get()->GetCoreConfig());
    EXPECT_TRUE(log.Assertions().empty());
}

TEST(ConfigSingleton, SecondKeepsItsRegistration) {
    ASSERT_EQ(gcConfig::Get(), nullptr);
    auto* first = new gcConfig();
    cLogCapture log;
    // The second instance asserts but still takes over the registration. Deleting the first must
    // then leave it alone, and only deleting the registered one clears it.
    auto* second = new gcConfig();
    EXPECT_TRUE(log.Asserted("s_pInstance == NULL"));
    EXPECT_EQ(gcConfig::Get(), second);
    delete first;
    EXPECT_EQ(gcConfig::Get(), second);
    delete second;
    EXPECT_EQ(gcConfig::Get(), nullptr);
}

}  // namespace
