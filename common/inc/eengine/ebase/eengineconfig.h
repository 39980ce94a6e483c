#pragma once
// "Engine Config": the record that sizes and tunes the engine (frame rate, vertex budgets, display
// modes, screen-space settings, the default camera lens, pad dead zones, audio channels, physics
// capacities). The game configuration makes it by type and reads it with its own data; every module
// asks the live record and keeps a built-in value for when there is none. Type "eConfigBase",
// "Engine Config", id 651, made by id.
//
// Its record is a version-4 block (versions 1 to 4 read): the cBase part, then the fields in
// declaration order; fields a version lacks keep their defaults. A read calls Initialize at once.

#include <cstdint>

#include "ccore/cbase.h"

class eConfigBase : public cBase {
public:
    static constexpr uint32_t VERSION = 4;
    static constexpr uint32_t OLDEST = 1;
    // Rows of the display-mode table.
    static constexpr int NUM_DISPLAY_MODES = 9;
    // Minimum present intervals of the two frame rates, in seconds.
    static constexpr double PRESENT_INTERVAL_30 = 1.0 / 29.97;
    static constexpr double PRESENT_INTERVAL_60 = 1.0 / 59.94;

    // The record of eConfigBase.
    static cType* Type();

    // The defaults. Becomes the live record (asserting "s_pInstance == NULL" when another lives).
    explicit eConfigBase(cBase* owner = nullptr);
    // No live record any more when this one was it.
    ~eConfigBase() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // Writes the version-4 block with every field.
    void Write(cFile& file) const override;
#endif
    // Reads versions 1 to 4, then Initialize(pool, false); another version reports "Read failed for
    // object of type: [eConfigBase]. FileVersion: [%i/1]", is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Copies every field from an eConfigBase source; any other source copies nothing.
    void CopyFrom(const cBase* source) override;
    // The base's set-up when callBase is set; then the frame step (10 ticks for frame-rate mode 1,
    // 20 otherwise) and the video layer's minimum present interval (1/59.94 s or 1/29.97 s).
    void Initialize(cMemPool* pool, bool callBase) override;

    // The live record; null when there is none.
    static eConfigBase* Instance() { return s_pInstance; }
    // The size of the display mode of the table; an index outside it gives the first row.
    static void GetDisplayModeSize(int index, int* width, int* height);

    // The size of the virtual display mode.
    void GetResolution(int* width, int* height) const;
    // The size of the start-up display mode.
    void GetDisplaySize(int* width, int* height) const;
    // Bytes the physics system reserves for its capacities.
    int GetPhysicsMemory() const;

    // The fields, public for the modules that read them and for tools that build a record.
    int32_t m_nFrameRateMode = 0;  // 0: 30 frames per second, 1: 60
    int32_t m_nDynamicVertexCount = 524288;
    int32_t m_nVertexCacheCount = 20000;
    bool m_bFullScreen = false;
    int32_t m_nDisplayMode = 0;  // index into the display-mode table
    int32_t m_nSafeAreaX = 0;
    int32_t m_nSafeAreaY = 0;
    bool m_bUseVirtualResolution = false;
    bool m_bFitAspect = true;
    bool m_bVirtualScreenRect = true;
    int32_t m_nVirtualDisplayMode = 0;  // index into the display-mode table
    float m_fReserved = 7.0f;
    float m_fFieldOfView = 75.0f;  // degrees
    float m_fNearDistance = 0.05f;
    float m_fFarDistance = 600.0f;
    float m_fDrawDistance = 1024.0f;
    uint8_t m_nStickDeadZone = 25;  // raw units around the centre 128
    uint8_t m_nTriggerDeadZone = 10;
    float m_fStickCursorSpeed = 0.12f;
    int32_t m_nStreamedChannels = 2;  // also the voice-over pool's count
    int32_t m_n2DChannels = 6;
    int32_t m_n3DChannels = 22;
    int32_t m_nAabbTreeNodes = 500;
    int32_t m_nCollisionPairs = 1000;
    int32_t m_nCollisionConstraints = 1000;

private:
    struct Record;
    void OnRead();

    static eConfigBase* s_pInstance;
};
