#pragma once
// The drawable of a camera effect, embedded in it: the draw list calls it back for each layer entry
// the effect's slots added. It is never placed in a world, hit or culled. Type "eCameraEffectGeom",
// "Camera Effect Geom", id 441. Its record is a version-1 block (only 1 read) around the eGeom part.

#include "eengine/eworld/egeom.h"

class eCameraEffectGeom : public eGeom {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eCameraEffectGeom(cBase* owner = nullptr) : eGeom(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The eGeom part.
    void CopyFrom(const cBase* source) override;

    // Nothing: the effect slots add the entries.
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    // The entry's layer, by the owning effect; "m_pOwner->IsA( eCameraEffect::Type( ) )" and nothing
    // for a geom that no effect owns.
    void Draw(const eDrawInfo& entry) override;

private:
    struct Record;
};
