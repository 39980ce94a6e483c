#pragma once
// The world's ring of positional sounds. The world holds the ring's head and count
// (eWorld::GetFirstSound, GetSoundCount); the ring runs through each sound's m_pPrev and m_pNext,
// and linking, unlinking and the audible walk are the audio system's. Main thread only.

class eSound;
class eWorld;
class mMatrix4;

class eWorldSounds {
public:
    eWorldSounds() = delete;

    // Links the sound at the ring's end (nothing when it is linked already).
    static void Add(eWorld& world, eSound* sound);
    // Unlinks the sound and stops its channel.
    static void Remove(eWorld& world, eSound* sound);
    // Walks the ring from its head: a sound whose data has a maximum distance above 0 and lies
    // within it of some listener's position is appended to out; one that no listener hears but that
    // owns a playing channel is stopped. Ends at the ring's end or with max sounds; their count.
    static int GetAudible(eWorld& world, int listenerCount, const mMatrix4* listeners, int max, eSound** out);

    // The audio system's start-up: a world that goes unlinks the sounds left in its ring and leaves
    // each in no world.
    static void InstallRelease();
};
