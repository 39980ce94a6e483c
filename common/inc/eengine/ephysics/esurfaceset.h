#pragma once
// The surfaces of one model's colliders, by collider index; entries may be null.
//
// Type "eSurfaceSet", "Surface Set", id 59, parent cObject, folder "SurfaceSets", extension "ss",
// flags 5. Its record is a version-1 block (1 only): the cObject part, then the surfaces (a count,
// then each handle's reference).

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"

class eSurface;

class eSurfaceSet : public cObject {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr const char* TYPE_DIRECTORY = "SurfaceSets";
    static constexpr const char* TYPE_EXTENSION = "ss";
    static constexpr uint32_t TYPE_FLAGS = 5;

    static cType* Type();

    explicit eSurfaceSet(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part and the handles.
    void CopyFrom(const cBase* source) override;
    // The cObject part, then every surface that resolves.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    int GetNumSurfaces() const { return m_surfaces.GetSize(); }
    // The surface of collider i; null outside the list, for a null entry or a gone surface.
    eSurface* GetSurface(int i) const;

    cArray<cHandleT<eSurface>> m_surfaces;

private:
    struct Record;
};

// The group of surface sets: id 60, "SurfaceSetGroup".
cGROUP_CLASS(eSurfaceSetGroup, eSurfaceSet, 60);
