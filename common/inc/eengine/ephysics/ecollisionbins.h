#pragma once
// The candidate pieces a cull query gathered, for a collision handler to process: infos of static
// models and heightmaps (their frame is the geom's local-to-world) apart from infos of dynamic-model
// colliders (their frame is the collider's). Empty after construction; about 288 KB, so callers
// keep one where it lives long (the broadphase) or on a large stack.

#include <cstdint>

#include "eengine/ephysics/ecollisioninfo.h"

class eCollisionBins {
public:
    static constexpr int MAX_STATIC = 8192;
    static constexpr int MAX_DYNAMIC = 4096;

    eCollisionBins() : m_nStatic(0), m_nDynamic(0) {}
    eCollisionBins(const eCollisionBins&) = delete;
    eCollisionBins& operator=(const eCollisionBins&) = delete;

    // Appends to the static or dynamic infos; false (nothing added) when that array is full.
    bool AddStatic(const eCollisionInfo& info) { return Add(m_static, m_nStatic, MAX_STATIC, info); }
    bool AddDynamic(const eCollisionInfo& info) { return Add(m_dynamic, m_nDynamic, MAX_DYNAMIC, info); }
    void Clear() { m_nStatic = m_nDynamic = 0; }

    int GetNumStatic() const { return m_nStatic; }
    int GetNumDynamic() const { return m_nDynamic; }
    const eCollisionInfo& GetStatic(int i) const { return m_static[i]; }
    const eCollisionInfo& GetDynamic(int i) const { return m_dynamic[i]; }

private:
    static bool Add(eCollisionInfo* infos, int32_t& count, int capacity, const eCollisionInfo& info) {
        if (count >= capacity) return false;
        infos[count++] = info;
        return true;
    }

    eCollisionInfo m_static[MAX_STATIC];
    eCollisionInfo m_dynamic[MAX_DYNAMIC];
    int32_t m_nStatic;
    int32_t m_nDynamic;
};
