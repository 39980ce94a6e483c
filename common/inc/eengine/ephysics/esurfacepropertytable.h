#pragma once
// The named physical properties that surfaces refer to, and a triangular table of pair records for
// every two of them: row i holds the records of the index pairs (i, j), j >= i, at column j - i, so
// row i has (number of properties - i) records. Surfaces name a property by eSurfacePropertyRef;
// the table answers for them as the owner of ccore/csubhandle.h (GetSubItem, HasSubItem,
// GetSubHandle).
//
// Type "eSurfacePropertyTable", "Surface Property Table", id 696, parent cObject, folder
// "SurfaceProperties", extension "spt", flags 5. Its record is a version-2 block (1 and 2 read): the
// cObject part, the properties as an array of owned objects, then the pair table (a row count, per
// row a record count and the records); after reading the pair table is fitted to the properties.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "eengine/ephysics/esurfacepairrecord.h"
#include "eengine/ephysics/esurfaceproperty.h"
#include "eengine/ephysics/esurfacepropertyref.h"

class eSurfacePropertyTable : public cObject {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr const char* TYPE_DIRECTORY = "SurfaceProperties";
    static constexpr const char* TYPE_EXTENSION = "spt";
    static constexpr uint32_t TYPE_FLAGS = 5;

    using PropertyId = eSurfaceProperty::Id;
    using PairRow = cArray<eSurfacePairRecord>;

    static cType* Type();

    explicit eSurfacePropertyTable(cBase* owner = nullptr) : cObject(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base's (when asked), then the pair table fitted to the properties (FitPairs).
    void Initialize(cMemPool* pool, bool callBase) override;
    // The cObject part, then every property.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The cObject part, clones of the properties and a copy of the pair table.
    void CopyFrom(const cBase* source) override;

    int GetNumProperties() const { return m_properties.GetSize(); }
    // The property in slot i; null for an empty slot or outside the slots.
    eSurfaceProperty* GetPropertyAt(int i) const;

    // Appends the property with the id of its slot and a fresh serial; the reference (this, id),
    // or one with id 0 when there is none or no room for it.
    eSurfacePropertyRef AddProperty(eSurfaceProperty* property);
    // Gives every property whose id is 0 the id of its slot with a fresh serial.
    void AssignIds();

    // True when the id names a held property (id not 0, its slot in range and holding exactly
    // this id) and a property exists offset slots after it.
    bool IsValid(PropertyId id, int offset) const;
    // The property offset slots after the one the id names, when the offset is not negative and
    // the id names a held property; else null.
    eSurfaceProperty* GetProperty(PropertyId id, int offset) const;
    // (this, the id of the property offset slots after the named one) when IsValid holds; else
    // (this, id 0).
    eSurfacePropertyRef GetReference(PropertyId id, int offset) const;
    // Empties out, then appends (this, id) for every property in slot order; the count.
    int GetReferences(cArray<eSurfacePropertyRef>& out) const;

    // The three above under the names cSubHandle asks its owner for.
    bool HasSubItem(PropertyId id, int offset) const { return IsValid(id, offset); }
    eSurfaceProperty* GetSubItem(PropertyId id, int offset) const { return GetProperty(id, offset); }
    eSurfacePropertyRef GetSubHandle(PropertyId id, int offset) const { return GetReference(id, offset); }

    // The record of the properties in slots a and b, either order; null when either slot is
    // negative or the stored table has no record there (rows of the wrong length are kept as
    // they were read).
    const eSurfacePairRecord* GetPair(int a, int b) const;
    eSurfacePairRecord* GetPair(int a, int b);

    // The pair table fit: unless the table already has one row per property, it gets exactly that
    // many rows (the first ones kept), and each row i then (number of properties - i) records;
    // records kept keep their values, new ones get the defaults of eSurfacePairRecord.
    void FitPairs();

    cBaseArray<eSurfaceProperty> m_properties{this};
    cArray<PairRow> m_pairs;

private:
    struct Record;

    // The property in slot index + offset; null for an empty slot or outside the slots.
    eSurfaceProperty* Slot(int index, int offset) const;
    // The property the id names when its slot holds exactly that id; else null.
    eSurfaceProperty* Named(PropertyId id) const;
};

// The group of property tables: id 697, "SurfacePropertyTableGroup".
cGROUP_CLASS(eSurfacePropertyTableGroup, eSurfacePropertyTable, 697);
