/*
 * Keeps the fixed table of players and the two-way link between a player and its entity.
 */
#include "gcgamecore/gcplayer.h"

#include "gcgamecore/gccamera.h"
#include "gcgamecore/gcentity.h"
#include "gcgamecore/gcviewport.h"

gcPlayer gcPlayer::s_aPlayers[gcPlayer::MAX_PLAYERS];

void gcPlayer::ResetAll() {
    for (gcPlayer& player : s_aPlayers) player = gcPlayer();
}

void gcPlayer::SetEntity(gcEntity* entity) {
    // The old entity is released first. If the same entity is set again, it briefly gets -1 and
    // then its index back; a null entity just detaches.
    if (gcEntity* old = m_hEntity.Get()) old->SetPlayerIndex(-1);
    m_hEntity = entity;
    if (entity) entity->SetPlayerIndex(GetIndex());
}

gcCamera* gcPlayer::GetCamera() const {
    gcViewport* viewport = m_nViewport >= 0 ? gcViewport::Get(m_nViewport) : nullptr;
    return viewport ? viewport->GetCamera() : nullptr;
}

// Valid only for elements of the table, since the index is the distance from its start.
int gcPlayer::GetIndex() const { return static_cast<int>(this - s_aPlayers); }
