#pragma once
// The base of geoms that move on their own or hang from another geom. A dynamic geom keeps its
// transform relative to a parent's sub object (a node, or the parent itself for sub index -1), or
// to the world without a parent; children hang in a circular sibling ring, take the parent's
// flags when attached and every flag change after, and follow the parent's sub transform when
// brought up to date. Distance fading reads the template's fade settings. Primary thread only.
//
// Type "eDynamicGeom", "Dynamic Geom", id 23, no creator. Its record is a version-1 block (read 1
// only) around eGeom's.

#include <cstdint>

#include "eengine/eworld/egeom.h"
#include "mmath/mcolor.h"

class eDynamicGeomTemplate;

// The far fade: 1 up to limit, then falling to 0 over range. A range of 0 (or less) is a hard edge:
// 1 up to the limit and 0 beyond it.
inline float ComputeFadeFactor(float limit, float distance, float range) {
    if (distance <= limit) return 1.0f;
    if (range <= 0.0f) return 0.0f;
    const float f = (limit + range - distance) / range;
    return f > 0.0f ? f : 0.0f;
}

class eDynamicGeom : public eGeom {
public:
    // m_nDynamicFlags.
    static constexpr uint32_t DGF_OWNVISIBILITY = 0x01;
    static constexpr uint32_t DGF_POSITIONONLY = 0x04;
    static constexpr uint32_t DGF_SUBTRANSFORMSDIRTY = 0x10;
    static constexpr uint32_t DGF_NOHIERARCHYCULL = 0x20;
    static constexpr uint32_t DGF_TINTCHILDREN = 0x40;  // children drawn tinted with this geom's colour

    static cType* Type();

    // Identity relative to no parent (sub index -1), dynamic flags 0x10, fade 1, colour white.
    explicit eDynamicGeom(cBase* owner = nullptr);
    eDynamicGeom(const eDynamicGeom&) = delete;
    // The eGeom copy, then the relative transform, dynamic flags, fade and colour; the hierarchy
    // links and the sub index stay this geom's own.
    eDynamicGeom& operator=(const eDynamicGeom& source);
    // Detaches from the parent and detaches every child (each keeps its world position).
    ~eDynamicGeom() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;

    // eGeom's, marking the sub transforms dirty on an update mark, then the same change down every
    // child (a child with DGF_OWNVISIBILITY keeps its GF_VISIBLE).
    void SetGeomFlags(uint32_t flagsOn, uint32_t flagsOff) override;
    // The matrix made relative to the parent's sub transform, then marked for update.
    void ApplyLocalToWorld(const mMatrix4& matrix) override;
    // The relative transform over the parent's sub transform (its position only with
    // DGF_POSITIONONLY); then, when marked, eGeom's placement.
    void UpdateLocalToWorld() override;
    // The per-frame update; the step is the elapsed time in ticks.
    virtual void Update(float timeStep) = 0;
    // The distance fade for the camera times fade and m_fFade: 0 hides the geom, 1 is full.
    virtual float ComputeFade(const eCamera* camera, float fade);
    // The first sub object at or after start with the name; -1 here.
    virtual int FindSubIndex(const char* name, int start) const;
    // The sub object's world transform; the geom's own here, whatever the index.
    virtual void GetSubToWorld(int subIndex, mMatrix4& out);
    // How many sub objects the geom has (indices 0 to count - 1); none here.
    virtual int GetNumSubIndices() const { return 0; }

    // Hangs the child from the sub object and passes this geom's flags down; a child of this geom
    // already keeps its sub index. Refused for null, this geom and any of its ancestors.
    void AddChild(eDynamicGeom* child, int subIndex);
    // Frees the geom where it stands in the world, re-orthonormalised (no scale or shear).
    void DetachFromParent();
    void DetachAllChildren();
    void SetDynamicFlags(uint32_t flagsOn, uint32_t flagsOff) {
        m_nDynamicFlags = static_cast<uint8_t>((m_nDynamicFlags | flagsOn) & ~flagsOff);
    }
    uint32_t GetDynamicFlags() const { return m_nDynamicFlags; }
    // UpdateLocalToWorld on this geom, then on the children's hierarchies in ring order.
    void UpdateHierarchy();
    // Marks and queues every direct child; asserts "m_pFirstChild != NULL".
    void MarkChildrenDirty();
    // Cull on every geom of the hierarchy whose template is exactly type, unless DGF_NOHIERARCHYCULL.
    void CullHierarchy(const cType* type, int stamp, eCamera* camera, const mFrustum* frustum,
                       eCameraBins* bins, uint32_t clipFlags, int redrawCount,
                       eMaterial* const* redrawMaterials, float fade);
    eDynamicGeom* GetParent() const { return m_pParent; }
    // The topmost ancestor; this geom without a parent.
    eDynamicGeom* GetRoot();
    eDynamicGeom* GetFirstChild() const { return m_pFirstChild; }
    eDynamicGeom* GetNextSibling() const { return m_pNextSibling; }
    int GetParentSubIndex() const { return m_nParentSubIndex; }
    const mMatrix4& GetLocalToParent() const { return m_localToParent; }
    void SetFade(float fade) { m_fFade = fade; }
    float GetFade() const { return m_fFade; }
    const mColor& GetColor() const { return m_color; }
    void SetColor(const mColor& color) { m_color = color; }

protected:
    // The bin mask bit of the passes that redraw the geometry inside a light's, projector's or
    // shadow's box; such geoms never enter those passes.
    static constexpr uint32_t REDRAW_PASS_BIN = 0x08;
    // The gate of the geoms that redraw the world around them (lights, projectors, shadows): true
    // when the render switch is on, the bins are no redraw pass and the stamp is new (then stored,
    // and the clip flags checked), and the cull is no redraw pass itself.
    bool BeginRedrawCull(uint32_t renderSwitch, int stamp, const eCameraBins* bins, uint32_t clipFlags,
                         int redrawCount, eMaterial* const* redrawMaterials);
    // The fade of projecting geoms: ComputeFade times ComputeFadeFactor(the template's fade
    // distance, d, 1), so that they vanish over the unit past it; d, the sort distance from the
    // camera (0 for an orthographic one), into depth. 0 without template.
    float ComputeProjectionFade(const eCamera* camera, float fade, float& depth);
    // The fade of ComputeFade with a far ramp of farRange after the template's fade distance.
    float ComputeDistanceFade(const eCamera* camera, float fade, const eDynamicGeomTemplate& settings,
                              float farRange);
    // The camera's distance over the template's fade axes, times its distance scale; 0 for an
    // orthographic camera.
    float GetFadeDistance(const eCamera* camera, const eDynamicGeomTemplate& settings);
    // False for orthographic, shadow-pass and draw-everything cameras, which skip the near fade and
    // the hide-below test.
    static bool HasNearTests(const eCamera* camera);
    // The near fade-in at the distance: 0 up to near end - min(range, near end), rising to 1 at
    // the near end; 1 without near tests or a near end.
    static float ComputeNearFade(const eCamera* camera, const eDynamicGeomTemplate& settings, float distance);

private:
    struct Record;

    // A flag change for a child: its own visibility is never passed down to.
    void PassFlagsDown(uint32_t flagsOn, uint32_t flagsOff);
    bool HasAncestorGeom(const eDynamicGeom* geom) const;

    mMatrix4 m_localToParent;
    int16_t m_nParentSubIndex = -1;
    uint8_t m_nDynamicFlags = DGF_SUBTRANSFORMSDIRTY;
    float m_fFade = 1.0f;
    mColor m_color{0xFFFFFFFFu};
    eDynamicGeom* m_pParent = nullptr;
    eDynamicGeom* m_pFirstChild = nullptr;
    eDynamicGeom* m_pPrevSibling = nullptr;
    eDynamicGeom* m_pNextSibling = nullptr;
};
