/*
 * Keeps a small fixed number of region guids under an id and stores them with a version. It holds
 * guids only, no region objects, and answers from them whether its regions lie within a given
 * pair, whether a region is unneeded beside them, and which guids to add to a list.
 */
#include "gcgamecore/gcgame/gcregionset.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cname.h"
#include "ccore/cobject.h"
#include "ccore/crandom.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcregion.h"

cCLASS_TYPE(gcRegionSet, "Region Set", 254, cBase);

// Setting the lowest bit keeps the id from being zero: a random 8 becomes 9, a random 0 becomes 1.
gcRegionSet::gcRegionSet(cBase* owner) : cBase(owner), m_nId(static_cast<int32_t>(cRand() | 1u)) {}

#if !defined(KG_FINAL)
void gcRegionSet::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cBase::Write(file);
    block << m_nId << static_cast<uint32_t>(NUM_REGIONS);
    for (const cGUID& region : m_aRegions) block << region;
    block.End();
}

void gcRegionSet::GetName(char* out, int size) const { Describe(out, size); }
#endif

bool gcRegionSet::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && cBase::Read(file, pool);
    if (ok) {
        block >> m_nId;
        uint32_t count = 0;
        block >> count;
        // More entries than slots would be read past the pair: such a file is refused.
        ok = count <= static_cast<uint32_t>(gcRegion::MAX_LOADEDREGIONS);
        for (uint32_t i = 0; ok && i < count; ++i) block >> m_aRegions[i];
        ok = ok && !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type()->GetTypeName(), VERSION);
    block.End();
    return ok;
}

void gcRegionSet::CopyFrom(const cBase* source) {
    const gcRegionSet* other = DynamicCast<gcRegionSet>(source);
    if (!other) return;
    m_nId = other->m_nId;
    for (int i = 0; i < NUM_REGIONS; ++i) m_aRegions[i] = other->m_aRegions[i];
}

void gcRegionSet::Describe(char* out, int size) const {
    if (size <= 0) return;
    out[0] = '\0';
    int used = 0;
    for (const cGUID& region : m_aRegions) {
        if (!region.IsValid()) continue;
        cName name;
        cObject::SetNameFromGUID(region, gcRegion::Type(), 0, 0, name);
        const int n = std::snprintf(out + used, static_cast<size_t>(size - used), "%s%s", used ? ", " : "",
                                    name.c_str());
        // snprintf returns the length it needed, so a name that does not fit ends the text there,
        // cut but terminated. With size 8 and the names Cave and Mine, the second call needs 6
        // characters in 4 bytes and leaves "Cave, M".
        if (n < 0 || n >= size - used) return;
        used += n;
    }
}

// Order does not matter: a set of A and B matches the pair B, A. An empty slot is compared too and
// has to equal one of the pair.
bool gcRegionSet::HasRegions(const cGUID* pair) const {
    for (const cGUID& region : m_aRegions)
        if (region != pair[0] && region != pair[1]) return false;
    return true;
}

bool gcRegionSet::IsUnneeded(const cGUID& guid, bool force) const {
    const gcMap* map = gcMap::Get();
    // Without force, only a region that the map finds in one of its sets can be unneeded, and
    // without a map none can.
    const bool candidate = force || (map && map->IsRegionInAnySet(guid));
    return candidate && guid != m_aRegions[0] && guid != m_aRegions[1];
}

// Appends to what the list already holds, skipping duplicates. If it holds A and the set has A and
// B, only B is added and count goes from 1 to 2.
void gcRegionSet::CollectRegions(cGUID* list, int& count, int maximum) const {
    for (const cGUID& region : m_aRegions) {
        if (count >= maximum) return;
        if (!region.IsValid()) continue;
        bool listed = false;
        for (int i = 0; i < count && !listed; ++i) listed = list[i] == region;
        if (!listed) list[count++] = region;
    }
}
