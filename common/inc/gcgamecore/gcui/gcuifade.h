#pragma once
// One full-surface overlay of an interface manager (the letterbox bars or the screen fade): a
// level that moves between 0 (clear) and 1 (covered) over a step time, drawn with a material at
// the level's opacity, raising its requester's completion event once when it arrives.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"

class cMemPool;
class eSpriteMtl;
class gcEvent;

class gcUIFade {
public:
    static constexpr uint32_t UIFADE_ACTIVE = 0x1;
    static constexpr uint32_t UIFADE_COVER = 0x2;
    static constexpr uint32_t UIFADE_SKIPNEXT = 0x4;
    static constexpr int32_t DEFAULT_STEP = 600;

    // Covering (the level rises) or uncovering; reset starts from the far end. Asserts "hMaterial".
    void Start(bool cover, bool reset, cHandleT<eSpriteMtl> material, float barSize, cTime duration,
               gcEvent* completion, cHandle initiator, float parameter);
    // Moves the level; at the end an uncovering fade stops and the completion event is raised once.
    void Update(cTime elapsed);
    bool IsActive() const { return (m_nFlags & UIFADE_ACTIVE) != 0; }
    // Inactive, level 0, step time 600 ticks, no time left, no event.
    void Reset() { *this = gcUIFade(); }
    // Drops a completion event that lies in the pool (or carries the marks), with its log line.
    void OnPoolReset(cMemPool* pool, uint32_t marks);

    uint32_t GetFlags() const { return m_nFlags; }
    float GetLevel() const { return m_fLevel; }
    float GetBarSize() const { return m_fBarSize; }
    cTime GetStepTime() const { return m_tStep; }
    eSpriteMtl* GetMaterial() const;
    cHandleT<eSpriteMtl> GetMaterialHandle() const { return m_hMaterial; }

private:
    uint32_t m_nFlags = 0;
    cTime m_tStep{DEFAULT_STEP};
    cTime m_tRemaining;
    float m_fLevel = 0.0f;
    cHandleT<eSpriteMtl> m_hMaterial;
    float m_fBarSize = 0.0f;
    gcEvent* m_pCompletion = nullptr;
    cHandle m_hInitiator;
    float m_fParameter = 0.0f;
};
