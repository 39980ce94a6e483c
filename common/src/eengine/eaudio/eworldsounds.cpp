/*
 * Keeps a world's active sounds in a circular, doubly linked list threaded through the sounds
 * themselves. The world holds the first sound and the count, and SetSoundRing stores both
 * together. A null m_pNext marks a sound outside the ring, which makes a repeated Add or Remove do
 * nothing.
 */
#include "eengine/eaudio/eworldsounds.h"

#include "ccore/cassert.h"
#include "eengine/eaudio/esound.h"
#include "eengine/eaudio/esounddata.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mmatrix4.h"

namespace {

void ReleaseAll(eWorld& world) {
    while (eSound* sound = world.GetFirstSound()) {
        eWorldSounds::Remove(world, sound);
        // With no world left, the sound's destructor does not touch the ring.
        sound->SetWorld(nullptr);
    }
}

}  // namespace

void eWorldSounds::InstallRelease() { eWorld::SetSoundRelease(&ReleaseAll); }

void eWorldSounds::Add(eWorld& world, eSound* sound) {
    if (!sound || sound->m_pNext) return;
    eSound* first = world.GetFirstSound();
    if (!first) {
        sound->m_pPrev = sound->m_pNext = sound;
        first = sound;
    } else {
        // The link before the first is the tail, so the new sound goes in at the end.
        eSound* tail = first->m_pPrev;
        sound->m_pPrev = tail;
        sound->m_pNext = first;
        tail->m_pNext = sound;
        first->m_pPrev = sound;
    }
    world.SetSoundRing(first, world.GetSoundCount() + 1);
}

void eWorldSounds::Remove(eWorld& world, eSound* sound) {
    if (!sound || !sound->m_pNext) return;
    eSound* first = world.GetFirstSound();
    if (sound->m_pNext == sound) {
        first = nullptr;
    } else {
        sound->m_pPrev->m_pNext = sound->m_pNext;
        sound->m_pNext->m_pPrev = sound->m_pPrev;
        if (first == sound) first = sound->m_pNext;
    }
    sound->m_pPrev = sound->m_pNext = nullptr;
    world.SetSoundRing(first, world.GetSoundCount() - 1);
    // Comes last: stopping can clear SF_ACTIVE and call Remove again, which must find the sound
    // already unlinked.
    sound->Stop();
}

// The caller's array needs room for max sounds. Once it is full the walk ends, and the sounds
// after that are neither tested nor stopped.
int eWorldSounds::GetAudible(eWorld& world, int listenerCount, const mMatrix4* listeners, int max,
                             eSound** out) {
    int count = 0;
    eSound* pSound = world.GetFirstSound();
    // Stopping a one-shot deactivates it and takes it out of the ring, so the walk counts its steps
    // and takes each next link first.
    for (int left = world.GetSoundCount(); left > 0 && pSound && count < max; --left) {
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
            // A looping sound stays in the ring, so a later walk can find it again.
            pSound->Stop();
        }
        if (!next->m_pNext) break;  // a ring of one that was just emptied
        pSound = next;
    }
    return count;
}
