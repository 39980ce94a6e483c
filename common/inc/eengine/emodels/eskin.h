#pragma once
// The looks a model can switch between: a list of material sets and a list of surface sets, each
// addressed by index; entries may be null. The skin holds only the references.
//
// Type "eSkin", "Skin", id 69, parent cObject, folder "Skins", extension "skn", flags 5. Its record
// is a version-1 block (1 only): the cObject part, the material sets, then the surface sets (each a
// count, then each handle's reference).

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"

class eMaterialSet;
class eSurfaceSet;

class eSkin : public cObject {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr const char* TYPE_DIRECTORY = "Skins";
    static constexpr const char* TYPE_EXTENSION = "skn";
    static constexpr uint32_t TYPE_FLAGS = 5;

    static cType* Type();

    explicit eSkin(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part and both lists of handles: the copy names the same sets.
    void CopyFrom(const cBase* source) override;
    // The cObject part, every material set that resolves, then every surface set that resolves.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    int GetNumMaterialSets() const { return m_materialSets.GetSize(); }
    // Entry i; null outside the list, for a null entry or a gone set.
    eMaterialSet* GetMaterialSet(int i) const;
    int GetNumSurfaceSets() const { return m_surfaceSets.GetSize(); }
    eSurfaceSet* GetSurfaceSet(int i) const;

    cArray<cHandleT<eMaterialSet>> m_materialSets;
    cArray<cHandleT<eSurfaceSet>> m_surfaceSets;

private:
    struct Record;
};

// The group of skins: id 70, "SkinGroup".
cGROUP_CLASS(eSkinGroup, eSkin, 70);
