/*
 * Registers the surface class with its versioned record and gives access to its property reference
 * and four parameters. The property table and index both come from m_property, so the surface
 * holds no property data of its own.
 */
#include "eengine/ephysics/esurface.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "eengine/ephysics/esurfacepropertytable.h"

// Entry order is the order of the stored data, so dropped entries must keep their places for older
// data to line up.
cCLASS_NOCOPY(eSurface, "Surface", 57,
              cRecord<eSurface, cObject, eSurface::VERSION, 6, cField<&eSurface::m_collisionMask>,
                      cField<&eSurface::m_nFlags>, cDropped<float, 6, 6>, cDropped<float, 6, 6>,
                      cDropped<float, 6, 6>, cDropped<float, 6, 6>, cField<&eSurface::m_color>,
                      cDropped<float, 10, 11>, cDropped<float, 10, 11>, cDropped<float, 10, 11>,
                      cField<&eSurface::m_property, 12>, cField<&eSurface::m_fParam1, 11>,
                      cField<&eSurface::m_fParam2, 11>, cField<&eSurface::m_fParam3, 11>,
                      cField<&eSurface::m_fParam4, 11>, cOnRead<&eSurface::ReadLocalConveyor, 13, 13>>);
cCLASS_FOREACH(eSurface);
cCLASS_STARTUP(eSurfaceGroup);

eSurface::eSurface(cBase* owner) : cObject(owner) {}

void eSurface::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }

eSurfacePropertyTable* eSurface::GetPropertyTable() const { return m_property.GetOwner(); }

int eSurface::GetPropertyIndex() const { return m_property.GetIndex(0); }

void eSurface::SetParams(float param1, float param2, float param3, float param4) {
    m_fParam1 = param1;
    m_fParam2 = param2;
    m_fParam3 = param3;
    m_fParam4 = param4;
}

void eSurface::ReadLocalConveyor(cReadBlock& block) {
    // Only sets the bit, on top of the m_nFlags value read earlier in the record; a stored false
    // leaves the flags alone.
    if (block.ReadBool()) m_nFlags |= SF_LOCALCONVEYOR;
}
