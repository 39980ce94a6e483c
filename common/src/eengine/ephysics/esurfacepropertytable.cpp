/*
 * Keeps a list of surface properties and one pair record for each unordered combination of two of
 * them. Properties are found by an id that holds their slot index, and Named confirms the match
 * before the id is used. Pair records sit in a triangular array that FitPairs sizes to the
 * property list, on initialization and after reading.
 */
#include "eengine/ephysics/esurfacepropertytable.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(eSurfacePropertyTable, "Surface Property Table", 696,
       cRecord<eSurfacePropertyTable, cObject, eSurfacePropertyTable::VERSION, 1,
               cField<&eSurfacePropertyTable::m_properties>, cField<&eSurfacePropertyTable::m_pairs>,
               cOnRead<&eSurfacePropertyTable::FitPairs>>);
cCLASS_FOREACH(eSurfacePropertyTable);
cCLASS_STARTUP(eSurfacePropertyTableGroup);

void eSurfacePropertyTable::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cObject::Initialize(pool, true);
    FitPairs();
}

void eSurfacePropertyTable::FitPairs() {
    const int n = m_properties.GetSize();
    // Matching sizes mean the rows are already there, so loaded records are kept.
    if (m_pairs.GetSize() == n) return;
    // Row i holds the pairs (i, i) to (i, n - 1). Four properties give rows of 4, 3, 2 and 1, ten
    // records in all.
    m_pairs.SetSize(n, PairRow());
    // A pool without room leaves fewer rows or records: lookups then find nothing there.
    for (int i = 0, rows = m_pairs.GetSize(); i < rows; ++i) m_pairs[i].SetSize(n - i, eSurfacePairRecord());
}

eSurfaceProperty* eSurfacePropertyTable::GetPropertyAt(int i) const { return Slot(i, 0); }

eSurfaceProperty* eSurfacePropertyTable::Slot(int index, int offset) const {
    // Added in 64 bits, so a large index plus offset cannot wrap round into the valid range.
    const int64_t at = int64_t(index) + offset;
    return at >= 0 && at < m_properties.GetSize() ? m_properties[static_cast<int>(at)] : nullptr;
}

eSurfaceProperty* eSurfacePropertyTable::Named(PropertyId id) const {
    if (id.GetValue() == 0) return nullptr;
    eSurfaceProperty* named = Slot(id.GetIndex(), 0);
    // The slot must still hold a property with this very id, so an id left over from a replaced
    // property finds nothing.
    return named && named->m_id == id ? named : nullptr;
}

eSurfacePropertyRef eSurfacePropertyTable::AddProperty(eSurfaceProperty* property) {
    if (!property) return eSurfacePropertyRef(this, PropertyId());
    m_properties.Add(property);
    const int index = m_properties.GetSize() - 1;
    // Add can fail when there is no room, so the last slot is checked before an id is handed out.
    // Failure returns a reference with an empty id.
    if (index < 0 || m_properties[index] != property) return eSurfacePropertyRef(this, PropertyId());
    property->m_id.Set(static_cast<uint32_t>(index));
    return eSurfacePropertyRef(this, property->m_id);
}

// Fills in missing ids only; existing ones stay, since references compare against them.
void eSurfacePropertyTable::AssignIds() {
    for (int i = 0, n = m_properties.GetSize(); i < n; ++i)
        if (eSurfaceProperty* property = m_properties[i]; property && property->m_id.GetValue() == 0)
            property->m_id.Set(static_cast<uint32_t>(i));
}

bool eSurfacePropertyTable::IsValid(PropertyId id, int offset) const {
    return Named(id) && Slot(id.GetIndex(), offset);
}

eSurfaceProperty* eSurfacePropertyTable::GetProperty(PropertyId id, int offset) const {
    return offset >= 0 && Named(id) ? Slot(id.GetIndex(), offset) : nullptr;
}

eSurfacePropertyRef eSurfacePropertyTable::GetReference(PropertyId id, int offset) const {
    const eSurfaceProperty* target = Named(id) ? Slot(id.GetIndex(), offset) : nullptr;
    // Carries the target's own id, not the base id plus an offset, so it resolves without the
    // offset later.
    return eSurfacePropertyRef(this, target ? target->m_id : PropertyId());
}

int eSurfacePropertyTable::GetReferences(cArray<eSurfacePropertyRef>& out) const {
    out.Free();
    for (int i = 0, n = m_properties.GetSize(); i < n; ++i)
        if (const eSurfaceProperty* property = m_properties[i])
            out.Add(eSurfacePropertyRef(this, property->m_id));
    return out.GetSize();
}

const eSurfacePairRecord* eSurfacePropertyTable::GetPair(int a, int b) const {
    // Order does not matter: (3, 1) becomes (1, 3), which is row 1, column 2.
    if (a > b) return GetPair(b, a);
    if (a < 0 || a >= m_pairs.GetSize()) return nullptr;
    const PairRow& row = m_pairs[a];
    const int column = b - a;
    return column < row.GetSize() ? &row[column] : nullptr;
}

eSurfacePairRecord* eSurfacePropertyTable::GetPair(int a, int b) {
    return const_cast<eSurfacePairRecord*>(static_cast<const eSurfacePropertyTable*>(this)->GetPair(a, b));
}
