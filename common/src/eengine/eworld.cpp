#include "eengine/eworld.h"

#include "ccore/cassert.h"
#include "eengine/egeom.h"
#include "eengine/esound.h"
#include "eengine/esounddata.h"
#include "mmath/mmatrix4.h"

eWorld::~eWorld() {
    while (m_pSoundHead) {
        eSound* sound = m_pSoundHead;
        RemoveSound(sound);
        sound->SetWorld(nullptr);
    }
}

void eWorld::AddSound(eSound* sound) {
    if (!sound || sound->m_pNext) return;
    if (!m_pSoundHead) {
        sound->m_pPrev = sound->m_pNext = sound;
        m_pSoundHead = sound;
    } else {
        eSound* tail = m_pSoundHead->m_pPrev;
        sound->m_pPrev = tail;
        sound->m_pNext = m_pSoundHead;
        tail->m_pNext = sound;
        m_pSoundHead->m_pPrev = sound;
    }
    ++m_nSounds;
}

void eWorld::RemoveSound(eSound* sound) {
    if (!sound || !sound->m_pNext) return;
    if (sound->m_pNext == sound) {
        m_pSoundHead = nullptr;
    } else {
        sound->m_pPrev->m_pNext = sound->m_pNext;
        sound->m_pNext->m_pPrev = sound->m_pPrev;
        if (m_pSoundHead == sound) m_pSoundHead = sound->m_pNext;
    }
    sound->m_pPrev = sound->m_pNext = nullptr;
    --m_nSounds;
    sound->Stop();
}

int eWorld::GetAudibleSounds(int listenerCount, const mMatrix4* listeners, int max, eSound** out) {
    int count = 0;
    eSound* pSound = m_pSoundHead;
    // Stopping a one-shot deactivates it and takes it out of the ring, so the walk counts its steps
    // and takes each next link first.
    for (int left = m_nSounds; left > 0 && pSound && count < max; --left) {
        eSound* next = pSound->m_pNext;
        cASSERTEXPR(pSound->GetSoundFlags() & eSound::SF_ACTIVE,
                    "pSound->GetSoundFlags( ) & eSound::SF_ACTIVE", nullptr);
        const eSoundData* data = pSound->GetSoundData();
        const float range = data ? data->GetMaxDistance() : 0.0f;
        bool audible = false;
        for (int i = 0; i < listenerCount && range > 0.0f && !audible; ++i)
            audible = mVector3::DistanceSq(pSound->GetPosition(), listeners[i].m_pos) <= range * range;
        if (audible) {
            out[count++] = pSound;
        } else if (pSound->IsPlaying()) {
            pSound->Stop();
        }
        if (!next->m_pNext) break;  // a ring of one that was just emptied
        pSound = next;
    }
    return count;
}

// TODO(world): rooms and their portals; until then every point is outside all rooms.
eRoom* eWorld::FindRoom(eRoom*, const mVector3&) const { return nullptr; }

// TODO(world): rooms hold geoms; until then every geom is placed outside all rooms, in no list.
void eWorld::UpdateGeomLocation(eGeom* geom) {
    const mMatrix4& transform = geom->m_localToWorld;
    geom->m_locationSphere = transform.m_pos;
    geom->m_locationSphere.w = geom->GetScaledRadius() + eGeom::LOCATION_SLACK;
}

// TODO(world): the outside-rooms list and the bin lists; a geom in one of them is unlinked here.
void eWorld::RemoveGeomFromLists(eGeom* geom) {
    if (!geom->m_pWorldNext) return;
    geom->m_pWorldPrev->m_pWorldNext = geom->m_pWorldNext;
    geom->m_pWorldNext->m_pWorldPrev = geom->m_pWorldPrev;
    geom->m_pWorldPrev = geom->m_pWorldNext = nullptr;
}
