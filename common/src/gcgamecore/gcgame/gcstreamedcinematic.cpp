// The streamed-cinematic package: its slots, record, groups, pools and replicated instance.
#include "gcgamecore/gcgame/gcstreamedcinematic.h"

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cgroup.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/eaudio/esounddata.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/emodels/efont.h"
#include "eengine/emodels/elensflare.h"
#include "eengine/emodels/emesh.h"
#include "eengine/emodels/eskin.h"
#include "eengine/emodels/esprite.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/erender/ecameraeffect.h"
#include "eengine/erender/ematerial.h"
#include "eengine/erender/etexture.h"
#include "eengine/eworld/egeomtemplate.h"
#include "eengine/eworld/epath.h"
#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcgame/gccinematicinstance.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcexternalcinematic.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgroupmaker.h"
#include "gcgamecore/gcgame/gcregionbase.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gcconstant.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcfunction.h"
#include "gcgamecore/gcscript/gcstatemachine.h"
#include "gcgamecore/gcscript/gcstringtable.h"

cCLASS_TYPE(gcStreamedCinematic, "StreamedCinematic", 363, cFactory);

namespace {

// The package's groups in slot order.
constexpr gcGroupMaker GROUP_MAKERS[gcStreamedCinematic::NUM_GROUPS] = {
    &gcMakeGroup<gcStringTableGroup>,
    &gcMakeGroup<eSoundDataGroup>,
    &gcMakeGroup<eAnimationGroup>,
    &gcMakeGroupById<gcENTITYCUSTOMANIMATION_GROUP_ID>,
    &gcMakeGroup<eTextureGroup>,
    &gcMakeGroup<eMaterialGroup>,
    &gcMakeGroup<eMaterialSetGroup>,
    &gcMakeGroup<eMeshGroup>,
    &gcMakeGroup<eSpriteGroup>,
    &gcMakeGroup<eFontGroup>,
    &gcMakeGroup<eSurfaceGroup>,
    &gcMakeGroup<eSurfaceSetGroup>,
    &gcMakeGroup<eSkinGroup>,
    &gcMakeGroup<gcConstantGroup>,
    &gcMakeGroup<gcEnumerationGroup>,
    &gcMakeGroup<gcFunctionGroup>,
    &gcMakeGroupById<gcUIDIALOG_GROUP_ID>,
    &gcMakeGroup<gcStateMachineGroup>,
    &gcMakeGroup<eGeomTemplateGroup>,
    &gcMakeGroupById<gcENTITYTEMPLATE_GROUP_ID>,
    &gcMakeGroup<eCameraEffectGroup>,
    &gcMakeGroup<eLensFlareGroup>,
    &gcMakeGroup<ePathGroup>,
    &gcMakeGroup<ePointGroup>,
    &gcMakeGroupById<gcENTITY_GROUP_ID>,
    &gcMakeGroup<gcExternalCinematicGroup>,
    &gcMakeGroupById<gcENTITYCUSTOMATTACK_GROUP_ID>,
};

// The pool that holds the object and its video and audio children.
template <class F>
void ForEachPool(const void* object, F&& apply) {
    cMemPool* pool = cMemPool::GetPool(object);
    if (!pool) return;
    apply(pool);
    // Both children are optional: one that is not found is passed over.
    cMemPool* child = nullptr;
    if (pool->FindChild(gcGame::GetVideoKey(), child) && child) apply(child);
    if (pool->FindChild(gcGame::GetAudioKey(), child) && child) apply(child);
}

}  // namespace

// A new package goes into the slot that is not current. s_nStreamedCinematic is 0 or 1, so with
// slot 0 current the package takes slot 1 - 0 = 1, and StartLoaded later makes that slot the
// current one.
gcStreamedCinematic::gcStreamedCinematic(cBase* owner) : cFactory(owner) {
    m_nBuffer = 1 - s_nStreamedCinematic;
    cASSERTEXPR(s_pStreamedCinematics[m_nBuffer] == nullptr, "s_pStreamedCinematics[m_nBuffer] == NULL",
                nullptr);
    // An occupied slot keeps its package. The new one then stands in no slot, and the identity
    // test in the destructor leaves the other's entry alone.
    if (!s_pStreamedCinematics[m_nBuffer]) s_pStreamedCinematics[m_nBuffer] = this;
    ForEachPool(this, [this](cMemPool* pool) { pool->SetFactory(this); });
    gcMakeGroups(GROUP_MAKERS, NUM_GROUPS, m_apGroups, this);
}

gcStreamedCinematic::~gcStreamedCinematic() {
    // The instances go with the cinematic; none of them marks this package any more.
    if (m_pCurrentInstance) m_pCurrentInstance->ReleasePackage();
    // The loop below takes the first instance until there is none, so it relies on each deleted
    // instance unlinking itself from m_cinematic.
    m_pCurrentInstance = nullptr;
    while (gcCinematicInstance* instance = m_cinematic.GetFirstInstance()) delete instance;
    DeleteGroups();
    ForEachPool(this, [this](cMemPool* pool) {
        // A pool may have been given another factory since the constructor ran; only pools that
        // still name this package are reset.
        if (pool->GetFactory() == this) pool->SetFactory(nullptr);
    });
    if (s_pStreamedCinematics[m_nBuffer & 1] == this) s_pStreamedCinematics[m_nBuffer & 1] = nullptr;
}

// Hands out the member array itself, in the order of GROUP_MAKERS. An entry can be null, so users
// test it first, as Replicate does.
cGroup** gcStreamedCinematic::GetGroups(int& count) const {
    count = NUM_GROUPS;
    return const_cast<cGroup**>(m_apGroups);
}

void gcStreamedCinematic::CopyFrom(const cBase*) { cASSERTFALSE("Not implemented"); }

bool gcStreamedCinematic::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                  uint32_t options) {
    const bool result = cFactory::ForEach(mark, parent, visitor, userValue, options);
    cRecordVisit(mark, this, visitor, userValue, options).Child(&m_cinematic);
    return result;
}

#if !defined(KG_FINAL)
void gcStreamedCinematic::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cFactory::Write(file);
    WriteGroups(block);
    block << m_cinematic;
    block.End();
}
#endif

bool gcStreamedCinematic::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST) && cFactory::Read(file, pool);
    // Records before version 2 hold no groups: the cinematic follows the base data directly, and
    // trying to read groups would consume it.
    if (ok && block.GetVersion() >= 2) ok = ReadGroups(block, pool);
    if (ok) {
        block >> m_cinematic;
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type()->GetTypeName(), OLDEST);
    block.End();
    return ok;
}

// -- Slots ----------------------------------------------------------------------------------------

gcStreamedCinematic* gcStreamedCinematic::GetSlot(int i) {
    // An index other than 0 or 1 asserts and then yields null instead of reading past the array.
    const bool valid = i >= 0 && i <= 1;
    cASSERTEXPR(valid, "i >= 0 && i <= 1", nullptr);
    return valid ? s_pStreamedCinematics[i] : nullptr;
}

// An empty slot gives null, and deleting null does nothing. Unlike EndAndDelete, this does not
// call End on a running instance; the destructor just deletes it.
void gcStreamedCinematic::Delete(int slot) { delete GetSlot(slot); }

// A package that is loaded but not started sits in the other slot and is not returned here.
gcStreamedCinematic* gcStreamedCinematic::GetCurrent() {
    return s_pStreamedCinematics[s_nStreamedCinematic & 1];
}

// Forgets the packages without deleting them. One that is still alive finds that its slot no
// longer names it and leaves the slot alone when it is destroyed.
void gcStreamedCinematic::ResetSlots() {
    s_pStreamedCinematics[0] = s_pStreamedCinematics[1] = nullptr;
    s_nStreamedCinematic = 0;
}

gcRegionBase* gcStreamedCinematic::GetOwnerRegion() const { return DynamicCast<gcRegionBase>(GetOwner()); }

void gcStreamedCinematic::Destroy(gcStreamedCinematic* cinematic) { delete cinematic; }

// The result points either into a package or into the caller's text buffer, so it must not be kept
// longer than either of them. The GUID is formatted when no slot holds the package or its name is
// empty.
const char* gcStreamedCinematic::GetName(const cGUID& guid, char (&text)[CGUID_TEXT_SIZE]) {
    for (gcStreamedCinematic* package : s_pStreamedCinematics)
        if (package && package->GetGUID() == guid && package->GetName()[0]) return package->GetName();
    return guid.Format(text);
}

gcStreamedCinematic* gcStreamedCinematic::Load(const cGUID& guid) {
    return gcRegionBase::LoadStreamedCinematic(guid);
}

// -- Replication ----------------------------------------------------------------------------------

void gcStreamedCinematic::Replicate(gcReplication& replication) {
    // The stream holds one bool for whether an instance exists, followed by the instance's state
    // if it does. The reading side must consume that state whenever the bool is true, even if it
    // cannot use it, or the data behind it would be misread.
    if (replication.IsWriteOp()) {
        cBitStreamWriter* out = replication.GetOutStream();
        if (!out) return;
        out->TransferBool(m_pCurrentInstance != nullptr);
        if (m_pCurrentInstance) m_pCurrentInstance->WriteNetState(*out);
    } else if (cBitStreamReader* in = replication.IsReadOp() ? replication.GetInStream() : nullptr) {
        if (in->ReadBool()) {
            gcCinematicInstance* instance = m_pCurrentInstance;
            // A time line without events would end at its start: its state is read and dropped.
            if (!instance && m_cinematic.GetNumEvents() > 0) {
                // The new instance is started without an initiator and at parameter 0, and
                // ReadNetState then gives it the replicated state.
                instance = m_cinematic.CreateInstance();
                if (instance) instance->Start(nullptr, 0.0f, false);
            }
            bool taken = false;
            if (instance) {
                taken = instance->ReadNetState(*in);
                if (!taken) delete instance;
            } else {
                // Nothing here can take the state, so a temporary instance reads it to keep the
                // stream in step. The error below is logged in this case too, since taken stays
                // false.
                gcCinematicInstance scratch;
                scratch.ReadNetState(*in);
            }
            if (!taken)
                cLogError("Replicate: streamed cinematic [%s] cannot take its replicated instance",
                          GetName());
        } else if (m_pCurrentInstance) {
            // The writer had no instance, so the local one must go as well.
            delete m_pCurrentInstance;
        }
    }
    // Net operations carry only the cinematic's instance. Other replications go on to the entities
    // of the package, on both the write and the read side.
    if (replication.IsNetOp()) return;
    gcEntityLayer* layer = gcEntityLayer::Get();
    if (cGroup* entities = m_apGroups[GROUP_ENTITIES])
        for (cObject* o = entities->GetFirst(); o; o = entities->GetNext(o))
            layer->Replicate(layer->AsEntity(o), replication);
}
