/*
 * Holds a skin's material sets and surface sets and looks them up by index.
 */
#include "eengine/emodels/eskin.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/erender/ematerial.h"

cCLASS(eSkin, "Skin", 69,
       cRecord<eSkin, cObject, eSkin::VERSION, eSkin::VERSION, cField<&eSkin::m_materialSets>,
               cField<&eSkin::m_surfaceSets>>);
cCLASS_FOREACH(eSkin);
cCLASS_STARTUP(eSkinGroup);

namespace {

// One bounds check serves both lists: with two entries, index 2 or -1 gives null instead of
// reading outside the array.
template <class T>
T* Entry(const cArray<cHandleT<T>>& list, int i) {
    return i >= 0 && i < list.GetSize() ? list[i].Get() : nullptr;
}

}  // namespace

eMaterialSet* eSkin::GetMaterialSet(int i) const { return Entry(m_materialSets, i); }

eSurfaceSet* eSkin::GetSurfaceSet(int i) const { return Entry(m_surfaceSets, i); }
