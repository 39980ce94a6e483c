#pragma once
// One piece of static geometry of a map or region, made from a static geometry template. Its
// geometry is in the map's world exactly while its region is.
//
// Type "gcStaticInstance", "Static Instance", id 103, parent cObject, folder "StaticInstances",
// extension "sti", flags 0 (kept inside its map's or region's file); its group
// gcStaticInstanceGroup (id 104). The record is a version-10 block (9 and 10 read): the cObject
// part, the template handle, the geometry as an owned-object record (-1 for none), the scale, in
// version 9 two floats nothing keeps, and the flag; then the instance is set up (without the base
// call). A stored geometry class that is not a geom fails the read and the old geometry stays.

#include <cstdint>

#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"
#include "eengine/eworld/egeom.h"
#include "eengine/eworld/egeomtemplate.h"

class gcStaticInstance : public cObject {
public:
    static constexpr uint32_t VERSION = 10;
    static constexpr uint32_t OLDEST = 9;
    static constexpr const char* TYPE_DIRECTORY = "StaticInstances";
    static constexpr const char* TYPE_EXTENSION = "sti";
    // The geometry's flag that follows the instance's flag.
    static constexpr uint32_t GEOMETRY_FLAG = 0x10;

    static cType* Type();

    explicit gcStaticInstance(cBase* owner = nullptr) : cObject(owner) {}
    ~gcStaticInstance() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // With callBase the base first. The template (a static geometry template; another kind
    // asserts) re-initialises a geometry it made, or makes one in the pool; the geometry then keeps
    // its placement, takes the scale, the three scale bits and the flag, and the instance takes the
    // template's name.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The cObject part, then the geometry.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The cObject part, the template and the scale, set up in this instance's pool; the geometry
    // then takes the source geometry's placement. The flag is not copied.
    void CopyFrom(const cBase* source) override;

    // In: the geometry joins the current map's world, visible and collidable. Out: neither, and
    // it leaves the world. Nothing without geometry.
    void SetInWorld(bool bInWorld);

    eGeom* GetGeometry() const { return m_pGeometry; }

    cHandleT<eGeomTemplate> m_hTemplate;
    float m_fScale = 1.0f;
    bool m_bFlag = false;

private:
    // The owned-object record of the geometry; false when it was refused.
    bool ReadGeometry(cReadBlock& block, cMemPool* pool);

    eGeom* m_pGeometry = nullptr;
};

cGROUP_CLASS(gcStaticInstanceGroup, gcStaticInstance, 104);
