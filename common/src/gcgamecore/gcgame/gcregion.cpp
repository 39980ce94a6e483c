/*
 * Holds a region's content as a fixed table of object groups, plus two script events. The
 * constructor hooks the region into its memory pool and builds the groups. Reading, walking and
 * world entry rest on the base class, which reaches the groups through GetGroups; the region adds
 * its events to the stream after the base part. One event is raised by RaiseLoaded, the other just
 * before the base takes the region out of the world.
 */
#include "gcgamecore/gcgame/gcregion.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/emodels/esky.h"
#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/epath.h"
#include "eengine/eworld/epoint.h"
#include "eengine/eworld/eroomenvironment.h"
#include "eengine/eworld/estaticlight.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgroupmaker.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcroominstance.h"
#include "gcgamecore/gcgame/gcstaticinstance.h"
#include "gcgamecore/gcgame/gctimer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

cCLASS_TYPE(gcRegion, "Region", 102, gcRegionBase);

namespace {

// NUM_GROUPS sizes this table and the walks over m_apGroups alike, so raising it without adding a
// maker would leave a null entry at the end.
constexpr gcGroupMaker REGION_GROUP_MAKERS[gcRegion::NUM_GROUPS] = {
    &gcMakeGroup<ePointGroup>,
    &gcMakeGroup<ePathGroup>,
    &gcMakeGroup<eNavMeshGroup>,
    &gcMakeGroup<eStaticLightGroup>,
    &gcMakeGroup<gcTriggerGroup>,
    &gcMakeGroup<gcTimerGroup>,
    &gcMakeGroup<gcStaticInstanceGroup>,
    &gcMakeGroupById<gcENTITY_GROUP_ID>,
    &gcMakeGroup<gcCinematicGroup>,
    &gcMakeGroup<eSkyGroup>,  // the skies its room environments name
    &gcMakeGroup<gcRoomInstanceGroup>,
    &gcMakeGroup<eRoomEnvironmentGroup>,
};

}  // namespace

gcRegion::gcRegion(cBase* owner) : gcRegionBase(owner) {
    // Without a pool or a game the region is still built, just without factory and child pools;
    // the groups are made in either case.
    if (cMemPool* pool = cMemPool::GetPool(this); pool && gcGame::Get()) {
        pool->SetFactory(this);
        pool->AddChild(gcGame::GetVideoKey(), &gcGame::Get()->GetMapVideoPool());
        pool->AddChild(gcGame::GetAudioKey(), &gcGame::Get()->GetMapAudioPool());
    }
    gcMakeGroups(REGION_GROUP_MAKERS, NUM_GROUPS, m_apGroups, this);
}

gcRegion::~gcRegion() {
    // Comes before the groups are deleted, so the map is told while the region's content still
    // exists.
    if (gcMap* map = gcMap::Get()) map->ForgetRegion(this);
    DeleteGroups();
    // The pool may have been given another factory since construction, so only this region's own
    // registration is cleared; left in place, it would dangle.
    if (cMemPool* pool = cMemPool::GetPool(this); pool && pool->GetFactory() == this)
        pool->SetFactory(nullptr);
}

#if !defined(KG_FINAL)
void gcRegion::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    gcRegionBase::Write(file);
    block << m_onRegionLoaded << m_onRegionUnloading;
    block.End();
}
#endif

bool gcRegion::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST) && gcRegionBase::Read(file, pool);
    if (ok) {
        block >> m_onRegionLoaded;
        // Only files of version 4 and up hold the second event; for an older one it keeps the
        // state it had before the read.
        if (block.GetVersion() >= 4) block >> m_onRegionUnloading;
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type()->GetTypeName(), OLDEST);
    block.End();
    return ok;
}

bool gcRegion::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                       uint32_t options) {
    const bool result = gcRegionBase::ForEach(mark, parent, visitor, userValue, options);
    cRecordVisit visit(mark, this, visitor, userValue, options);
    visit.Child(&m_onRegionLoaded);
    visit.Child(&m_onRegionUnloading);
    return result;
}

void gcRegion::CopyFrom(const cBase* source) {
    gcRegionBase::CopyFrom(source);
    const gcRegion* other = DynamicCast<gcRegion>(source);
    if (!other) return;
    for (int i = 0; i < NUM_GROUPS; ++i) m_apGroups[i] = other->m_apGroups[i];
    m_onRegionLoaded.CopyFrom(&other->m_onRegionLoaded);
    m_onRegionUnloading.CopyFrom(&other->m_onRegionUnloading);
}

bool gcRegion::UsesParentFactory() const { return true; }

cGroup** gcRegion::GetGroups(int& count) const {
    count = NUM_GROUPS;
    return const_cast<cGroup**>(m_apGroups);
}

bool gcRegion::RemoveFromWorld() {
    // Raised while the region still counts as added, before the base clears that flag, so a
    // repeated call raises nothing.
    if (IsAddedWorld()) {
        gcEventParams params;
        gcScriptFrame frame;
        m_onRegionUnloading.Raise(params, frame);
    }
    return gcRegionBase::RemoveFromWorld();
}

void gcRegion::RaiseLoaded() {
    gcEventParams params;
    gcScriptFrame frame;
    m_onRegionLoaded.Raise(params, frame);
}
