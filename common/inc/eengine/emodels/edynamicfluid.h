#pragma once
// A movable, invisible box of fluid: a dynamic geom owning a fluid volume whose tree is the box of
// its template's size about the geom's origin, in the geom's own frame. Rooms test points against
// it after carrying them into that frame; physics reads the volume's density and drag.
//
// Type "eDynamicFluid", "Dynamic Fluid", id 601, parent eDynamicGeom. Record, block version 1 (1
// only) around the eDynamicGeom record.

#include <cstdint>

#include "eengine/eworld/edynamicgeom.h"

class eDynamicFluidTemplate;
class eFluidVolume;
class mVector3;

class alignas(16) eDynamicFluid : public eDynamicGeom {
public:
    static constexpr uint32_t VERSION = 1;
    // The box's tree: six planes, six nodes.
    static constexpr int BOX_PLANES = 6;

    static cType* Type();

    // The geom as a dynamic fluid (of exactly that class); null when it is none.
    static const eDynamicFluid* FromGeom(const eGeom* geom);

    explicit eDynamicFluid(cBase* owner = nullptr) : eDynamicGeom(owner) {}
    eDynamicFluid(const eDynamicFluid&) = delete;
    eDynamicFluid& operator=(const eDynamicFluid&) = delete;
    // Deletes the fluid volume and its tree.
    ~eDynamicFluid() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Bin mask 1; without a template radius -1 and no volume; otherwise the volume (made once, in
    // the pool), its density and drag, and the box's six planes at the template's half sizes.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The eDynamicGeom part; the volume stays with the geom that made it.
    void CopyFrom(const cBase* source) override;
    // Never drawn.
    void Cull(int, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
              float) override {}
    void Draw(const eDrawInfo&) override {}
    // The local-to-world update when one is pending.
    void Update(float timeStep) override;

    // True when the world point, carried into the geom's local frame, lies in the box.
    bool IsPointInFluid(const mVector3& point) const;
    eFluidVolume* GetFluidVolume() const { return m_pFluidVolume; }
    eDynamicFluidTemplate* GetFluidTemplate() const;

private:
    struct Record;
    // The six planes facing into the box and the nodes that chain them to the inside.
    void BuildBox(float hx, float hy, float hz);

    eFluidVolume* m_pFluidVolume = nullptr;
};
