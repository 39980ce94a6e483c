#pragma once
// The running map: its regions, objects and frame update.
//
// TODO(maps): the map object. Until maps exist a map holds its world, GUID and preset and the
// two region-slot pools, loads no content and runs no frames; the clocks and the file-header
// read are real.

#include <cstdint>

#include "ccore/cguid.h"
#include "ccore/ctime.h"
#include "eengine/eworld.h"
#include "gcgamecore/gcgamepool.h"

class cBase;
class cFactory;
class gcGame;
class gcRegion;

class gcMap {
public:
    static constexpr const char* TYPE_DIRECTORY = "Maps";
    static constexpr const char* TYPE_EXTENSION = "map";
    static constexpr int NUM_REGION_SLOTS = 2;

    // An empty map of the game with the memory preset; it becomes the current map.
    gcMap(gcGame* owner, int preset);
    // No current map any more when this one was it.
    ~gcMap();
    gcMap(const gcMap&) = delete;
    gcMap& operator=(const gcMap&) = delete;

    // The current map; null when none runs.
    static gcMap* Get();
    // Deletes the current map, when there is one.
    static void DeleteCurrent();

    // The game's time step scaled by the game's time scale, truncated to whole ticks.
    static cTime ScaleFrameTime(cTime dt);
    // The real clock always, the game clock while the game is not paused.
    static void AdvanceRealClock(cTime dt);
    static void AdvanceGameClock(cTime dt);

    // Whether the map file of the GUID exists; its header's preset (0 when unreadable) into preset.
    static bool MapFileExists(const cGUID& guid, int* preset);
    // The map the background loader loaded for the next-map request, with its loading screen and
    // instance id; null when none.
    static gcMap* Load(const cGUID& guid, const cGUID& loadingScreen, uint32_t instanceId);

    eWorld* GetWorld() { return &m_world; }
    const cGUID& GetGUID() const { return m_guid; }
    void SetGUID(const cGUID& guid) { m_guid = guid; }
    int GetPreset() const { return m_nPreset; }
    // The factory that holds the map's loaded objects.
    cFactory* GetFactory() const;
    gcGamePool& GetRegionPool(int slot) { return m_aRegionPools[slot & 1]; }

    // Reads the map's content; false here.
    bool LoadMapContent(uint32_t flags);
    bool IsLoaded() const { return m_bLoaded; }
    // Until the region, cinematic and object loads of the map are done.
    void WaitForLoads();
    // Starts the map and runs its frames until it ends.
    void Run();
    // The region loaded into the slot; null here.
    gcRegion* LoadRegionIntoSlot(const cGUID& region, int slot);
    // Deletes a loaded region nobody took.
    static void DestroyRegion(gcRegion* region);
    // Map state flag 2: a map switch was requested.
    bool HasStateFlag2() const { return (m_nStateFlags & 0x2) != 0; }
    uint32_t m_nStateFlags = 0;

private:
    static inline gcMap* s_pCurrent = nullptr;

    gcGame* m_pOwner;
    int m_nPreset;
    cGUID m_guid;
    bool m_bLoaded = false;
    eWorld m_world;
    gcGamePool m_aRegionPools[NUM_REGION_SLOTS];
};
