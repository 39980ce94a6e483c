/*
 * Gives the network layer its view of the game through a table of three function pointers: map
 * state flags, a per-connection reset and the bits of the loaded regions. Install passes on only
 * the table's address, which stays valid because the table is a constant with static storage. Each
 * hook copes with a missing map or game, so it can be called outside a running level.
 */
#include "gcgamecore/gcgame/gcgamenet.h"

#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcregion.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcnet/gcnetgame.h"

namespace {

constinit const gcNetGame::GameHooks GAME_HOOKS = {&gcGameNet::GetMapState, &gcGameNet::ClearConnectionState,
                                                   &gcGameNet::GetLoadedRegionBits};

}  // namespace

void gcGameNet::Install() { gcNetGame::SetGameHooks(&GAME_HOOKS); }

uint32_t gcGameNet::GetMapState() {
    const gcMap* map = gcMap::Get();
    uint32_t state = 0;
    if (map && gcMap::IsLoaded()) state |= gcNetGame::MS_LOADED;
    if (map && map->IsStarted()) state |= gcNetGame::MS_STARTED;
    if (gcStreamedCinematic::IsPlayingFullscreen()) state |= gcNetGame::MS_FULLSCREEN_CINEMATIC;
    return state;
}

void gcGameNet::ClearConnectionState(int slot) {
    if (gcGame* game = gcGame::Get()) game->ResetConnectionReplication(slot);
}

uint32_t gcGameNet::GetLoadedRegionBits() {
    const gcMap* map = gcMap::Get();
    if (!map) return 0;
    uint32_t bits = 0;
    // Bits follow the region's index in the map, not the slot it sits in, so a region gives the
    // same bit whichever slot holds it.
    for (int slot = 0; slot < gcMap::NUM_REGION_SLOTS; ++slot)
        if (const gcRegion* region = map->GetLoadedRegion(slot))
            bits |= gcNetGame::RegionBit(map->GetRegionIndex(region->GetGUID()));
    return bits;
}
