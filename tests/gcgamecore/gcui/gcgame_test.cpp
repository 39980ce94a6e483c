/*
 * Checks the game object and its loading screen: how they are built, how their records are saved
 * and loaded, and what their calls answer. Events are observed through probe scripts that leave a
 * tag in the shared ProbeRuns() list, which has to be cleared between steps when one test raises
 * several times. The record tests fill an object, save it with its own Write or by hand in another
 * version's layout, delete it and load a fresh one from the file. Each cLogCapture is scoped to
 * the calls it judges, because both an expected assertion and the absence of one are results here.
 * The last fixture turns such records and a hand-built bit stream into seed files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cmemallocator.h"
#include "ccore/crandom.h"
#include "ccore/cstreamops.h"
#include "eengine/einput/euser.h"
#include "eengine/emodels/esprite.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcscript/gcstateinfo.h"
#include "gcgamecore/gcscript/gcstatemachine.h"
#include "gcgamecore/gcui/gcuidialog.h"

namespace {

// The position is the contract: entry i must name the class of the group that GetGroups() returns
// at i. Adding or moving a group in the game means changing the same place here.
const char* const GROUP_CLASSES[gcGame::NUM_GROUPS] = {
    "eTextureGroup",
    "eMaterialGroup",
    "eSoundDataGroup",
    "eMaterialSetGroup",
    "eMeshGroup",
    "gcFunctionGroup",
    "gcVariableGroup",
    "gcConstantGroup",
    "gcUIDialogGroup",
    "eSpriteGroup",
    "gcEnumerationGroup",
    "gcStateMachineGroup",
    "gcStringTableGroup",
    "eFontGroup",
    "gcExternalVariableGroup",
    "eCameraEffectGroup",
    "gcTableTemplateGroup",
    "gcExternalCinematicGroup",
    "eAnimationGroup",
    "gcEntityCustomAnimationGroup",
    "eSurfaceGroup",
    "eSurfaceSetGroup",
    "eSkinGroup",
    "eGeomTemplateGroup",
    "gcEntityTemplateGroup",
    "eLensFlareGroup",
    "gcEntityCustomAttackGroup",
    "eSurfacePropertyTableGroup",
};

// Allocates from the pool; null when it refuses (the refusal's assertion is captured).
void* TryAlloc(cMemPool& pool) {
    // The capture lives for one allocation only, so an assertion raised by one pool cannot satisfy
    // the check for the next. The block is not given back; callers look only at whether they got
    // one and which pool owns it.
    cLogCapture log;
    void* p = pool.GetAllocator()->Alloc(64, 16, cSOURCE_FILE, __LINE__);
    if (!p) {
        EXPECT_TRUE(log.Asserted("!( m_nAllocatorFlags & MAF_DISABLED )"));
    }
    return p;
}

class GameConstructionTest : public GameTest {
protected:
    // The pool limits checked in the test below are literal figures, so they hold only for the
    // sizes this override selects.
    bool DefaultSizes() const override { return true; }
};

TEST_F(GameConstructionTest, MembersGroupsAndPools) {
    cLogCapture log;
    gcGame& game = Game();
    // Constructing the game is what registers it as the current one; no separate call is needed.
    EXPECT_EQ(gcGame::Get(), &game);
    for (int i = 0; i < gcGame::NUM_EVENTS; ++i) {
        EXPECT_STREQ(game.GetEvent(i).GetNamePointer(), gcGame::EVENT_NAMES[i]) << i;
        EXPECT_EQ(game.GetEvent(i).GetOwner(), &game);
    }
    EXPECT_STREQ(gcGame::EVENT_NAMES[19], "OnConsoleUserChanged");
    EXPECT_STREQ(gcGame::EVENT_NAMES[41], "OnStorageDeviceChanged");
    int count = 0;
    cGroup** groups = game.GetGroups(count);
    ASSERT_EQ(count, 28);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(groups[i], nullptr);
        EXPECT_STREQ(groups[i]->GetType()->GetTypeName(), GROUP_CLASSES[i]);
        // Groups must lie on 16-byte addresses and come from the game's own pool, not from a child
        // pool or the global one.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(groups[i]) % 16, 0u);
        EXPECT_EQ(cMemPool::GetPool(groups[i]), &m_gamePool);
    }
    EXPECT_STREQ(game.GetName(), "Game");
    EXPECT_EQ(game.GetGUID(), cGUID(1, 1));
    EXPECT_EQ(game.GetOptions() & 1u, 0u);
    // Pools and their keys.
    cMemPool* child = nullptr;
    EXPECT_EQ(m_gamePool.GetFactory(), &game);
    ASSERT_TRUE(m_gamePool.FindChild(gcGame::GetVideoKey(), child));
    EXPECT_STREQ(child->GetName(), "Game Video");
    ASSERT_TRUE(m_gamePool.FindChild(gcGame::GetAudioKey(), child));
    EXPECT_STREQ(child->GetName(), "Game Audio");
    EXPECT_EQ(game.GetGameVideoPool().GetFactory(), &game);
    EXPECT_EQ(game.GetGameAudioPool().GetFactory(), &game);
    EXPECT_EQ(game.GetCinematicPool()->GetFactory(), &game);
    EXPECT_STREQ(game.GetCinematicPool()->GetName(), "Dynamic Instances");
    // The mask rounds the limit down to a multiple of 256. If the budget were 8820000 itself, the
    // limit would be 34453 * 256 = 8819968; for 2646000 below it would be 2645760.
    EXPECT_EQ(game.GetGameAudioPool().GetAllocator()->GetLimit(), cHostBudget(8820000) & ~255u);
    EXPECT_EQ(game.GetLoadingAudioPool().GetAllocator()->GetLimit(), cHostBudget(2646000) & ~255u);
    ASSERT_TRUE(game.GetLoadingPool().FindChild(gcGame::GetAudioKey(), child));
    EXPECT_EQ(child, &game.GetLoadingAudioPool());
    // The slot regions halve their parents' regions.
    gcGamePool* parents[3] = {&game.GetLoadingPool(), &game.GetLoadingVideoPool(),
                              &game.GetLoadingAudioPool()};
    // Kind 0 is the main region, 1 video and 2 audio. The slot array starts out with the main
    // pools and is overwritten for the other two kinds, so its index keeps matching the parents
    // array.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        gcGamePool* slots[2] = {&game.GetCinematicSlotPool(0), &game.GetCinematicSlotPool(1)};
        if (kind == 1)
            slots[0] = &game.GetCinematicSlotVideoPool(0), slots[1] = &game.GetCinematicSlotVideoPool(1);
        if (kind == 2)
            slots[0] = &game.GetCinematicSlotAudioPool(0), slots[1] = &game.GetCinematicSlotAudioPool(1);
        const uint32_t parentSize = parents[kind]->GetAllocator()->GetAllocatedSize();
        const uint32_t size = slots[0]->GetAllocator()->GetAllocatedSize();
        // Slot 0 begins at the parent's own start and slot 1 exactly where slot 0 ends. The slots
        // therefore cover the same memory as the parent, which is why parent and slots may not
        // hand out blocks at the same time.
        EXPECT_EQ(slots[0]->GetRegionStart(), parents[kind]->GetRegionStart());
        EXPECT_EQ(slots[1]->GetRegionStart(), slots[0]->GetRegionStart() + size);
        EXPECT_EQ(slots[1]->GetAllocator()->GetAllocatedSize(), size);
        // Together the two bounds allow less than 1024 bytes of the parent to be lost to rounding.
        // For a parent of 32768 bytes a slot may have 15873 to 16384 bytes: 2 * 15873 + 1024 =
        // 32770 still exceeds 32768, while 15872 gives exactly 32768 and fails.
        EXPECT_LE(2 * size, parentSize);
        EXPECT_GT(2 * size + 1024, parentSize);
    }
    EXPECT_STREQ(game.GetCinematicSlotPool(1).GetName(), "Cinematic[1]");
    EXPECT_STREQ(game.GetCinematicSlotAudioPool(0).GetName(), "CinematicAudio[0]");
    ASSERT_TRUE(game.GetCinematicSlotPool(1).FindChild(gcGame::GetVideoKey(), child));
    EXPECT_EQ(child, &game.GetCinematicSlotVideoPool(1));
    // The capture was opened before the game was first asked for, so this covers the construction
    // as well as the lookups.
    EXPECT_TRUE(log.Assertions().empty());
}

// Follows one switch from the loading pools to a cinematic slot and back. At each stage the pools
// that share memory with the active ones must refuse to allocate.
TEST_F(GameTest, CinematicSlotAndStreamingToggleThePools) {
    gcGame& game = Game();
    cMemPool* parents[3] = {&game.GetLoadingPool(), &game.GetLoadingVideoPool(), &game.GetLoadingAudioPool()};
    // The first package goes to the slot that is not current: slot 1.
    cMemPool* slot = game.PrepareCinematicSlot();
    ASSERT_EQ(slot, &game.GetCinematicSlotPool(1));
    // A block from a parent could now overlap one from the slot, so all three parents must be
    // closed as soon as the slot is prepared.
    for (cMemPool* parent : parents) EXPECT_EQ(TryAlloc(*parent), nullptr) << parent->GetName();
    void* p = TryAlloc(*slot);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(cMemPool::GetPool(p), slot);
    EXPECT_NE(TryAlloc(game.GetCinematicSlotAudioPool(1)), nullptr);
    // The way back closes both slots, not just the one that was prepared, and reopens the parents.
    game.ReleaseStreaming();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(TryAlloc(game.GetCinematicSlotPool(i)), nullptr);
        EXPECT_EQ(TryAlloc(game.GetCinematicSlotVideoPool(i)), nullptr);
        EXPECT_EQ(TryAlloc(game.GetCinematicSlotAudioPool(i)), nullptr);
    }
    for (cMemPool* parent : parents) {
        void* q = TryAlloc(*parent);
        EXPECT_NE(q, nullptr) << parent->GetName();
        // Asking for the owner of the block shows that it belongs to the parent itself, although a
        // slot covers the same addresses.
        EXPECT_EQ(cMemPool::GetPool(q), parent);
    }
}

// A second instance asserts but still takes over the registration. Deleting the older one
// afterwards must leave the newer one registered, so a destructor may clear the pointer only when
// it still points to itself.
TEST_F(GameTest, SecondGameAndLoadingScreenKeepTheirRegistration) {
    gcGame* first = NewGame();
    gcGame* second = nullptr;
    {
        cLogCapture log;
        second = NewGame();
        EXPECT_TRUE(log.Asserted("s_pGame == NULL"));
    }
    EXPECT_EQ(gcGame::Get(), second);
    delete first;
    EXPECT_EQ(gcGame::Get(), second);
    // The second game becomes the fixture's game, since the first one is gone and Game() must not
    // make a third.
    m_pGame = second;
    cMemPool& loading = second->GetLoadingPool();
    auto* a = static_cast<gcLoadingScreen*>(cNewObject<gcLoadingScreen>(&loading, second));
    // A loading screen takes the factory role of the loading pool and of its video and audio
    // children, so objects loaded there are looked up through the screen instead of the game.
    EXPECT_EQ(loading.GetFactory(), a);
    cMemPool* child = nullptr;
    ASSERT_TRUE(loading.FindChild(gcGame::GetVideoKey(), child));
    EXPECT_EQ(child->GetFactory(), a);
    ASSERT_TRUE(loading.FindChild(gcGame::GetAudioKey(), child));
    EXPECT_EQ(child->GetFactory(), a);
    gcLoadingScreen* b = nullptr;
    {
        cLogCapture log;
        b = static_cast<gcLoadingScreen*>(cNewObject<gcLoadingScreen>(&loading, second));
        EXPECT_TRUE(log.Asserted("s_pLoadingScreen == NULL"));
    }
    // The same rule as for the game: the older screen goes, but the pointer and the pool's factory
    // stay with the newer one.
    delete a;
    EXPECT_EQ(gcLoadingScreen::Get(), b);
    EXPECT_EQ(loading.GetFactory(), b);
    // Releasing the streaming also ends the registered loading screen, so the test does not delete
    // it.
    second->ReleaseStreaming();
    EXPECT_EQ(gcLoadingScreen::Get(), nullptr);
}

TEST_F(GameTest, CopyIsNotImplemented) {
    cLogCapture log;
    // The game is its own source because only the assertion matters; nothing is compared
    // afterwards.
    Game().CopyFrom(&Game());
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", "Not implemented"));
}

// -- Record ---------------------------------------------------------------------------------------

class GameRecordTest : public GameTest {
protected:
    // Fills every member of the game with values of its own, saving what it references.
    void Fill() {
        // Enumerations, dialogs and the sprite are each saved to their own files before the game
        // refers to them, because the reload has to find them again after this game and its groups
        // are deleted.
        gcGame& game = Game();
        m_pMessages = AddEnumeration(cGUID(0xE, 1), 6);
        auto* errors = AddEnumeration(cGUID(0xE, 2), 2, "Errors");
        ASSERT_TRUE(SaveObject(m_pMessages));
        ASSERT_TRUE(SaveObject(errors));
        gcUIDialog* dialogs[6];
        for (int i = 0; i < 6; ++i) {
            dialogs[i] =
                Add<gcUIDialog>(GROUP_DIALOGS, cGUID(0xD, i + 1), ("Dialog" + std::to_string(i)).c_str());
            ASSERT_TRUE(SaveObject(dialogs[i]));
        }
        // The handles are set only after the saves, and the assertions above leave this function
        // early if one fails. A caller would then see a partly filled game.
        game.m_hSystemMessages = m_pMessages;
        game.m_hConnectionErrors = errors;
        for (int i = 0; i < 2; ++i) {
            game.m_aVoiceOverDialogs[i].hDialog = dialogs[i];
            game.m_aVoiceOverDialogs[i].nValue = 0x100 + i;
        }
        // The six dialogs are shared out in order: 0 and 1 go to the voice-over entries, 2 to 5
        // here. Entry i therefore holds the GUID with second word i + 3, so entry 0 has 3 and
        // entry 3 has 6.
        for (int i = 0; i < 4; ++i) game.m_ahDialogs[i] = dialogs[2 + i];
        // The cursor is a sprite of the game's own sprite group.
        auto* cursor = Add<eSprite>(GROUP_SPRITES, cGUID(0x5B, 1), "Cursor");
        ASSERT_TRUE(SaveObject(cursor));
        game.m_hCursorSprite.Set(cursor);
        game.m_cameraEffects.Add(cHandle());
        // An enumeration stands in the camera effect list because the handle is untyped. It is
        // also the connection error object, so after loading both handles must lead to the same
        // instance.
        game.m_cameraEffects[0].Set(errors);
        for (uint32_t i = 1; i <= 3; ++i) game.m_maps.Add(cGUID(0x3A, i));
        // The first map is the second of the list, so a reader that simply took entry 0 would be
        // caught.
        game.m_firstMapGUID = cGUID(0x3A, 2);
        game.m_spareGUID = cGUID(0x5, 0xA);
        game.m_defaultLoadingScreenGUID = cGUID(0x15, 1);
        game.m_loadingScreens.Add(cGUID(0x15, 1));
        game.m_loadingScreens.Add(cGUID(0x15, 2));
        // The tag is the character '0' plus the index: event 0 gets '0', event 19 gets 'C' and
        // event 41 gets 'Y'. Every event has a tag of its own, so scripts that were swapped on
        // loading show up.
        for (int i = 0; i < gcGame::NUM_EVENTS; ++i) Probe(game.GetEvent(i), static_cast<char>('0' + i));
    }
    // Deletes the game and loads a new one from the game's file.
    bool Reload() {
        delete m_pGame;
        // Clearing the pointer makes Game() build a new instance. What the old one saved stays on
        // disk and is all that the new one can load from.
        m_pGame = nullptr;
        return Game().Load();
    }
    // The tag each event's script logs, "" for an empty one.
    std::string Tags() {
        std::string tags;
        for (int i = 0; i < gcGame::NUM_EVENTS; ++i) {
            // The list is cleared before each raise so that its first entry belongs to this event.
            // An event that runs nothing adds "-", which keeps character i of the result tied to
            // event i.
            ProbeRuns().clear();
            Game().RaiseEvent(i);
            tags += ProbeRuns().empty() ? std::string("-") : ProbeRuns()[0];
        }
        return tags;
    }
    // The game's record in a block of the version, with the fields that version holds.
    void SaveVersion(uint32_t version) {
        gcGame& game = Game();
        // The lambda spells out the field order by hand instead of calling the game's own Write.
        // This makes it possible to produce older layouts, but it has to be kept in step with what
        // the game reads.
        SaveRaw(game, version, [&](cWriteBlock& block) {
            // The qualified call writes only the base class part; an unqualified one could end up
            // in the game's own Write.
            game.cFactory::Write(block.GetFile());
            game.WriteGroups(block);
            block << game.m_maps << game.m_firstMapGUID;
            // A field added by a later version must be left out entirely for older ones. Writing a
            // placeholder would shift everything after it.
            if (version >= 31) block << game.m_spareGUID;
            block << game.m_defaultLoadingScreenGUID << game.m_loadingScreens << game.m_hSystemMessages
                  << game.m_hConnectionErrors;
            for (const auto& d : game.m_aVoiceOverDialogs) block << d.hDialog << d.nValue;
            for (const auto& d : game.m_ahDialogs) block << d;
            block << game.m_hCursorSprite << *gcGame::GetSettings();
            // Events are stored in an order that differs from their indices: 26 follows 29, and 40
            // comes before 39. Event 41 is absent here because it is written after the camera
            // effects.
            const int order[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28,
                                 29, 26, 30, 31, 32, 33, 34, 35, 36, 37, 38, 40, 39};
            for (int i : order) {
                // Each condition names the version that brought the events in: 13 with 32, 6 to 11
                // with 33, 19 and 20 with 34, and 37 with 35. For version 31 that drops ten of the
                // 41 events in the list, so 31 are written.
                const bool gated = (i >= 6 && i <= 11 && version < 33) || (i == 13 && version < 32) ||
                                   ((i == 19 || i == 20) && version < 34) || (i == 37 && version < 35);
                if (!gated) block << game.GetEvent(i);
            }
            block << game.m_cameraEffects;
            if (version >= 36) block << game.GetEvent(41);
        });
    }

    gcEnumeration* m_pMessages = nullptr;
};

std::string AllTags() {
    std::string tags;
    for (int i = 0; i < gcGame::NUM_EVENTS; ++i) tags += static_cast<char>('0' + i);
    return tags;
}

TEST_F(GameRecordTest, Version36RoundTripsEveryMember) {
    Fill();
    // The tags are checked before saving too, so a failure after the reload points to the record
    // and not to the probes.
    ASSERT_EQ(Tags(), AllTags());
    ASSERT_TRUE(SaveObject(&Game()));
    // Opened after the save, so the final check for assertions speaks only of loading and of the
    // lookups that follow.
    cLogCapture log;
    ASSERT_TRUE(Reload());
    gcGame& game = Game();
    EXPECT_EQ(Tags(), AllTags());
    ASSERT_NE(game.m_hSystemMessages.Get(), nullptr);
    EXPECT_STREQ(game.m_hSystemMessages->GetName(), "Messages");
    EXPECT_STREQ(game.m_hConnectionErrors->GetName(), "Errors");
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(game.m_aVoiceOverDialogs[i].hDialog.Get(), nullptr);
        EXPECT_EQ(game.m_aVoiceOverDialogs[i].hDialog->GetGUID(), cGUID(0xD, i + 1));
        EXPECT_EQ(game.m_aVoiceOverDialogs[i].nValue, 0x100u + i);
    }
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(game.m_ahDialogs[i].Get(), nullptr);
        EXPECT_EQ(game.m_ahDialogs[i]->GetGUID(), cGUID(0xD, i + 3));
    }
    ASSERT_NE(game.m_hCursorSprite.Get(), nullptr);
    EXPECT_EQ(game.m_hCursorSprite->GetType(), eSprite::Type());
    EXPECT_EQ(game.m_hCursorSprite->GetGUID(), cGUID(0x5B, 1));
    // The handle must lead to the very object that sits in the game's sprite group, not to a
    // second copy with the same GUID.
    EXPECT_EQ(game.FindObject(eSprite::Type(), cGUID(0x5B, 1), false), game.m_hCursorSprite.Get());
    ASSERT_EQ(game.m_cameraEffects.GetSize(), 1);
    EXPECT_EQ(game.m_cameraEffects[0].Get(), game.m_hConnectionErrors.Get());
    ASSERT_EQ(game.m_maps.GetSize(), 3);
    EXPECT_EQ(game.m_maps[2], cGUID(0x3A, 3));
    EXPECT_EQ(game.GetMapGUID(), cGUID(0x3A, 2));
    EXPECT_EQ(game.m_spareGUID, cGUID(0x5, 0xA));
    EXPECT_EQ(game.m_defaultLoadingScreenGUID, cGUID(0x15, 1));
    ASSERT_EQ(game.m_loadingScreens.GetSize(), 2);
    EXPECT_EQ(game.m_loadingScreens[1], cGUID(0x15, 2));
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(GameRecordTest, Version31LeavesLaterEventsEmpty) {
    Fill();
    SaveVersion(31);
    ASSERT_TRUE(Reload());
    std::string want = AllTags();
    // These are the ten events that version 31 skips, plus event 41, which arrives with version
    // 36. All others must keep their tag, which also shows that no field was read out of place.
    for (int i : {6, 7, 8, 9, 10, 11, 13, 19, 20, 37, 41}) want[i] = '-';
    EXPECT_EQ(Tags(), want);
    // The spare GUID is the newest field that version 31 does hold.
    EXPECT_EQ(Game().m_spareGUID, cGUID(0x5, 0xA));
    EXPECT_EQ(Game().GetMapGUID(), cGUID(0x3A, 2));
}

TEST_F(GameRecordTest, VersionsOutsideTheRangeFail) {
    // One version below the accepted range and one above it. The message shows 30 after the slash
    // in both cases, so that figure is the lowest version and not the latest.
    for (uint32_t version : {29u, 37u}) {
        SCOPED_TRACE(version);
        Fill();
        SaveVersion(version);
        cLogCapture log;
        EXPECT_FALSE(Reload());
        EXPECT_TRUE(log.Contains("Read failed for object of type: [gcGame]. FileVersion: [" +
                                 std::to_string(version) + "/30]"));
        // A refused record must leave no event behind, so the whole string is dashes.
        EXPECT_EQ(Tags(), std::string(gcGame::NUM_EVENTS, '-'));
        // The next pass has to fill an empty game; otherwise its maps and probes would be added to
        // those already there.
        delete m_pGame;
        m_pGame = nullptr;
    }
}

// -- Calls ----------------------------------------------------------------------------------------

TEST_F(GameTest, NextMapRequests) {
    gcGame& game = Game();
    const cGUID regions[2] = {cGUID(0x9, 1), cGUID(0x9, 2)};
    {
        cLogCapture log;
        // An instance id other than zero is taken over as it is and returned.
        EXPECT_EQ(game.SetNextMapToLoad(cGUID(0x3A, 1), cGUID(0x15, 1), regions, 0x1234), 0x1234u);
        EXPECT_TRUE(
            log.Contains("Game:SetNextMapToLoad[NewInstanceId=00001234, CurrentInstanceId=00000000]"));
    }
    EXPECT_EQ(game.GetNextMapRequest().aRegions[1], cGUID(0x9, 2));
    EXPECT_EQ(game.GetNextLoadingScreen(), cGUID(0x15, 1));
    {
        cLogCapture log;
        // Zero asks for a generated id. Its lowest bit is set, so it can never be zero and be
        // mistaken for "none given". The null region list clears both regions instead of keeping
        // those of the previous request.
        const uint32_t id = game.SetNextMapToLoad(cGUID(0x3A, 2), cGUID(), nullptr, 0);
        EXPECT_EQ(id & 1u, 1u);
        char line[128];
        // The log line shows the id as it was passed, zero, and the id of the request being
        // replaced, not the generated one.
        std::snprintf(line, sizeof(line),
                      "Game:SetNextMapToLoad[NewInstanceId=00000000, CurrentInstanceId=00001234]");
        EXPECT_TRUE(log.Contains(line));
        EXPECT_EQ(game.GetNextMapRequest().nInstanceId, id);
        EXPECT_EQ(game.GetNextMapRequest().aRegions[0], cGUID());
    }
    cLogCapture log;
    const uint32_t before = game.GetNextMapRequest().nInstanceId;
    uint32_t a = game.SetNextMapAndRegionSet(cGUID(0x3A, 3), cGUID(0x15, 2), 1, 2);
    uint32_t b = game.SetNextMapAndRegionSet(cGUID(0x3A, 3), cGUID(0x15, 2), 1, 2);
    EXPECT_EQ(a & 1u, 1u);
    EXPECT_EQ(b & 1u, 1u);
    // Generated ids may happen to repeat once. The check fails only if the previous id and both
    // new ones are all the same.
    EXPECT_TRUE(a != before || b != a);
    EXPECT_EQ(game.GetNextMapRequest().nRegionSet, 2);
    EXPECT_EQ(game.GetNextMapRequest().mapGUID, cGUID(0x3A, 3));
    // Unlike SetNextMapToLoad, the region set variant writes nothing to the log.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(GameTest, MapListAndValidators) {
    gcGame& game = Game();
    game.m_maps.Add(cGUID(0x3A, 1));
    game.m_maps.Add(cGUID(0x3A, 2));
    game.m_firstMapGUID = cGUID(0x3A, 1);
    game.m_loadingScreens.Add(cGUID(0x15, 1));
    // The default screen is deliberately not in the list, while the first map is. The two
    // validators at the end therefore meet one entry to clear and one to keep.
    game.m_defaultLoadingScreenGUID = cGUID(0x15, 9);
    // An empty GUID and an unknown one both give -1, so callers cannot tell them apart by the
    // index.
    EXPECT_EQ(game.GetMapIndex(cGUID()), -1);
    EXPECT_EQ(game.GetMapIndex(cGUID(0x3A, 7)), -1);
    EXPECT_EQ(game.GetMapIndex(cGUID(0x3A, 2)), 1);
    EXPECT_TRUE(game.IsMapMissing(cGUID(0x3A, 7)));
    // "Other" means listed but not the chosen one: the first map itself is not another map, the
    // second is. For the screens the listed (0x15, 1) counts as other because the default is
    // (0x15, 9).
    EXPECT_FALSE(game.IsOtherMap(cGUID(0x3A, 1)));
    EXPECT_TRUE(game.IsOtherMap(cGUID(0x3A, 2)));
    EXPECT_TRUE(game.IsOtherLoadingScreen(cGUID(0x15, 1)));
    EXPECT_TRUE(game.IsLoadingScreenMissing(cGUID(0x15, 9)));
    game.ValidateFirstMap();
    EXPECT_EQ(game.GetMapGUID(), cGUID(0x3A, 1));
    game.ValidateDefaultLoadingScreen();
    EXPECT_EQ(game.m_defaultLoadingScreenGUID, cGUID());
}

TEST_F(GameTest, UpdateReportsConsoleUserChange) {
    gcGame& game = Game();
    game.GetEvent(gcGame::EVENT_CONSOLEUSERCHANGED)
        .GetList()
        .Append(static_cast<tDoParamProbe*>(cNewObject<tDoParamProbe>(&m_gamePool, nullptr)));
    // An update without a pending change must not raise the event.
    game.Update(cTime(20));
    EXPECT_TRUE(ProbeRuns().empty());
    // Both flags are set for user 2. The update reports that user as the event's parameter, hence
    // "P2", and takes both flags back, so the third update stays silent.
    eUser::SetStatus5(2, true);
    eUser::SetStatus3(2, true);
    game.Update(cTime(20));
    ASSERT_EQ(ProbeRuns().size(), 1u);
    EXPECT_EQ(ProbeRuns()[0], "P2");
    EXPECT_FALSE(eUser::HasStatus(5, 2));
    EXPECT_FALSE(eUser::HasStatus(3, 2));
    ProbeRuns().clear();
    game.Update(cTime(20));
    EXPECT_TRUE(ProbeRuns().empty());
}

TEST_F(GameTest, SystemMessagesComeFromTheEnumeration) {
    gcGame& game = Game();
    gcEnumerationEntryRef entry;
    // Without an enumeration the answer is an entry without an item, so callers must test
    // HasItem() before using it.
    EXPECT_FALSE(gcGame::GetSystemMessage(entry, 3).HasItem());
    gcEnumeration* messages = AddEnumeration(cGUID(0xE, 1), 5);
    game.m_hSystemMessages = messages;
    // The result is both returned and stored in the caller's entry; the next line checks the
    // latter.
    EXPECT_EQ(gcGame::GetSystemMessage(entry, 3), messages->GetEntry(3));
    EXPECT_TRUE(entry.HasItem());
    // One below the range, one past the five entries, and 0x10003, whose low 16 bits are the valid
    // index 3. An index cut down to 16 bits would wrongly find an entry there.
    for (int index : {-1, 5, 0x10003})
        EXPECT_FALSE(gcGame::GetSystemMessage(entry, index).HasItem()) << index;
}

TEST_F(GameTest, MapEndRaisesAndClearsRequests) {
    gcGame& game = Game();
    Probe(game.GetEvent(gcGame::EVENT_MAPENDED), 'E');
    // Two different requests are pending, so clearing just one of them would leave a value other
    // than zero.
    gcGame::GetSettings()->SetRequests(gcGameSettings::REQUEST_SAVE | gcGameSettings::REQUEST_RESTORE);
    game.RaiseMapEnded();
    ASSERT_EQ(ProbeRuns().size(), 1u);
    EXPECT_EQ(ProbeRuns()[0], "E");
    EXPECT_EQ(gcGame::GetSettings()->GetRequests(), 0u);
    EXPECT_EQ(std::string(game.GetEvent(gcGame::EVENT_MAPENDED).GetNamePointer()), "OnMapEnded");
}

// -- Loading screen -------------------------------------------------------------------------------

class LoadingScreenTest : public GameTest {
protected:
    // Slots in the loading screen's own group array, whose order differs from the game's: dialogs
    // are at 3 here but at 8 in the game, and enumerations at 16 instead of 10.
    static constexpr int LS_DIALOGS = 3;
    static constexpr int LS_ENUMERATIONS = 16;

    gcLoadingScreen* NewScreen() {
        auto* screen =
            static_cast<gcLoadingScreen*>(cNewObject<gcLoadingScreen>(&Game().GetLoadingPool(), &Game()));
        // The GUID is fixed so that a screen made after the first was deleted loads the file the
        // first one saved.
        screen->SetGUID(cGUID(0x15, 1));
        return screen;
    }
    // Creates the object through the screen's group but in the loading pool, where everything
    // belonging to the screen lives. The slot must fit T, since the result is cast without a
    // check.
    template <class T>
    T* AddTo(gcLoadingScreen* screen, int slot, const cGUID& guid, const char* name) {
        int count = 0;
        cGroup* group = screen->GetGroups(count)[slot];
        auto* object =
            static_cast<T*>(group->CreateObject(T::Type(), guid, &Game().GetLoadingPool(), false, false));
        object->SetName(name);
        return object;
    }
    // A screen with a dialog and an enumeration of its own, both saved.
    gcLoadingScreen* Filled() {
        gcLoadingScreen* screen = NewScreen();
        auto* dialog = AddTo<gcUIDialog>(screen, LS_DIALOGS, cGUID(0xD, 0x15), "Loading");
        EXPECT_TRUE(SaveObject(dialog));
        auto* names = AddTo<gcEnumeration>(screen, LS_ENUMERATIONS, cGUID(0x1, 0x2), "Messages");
        EXPECT_TRUE(SaveObject(names));
        // The handle is set after the dialog was saved, so the dialog's file exists by the time a
        // reloaded screen needs it.
        screen->m_hDialog = dialog;
        return screen;
    }
    static int Count(gcLoadingScreen* screen, int slot) {
        int count = 0;
        cGroup* group = screen->GetGroups(count)[slot];
        int n = 0;
        for (cObject* o = group->GetFirst(); o; o = group->GetNext(o)) ++n;
        return n;
    }
};

TEST_F(LoadingScreenTest, GroupsAndPools) {
    gcLoadingScreen* screen = NewScreen();
    int count = 0;
    cGroup** groups = screen->GetGroups(count);
    ASSERT_EQ(count, 20);
    const std::pair<int, const char*> named[] = {
        {2, "eSpriteGroup"}, {7, "eFontGroup"}, {8, "eAnimationGroup"}, {11, "eMeshGroup"}};
    for (const auto& [slot, name] : named) EXPECT_STREQ(groups[slot]->GetType()->GetTypeName(), name);
    EXPECT_STREQ(groups[3]->GetType()->GetTypeName(), "gcUIDialogGroup");
    EXPECT_STREQ(groups[19]->GetType()->GetTypeName(), "gcEntityTemplateGroup");
    EXPECT_EQ(Game().GetLoadingPool().GetFactory(), screen);
    EXPECT_EQ(Game().GetLoadingVideoPool().GetFactory(), screen);
    EXPECT_EQ(Game().GetLoadingAudioPool().GetFactory(), screen);
    delete screen;
    EXPECT_EQ(gcLoadingScreen::Get(), nullptr);
    // Deleting the screen empties the factory role; it does not fall back to the game.
    EXPECT_EQ(Game().GetLoadingPool().GetFactory(), nullptr);
}

TEST_F(LoadingScreenTest, Version2RoundTripsGroupsAndDialog) {
    gcLoadingScreen* screen = Filled();
    ASSERT_TRUE(SaveObject(screen));
    // The first screen must be gone before the next is created, because a second live screen
    // asserts.
    delete screen;
    screen = NewScreen();
    cLogCapture log;
    ASSERT_TRUE(screen->Load());
    EXPECT_EQ(Count(screen, LS_ENUMERATIONS), 1);
    EXPECT_EQ(Count(screen, LS_DIALOGS), 1);
    ASSERT_NE(screen->m_hDialog.Get(), nullptr);
    EXPECT_STREQ(screen->m_hDialog->GetName(), "Loading");
    // While the loader reads the game, system messages would come from this enumeration.
    EXPECT_NE(screen->FindObject(gcEnumeration::Type(), cGUID(1, 2), false), nullptr);
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(LoadingScreenTest, Version1HasNoGroups) {
    gcLoadingScreen* screen = Filled();
    SaveRaw(*screen, 1, [&](cWriteBlock& block) {
        // Version 1 holds only the base part and the dialog handle. The enumeration was saved as a
        // file, but nothing in this record mentions it, so its group stays empty. The dialog is
        // still found through its handle.
        screen->cFactory::Write(block.GetFile());
        block << screen->m_hDialog;
    });
    delete screen;
    screen = NewScreen();
    ASSERT_TRUE(screen->Load());
    EXPECT_EQ(Count(screen, LS_ENUMERATIONS), 0);
    ASSERT_NE(screen->m_hDialog.Get(), nullptr);
    EXPECT_STREQ(screen->m_hDialog->GetName(), "Loading");
}

TEST_F(LoadingScreenTest, VersionsOutsideTheRangeFail) {
    for (uint32_t version : {0u, 3u}) {
        SCOPED_TRACE(version);
        gcLoadingScreen* screen = Filled();
        // The body has the version 2 layout in both passes, so only the version number can be the
        // reason for the refusal.
        SaveRaw(*screen, version, [&](cWriteBlock& block) {
            screen->cFactory::Write(block.GetFile());
            screen->WriteGroups(block);
            block << screen->m_hDialog;
        });
        delete screen;
        screen = NewScreen();
        cLogCapture log;
        EXPECT_FALSE(screen->Load());
        EXPECT_TRUE(log.Contains("Read failed for object of type: [gcLoadingScreen]. FileVersion: [" +
                                 std::to_string(version) + "/1]"));
        EXPECT_EQ(screen->m_hDialog.Get(), nullptr);
        // Removes the screen that failed to load; the next pass creates another and would
        // otherwise assert.
        delete screen;
    }
}

TEST_F(LoadingScreenTest, CopyIsNotImplemented) {
    gcLoadingScreen* screen = NewScreen();
    cLogCapture log;
    screen->CopyFrom(screen);
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", "Not implemented"));
    delete screen;
}

// -- Fuzz seeds -----------------------------------------------------------------------------------

// The seeds of the game fuzz target, written by the classes' own Write: the mode byte, then the
// record without the file's header (or the bit stream). Each is read back here; with
// KG_FUZZ_SEEDS set they are written into that folder (tests/fuzz/corpus/gcgamecore_game).
class GameFuzzSeedTest : public GameTest {
protected:
    std::vector<uint8_t> Record(const cBase& object) {
        const std::string path = m_dir / "record";
        {
            cFile file;
            EXPECT_TRUE(file.Create(path.c_str()));
            object.Write(file);
            file.Close();
        }
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Drops the 8 bytes of the file header, so the file must be at least that long. The rest
        // begins where an object's Read expects to start.
        return std::vector<uint8_t>(bytes.begin() + 8, bytes.end());
    }
    bool ReadBack(cBase& object, const std::vector<uint8_t>& record, cMemPool* pool) {
        // The record goes through a real file because Read takes a cFile. The pool is where the
        // object places what it creates while reading.
        const std::string path = m_dir / "readback";
        {
            cFile file;
            EXPECT_TRUE(file.Create(path.c_str()));
            file.Write(record.data(), static_cast<uint32_t>(record.size()));
            file.Close();
        }
        cFile file;
        EXPECT_TRUE(file.Open(path.c_str()));
        const bool ok = object.Read(file, pool);
        file.Close();
        return ok;
    }
    void Seed(const char* name, uint8_t mode, const std::vector<uint8_t>& bytes) {
        const char* folder = std::getenv("KG_FUZZ_SEEDS");
        // The stream does not create folders, so the one named by the variable must already exist.
        std::ofstream out(std::string(folder ? folder : m_dir.Path().c_str()) + "/" + name, std::ios::binary);
        out.put(static_cast<char>(mode));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(GameFuzzSeedTest, SeedsReadBack) {
    gcGame& game = Game();
    // The game gets GUIDs only and no handles, so its record can be read back without other files
    // being present.
    game.m_maps.Add(cGUID(0x3A, 1));
    game.m_firstMapGUID = cGUID(0x3A, 1);
    game.m_loadingScreens.Add(cGUID(0x15, 1));
    const std::vector<uint8_t> configuration = Record(*gcConfiguration::Get());
    const std::vector<uint8_t> gameRecord = Record(game);
    // The records are read into the same live objects they came from, and none of these reads may
    // assert.
    cLogCapture log;
    EXPECT_TRUE(ReadBack(*gcConfiguration::Get(), configuration, cMemPool::GetGlobal()));
    EXPECT_TRUE(ReadBack(game, gameRecord, &m_gamePool));
    EXPECT_EQ(game.GetMapGUID(), cGUID(0x3A, 1));
    auto* screen = static_cast<gcLoadingScreen*>(cNewObject<gcLoadingScreen>(&game.GetLoadingPool(), &game));
    const std::vector<uint8_t> screenRecord = Record(*screen);
    EXPECT_TRUE(ReadBack(*screen, screenRecord, &game.GetLoadingPool()));
    EXPECT_TRUE(log.Assertions().empty());
    Seed("configuration", 0, configuration);
    Seed("game", 1, gameRecord);
    Seed("loading_screen", 2, screenRecord);
    // A run state: the second state current, a timer of 77 ticks.
    std::vector<uint8_t> bits(32, 0);
    // The calls below are the format: a reader has to take the same widths in the same order. At
    // full width five 32-bit fields and three flags come to 163 bits, or 21 bytes, which fits the
    // 32-byte buffer.
    cBitStreamWriter writer(bits.data(), static_cast<int>(bits.size()), false);
    writer.TransferBool(false);
    writer.TransferU(0xF022 ^ 0x5A, 32, false);
    // States are counted from zero, so 1 selects the second.
    writer.TransferU(1, 32, true);
    writer.TransferU(0, 32, false);
    writer.TransferU(0, 32, true);
    writer.TransferBool(false);
    writer.TransferS(77, 32, true);
    writer.TransferBool(true);
    // Cuts the buffer to the bytes the writer reports, so the seed does not end in unused zeros.
    bits.resize(static_cast<size_t>(writer.GetNumBytes()));
    Seed("state_info", 3, bits);
}

}  // namespace
