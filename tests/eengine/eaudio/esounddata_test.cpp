// Sound data records across their versions, their source paths, and the sound's flags.
#include "eengine/eaudio/esounddata.h"

#include <gtest/gtest.h>

#include "audiotestworld.h"
#include "ccore/cfile.h"
#include "ccore/cfixedstring.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "eengine/eaudio/esound.h"
#include "eengine/eaudio/eworldsounds.h"
#include "eengine/eworld/eworld.h"

namespace {

// Members are initialised in declaration order: m_world must stand before m_source, whose
// initialiser already calls m_world.Data.
class SoundDataTest : public ::testing::Test {
protected:
    // Writes a version-v record by hand (map block around the data block) and reads it into a
    // new object.
    bool ReadRecord(uint32_t version, eSoundDataMap* into, uint32_t mapVersion = 2) {
        // Each call overwrites the same file, so the writing file is closed and its scope left
        // before the path is opened for reading.
        const std::string path = m_dir / "sound.snd";
        {
            cFile file;
            EXPECT_TRUE(file.Create(path.c_str()));
            cWriteBlock map(file, mapVersion);
            {
                cWriteBlock block(file, version);
                // The qualified call bypasses virtual dispatch, so only the cObject part is
                // written here and the sound's own fields follow by hand, in the order the reader
                // expects them.
                m_source->cObject::Write(file);
                block.WriteInt(1200);
                block.WriteU32(16);
                block.WriteU32(22050);
                block.WriteFloat(0.5f);
                block.WriteBool(true);
                // Version 5 inserts this flag in the middle of the record, ahead of the streamed
                // flag; it is true so that a read value differs from the false expected of older
                // versions.
                if (version >= 5) block.WriteBool(true);
                block.WriteBool(false);
                block.WriteFloat(40.0f);
                // File order is not version order: the minimum distance came with version 4 but
                // stands before the instance limit of version 3.
                if (version >= 4) block.WriteFloat(3.0f);
                if (version >= 3) block.WriteU8(4);
                block.End();
            }
            map.End();
            file.Close();
        }
        cFile file;
        EXPECT_TRUE(file.Open(path.c_str()));
        const bool ok = into->Read(file, m_world.Pool());
        file.Close();
        return ok;
    }

    cScratchDir m_dir;
    cAudioTestWorld m_world{false};
    eSoundDataMap* m_source = m_world.Data("door", 600);
};

TEST_F(SoundDataTest, VersionsTwoToFiveReadAndSixFails) {
    cLogCapture log;
    const struct {
        uint32_t version;
        float minDistance;
        int limit;
        bool second;
    } cases[] = {{5, 3.0f, 4, true}, {4, 3.0f, 4, false}, {3, 10.0f, 4, false}, {2, 10.0f, 0, false}};
    // The expected values show the fallbacks for fields a version lacks. Version 3 has no minimum
    // distance and gives 10, version 2 also has no limit and gives 0, and below version 5 the
    // second flag is false.
    for (const auto& c : cases) {
        eSoundDataMap* data = m_world.Data("read", 0);
        ASSERT_TRUE(ReadRecord(c.version, data)) << c.version;
        EXPECT_EQ(data->GetLength(1.0f).GetTicks(), 1200);
        EXPECT_EQ(data->GetSampleRate(), 22050u);
        EXPECT_FLOAT_EQ(data->GetVolume(), 0.5f);
        EXPECT_TRUE(data->IsLooping());
        EXPECT_EQ(data->m_bSecondFlag, c.second);
        EXPECT_FLOAT_EQ(data->GetMaxDistance(), 40.0f);
        EXPECT_FLOAT_EQ(data->GetMinDistance(), c.minDistance) << c.version;
        EXPECT_EQ(data->GetInstanceLimit(), c.limit) << c.version;
    }
    eSoundDataMap* data = m_world.Data("bad", 0);
    // ReadRecord writes the same fields for 6 as for 5, so the version number alone makes this
    // read fail.
    EXPECT_FALSE(ReadRecord(6, data));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eSoundData]. FileVersion: [6/2]"));

    // What the writer writes reads back whole.
    eSoundDataMap* written = m_world.Data("written", 900, true);
    // These three values differ from the fallbacks 0, 10 and false, so a field lost by the writer
    // or the reader would show.
    written->m_nInstanceLimit = 3;
    written->m_fMinDistance = 1.5f;
    written->m_bSecondFlag = true;
    eSoundDataMap* back = m_world.WriteAndReadBack(*written, m_dir / "written.snd");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetLength(1.0f).GetTicks(), 900);
    EXPECT_EQ(back->GetInstanceLimit(), 3);
    EXPECT_FLOAT_EQ(back->GetMinDistance(), 1.5f);
    EXPECT_TRUE(back->m_bSecondFlag);
    EXPECT_TRUE(back->IsLooping());
}

TEST_F(SoundDataTest, SourcePathsNameLanguageThenPlatform) {
    cFixedString path;
    // With both flags set the path gains two folders, "eng" for the language and then "dtw" for
    // the platform.
    m_source->AddFlags(cObject::OF_LOCALIZED | cObject::OF_PLATFORMSPECIFIC);
    m_source->GetDataFilePath(path);
    EXPECT_STREQ(path.c_str(), "WAVs/eng/dtw/door.wav");
    EXPECT_EQ(m_source->GetDataFileCount(), 1);
    eSoundDataMap* unnamed = m_world.Data("", 0);
    unnamed->GetDataFilePath(path);
    EXPECT_STREQ(path.c_str(), "");
    EXPECT_FALSE(unnamed->NeedsDataFile());
}

TEST_F(SoundDataTest, ASoundWithoutDataIsNotActivatedAndRangeZeroIsNeverHeard) {
    // The world is declared before the sound, so it is destroyed after the sound that points to
    // it.
    eWorld scene;
    eSound sound;
    sound.SetWorld(&scene);
    // The first argument holds the flags to set, the second those to clear. Without sound data the
    // activation is refused and the world's count stays 0.
    EXPECT_FALSE(sound.SetSoundFlags(eSound::SF_ACTIVE, 0));
    EXPECT_EQ(scene.GetSoundCount(), 0);
    eSoundDataMap* silent = m_world.Data("silent", 600, true);
    silent->m_fMaxDistance = 0.0f;
    sound.SetSoundData(silent);
    ASSERT_TRUE(sound.SetSoundFlags(eSound::SF_ACTIVE, 0));
    EXPECT_TRUE(sound.GetSoundFlags() & eSound::SF_RESTARTED);
    eSound* out[4];
    // The sound is active by now, so its maximum distance of 0 is what keeps it out of the result.
    EXPECT_EQ(eWorldSounds::GetAudible(scene, 1, &eAudio::GetIdentityListener(), 4, out), 0);
    sound.SetFrequencyOffset(0.5f);
    ASSERT_TRUE(sound.SetSoundFlags(0, eSound::SF_ACTIVE));
    EXPECT_EQ(scene.GetSoundCount(), 0);
}

}  // namespace
