#pragma once
// The game's players: a static table of MAX_PLAYERS records, each naming the entity it plays and
// the viewport it looks through.
//
// TODO(players): the player records with their controllers, joins and replication; until they
// exist a record holds only its entity and its viewport, set by callers.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"

class gcCamera;
class gcEntity;

class gcPlayer {
public:
    static constexpr int MAX_PLAYERS = 8;

    // The record of the index; null outside 0..MAX_PLAYERS - 1.
    static gcPlayer* Get(int index) {
        return index >= 0 && index < MAX_PLAYERS ? &s_aPlayers[index] : nullptr;
    }
    // Every record back to no entity and no viewport.
    static void ResetAll();

    // The entity the player plays; null handle for none.
    const cHandleT<gcEntity>& GetEntityHandle() const { return m_hEntity; }
    // The player's entity, whose player index becomes this record's; null clears it.
    void SetEntity(gcEntity* entity);
    // The viewport the player looks through; -1 for none.
    int GetViewport() const { return m_nViewport; }
    void SetViewport(int viewport) { m_nViewport = viewport; }
    // The camera of the player's viewport; null without one.
    gcCamera* GetCamera() const;
    int GetIndex() const;

    // TODO(players): the map run's calls; until the player records exist nobody joins and no play
    // time is counted.
    static void UpdateAll(cTime) {}
    static void JoinAll(bool) {}
    cTime GetPlayTime() const { return cTime(); }

private:
    static gcPlayer s_aPlayers[MAX_PLAYERS];

    cHandleT<gcEntity> m_hEntity;
    int m_nViewport = -1;
};
