#pragma once
// Game tests: the data root in a scratch folder, a live configuration (sized small unless a test
// asks for the defaults) and the game made in a "Game" pool, as the program makes it.

#include <gtest/gtest.h>

#include <string>

#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "gcgamecore/gcgame/gcconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcloadingscreen.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/scripttestnodes.h"

class GameTest : public ::testing::Test {
protected:
    // Slots of the game's groups used by the tests.
    static constexpr int GROUP_DIALOGS = 8;
    static constexpr int GROUP_SPRITES = 9;
    static constexpr int GROUP_ENUMERATIONS = 10;
    static constexpr int GROUP_STATEMACHINES = 11;

    void SetUp() override {
        ProbeRuns().clear();
        m_sOldRoot = cFileSystem::GetDataRoot();
        cFileSystem::SetDataRoot(m_dir.Path().c_str());
        ASSERT_EQ(gcGame::Get(), nullptr);
        // Which streamed-cinematic slot is current, and the command line's start regions, outlive a
        // game; every test starts at slot 0 and without start regions.
        gcStreamedCinematic::ResetSlots();
        gcMap::SetCommandLineRegions(nullptr, -1, -1);
        gcConfiguration::Create(cMemPool::GetGlobal());
        if (!DefaultSizes()) Shrink(*gcConfig::Get());
    }
    void TearDown() override {
        // The views live for the process: one that a test's map gave its world must not keep that
        // world once the map is gone, as a run's end resets them.
        gcViewport::ResetAll();
        delete m_pGame;
        gcConfig::Unload();
        cFileSystem::SetDataRoot(m_sOldRoot.c_str());
    }
    // True to keep the configuration's defaults.
    virtual bool DefaultSizes() const { return false; }

public:
    // The configuration sized small, for tests that make a game.
    static void Shrink(gcConfig& config) {
        config.m_nGameVideoSize = 0x8000;
        config.m_nGameAudioSeconds = 1;
        config.m_nLoadingPoolSize = 0x20000;
        config.m_nLoadingVideoSize = 0x8000;
        config.m_nLoadingAudioSeconds = 1;
        config.m_nDynamicInstancesSize = 0x8000;
    }

protected:
    gcGame* NewGame() { return static_cast<gcGame*>(cNewObject<gcGame>(&m_gamePool, nullptr)); }
    gcGame& Game() {
        if (!m_pGame) m_pGame = NewGame();
        return *m_pGame;
    }
    cGroup* Group(int slot) {
        int count = 0;
        return Game().GetGroups(count)[slot];
    }
    // A new object of the group's class in the game's pool.
    template <class T>
    T* Add(int slot, const cGUID& guid, const char* name) {
        auto* object = static_cast<T*>(Group(slot)->CreateObject(T::Type(), guid, &m_gamePool, false, false));
        object->SetName(name);
        return object;
    }
    // An enumeration of the game with entries "E0".. and its own file.
    gcEnumeration* AddEnumeration(const cGUID& guid, int n, const char* name = "Messages") {
        auto* enumeration = Add<gcEnumeration>(GROUP_ENUMERATIONS, guid, name);
        for (int i = 0; i < n; ++i) {
            auto* entry =
                static_cast<gcEnumerationEntry*>(cNewObject<gcEnumerationEntry>(&m_gamePool, enumeration));
            entry->SetName(("E" + std::to_string(i)).c_str());
            gcEnumerationEntryRef ref;
            enumeration->AddEntry(entry, ref);
        }
        return enumeration;
    }
    static bool SaveObject(cObject* object) {
        object->SetDirty();
        return object->Save();
    }
    tDoProbe* Probe(gcEvent& event, char tag) {
        auto* probe = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&m_gamePool, nullptr));
        probe->m_nTag = tag;
        event.GetList().Append(probe);
        return probe;
    }
    // Writes the object's own file with fields in place of its record (in a block of version).
    template <class F>
    static void SaveRaw(cObject& object, uint32_t version, F&& fields) {
        cFixedString path;
        object.GetFilePath(path);
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        cWriteBlock outer(file, 1);
        object.WriteFileHeader(file);
        cWriteBlock block(file, version);
        fields(block);
        block.End();
        outer.End();
        file.Close();
    }

    cScratchDir m_dir;
    std::string m_sOldRoot;
    cStaticMemPool m_gamePool{"Game", cHostBudget(0x300000), 0};
    gcGame* m_pGame = nullptr;
};
