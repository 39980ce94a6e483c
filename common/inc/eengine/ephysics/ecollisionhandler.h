#pragma once
// The base of the handlers that turn the infos a cull query gathered into contacts for a volume of
// spheres. ProcessBins walks the static infos, then the dynamic ones (skipping what the ignore list
// names), hands each to HandleInfo, and calls SetTransform once per run of infos that share a geom
// (static) or a geom and collider (dynamic). Main thread only.

#include <cstdint>

#include "eengine/ephysics/ecollisionignore.h"

class eCollisionBins;
class eContactCollector;
class eGeom;
class mMatrix4;
struct eCollisionInfo;
struct eTriangleContact;

class eCollisionHandler : public eCollisionIgnore {
public:
    // m_nFlags.
    static constexpr uint32_t CHF_SKIPSTATIC = 0x01;
    static constexpr uint32_t CHF_SKIPDYNAMIC = 0x02;
    static constexpr uint32_t CHF_ITERATIVE = 0x100;

    // What a handler reports its contacts to: the collector (null for the trigger touches), the
    // caller's user data and one contact list.
    using Callback = void (*)(eContactCollector* collector, void* userData, const eTriangleContact* contacts,
                              int count);
    // How ProcessBins finds a dynamic info's frame: the collider's transform (the models install it).
    using ColliderTransformHook = void (*)(eGeom* geom, int collider, mMatrix4& out);
    static void SetColliderTransformHook(ColliderTransformHook hook) { s_pColliderTransform = hook; }

    virtual ~eCollisionHandler() = default;

    // Runs the handler over its bins; its result flag.
    virtual bool Process() = 0;
    // One info, in the frame the last SetTransform gave.
    virtual void HandleInfo(const eCollisionInfo& info) = 0;
    // The frame of the infos that follow.
    virtual void SetTransform(const mMatrix4& localToWorld) = 0;

    // The walk described above. Without bins it asserts "m_pBins != NULL" and does nothing.
    void ProcessBins();

    uint32_t GetFlags() const { return m_nFlags; }
    eCollisionBins* GetBins() const { return m_pBins; }

protected:
    void SetFlagsAndBins(uint32_t flags, eCollisionBins* bins) {
        m_nFlags = flags;
        m_pBins = bins;
    }

    uint32_t m_nFlags = 0;
    eCollisionBins* m_pBins = nullptr;

private:
    void ProcessStatic();
    void ProcessDynamic();

    static inline ColliderTransformHook s_pColliderTransform = nullptr;
};
