// The 2D sound action on the loopback sound device: the pitch's speed and answer, the fade, the
// two stops, and pitches and groups that no sound can take.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "eengine/eaudio/audiotestworld.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/eaudio/eaudiochannel.h"
#include "gcgamecore/gcaction/gcdoplay2dsound.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

namespace {

// The fixture builds 2D sound actions by hand, runs them with Execute() and reads the outcome from
// the channels of eAudio, not from the actions. Action() makes a record, Number() makes the value
// nodes for its fade and pitch, and Playing() then finds the channels that took the sound. The
// channels are static state shared by all tests, so TearDown stops them, and a test that counts
// channels again must call StopAll first.
class SoundActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The context is given the addresses of m_params and m_frame, so TearDown deletes it while
        // both members still exist.
        m_pContext = new gcScriptContext(&m_params, &m_frame, nullptr);
        m_pSecond = m_world.Data("Boom", 600);
        ASSERT_NE(m_pSecond, nullptr);
    }
    void TearDown() override {
        for (gcDoPlay2dSound* action : m_actions) delete action;
        eAudio::StopAll();
        delete m_pContext;
    }
    gcValNumber* Number(cBase* owner, float value) {
        auto* number = static_cast<gcValNumber*>(cNewObject<gcValNumber>(&m_pool, owner));
        number->m_fValue = value;
        return number;
    }
    // A negative fade leaves m_fadeTime without a node, which is not the same as a node with a
    // negative value; a test that needs the latter sets it itself.
    gcDoPlay2dSound* Action(int op, const eSoundData* sound, float fade = -1.0f) {
        auto* action = static_cast<gcDoPlay2dSound*>(cNewObject<gcDoPlay2dSound>(&m_pool, nullptr));
        action->m_nOperation = op;
        action->m_sound.m_Helper.m_hObject = sound;
        if (fade >= 0.0f) action->m_fadeTime.Set(Number(action, fade));
        m_actions.push_back(action);
        return action;
    }
    // The in-use channels that play the sound.
    static std::vector<const eAudioChannel*> Playing(const eSoundData* sound) {
        std::vector<const eAudioChannel*> out;
        for (int i = 0; i < eAudio::GetChannelCount(); ++i) {
            const eAudioChannel* channel = eAudio::GetChannel(i);
            // IsInUse is asked first so that a sound handle left in a free slot does not count as
            // playing.
            if (channel->IsInUse() && channel->m_hSoundData.Get() == sound) out.push_back(channel);
        }
        return out;
    }
    // A channel counts as stopping when it is already free or when it is still in use with
    // CF_STOPPING set, so the check holds for stops with and without a fade.
    static bool Stopping(const eAudioChannel& channel) {
        return !channel.IsInUse() || (channel.m_nFlags & eAudioChannel::CF_STOPPING) != 0;
    }
    static std::string Line(const gcExpression& node) {
        char buffer[256];
        cTextWriter text(buffer, sizeof(buffer));
        node.DescribeLine(text);
        return buffer;
    }

    cAudioTestWorld m_world;
    cStaticMemPool m_pool{"SoundActions", 0x10000, 0};
    gcEventParams m_params{};
    gcScriptFrame m_frame{};
    gcScriptContext* m_pContext = nullptr;
    eSoundDataMap* m_pSecond = nullptr;
    std::vector<gcDoPlay2dSound*> m_actions;
};

// The answer is the sound's length at the pitch's speed; pitches that give no usable speed play
// at the sound's own.
TEST_F(SoundActionTest, ThePitchSetsTheSpeedAndTheAnswer) {
    const float inf = std::numeric_limits<float>::infinity();
    // Twelve semitones double the speed, 2^(12/12) = 2, so the sound that answers 1.0 at its own
    // speed answers 1.0 / 2 = 0.5.
    const struct {
        const char* name;
        bool pitch;
        float semitones;
        float answer;
        float ratio;
    } cases[] = {
        {"an octave up", true, 12.0f, 0.5f, 2.0f}, {"no pitch", false, 0.0f, 1.0f, 1.0f},
        {"NaN", true, std::nanf(""), 1.0f, 1.0f},  {"+infinity", true, inf, 1.0f, 1.0f},
        {"-infinity", true, -inf, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the channel of the previous case; otherwise the count of exactly one below would
        // fail from the second case on.
        eAudio::StopAll();
        gcDoPlay2dSound* play = Action(gcDoPlay2dSound::OP_PLAY, m_pSecond);
        // The "no pitch" case leaves the value without a node instead of setting 0 semitones.
        if (c.pitch) play->m_pitch.Set(Number(play, c.semitones));
        EXPECT_NEAR(play->Execute(), c.answer, 1e-5f);
        const std::vector<const eAudioChannel*> playing = Playing(m_pSecond);
        // A fatal check, because the next line indexes the first element.
        ASSERT_EQ(playing.size(), 1u);
        EXPECT_NEAR(playing[0]->m_fFrequencyScale, c.ratio, 1e-5f);
    }
}

TEST_F(SoundActionTest, AFadeFadesInAndTheStopsFadeOut) {
    gcDoPlay2dSound* play = Action(gcDoPlay2dSound::OP_PLAY, m_pSecond, 0.5f);
    EXPECT_EQ(Line(*play), "PlaySound( Boom, over 0.500 seconds )");
    play->Execute();
    // The second run takes a channel of its own, so the stop below has two channels of one sound
    // to reach.
    play->Execute();
    std::vector<const eAudioChannel*> playing = Playing(m_pSecond);
    ASSERT_EQ(playing.size(), 2u);
    // Half a second is 300 ticks; a positive time is a fade in, and the stop below turns it into
    // -300 for a fade out.
    EXPECT_EQ(playing[0]->m_envelope.GetTime().GetTicks(), 300);
    gcDoPlay2dSound* stop = Action(gcDoPlay2dSound::OP_STOP_SOUND, m_pSecond, 0.5f);
    EXPECT_EQ(Line(*stop), "StopSound( Boom, over 0.500 seconds )");
    EXPECT_EQ(stop->Execute(), 0.0f);
    // The pointers were taken before the stop and still serve here, because fading channels keep
    // their slots.
    for (const eAudioChannel* channel : playing) {
        EXPECT_TRUE(channel->m_nFlags & eAudioChannel::CF_STOPPING);
        EXPECT_EQ(channel->m_envelope.GetTime().GetTicks(), -300);
    }

    // A negative fade counts as none: full level at once.
    eAudio::StopAll();
    gcDoPlay2dSound* instant = Action(gcDoPlay2dSound::OP_PLAY, m_pSecond);
    // Set directly, since Action() treats a negative fade as no fade at all.
    instant->m_fadeTime.Set(Number(instant, -2.0f));
    instant->Execute();
    playing = Playing(m_pSecond);
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0]->m_envelope.GetTime().GetTicks(), 0);
    EXPECT_EQ(playing[0]->m_envelope.GetLevel(), 1.0f);
}

// Group 2 holds the 2D channels: its stop leaves the 3D ones playing. A group past the sound
// groups stops nothing, without an assertion.
TEST_F(SoundActionTest, StopGroupStopsOnlyItsGroup) {
    eSoundDataMap* hum = m_world.Data("Hum", 600, true);
    Action(gcDoPlay2dSound::OP_PLAY, m_pSecond)->Execute();
    ASSERT_GE(PlayData(hum, true), 0);
    gcDoPlay2dSound* stop = Action(gcDoPlay2dSound::OP_STOP_GROUP, nullptr);
    stop->m_nGroup = 7;
    // Capturing starts only after both sounds play, so the assertion check covers the stop and not
    // the setup.
    cLogCapture log;
    EXPECT_EQ(stop->Execute(), 0.0f);
    EXPECT_TRUE(log.Assertions().empty());
    EXPECT_EQ(Playing(m_pSecond).size(), 1u);

    stop->m_nGroup = eAudio::GROUP_2D;
    EXPECT_EQ(Line(*stop), "StopGroup( ??? )");
    EXPECT_EQ(stop->Execute(), 0.0f);
    // With no fade set, the channel is freed at once rather than flagged, so it is gone from the
    // list.
    EXPECT_TRUE(Playing(m_pSecond).empty());
    ASSERT_EQ(Playing(hum).size(), 1u);
    EXPECT_FALSE(Stopping(*Playing(hum)[0]));
    // Only the fade is added, which shows that its text appears in the line just when the value is
    // set.
    stop->m_fadeTime.Set(Number(stop, 0.5f));
    EXPECT_EQ(Line(*stop), "StopGroup( ?\?\?, over 0.500 seconds )");
}

TEST_F(SoundActionTest, ASoundThatDoesNotResolvePlaysNothing) {
    gcDoPlay2dSound* play = Action(gcDoPlay2dSound::OP_PLAY, nullptr);
    cLogCapture log;
    EXPECT_EQ(play->Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Selects invalid"));
    // Looks at every channel instead of using Playing(), which would miss a channel started with
    // some other sound.
    for (int i = 0; i < eAudio::GetChannelCount(); ++i) EXPECT_FALSE(eAudio::IsChannelInUse(i));
}

}  // namespace
