#pragma once
// "GameCore Config": the game's fixed memory budget (its pools, the per-map pool presets, the save
// and profile buffers) and the game time scale. One lives at a time, inside the configuration
// object (gcconfiguration.h). Type "gcConfig", "GameCore Config", id 653, parent cBase, made by id.
//
// Its record is a version-1 block (1 only): the cBase part, the first eleven sizes as signed
// 32-bit values, then the game save size, the region state size and the profile buffer size
// unsigned. A read refuses sizes that cannot stand (each reported with its field) and then derives
// the presets. Audio sizes are seconds of audio; GetAudioBytes turns them into bytes.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/ctime.h"

class cReadBlock;

class gcConfig : public cBase {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr int NUM_PRESETS = 4;
    // The preset of maps that keep two region pools beside the map pool.
    static constexpr int MRP_WITHREGIONS = 1;
    static constexpr uint32_t MAX_OPTIONS_BUFFER_SIZE = 0x10000;
    // The most that the game-state and map parts of one save buffer may hold together.
    static constexpr uint32_t MAX_SAVE_BUFFER_SIZE = 0x48000;
    // The platform whose audio rate the game's own pools use.
    static constexpr int GAME_PLATFORM = 5;

    static cType* Type();

    // The defaults and their presets; becomes the live record (asserting "s_pInstance == NULL"
    // when another one lives).
    explicit gcConfig(cBase* owner = nullptr);
    // No live record any more when this one was it.
    ~gcConfig() override;
    gcConfig(const gcConfig&) = delete;
    gcConfig& operator=(const gcConfig&) = delete;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The 14 fields and the three preset tables.
    void CopyFrom(const cBase* source) override;
    // The base's set-up when callBase is set, the presets, then a time scale of 1.
    void Initialize(cMemPool* pool, bool callBase) override;

    // The live record; null when there is none.
    static gcConfig* Get() { return s_pInstance; }
    // Makes the configuration object in the default pool and loads it from its file (replacing
    // any one there was); "Failed to load configuration [%s]!" and false when that fails.
    static bool Load();
    // As Load, but a missing file only logs "gcConfiguration: [%s] does not yet exist. Using
    // defaults."; the defaults are then marked platform-specific and dirty, and false is returned.
    static bool LoadOrCreate();
    // Deletes the configuration object.
    static void Unload();

    // Bytes per second of audio on a platform (88,200 for 0, 5 and ids without a rate of their own).
    static uint32_t GetAudioRate(int platform);
    // Bytes of seconds of audio at the platform's rate, saturated at 0xFFFFFFFF.
    static uint32_t GetAudioBytes(int32_t seconds, int platform = GAME_PLATFORM);
    // The scale of game time and the fixed frame step times it, rounded to ticks.
    static void SetTimeScale(float scale);
    static float GetTimeScale() { return s_fTimeScale; }
    static cTime GetScaledFrameStep() { return cTime(s_nScaledFrameStep); }
    // The total memory the configuration asks for, at the current platform's audio rate.
    uint32_t GetMemoryBudget() const;

    // The preset tables: bytes of "Map", "Map Video" and "Map Audio" of a preset 0..3.
    uint32_t GetMapPoolSize(int preset) const;
    uint32_t GetMapVideoSize(int preset) const;
    uint32_t GetMapAudioSize(int preset) const;

    int32_t m_nGamePoolSize = 0x300000;
    int32_t m_nGameVideoSize = 0x200000;
    int32_t m_nGameAudioSeconds = 100;
    int32_t m_nLoadingPoolSize = 0x60000;
    int32_t m_nLoadingVideoSize = 0x60000;
    int32_t m_nLoadingAudioSeconds = 30;
    int32_t m_nMapPoolSize = 0x400000;
    int32_t m_nMapVideoSize = 0xC00000;
    int32_t m_nMapAudioSeconds = 100;
    int32_t m_nRegionPoolSize = 0x60000;
    int32_t m_nDynamicInstancesSize = 0x60000;
    uint32_t m_nGameSaveSize = 0x4000;
    uint32_t m_nRegionStateSize = 0x18000;
    uint32_t m_nProfileBufferSize = 4096;

private:
    struct Record;

    // Derives the three preset tables from the sizes.
    void DerivePresets();
    // Refuses (failing the block) sizes that cannot stand, each reported with its field.
    void CheckSizes(cReadBlock& block);
    // The name of the first field that cannot stand; null when all can.
    const char* FindBadField() const;
    void OnRead(cReadBlock& block);

    static gcConfig* s_pInstance;
    static float s_fTimeScale;
    static int32_t s_nScaledFrameStep;

    uint32_t m_anMapPoolSizes[NUM_PRESETS] = {};
    uint32_t m_anMapVideoSizes[NUM_PRESETS] = {};
    uint32_t m_anMapAudioSizes[NUM_PRESETS] = {};
};
