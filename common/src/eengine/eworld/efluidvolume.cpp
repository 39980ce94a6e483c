/*
 * Holds a body of fluid as a BSP tree it owns plus a density and a drag, and answers whether a
 * point lies inside. Room data is read in the current layout or in older ones, which differ in how
 * the tree is stored.
 */
#include "eengine/eworld/efluidvolume.h"

#include "ccore/cclass.h"
#include "ccore/cfile.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "eengine/eworld/ebsptree.h"

cCLASS(eFluidVolume, "FluidVolume", 603,
       cRecord<eFluidVolume, cBase, eFluidVolume::VERSION, eFluidVolume::VERSION,
               cField<&eFluidVolume::m_pTree>, cField<&eFluidVolume::m_fDensity>,
               cField<&eFluidVolume::m_fDrag>, cOnReadFailed<&eFluidVolume::ReportReadFailed>>);
cCLASS_FOREACH(eFluidVolume);

eFluidVolume::~eFluidVolume() { SetTree(nullptr); }

void eFluidVolume::ReportReadFailed(cReadBlock& block, const cType* type, uint32_t oldest) {
    block.ReadFailed(type->GetDisplayName(), oldest);
}

// Takes ownership and deletes the old tree. The equality test keeps a repeated call from deleting
// the tree it is about to keep.
void eFluidVolume::SetTree(eBspTree* tree) {
    if (tree == m_pTree) return;
    delete m_pTree;
    m_pTree = tree;
}

bool eFluidVolume::IsPointInside(const mVector3& point) const {
    return m_pTree && m_pTree->IsPointInside(point);
}

bool eFluidVolume::ReadFromRoom(cFile& file) {
    cReadBlock block(file, ROOM_VERSION, true);
    cMemPool* pool = cMemPool::GetPool(this);
    bool ok = !block.HasFailed();
    if (ok && block.GetVersion() >= 3) {
        ok = block.ReadObject(pool, this, m_pTree);
    } else if (ok) {
        // Older rooms hold the tree's arrays in this block itself.
        SetTree(static_cast<eBspTree*>(cNewObject<eBspTree>(pool, this)));
        ok = m_pTree && m_pTree->ReadArrays(block);
    }
    if (ok) {
        m_fDensity = block.ReadFloat();
        m_fDrag = block.ReadFloat();
        // Version 1 has one more float here; it is read to step past it and then dropped.
        if (block.GetVersion() == 1) block.ReadFloat();
    }
    // Catches a failure in the float reads as well. A failed load is reported, and the block is
    // ended on both paths.
    ok = ok && !block.HasFailed();
    if (!ok) block.ReadFailed(Type()->GetDisplayName(), 1);
    block.End();
    return ok;
}

#if !defined(KG_FINAL)
void eFluidVolume::WriteForRoom(cFile& file) const {
    cWriteBlock block(file, ROOM_VERSION);
    // The order of tree, density and drag must match ReadFromRoom.
    block.WriteObjectRef(m_pTree);
    block.WriteFloat(m_fDensity);
    block.WriteFloat(m_fDrag);
    block.End();
}
#endif
