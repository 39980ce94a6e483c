#pragma once
// A loaded sound: its properties and, on the PC, its samples in a DirectSound buffer (the platform
// record). Type "eSoundData", "SoundBase", id 38, folder "Sounds", extension "snd", own files; made
// only as one of its subclasses (eSoundDataMap, the voice-overs).
//
// Its record is a version-5 block (versions 2 to 5 read): the cObject part, then length (ticks),
// bits per sample, sample rate, volume, looping, a second flag (5), streamed, maximum distance,
// minimum distance (4 and 5; older records take a quarter of the maximum) and the instance limit
// (3 to 5), then the platform block (esoundplatformdata.h). A read calls OnDataChanged and reads the
// platform block, when the block holds one (older records may end without it).

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "ccore/ctime.h"

class cFixedString;
struct eSoundPlatformData;

class eSoundData : public cObject {
public:
    using TypeWithoutCreator = eSoundData;
    static constexpr uint32_t VERSION = 5;
    static constexpr uint32_t OLDEST = 2;
    static constexpr const char* TYPE_DIRECTORY = "Sounds";
    static constexpr const char* TYPE_EXTENSION = "snd";
    static constexpr uint32_t TYPE_FLAGS = 1;
    static constexpr uint32_t PLATFORM_VERSION = 1;
    // The key under which a loading pool keeps its audio child pool, the one that holds the
    // samples of the sound data loaded into it ("KGAU", "DIO1"; fixed: pools are found by it).
    static constexpr uint32_t AUDIO_POOL_ID_FIRST = 0x4B474155u;
    static constexpr uint32_t AUDIO_POOL_ID_SECOND = 0x44494F31u;

    static cType* Type();

    explicit eSoundData(cBase* owner = nullptr);
    // Frees the platform record.
    ~eSoundData() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    // The source wave file, one data file when the object has a name.
    void GetDataFileName(int index, cFixedString& out) const override;
    int GetDataFileCount() const override;

    // Called at the end of a read, before the platform block; nothing here.
    virtual void OnDataChanged();
    // False; the voice-overs answer true.
    virtual bool IsVoiceOver() const;

    // The length at the frequency scale (a scale <= 0 or NaN counts as 1.0).
    cTime GetLength(float frequencyScale) const;
    float GetLengthSeconds(float frequencyScale) const;
    // "WAVs/" [language code "/"] [platform "/"] name ".wav"; "" for an unnamed object.
    void GetDataFilePath(cFixedString& out) const;
    bool NeedsDataFile() const;
    // The data root, "/" and the source path.
    void GetFullDataPath(cFixedString& out) const;
    // Names the object after the file name (its folders and extension left out), then OnDataChanged.
    void SetFromFileName(const char* fileName);

    uint32_t GetBitsPerSample() const { return m_nBitsPerSample; }
    uint32_t GetSampleRate() const { return m_nSampleRate; }
    float GetVolume() const { return m_fVolume; }
    bool IsLooping() const { return m_bLooping; }
    bool IsStreamed() const { return m_bStreamed; }
    float GetMaxDistance() const { return m_fMaxDistance; }
    float GetMinDistance() const { return m_fMinDistance; }
    int GetInstanceLimit() const { return m_nInstanceLimit; }
    eSoundPlatformData* GetPlatformData() const { return m_pPlatformData; }

    // The platform block's reader (the PC layer's): releases the old record, then, unless the block
    // is empty or the sound streamed, makes a record and a DirectSound buffer filled with the
    // samples. A byte count of 0 or beyond the block, or a format the buffer cannot play, leaves
    // the record without a buffer, as a failed creation or lock does ("Failed to create
    // DirectSound buffer! [%s]", "Could not lock sound buffer! [%s]"); the read still succeeds.
    void PlatformRead(cFile& file, cMemPool* pool);
    // Releases the buffer, the samples and the record; none after.
    void ReleasePlatformData();
#if !defined(KG_FINAL)
    // Writes the platform block: has-data, then the format, the byte count and the samples read
    // back from the buffer; has-data false without a buffer (or for a streamed sound).
    void PlatformWrite(cFile& file) const;
#endif
    // Makes the platform record from a format and samples: a DirectSound buffer on the audio
    // layer's device, filled. False with "Failed to create DirectSound buffer! [%s]" or "Could not
    // lock sound buffer! [%s]" (the record then has no buffer).
    bool SetSamples(const struct WAVEFORMATEX& format, const void* samples, uint32_t bytes, cMemPool* pool);

    // The fields, public for the tools that build records.
    int32_t m_nLength = 0;  // ticks at the natural rate
    uint32_t m_nBitsPerSample = 16;
    uint32_t m_nSampleRate = 44100;
    float m_fVolume = 1.0f;
    bool m_bLooping = false;
    bool m_bSecondFlag = false;
    bool m_bStreamed = false;
    float m_fMaxDistance = 10.0f;
    float m_fMinDistance = 2.5f;
    uint8_t m_nInstanceLimit = 0;

private:
    struct Record;
    void QuarterMinDistance();
    void AfterFields(cReadBlock& block);
    // A zeroed record in the pool, stored as the platform record; null when the pool is full.
    eSoundPlatformData* NewPlatformData(cMemPool* pool);
    void ReadSamples(cReadBlock& block, cMemPool* pool);
    // The record's buffer made and locked whole: the locked bytes and their size, or null after
    // the failure's report (the record then has no buffer).
    void* LockNewBuffer(uint32_t& lockedBytes);
    void ReportNoBuffer() const;

    eSoundPlatformData* m_pPlatformData = nullptr;
};

// The group of eSoundData: id 39, "SoundDataGroup".
cGROUP_CLASS(eSoundDataGroup, eSoundData, 39);
