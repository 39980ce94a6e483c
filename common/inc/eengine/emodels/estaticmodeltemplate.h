#pragma once
// What a static model draws and collides with: a static mesh, the material set of its slots, the
// surface set of its collision object, the distance below which it is hidden (fading in over the
// next 2 units) and one distance per level of detail (level i while the camera is nearer than
// entry i).
//
// Type "eStaticModelTemplate", "Static Model Template", id 30, parent eStaticGeomTemplate. Record,
// block version 5 (3 to 5 read): the eStaticGeomTemplate record; the mesh reference; from version
// 4 the material set and surface set references, in version 3 two counted lists of them of which
// the first of each is used; f32 near distance; the distances (u32 count, floats); up to version 4
// a bool that marks an unlit mesh lit. The read ends with Initialize.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/chandle.h"
#include "eengine/eworld/egeomtemplate.h"

class cReadBlock;
class eMaterialSet;
class eStaticMesh;
class eSurfaceSet;

class eStaticModelTemplate : public eStaticGeomTemplate {
public:
    static constexpr uint32_t VERSION = 5;
    static constexpr uint32_t OLDEST_VERSION = 3;
    // The distance of level i when none is stored: 1000 x (i + 1).
    static constexpr float DEFAULT_LOD_STEP = 1000.0f;

    static cType* Type();

    explicit eStaticModelTemplate(cBase* owner = nullptr) : eStaticGeomTemplate(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // One distance per level of the mesh (new ones 0; 1000, 2000, ... when there were none);
    // none without a mesh; a placeholder mesh leaves them.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The base visit, then the mesh, material set and surface set.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;
    cType* GetInstanceType() const override;

    eStaticMesh* GetMesh() const;
    eMaterialSet* GetMaterialSet() const;
    eSurfaceSet* GetSurfaceSet() const;

    cHandleT<eStaticMesh> m_hMesh;
    cHandleT<eMaterialSet> m_hMaterialSet;
    cHandleT<eSurfaceSet> m_hSurfaceSet;
    float m_fNearDistance = 0.0f;
    cArray<float> m_lodDistances;

private:
    // Version 3's counted list: the first reference kept, the others read and let go.
    template <class T>
    static bool ReadFirstOfList(cReadBlock& block, cMemPool* pool, cHandleT<T>& out);
};
