#pragma once
// The sound data a sound plays: its samples, length, format and 3D distances. Stored in its own
// file under "Sounds" with the extension "snd".
// TODO(audio): the samples, the platform data and the record's fields; until the audio system
// lands the record keeps the cObject part and skips the rest of its block.

#include "ccore/cobject.h"

class eSoundData : public cObject {
public:
    static constexpr const char* TYPE_DIRECTORY = "Sounds";
    static constexpr const char* TYPE_EXTENSION = "snd";
    static constexpr uint32_t TYPE_FLAGS = 0x1;
    static constexpr uint32_t VERSION = 5;
    // Only the types derived from it are made by id.
    using TypeWithoutCreator = eSoundData;

    // "eSoundData", "SoundBase", id 38, parent cObject, in "Sounds" with extension "snd", flags 1.
    static cType* Type();

    explicit eSoundData(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // A version-5 block: the cObject part, then the fields with their defaults.
    void Write(cFile& file) const override;
#endif
    // Versions 2 to 5: the cObject part; the rest of the block is skipped.
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part and the distances of a sound data object.
    void CopyFrom(const cBase* source) override;

    // Hook at the end of a read; nothing here.
    virtual void OnLoaded() {}
    // Voice-overs answer true; the audio system plays them in its voice-over group.
    virtual bool IsVoiceOver() const { return false; }

    float GetMaxDistance() const { return m_fMaxDistance; }
    float GetMinDistance() const { return m_fMinDistance; }

protected:
    float m_fMaxDistance = 10.0f;
    float m_fMinDistance = 2.5f;
};
