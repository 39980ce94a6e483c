#pragma once
// A positional sound emitter that an entity places in the world: position, sound data, play state,
// volume and pitch. While active and audible the audio system gives it a 3D channel. Main thread
// only. Type "eSound", "Sound", id 93, parent cBase, made by id; its record is an empty version-1
// block.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "mmath/mvector3.h"

class eSoundData;
class eWorld;

class alignas(16) eSound : public cBase {
public:
    static constexpr uint16_t SF_ACTIVE = 0x1;
    static constexpr uint16_t SF_RESTARTED = 0x2;  // the next update keeps the play time
    static constexpr uint16_t SF_SMOOTHVOLUME = 0x4;
    static constexpr uint16_t SF_SMOOTHFREQUENCY = 0x8;
    static constexpr uint32_t VERSION = 1;

    static cType* Type();
    // A new sound in the pool (16-byte aligned) with the owner.
    static eSound* Create(cMemPool* pool, cBase* owner);

    explicit eSound(cBase* owner = nullptr);
    // Leaves its world first.
    ~eSound() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Itself, then its sound data.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Position, data, play time, tag, volume, gain, scale, offset and the smoothing flags; the world,
    // links, channel and activity stay.
    void CopyFrom(const cBase* source) override;

    // Turns flags on and off; activating links the sound into its world (false, and nothing changed,
    // when its data does not resolve), deactivating unlinks it and zeroes the frequency offset.
    bool SetSoundFlags(uint16_t on, uint16_t off);
    uint16_t GetSoundFlags() const { return m_nFlags; }
    const mVector3& GetPosition() const { return m_position; }
    float GetGain() const { return m_fGain; }
    eSoundData* GetSoundData() const;
    // Owns a channel that is in use.
    bool IsPlaying() const;
    // Plays it as a 3D sound from its play time when it has no channel (eAudio::Update's pass).
    void StartIfNeeded();
    // The owner's frame: the play time advances (not on the frame after a restart) and the channel
    // gets the volume and frequency offset.
    void Update(cTime dt);
    // Stops its channel at once.
    void Stop();

    void SetWorld(eWorld* world) { m_pWorld = world; }
    eWorld* GetWorld() const { return m_pWorld; }
    void SetPosition(const mVector3& position) { m_position = position; }
    void SetSoundData(const eSoundData* data);
    void SetPlayTime(cTime time) { m_time = time; }
    cTime GetPlayTime() const { return m_time; }
    void SetVolume(float volume) { m_fVolume = volume; }
    float GetVolume() const { return m_fVolume; }
    void SetGain(float gain) { m_fGain = gain; }
    void SetFrequencyScale(float scale) { m_fFrequencyScale = scale; }
    float GetFrequencyScale() const { return m_fFrequencyScale; }
    void SetFrequencyOffset(float offset) { m_fFrequencyOffset = offset; }
    void SetTag(int16_t tag) { m_nTag = tag; }
    int16_t GetTag() const { return m_nTag; }
    int GetChannel() const { return m_nChannel; }
    // The audio system's: the channel the sound owns, -1 for none.
    void SetChannel(int channel) { m_nChannel = static_cast<int16_t>(channel); }

    // The world's ring links.
    eSound* m_pPrev = nullptr;
    eSound* m_pNext = nullptr;

private:
    struct Record;
    void ApplyToChannel();

    eWorld* m_pWorld = nullptr;
    uint16_t m_nFlags = 0;
    mVector3 m_position = mVector3::Zero();
    cTime m_time;
    cHandleT<eSoundData> m_hSoundData;
    int16_t m_nChannel = -1;
    int16_t m_nTag = -1;
    float m_fFrequencyOffset = 0.0f;
    float m_fVolume = 1.0f;
    float m_fGain = 1.0f;
    float m_fFrequencyScale = 0.0f;
};
