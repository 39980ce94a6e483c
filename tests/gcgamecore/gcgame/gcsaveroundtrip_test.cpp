// A save game made by one run of the program and restored by another: the first process captures
// the running fixture map at a fixed frame and saves the buffer into slot 0 of "Profile1", with
// the values it expects written beside the saves; the second loads the newest profile, lists and
// loads the slot, restores it and finds every value again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/ccoreconfig.h"
#include "ccore/cfilesystem.h"
#include "ccore/cgroup.h"
#include "ccore/cnewobject.h"
#include "common/logcapture.h"
#include "common/ownprocess.h"
#include "common/scratchdir.h"
#include "d3d9/d3d9plat.h"
#include "eengine/eaudio/eaudio.h"
#include "eengine/eaudio/eaudiochannel.h"
#include "eengine/eaudio/eaudioplayrequest.h"
#include "eengine/eaudio/esounddata.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/esave/ememcardplatform.h"
#include "gamefixturewriter.h"
#include "gcgamecore/gcgame/gamemain.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcprofile.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcscript/gcexternalvariable.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "gcgamecore/gcscript/gcvariable.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "win32/windows.h"
#include "win32/winmodule.h"

namespace {

// The map the round trip runs on and the frame it captures at, in one place: the map's name as the
// loader logs it, and its "/map" index (-1: the game's first map, no option).
struct cRoundTripMap {
    const char* szName;
    int nMapOption;
    int nCaptureFrame;
};
constexpr cRoundTripMap ROUND_TRIP = {"Map1", -1, 12};

constexpr int GROUP_SOUNDDATA = 2;
constexpr int VARIABLES_GROUP = 6;
constexpr int EXTERNALS_GROUP = 14;
constexpr int RUN_FRAMES = 200;

// Objects both processes add to the running map in the same order, so that the second holds
// what the first saved.
struct cRuntimeContent {
    gcTimer* apTimers[2] = {};
    gcTrigger* apTriggers[3] = {};
    gcTimer* pClock = nullptr;
    eSoundData* pLoop = nullptr;
};

template <class T>
T* AddToMap(gcMap& map, uint32_t serial) {
    cGroup* group = map.FindOwnGroup(T::Type());
    return static_cast<T*>(
        group->CreateObject(T::Type(), cGUID(0x300, serial), cMemPool::GetPool(group), false, false));
}

template <class T>
std::vector<T*> Members(cGroup* group) {
    std::vector<T*> out;
    for (cObject* o = group ? group->GetFirst() : nullptr; o; o = group->GetNext(o))
        out.push_back(static_cast<T*>(o));
    return out;
}

cGroup* GameGroup(int slot) {
    int count = 0;
    return gcGame::Get()->GetGroups(count)[slot];
}

// The fixture's game holds the 20 game variables, the 5 external variables and the looping sound;
// its map the 10 map variables. The timers and triggers are added to the running map.
cRuntimeContent AddContent(gcMap& map, cMemPool& pool) {
    cRuntimeContent content;
    for (int i = 0; i < 2; ++i) {
        content.apTimers[i] = AddToMap<gcTimer>(map, 1 + i);
        content.apTimers[i]->SetDuration(cTime(6000));
    }
    for (int i = 0; i < 3; ++i) content.apTriggers[i] = AddToMap<gcTrigger>(map, 10 + i);
    // Completes at the capture frame; its probe requests the capture.
    content.pClock = AddToMap<gcTimer>(map, 20);
    auto* probe = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&pool, nullptr));
    probe->m_nTag = 'T';
    content.pClock->OnStopped.GetList().Append(probe);
    const cGUID loop(kgGameFixture::GAME_CONTENT_GUID_FIRST, kgGameFixture::LOOP_SOUND_SERIAL);
    for (eSoundData* data : Members<eSoundData>(GameGroup(GROUP_SOUNDDATA)))
        if (data->GetGUID() == loop) content.pLoop = data;
    return content;
}

gcEnumerationEntryRef OptionRef(int set, int entry) {
    const gcFloatSet* floats = gcGame::GetSettings()->GetOptionFloatSets()[set];
    return floats->m_hNames.Get()->GetEntry(entry);
}

// Every value the round trip compares, as the raw bits of floats and ticks.
std::vector<uint32_t> Snapshot(const cRuntimeContent& content) {
    std::vector<uint32_t> out;
    auto add = [&out](float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        out.push_back(bits);
    };
    for (gcTimer* timer : content.apTimers)
        out.push_back(static_cast<uint32_t>(timer->GetElapsed().GetTicks()));
    for (gcTrigger* trigger : content.apTriggers) out.push_back(trigger->IsActive() ? 1u : 0u);
    for (gcVariable* v : Members<gcVariable>(GameGroup(VARIABLES_GROUP))) add(v->GetValue());
    for (gcExternalVariable* v : Members<gcExternalVariable>(GameGroup(EXTERNALS_GROUP))) add(v->GetValue());
    for (gcVariable* v : Members<gcVariable>(gcMap::Get()->FindOwnGroup(gcVariable::Type())))
        add(v->GetValue());
    add(gcConfig::GetTimeScale());
    // The sound data of every plain channel in use, by GUID (a restore plays on any free channel).
    for (int channel = 0; channel < eAudio::GetChannelCount(); ++channel) {
        const eAudioChannel* c = eAudio::GetChannel(channel);
        if (!c || !c->IsInUse() || !c->m_hSoundData.Get()) continue;
        const cGUID guid = c->m_hSoundData.Get()->GetGUID();
        out.insert(out.end(), {0x50u, guid.GetFirst(), guid.GetSecond()});
    }
    // Where viewport 0's camera stands and looks.
    const gcCamera& camera = *gcViewport::Get(0)->GetCamera();
    for (const mVector3* v : {&camera.GetPosition(), &camera.GetAngles()}) {
        add(v->x);
        add(v->y);
        add(v->z);
    }
    for (int group = 0; group < 4; ++group)
        for (int fader = 1; fader <= 2; ++fader) add(eAudio::GetGroupVolume(group, fader));
    out.push_back(static_cast<uint32_t>(gcPlayer::Get(0)->GetPlayTime().GetTicks()));
    const gcProfile* profile = gcGame::GetSettings()->GetCurrentProfile();
    for (int entry = 0; entry < 4; ++entry) add(profile->GetFloatValue(OptionRef(0, entry)));
    for (int entry = 0; entry < 2; ++entry) add(profile->GetFloatValue(OptionRef(1, entry)));
    return out;
}

// The first process's state: distinct values everywhere the save game reaches.
void SetState(const cRuntimeContent& content) {
    content.apTimers[0]->Activate(true, true);
    content.apTimers[0]->Update(cTime(1950));  // 3.25 s of 10 s
    // Active, inactive, active.
    content.apTriggers[0]->SetActive(true);
    content.apTriggers[1]->SetActive(false);
    content.apTriggers[2]->SetActive(true);
    content.pClock->SetDuration(cTime(cTime::GetFrameStep().GetTicks() * ROUND_TRIP.nCaptureFrame));
    content.pClock->Activate(true, true);
    float value = 0.125f;
    for (gcVariable* v : Members<gcVariable>(GameGroup(VARIABLES_GROUP))) v->SetValue(value += 1.5f);
    for (gcExternalVariable* v : Members<gcExternalVariable>(GameGroup(EXTERNALS_GROUP)))
        v->SetValue(value -= 3.25f);
    for (gcVariable* v : Members<gcVariable>(gcMap::Get()->FindOwnGroup(gcVariable::Type())))
        v->SetValue(value *= -0.5f);
    gcConfig::SetTimeScale(0.5f);
    eAudioPlayRequest loop;
    loop.m_hSoundData = content.pLoop;
    EXPECT_GE(eAudio::Play(loop), 0);
    gcViewport::Get(0)->GetCamera()->LookFromPoint(cTime(), mVector3(12.5f, -3.25f, 40.0f),
                                                   mVector3(15.0f, 120.0f, 0.0f));
    for (int group = 0; group < 4; ++group)
        for (int fader = 1; fader <= 2; ++fader)
            eAudio::SetGroupFaderVolume(group, fader, 0.1f * static_cast<float>(group * 2 + fader), cTime());
    gcPlayer::Get(0)->SetPlayTime(cTime(12345));
    gcProfile* profile = gcGame::GetSettings()->GetCurrentProfile();
    for (int entry = 0; entry < 4; ++entry)
        profile->SetFloatValue(OptionRef(0, entry), 0.2f * static_cast<float>(entry + 1));
    profile->SetFloatValue(OptionRef(1, 1), 7.5f);
}

class SaveRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(m_previous, sizeof(m_previous)), nullptr);
        m_oldRoot = cFileSystem::GetDataRoot();
        PlatD3D9ResetHooks();
        PlatD3D9SetBackend("null");
        // Each process runs the test again from its start: the first one's folder is shared.
        const char* shared = getenv(SHARED_DIR);
        m_root = shared ? shared : m_dir.Path();
        setenv("KG_REGISTRY_FILE", (m_root + "/registry.txt").c_str(), 1);
        std::filesystem::create_directories(m_root + "/data");
        std::filesystem::create_directories(m_root + "/save");
        // The Debug save root is the data root's "../save": inside the scratch folder.
        PlatSetModuleFileName((m_root + "/data/kelgrin").c_str());
        ProbeRuns().clear();
        cCore::ResetQuit();
        cGameFixture fixture;
        fixture.nMaps = 1;
        fixture.bNoFirstMap = false;
        fixture.bWriteMaps = true;
        fixture.fillGame = [](gcGame& game, cMemPool& pool) {
            for (auto [event, tag] :
                 {std::pair{gcGame::EVENT_MAPSTARTED, 'M'}, std::pair{gcGame::EVENT_GAMESAVED, 'S'},
                  std::pair{gcGame::EVENT_GAMERESTORED, 'R'}}) {
                auto* probe = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&pool, nullptr));
                probe->m_nTag = tag;
                game.GetEvent(event).GetList().Append(probe);
            }
        };
        std::string error;
        ASSERT_TRUE(kgGameFixture::WritePack(m_root + "/data/data.pak", fixture, &error)) << error;
    }
    void TearDown() override {
        unsetenv(SHARED_DIR);
        unsetenv("KG_STEPPED_CLOCK");
        tDoProbe::s_pOnRun = nullptr;
        PlatSetModuleFileName(nullptr);
        unsetenv("KG_REGISTRY_FILE");
        PlatD3D9ResetHooks();
        cCore::ResetQuit();
        cCore::SetCommandLine(nullptr);
        eVideoPlatform::ResetState();
        cCore::SetWindow(nullptr);
        cFileSystem::SetDataRoot(m_oldRoot.c_str());
        ASSERT_EQ(chdir(m_previous), 0);
    }
    static bool Run() {
        std::string line = "/frames " + std::to_string(RUN_FRAMES);
        if (ROUND_TRIP.nMapOption >= 0) line += " /map " + std::to_string(ROUND_TRIP.nMapOption);
        HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101));
        return GameMain(GetModuleHandleA(nullptr), line.data(), icon);
    }
    std::string ExpectedPath() const { return m_root + "/save/expected.txt"; }

    static constexpr const char* SHARED_DIR = "KG_SAVE_ROUND_TRIP_DIR";

    cScratchDir m_dir;
    char m_previous[4096] = {};
    std::string m_oldRoot;
    std::string m_root;
};

// What a run's probes see.
struct cRunState {
    cRuntimeContent content;
    std::string expectedPath;
    std::string slotPath;
    cLogCapture* pLog = nullptr;
    std::vector<uint32_t> values;
    int32_t nSaveStatus = -1;
    bool bListed = false;
    std::vector<int> settings;
    std::u16string title;
    bool bRestored = false;
};
cRunState& State() {
    static cRunState s_state;
    return s_state;
}

void CaptureRun() {
    cRunState& state = State();
    switch (ProbeRuns().back()[0]) {
        case 'M':
            state.content = AddContent(*gcMap::Get(), *cMemPool::GetPool(gcMap::Get()));
            SetState(state.content);
            break;
        case 'T':
            gcGame::GetSettings()->SaveGameCapture(0);
            break;
        case 'S': {
            state.values = Snapshot(state.content);
            state.nSaveStatus = gcGame::GetSettings()->SaveGameSaveFile(0, 0, true);
            std::ofstream out(state.expectedPath);
            for (uint32_t value : state.values) out << value << "\n";
            break;
        }
        default:
            break;
    }
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Damaged copies of the saved slot, each put in its place while the restored game runs: the load
// is refused and logged, a buffer that held a state keeps it, one that never held a state stays
// invalid, the listing marks only that slot, the profile and the other slots still load, and the
// running game's state does not change.
void LoadDamagedCopies(const std::string& slotPath, cLogCapture& log) {
    gcGameSettings& settings = *gcGame::GetSettings();
    const std::vector<uint8_t> good = ReadBytes(slotPath);
    ASSERT_GT(good.size(), 112u);
    ASSERT_TRUE(settings.IsBufferValid(0));
    ASSERT_FALSE(settings.IsBufferValid(1));
    const std::vector<uint32_t> running = Snapshot(State().content);
    // An item is a 12-byte header (build, CRC, size words), then its data.
    auto flip = [](size_t at, uint8_t bits) {
        return [at, bits](std::vector<uint8_t> b) {
            b[at] ^= bits;
            return b;
        };
    };
    auto cut = [](size_t n) {
        return [n](std::vector<uint8_t> b) {
            b.resize(n);
            return b;
        };
    };
    const struct {
        const char* what;
        std::function<std::vector<uint8_t>(std::vector<uint8_t>)> damage;
    } cases[] = {{"a flipped data byte", flip(100, 0x10)},
                 {"a changed CRC word", flip(4, 1)},
                 {"cut after 112 bytes", cut(112)},
                 {"cut inside the header", cut(7)},
                 {"another build", flip(0, 2)},
                 {"a changed size word", flip(8, 4)}};
    const int size = settings.GetSaveBufferSize();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(slotPath, c.damage(good));
        const std::vector<uint8_t> held(settings.GetBuffer(0), settings.GetBuffer(0) + size);
        const size_t first = log.Lines().size();
        auto logged = [&log, first](const char* text) {
            for (size_t i = first; i < log.Lines().size(); ++i)
                if (log.Lines()[i].text.find(text) != std::string::npos) return true;
            return false;
        };
        settings.SaveGameLoadFile(0, 0);
        EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_DAMAGED);
        EXPECT_TRUE(logged("Save game [Profile1:0] not loaded: storage status [11]."));
        EXPECT_TRUE(settings.IsBufferValid(0));
        EXPECT_EQ(std::memcmp(settings.GetBuffer(0), held.data(), held.size()), 0);
        settings.SaveGameLoadFile(0, 1);
        EXPECT_FALSE(settings.IsBufferValid(1));
        settings.SaveGameRestore(1);
        EXPECT_TRUE(logged("SaveGameRestore: Could not restore save game, game state has not been stored."));
        EXPECT_EQ(settings.GetRequests() & gcGameSettings::REQUEST_RESTORE, 0u);
        settings.SaveGameListGames();
        for (int slot = 0; slot < kgGameFixture::SAVE_SLOTS; ++slot)
            EXPECT_EQ(settings.GetSlot(slot)->m_nDamaged, slot == 0 ? 1 : 0) << slot;
        EXPECT_TRUE(settings.GetCurrentProfile()->Load(-1));
        EXPECT_FALSE(logged("gcProfile: [Profile1] corrupt."));
        settings.SaveGameLoadFile(1, 0);
        EXPECT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_OK);
        EXPECT_EQ(Snapshot(State().content), running);
        // The next case starts again from buffer 0 holding the saved state, buffer 1 none.
        WriteBytes(slotPath, good);
        settings.SaveGameLoadFile(0, 0);
        ASSERT_EQ(eMemCardPlatform::GetStatus(), eMemCardPlatform::STATUS_OK);
    }
    settings.SaveGameListGames();
    EXPECT_EQ(settings.GetSlot(0)->m_nDamaged, 0);
}

void RestoreRun() {
    cRunState& state = State();
    gcGameSettings& settings = *gcGame::GetSettings();
    switch (ProbeRuns().back()[0]) {
        case 'M': {
            char16_t title[65] = {};
            settings.GetItemTitle(title, 65);
            state.title = title;
            state.settings = {
                settings.GetNumProfiles(),
                settings.GetNumSlots(),
                settings.GetNumBuffers(),
                settings.GetOptionFloatSets().GetSize(),
                settings.GetOptionStringSets().GetSize(),
                settings.GetOptionTables().GetSize(),
                settings.GetSaveFloatSets().GetSize(),
                settings.GetSaveStringSets().GetSize(),
                settings.GetSaveTables().GetSize(),
                static_cast<int>(Members<gcVariable>(GameGroup(VARIABLES_GROUP)).size()),
                static_cast<int>(Members<gcExternalVariable>(GameGroup(EXTERNALS_GROUP)).size()),
                static_cast<int>(Members<gcVariable>(gcMap::Get()->FindOwnGroup(gcVariable::Type())).size())};
            state.content = AddContent(*gcMap::Get(), *cMemPool::GetPool(gcMap::Get()));
            settings.ListStoredProfiles();
            settings.GetCurrentProfile()->Load(settings.GetNewestStoredProfile());
            settings.SaveGameListGames();
            const gcSaveGameHeader* slot = settings.GetSlot(0);
            state.bListed = slot && slot->m_mapGUID == gcMap::Get()->GetGUID() && slot->m_nPlayTime > 0;
            settings.SaveGameLoadFile(0, 0);
            settings.SaveGameRestore(0);
            break;
        }
        case 'R':
            state.bRestored = true;
            state.values = Snapshot(state.content);
            LoadDamagedCopies(state.slotPath, *state.pLog);
            break;
        default:
            break;
    }
}

TEST_F(SaveRoundTripTest, ASaveOfOneProcessIsRestoredByAnotherWithEveryValue) {
    setenv(SHARED_DIR, m_root.c_str(), 1);
    // Each process runs on the test run's stepped clock (read as it starts): its frames follow one
    // another at once, rather than each waiting out its tick on the real clock.
    setenv("KG_STEPPED_CLOCK", "1000000", 1);
    State().expectedPath = ExpectedPath();
    // Slot 0 of "Profile1": the profile's folder, its name, the slot number and the item extension.
    State().slotPath = m_root + "/save/Profile1/Profile11.sav.sav";
    auto first = [&] {
        cLogCapture log;
        tDoProbe::s_pOnRun = CaptureRun;
        EXPECT_TRUE(Run());
        EXPECT_TRUE(log.Contains(std::string("Loading Map: [") + ROUND_TRIP.szName + "]"));
        EXPECT_TRUE(log.Contains("into buffer [0]."));
        EXPECT_EQ(State().nSaveStatus, 0);
        EXPECT_FALSE(State().values.empty());
        EXPECT_TRUE(log.Assertions().empty());
    };
    cRunInOwnProcess(first);
    std::vector<uint32_t> expected;
    {
        std::ifstream in(ExpectedPath());
        uint32_t value;
        while (in >> value) expected.push_back(value);
    }
    ASSERT_FALSE(expected.empty());
    // The first process saved with its triggers active, inactive, active, and its looping sound.
    EXPECT_EQ(std::vector<uint32_t>(expected.begin() + 2, expected.begin() + 5),
              (std::vector<uint32_t>{1, 0, 1}));
    const uint32_t loop[3] = {0x50u, kgGameFixture::GAME_CONTENT_GUID_FIRST,
                              kgGameFixture::LOOP_SOUND_SERIAL};
    EXPECT_NE(std::search(expected.begin(), expected.end(), loop, loop + 3), expected.end());
    auto second = [&] {
        cLogCapture log;
        State().pLog = &log;
        tDoProbe::s_pOnRun = RestoreRun;
        EXPECT_TRUE(Run());
        EXPECT_TRUE(log.Contains("gcProfile: [Profile1] loaded in = "));
        EXPECT_TRUE(log.Contains("Save game [Profile1:0] loaded into buffer [0]."));
        EXPECT_TRUE(log.Contains("SaveGameRestore: Restored profile [Profile1] from buffer [0]."));
        // The fixture's version-8 settings and its variables, as the game read them.
        EXPECT_EQ(State().settings, (std::vector<int>{2, 3, 2, 2, 1, 1, 1, 1, 1, 20, 5, 10}));
        EXPECT_NE(State().content.pLoop, nullptr);
        EXPECT_TRUE(State().title == u"Fixture Game");
        EXPECT_TRUE(State().bListed);
        ASSERT_TRUE(State().bRestored);
        EXPECT_EQ(State().values, expected);
        EXPECT_TRUE(log.Assertions().empty());
    };
    cRunInOwnProcess(second);
}

}  // namespace
