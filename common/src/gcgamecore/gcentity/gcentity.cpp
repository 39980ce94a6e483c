/*
 * Runs the game entity through its life. Loading and copying end in Initialize, which sizes the
 * run-time arrays from the template; AddToWorld then links the entity and picks its controller,
 * and Activate enters it in the active list. UpdateAll walks that list in phases, and entities
 * pass each phase on to their attached children. Destroy marks an entity and stops or fades it,
 * while the deletion waits for CompactActiveList, so that pointers stay good while scripts run.
 * Messages go through HandleMessage to the entity's handlers and then to its primary controller,
 * on the machine that controls the entity.
 */
#include "gcgamecore/gcentity/gcentity.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include <cmath>
#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfactory.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "ccore/cobjectid.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/crandom.h"
#include "ccore/crecord.h"
#include "ccore/cstreamops.h"
#include "ccore/cstrutil.h"
#include "eengine/eaudio/esound.h"
#include "eengine/eaudio/esounddata.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/emodels/eskin.h"
#include "eengine/ephysics/ephysics.h"
#include "eengine/eworld/egeom.h"
#include "eengine/eworld/egeomtemplate.h"
#include "eengine/eworld/evolumequery.h"
#include "eengine/eworld/eworld.h"
#include "gcgamecore/gcentity/gcanimationevents.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentityattackstate.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"
#include "gcgamecore/gcentity/gcentitygeomconfig.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcentity/gcentityrumbleconfig.h"
#include "gcgamecore/gcentity/gcentitysoundconfig.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcentity/gcmsgattachentity.h"
#include "gcgamecore/gcentity/gcmsgentitydestroy.h"
#include "gcgamecore/gcentity/gcmsgentityspawn.h"
#include "gcgamecore/gcentity/gcmsgupdateentitystate.h"
#include "gcgamecore/gcentity/gcmsgupdateentitystatesimulated.h"
#include "gcgamecore/gcentity/gcpartialentitycontroller.h"
#include "gcgamecore/gcentity/gcpostedmessagequeue.h"
#include "gcgamecore/gcentity/gcsubgeomcontroller.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gctrigger.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstatemachine.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"

// The children of one entity, copied before a walk visits them, so that the walk survives changes
// that the callees make to the ring. The copies of every walk in progress share one fixed stack
// with a running top, so that a deep chain of attachments costs no stack per level.
class gcEntity::ChildWalk {
public:
    // Pushes the children on the shared stack above those of the walks already in progress. A full
    // stack ends the copying, and children that did not fit are left out of this walk.
    explicit ChildWalk(const gcEntity& parent) : m_pParent(&parent), m_nBase(s_nTop) {
        gcEntity* first = parent.m_pFirstChild;
        for (gcEntity* child = first; child && s_nTop < MAX_CHILDREN;) {
            s_apStack[s_nTop++] = child;
            child = child->m_pNextSibling;
            // The siblings form a ring, so coming back to the first child is what ends the list;
            // there is no null link to stop at.
            if (child == first) break;
        }
        m_nEnd = s_nTop;
    }
    // Putting the top back relies on walks ending in the reverse order of their start, as scopes
    // do. If an outer walk holds slots 0 to 2 and an inner one slots 3 and 4, the end of the inner
    // walk returns the top to 3.
    ~ChildWalk() { s_nTop = m_nBase; }
    ChildWalk(const ChildWalk&) = delete;
    ChildWalk& operator=(const ChildWalk&) = delete;

    // Each copied child that is still attached to the parent.
    template <class F>
    void Visit(F&& visit) const {
        // The parent is read through the copied pointer, so a callee may detach or move a child,
        // which is then skipped, but must not free it while the walk runs.
        for (int i = m_nBase; i < m_nEnd; ++i)
            if (s_apStack[i]->m_pParent == m_pParent) visit(*s_apStack[i]);
    }

private:
    const gcEntity* m_pParent;
    int m_nBase;
    int m_nEnd;

    static inline gcEntity* s_apStack[MAX_CHILDREN] = {};
    static inline int s_nTop = 0;
};

// The initial controller is written unsigned and read as a signed character (255 is -1), the skin
// bytes written signed and read unsigned: both are the same byte in an 8-bit field.
// clang-format off
cCLASS_NOCOPY(gcEntity, "Entity", 140,
              cRecord<gcEntity, cObject, gcEntity::VERSION, gcEntity::OLDEST_VERSION, cField<&gcEntity::m_hTemplate>,
                      cField<&gcEntity::m_nInitialController>, cField<&gcEntity::m_hSkin>,
                      cField<&gcEntity::m_nSkinIndex>, cField<&gcEntity::m_nMaterialSet>,
                      cField<&gcEntity::m_nSurfaceSet>, cField<&gcEntity::m_nCollisionMask>,
                      cDropped<uint32_t, 13, 13>, cDropped<uint32_t, 13, 14>,
#if !defined(KG_FINAL)
                      cOnWrite<&gcEntity::WriteMatrix>,
#endif
                      cOnRead<&gcEntity::ReadMatrix>, cField<&gcEntity::m_MessageHandlers>,
                      cField<&gcEntity::m_InitialStateLow>, cField<&gcEntity::m_InitialStateHigh>,
                      cField<&gcEntity::m_Relationships>,
#if !defined(KG_FINAL)
                      cOnWrite<&gcEntity::WriteModel>,
#endif
                      cOnRead<&gcEntity::ReadModel>, cOnRead<&gcEntity::InitializeAfterRead>>);
// clang-format on
cCLASS_STARTUP(gcEntityGroup);

void gcEntity::Report(const char* format, ...) {
#if !defined(KG_FINAL)
    // Longer text is cut to 511 characters and the terminator.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    cREPORT(text);
#else
    (void)format;
#endif
}

gcEntity::gcEntity(cBase* owner) : cObject(owner) {
    // In a lock-step game every machine owns the entities it makes.
    if (gcNetGame::IsLockStep()) m_nControlOwner = static_cast<int8_t>(gcNetGame::GetLocalConnectionId());
}

gcEntity::~gcEntity() {
    // A listed entity that is freed would leave a stale pointer for the next pass, so the
    // destructor takes it out itself. The last entry fills the hole, which is allowed because the
    // list keeps no order.
    if (m_nFlags & EF_IN_ACTIVELIST) {
        cASSERTEXPR(false, "!( m_nFlags & EF_IN_ACTIVELIST )", nullptr);
        for (int i = 0; i < s_nActive; ++i)
            if (s_apActive[i] == this) {
                s_apActive[i] = s_apActive[--s_nActive];
                break;
            }
        m_nFlags &= ~EF_IN_ACTIVELIST;
    }
    if (m_pParent || m_pFirstChild) {
        cASSERTEXPR(false, "m_pParent == NULL && m_pFirstChild == NULL", nullptr);
        // No scripts run from a destructor: only the links go.
        Unlink();
        ChildWalk children(*this);
        children.Visit([](gcEntity& child) { child.Unlink(); });
    }
    // Besides unlinking, this moves the world cursors that stand on the entity to its successor.
    LeaveWorldList();
    // ClearRunTimeArrays does not cover the two controller arrays, so they are emptied separately,
    // as in the branch of Initialize without a template.
    m_Controllers.RemoveAll();
    m_PartialControllers.RemoveAll();
    DeleteMotion();
    ClearRunTimeArrays();
}

// -- Record ------------------------------------------------------------------------------------------

#if !defined(KG_FINAL)
void gcEntity::WriteMatrix(cWriteBlock& block) const {
    block << const_cast<eDynamicModel&>(m_Model).GetLocalToWorld();
}
void gcEntity::WriteModel(cFile& file) const { m_Model.Write(file); }
#endif

void gcEntity::ReadMatrix(cReadBlock& block) {
    mMatrix4 matrix = mMatrix4::Identity();
    block >> matrix;
    m_Model.SetLocalToWorld(matrix);
}

// The model is read against its geometry template, so that is set first from m_hTemplate, a field
// that stands earlier in the record. A block that has already failed is not read any further, and
// a model that fails to read fails the block.
void gcEntity::ReadModel(cReadBlock& block) {
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    m_Model.SetTemplate(entityTemplate ? cHandle(entityTemplate->m_hGeomTemplate) : cHandle(), false);
    if (!block.HasFailed() && !m_Model.Read(block.GetFile(), cMemPool::GetPool(this))) block.FailBlock();
}

void gcEntity::InitializeAfterRead() {
    // A state the file names that is not in its machine starts the machine in its own initial state.
    for (gcStateRef* state : {&m_InitialStateLow, &m_InitialStateHigh})
        if (state->GetOwner() && state->GetItemPair().GetValue() != 0 && !state->HasItem()) {
            Report("Initial state [%u] of Entity [%s] is not in State Machine [%s]",
                   state->GetItemPair().GetValue(), GetName(), state->GetOwnerHandle().GetName());
            *state = gcStateRef();
        }
    // The base class is not initialised on this path, whereas CopyFrom and Revive pass true.
    Initialize(cMemPool::GetPool(this), false);
}

// Copies what is authored and lets Initialize rebuild the run-time state from it, so controllers,
// sounds, fades and attachments of the source do not come along. A source of another type, or the
// entity itself, changes nothing.
void gcEntity::CopyFrom(const cBase* source) {
    const gcEntity* from = DynamicCast<gcEntity>(source);
    if (!from || from == this) return;
    cObject::operator=(*from);
    m_hTemplate = from->m_hTemplate;
    // This drops EF_IN_ACTIVELIST too, so an entity must not be in the active list when it is
    // copied into.
    m_nFlags = 0;
    m_nInitialController = from->m_nInitialController;
    m_nSkinIndex = from->m_nSkinIndex;
    m_hSkin = from->m_hSkin;
    m_nMaterialSet = from->m_nMaterialSet;
    m_nSurfaceSet = from->m_nSurfaceSet;
    m_nController = -1;
    m_nCollisionMask = from->m_nCollisionMask;
    m_MessageHandlers.Copy(from->m_MessageHandlers);
    m_Relationships = from->m_Relationships;
    m_InitialStateLow = from->m_InitialStateLow;
    m_InitialStateHigh = from->m_InitialStateHigh;
    // Template, skin and relationships must be in place by now, because Initialize reads them.
    Initialize(cMemPool::GetPool(this), true);
    m_Model.SetLocalToWorld(const_cast<eDynamicModel&>(from->m_Model).GetLocalToWorld());
    // The copy is named after its template, not after the source.
    if (const gcEntityTemplate* entityTemplate = m_hTemplate.Get()) SetUniqueName(entityTemplate->GetName());
}

bool gcEntity::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                       uint32_t options) {
    const bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    cRecordMember<cHandleT<gcEntityTemplate>>::Visit(m_hTemplate, visit);
    cRecordMember<gcStateRef>::Visit(m_InitialStateLow, visit);
    cRecordMember<gcStateRef>::Visit(m_InitialStateHigh, visit);
    cRecordMember<cHandleT<eSkin>>::Visit(m_hSkin, visit);
    // The relationships are visited through the flat list that RebuildRelatedObjects makes, not
    // through the slots.
    cRecordMember<cArray<cHandle>>::Visit(m_RelatedObjects, visit);
    cRecordMember<cBaseArray<gcMessageHandler>>::Visit(m_MessageHandlers, visit);
    return result;
}

// -- Initialize ---------------------------------------------------------------------------------------

void gcEntity::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cObject::Initialize(pool, true);
    gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    m_Model.SetTemplate(entityTemplate ? cHandle(entityTemplate->m_hGeomTemplate) : cHandle(), true);
    // Without a template there is nothing to size the arrays from, so they are emptied. The
    // relationships themselves stay, which is why the flat list is still rebuilt.
    if (!entityTemplate) {
        ClearRunTimeArrays();
        m_Controllers.RemoveAll();
        m_PartialControllers.RemoveAll();
        RebuildRelatedObjects();
        return;
    }
    m_nPendingController = m_nController = m_nPrevController = -1;
    // Keeps the list mark because the entity's place in s_apActive outlives a new initialisation;
    // losing the mark would let it be listed twice. The other flags go, EF_DESTROYED among them,
    // and Revive depends on that.
    m_nFlags &= EF_IN_ACTIVELIST;
    m_tAge = m_tFade = m_tFadeDuration = cTime();
    // The model comes first because the sound channels look up their nodes in it.
    InitializeModel(*entityTemplate);
    InitializeSubGeoms(pool, *entityTemplate);
    InitializeSoundChannels(pool, *entityTemplate);
    InitializeValues(*entityTemplate);
    // A placeholder template leaves the relationships as they were read or copied.
    if (!entityTemplate->IsPlaceholder()) InitializeRelationships(*entityTemplate);
    InitializeControllers(pool, *entityTemplate);
    // Comes after InitializeRelationships, which may have emptied entries that the flat list must
    // not hold.
    RebuildRelatedObjects();
}

// The geometry, sub-geometry controller and sound arrays hold raw pointers that the entity owns,
// so the objects are deleted before the arrays are freed.
void gcEntity::ClearRunTimeArrays() {
    for (int i = 0; i < m_SubGeoms.GetSize(); ++i) delete m_SubGeoms[i];
    m_SubGeoms.Free();
    for (int i = 0; i < m_SubGeomControllers.GetSize(); ++i) delete m_SubGeomControllers[i];
    m_SubGeomControllers.Free();
    for (int i = 0; i < m_SoundChannels.GetSize(); ++i) delete m_SoundChannels[i];
    m_SoundChannels.Free();
    m_SoundNodes.Free();
    m_Variables.Free();
    m_TimeSince.Free();
}

void gcEntity::InitializeModel(const gcEntityTemplate& entityTemplate) {
    // A skin is applied only if the template names a geometry template. An explicit m_hSkin then
    // takes precedence over the skin index.
    if (entityTemplate.m_hGeomTemplate.Get()) {
        if (eSkin* skin = m_hSkin.Get())
            m_Model.SetSkin(skin, m_nMaterialSet, m_nSurfaceSet, cTime());
        else
            m_Model.SetSkinIndex(m_nSkinIndex, m_nMaterialSet, m_nSurfaceSet, cTime());
    }
    if (entityTemplate.m_nTemplateFlags & gcEntityTemplate::ETF_MODEL_LIGHTING)
        m_Model.SetDynamicFlags(0xC0, 0);
    else
        m_Model.SetDynamicFlags(0, 0x40);
    // Both outcomes are written, so an entity initialised again under another template does not
    // keep the old setting.
    if (entityTemplate.m_nTemplateFlags & gcEntityTemplate::ETF_WORLD_BIN)
        m_Model.SetGeomFlags(eGeom::GF_WORLDBIN, 0);
    else
        m_Model.SetGeomFlags(0, eGeom::GF_WORLDBIN);
}

// Safe to repeat on an entity that already has geometry: CreateInstance is given the address of
// the slot and so can see what an earlier run left there.
void gcEntity::InitializeSubGeoms(cMemPool* pool, const gcEntityTemplate& entityTemplate) {
    const int n = entityTemplate.m_GeomConfigs.GetSize();
    // Sub-geometries cut off by a shorter list go with their slots.
    for (int i = n; i < m_SubGeoms.GetSize(); ++i) delete m_SubGeoms[i];
    for (int i = n; i < m_SubGeomControllers.GetSize(); ++i) delete m_SubGeomControllers[i];
    m_SubGeoms.SetSize(n, nullptr);
    m_SubGeomControllers.SetSize(n, nullptr);
    for (int i = 0; i < n; ++i) {
        gcEntityGeomConfig* config = entityTemplate.m_GeomConfigs[i];
        if (!config) continue;
        eGeomTemplate::CreateInstance(pool, this, config->m_hTemplate.Get(), &m_SubGeoms[i]);
        // A slot whose geometry could not be made gets no controller update either.
        if (m_SubGeoms[i])
            gcSubGeomController::SyncSlot(pool, this, config, m_SubGeoms[i], m_SubGeomControllers[i]);
    }
}

// Channels are made once per slot and reset on later runs. They are left inactive here; Update
// switches them on when the start delay of their configuration has passed.
void gcEntity::InitializeSoundChannels(cMemPool* pool, const gcEntityTemplate& entityTemplate) {
    const int n = entityTemplate.m_SoundConfigs.GetSize();
    for (int i = n; i < m_SoundChannels.GetSize(); ++i) delete m_SoundChannels[i];
    m_SoundChannels.SetSize(n, nullptr);
    m_SoundNodes.SetSize(n, -1);
    for (int i = 0; i < n; ++i) {
        if (!m_SoundChannels[i]) m_SoundChannels[i] = eSound::Create(pool, this);
        eSound* channel = m_SoundChannels[i];
        const gcEntitySoundConfig* config = entityTemplate.m_SoundConfigs[i];
        if (channel) {
            channel->SetSoundFlags(0, eSound::SF_ACTIVE);
            channel->SetSoundData(config ? config->m_hSound.Get() : nullptr);
            channel->SetVolume(1.0f);
            channel->SetFrequencyScale(1.0f);
            channel->SetPlayTime(cTime());
            channel->SetTag(-1);
        }
        const char* node = config ? config->m_NodeName.c_str() : "";
        // The node name is resolved once and kept as an index. A result of -1 stands for the
        // model's origin, so a sound with an unknown node is reported but still has a place to
        // play from.
        m_SoundNodes[i] = static_cast<int16_t>(node[0] ? m_Model.FindSubIndex(node, 0) : -1);
        if (node[0] && m_SoundNodes[i] < 0)
            Report("Unable to find node [%s] on Entity [%s] for sound [%i] attachment.", node, GetName(), i);
    }
}

void gcEntity::InitializeValues(const gcEntityTemplate& entityTemplate) {
    const int sets = entityTemplate.m_VariableSets.GetSize();
    m_Variables.SetSize(sets, cArray<float>());
    for (int i = 0; i < sets; ++i) {
        const gcFloatSet* set = entityTemplate.m_VariableSets[i];
        // The set supplies the starting values for this entity; a missing set leaves an empty
        // array in its slot so that the slot numbers still match the template.
        if (set)
            m_Variables[i] = set->m_Values;
        else
            m_Variables[i].Free();
    }
    const int counters = entityTemplate.m_TimeSince.GetSize();
    m_TimeSince.SetSize(counters, cArray<cTime>());
    for (int i = 0; i < counters; ++i) {
        const gcEnumeration* enumeration = entityTemplate.m_TimeSince[i].Get();
        cArray<cTime>& times = m_TimeSince[i];
        // Freed before it is sized, so that counters start again from zero and do not keep the
        // time of an earlier run.
        times.Free();
        times.SetSize(enumeration ? enumeration->GetNumEntries() : 0, cTime());
    }
}

void gcEntity::InitializeRelationships(const gcEntityTemplate& entityTemplate) {
    const int slots = entityTemplate.m_Relationships.GetSize();
    m_Relationships.SetSize(slots, cArray<cHandle>());
    for (int slot = 0; slot < slots; ++slot) {
        const gcEnumeration* enumeration = entityTemplate.m_Relationships[slot].Get();
        // With no usable enumeration the number of entries is unknown, so the slot keeps its
        // objects instead of being cut to a wrong size.
        if (!enumeration || enumeration->IsPlaceholder()) continue;
        // Entries that match the template's default are emptied below. Lookups do not change by
        // that, because GetRelationshipObject falls back to the default for an empty entry.
        cArray<cHandle>& objects = m_Relationships[slot];
        objects.SetSize(enumeration->GetNumEntries(), cHandle());
        // An entry equal to the template's default holds nothing of its own.
        for (int i = 0; i < objects.GetSize(); ++i)
            if (objects[i].Get() && objects[i].Get() == entityTemplate.GetRelationshipDefault(slot, i))
                objects[i] = cHandle();
    }
}

void gcEntity::InitializeControllers(cMemPool* pool, const gcEntityTemplate& entityTemplate) {
    const int n = entityTemplate.m_ControllerTemplates.GetSize();
    // An entity has motion data when its template has controllers. An existing object is kept on
    // later runs, and it is deleted once the template has none.
    if (n > 0 && !m_pMotion) {
        // The memory comes from the pool's allocator and the object is built in place, which is
        // why DeleteMotion has to undo both steps by hand. Without a pool there is no motion
        // object, so users of m_pMotion test it for null.
        void* memory = pool ? pool->GetAllocator()->Alloc(sizeof(gcEntityMotion), alignof(gcEntityMotion),
                                                          cSOURCE_FILE, __LINE__)
                            : nullptr;
        if (memory) m_pMotion = new (memory) gcEntityMotion();
    } else if (n == 0) {
        DeleteMotion();
    }
    m_Controllers.SetSize(n);
    for (int i = 0; i < n; ++i) {
        gcEntityControllerTemplate* controllerTemplate = entityTemplate.m_ControllerTemplates[i];
        gcEntityControllerTemplate::CreateController(pool, this, controllerTemplate, m_Controllers[i]);
        // One controller template with the flag is enough to give the whole entity volume events.
        // TestVolumes returns at once for an entity without EF_VOLUME_EVENTS.
        if (controllerTemplate &&
            (controllerTemplate->GetTemplateFlags() & gcEntityControllerTemplate::CTF_VOLUME_EVENTS))
            m_nFlags |= EF_VOLUME_EVENTS;
    }
    const int partials = entityTemplate.m_PartialTemplates.GetSize();
    m_PartialControllers.SetSize(partials);
    for (int i = 0; i < partials; ++i)
        gcPartialEntityController::SyncSlot(pool, this, entityTemplate.m_PartialTemplates[i],
                                            m_PartialControllers[i]);
    // Makes the next Update send SM_FIRST_UPDATE, once.
    m_nFlags |= EF_JUST_INITIALIZED;
    m_nFlags &= ~EF_NET_BITS;
    // Indexed by the template's network mode. Mode 0 gives EF_NETWORKED, mode 3 gives both
    // simulated bits, and a mode of 4 or more sets none of them.
    static constexpr uint32_t MODE_BITS[] = {EF_NETWORKED, EF_NET_SIMULATED, EF_NET_LOCAL_ONLY,
                                             EF_NET_SIMULATED | EF_NET_SIMULATED_RELIABLE};
    if (entityTemplate.m_nNetworkMode < 4) m_nFlags |= MODE_BITS[entityTemplate.m_nNetworkMode];
}

// Two passes: the first counts the handles that are not null so that the array gets its exact
// size, the second fills it in slot order. Slots holding A and null, then B, give a count of 2 and
// the list A, B.
void gcEntity::RebuildRelatedObjects() {
    int count = 0;
    for (int slot = 0; slot < m_Relationships.GetSize(); ++slot)
        for (int i = 0; i < m_Relationships[slot].GetSize(); ++i)
            if (!m_Relationships[slot][i].IsNull()) ++count;
    m_RelatedObjects.Free();
    m_RelatedObjects.SetSize(count, cHandle());
    int at = 0;
    for (int slot = 0; slot < m_Relationships.GetSize(); ++slot)
        for (int i = 0; i < m_Relationships[slot].GetSize(); ++i)
            if (!m_Relationships[slot][i].IsNull()) m_RelatedObjects[at++] = m_Relationships[slot][i];
}

// Reverses the construction in InitializeControllers: the destructor is called directly and the
// memory goes back to the pool that contains it.
void gcEntity::DeleteMotion() {
    if (!m_pMotion) return;
    m_pMotion->~gcEntityMotion();
    if (cMemPool* pool = cMemPool::GetPool(m_pMotion)) pool->GetAllocator()->Free(m_pMotion);
    m_pMotion = nullptr;
}

// -- Pool resets ----------------------------------------------------------------------------------------

void gcEntity::OnPoolReset(cMemPool* pool, uint32_t mask) {
    // The path-end event may live in another pool than the entity. Once that pool goes, the
    // pointer would dangle, so it is dropped with a report.
    if (m_pMotion && cMemPool::Contains(m_pMotion->m_pPathEndEvent, pool, mask)) {
        Report("MemPool [%s] containing OnPathCompleted for entity [%s] is being deleted.",
               pool ? pool->GetName() : "???", GetName());
        m_pMotion->m_pPathEndEvent = nullptr;
    }
    for (int i = 0; i < m_Controllers.GetSize(); ++i)
        if (gcEntityController* controller = m_Controllers[i]) controller->OnPoolReset(pool, mask);
    for (int i = 0; i < m_PartialControllers.GetSize(); ++i)
        if (gcPartialEntityController* controller = m_PartialControllers[i])
            controller->OnPoolReset(pool, mask);
}

// Reaches entities through the world list, so one that was not added to a world is not told.
void gcEntity::ResetPoolAll(cMemPool* pool, uint32_t mask) {
    for (gcEntity* entity = s_pWorldHead; entity; entity = entity->GetNextInWorld())
        entity->OnPoolReset(pool, mask);
}

// -- Queries ------------------------------------------------------------------------------------------

bool gcEntity::IsPlayer(bool includeParents) const {
    if (m_nPlayer >= 0) return true;
    if (includeParents)
        for (const gcEntity* parent = m_pParent; parent; parent = parent->m_pParent)
            if (parent->m_nPlayer > 0) return true;
    return false;
}

void gcEntity::GetLocalToWorld(mMatrix4& out) const {
    out = const_cast<eDynamicModel&>(m_Model).GetLocalToWorld();
}

// Only stores the handle. Model, controllers and arrays follow the new template when Initialize
// next runs.
void gcEntity::SetTemplate(gcEntityTemplate* entityTemplate) { m_hTemplate = entityTemplate; }

// Stores the numbers without touching the model; InitializeModel applies them, and the skin index
// counts only while m_hSkin is empty.
void gcEntity::SetSkin(int8_t skinIndex, int8_t materialSet, int8_t surfaceSet) {
    m_nSkinIndex = skinIndex;
    m_nMaterialSet = materialSet;
    m_nSurfaceSet = surfaceSet;
}

eSound* gcEntity::GetSoundChannel(int channel) const {
    return channel >= 0 && channel < m_SoundChannels.GetSize() ? m_SoundChannels[channel] : nullptr;
}

int gcEntity::GetSoundNode(int channel) const {
    return channel >= 0 && channel < m_SoundNodes.GetSize() ? m_SoundNodes[channel] : -1;
}

gcEntityController* gcEntity::GetController(int slot) const {
    return slot >= 0 && slot < m_Controllers.GetSize() ? m_Controllers[slot] : nullptr;
}

const cArray<float>* gcEntity::GetVariables(int slot) const {
    return slot >= 0 && slot < m_Variables.GetSize() ? &m_Variables[slot] : nullptr;
}

const cArray<cTime>* gcEntity::GetTimeSinceCounters(int slot) const {
    return slot >= 0 && slot < m_TimeSince.GetSize() ? &m_TimeSince[slot] : nullptr;
}

cObject* gcEntity::GetRelatedObject(int i) const {
    return i >= 0 && i < m_RelatedObjects.GetSize() ? m_RelatedObjects[i].Get() : nullptr;
}

// Climbs the attachment chain, so an entity attached to a player's entity answers with that
// player. The nearest player wins.
gcPlayer* gcEntity::GetPlayer() const {
    for (const gcEntity* entity = this; entity; entity = entity->m_pParent)
        if (entity->m_nPlayer >= 0) return gcPlayer::Get(entity->m_nPlayer);
    return nullptr;
}

// Tells whether the entity and the parts tested here lie inside one memory block.
bool gcEntity::LiesInBlock(const void* block, uint32_t size) const {
    const auto* start = static_cast<const uint8_t*>(block);
    auto inside = [&](const void* p) {
        const auto* b = static_cast<const uint8_t*>(p);
        // A part that does not exist cannot lie outside, so null passes. The end is exclusive: a
        // block of 16 bytes holds offsets 0 to 15.
        return !p || (start && b >= start && b < start + size);
    };
    if (!inside(this)) return false;
    for (int i = 0; i < m_SoundChannels.GetSize(); ++i)
        if (!inside(m_SoundChannels[i])) return false;
    for (int i = 0; i < m_SubGeoms.GetSize(); ++i)
        if (!inside(m_SubGeoms[i])) return false;
    for (int i = 0; i < m_Controllers.GetSize(); ++i)
        if (!inside(m_Controllers[i])) return false;
    return inside(m_pMotion);
}

// -- The world list -------------------------------------------------------------------------------------

void gcEntity::AddToWorld(eWorld* world) {
    // A set m_pPrev means the entity is in the list already, because even a lone entity links to
    // itself.
    if (m_Model.GetWorld() || m_pPrev) return;
    if (!s_pWorldHead) {
        s_pWorldHead = m_pNextInWorld = m_pPrev = this;
    } else {
        // The list is a ring, so the head's back link is the tail and appending needs no walk.
        gcEntity* tail = s_pWorldHead->m_pPrev;
        tail->m_pNextInWorld = this;
        m_pPrev = tail;
        m_pNextInWorld = s_pWorldHead;
        s_pWorldHead->m_pPrev = this;
    }
    m_Model.SetWorld(world);
    for (int i = 0; i < m_SubGeoms.GetSize(); ++i)
        if (m_SubGeoms[i]) m_SubGeoms[i]->SetWorld(world);
    for (int i = 0; i < m_SoundChannels.GetSize(); ++i) {
        eSound* channel = m_SoundChannels[i];
        if (!channel) continue;
        cASSERTMSG(channel->GetWorld() == NULL || channel->GetWorld() == world, "World set multiple times!!");
        channel->SetWorld(world);
    }
    // The controller is picked before the message goes out, so that its state machines can receive
    // SM_ENTERED_WORLD.
    PickInitialController();
    SendOwnSystemMessage(SM_ENTERED_WORLD, true);
}

// Does nothing for an entity that is not in the list, so the destructor can call it without a
// test.
void gcEntity::LeaveWorldList() {
    if (!m_pPrev) return;
    gcEntity* next = m_pNextInWorld != this ? m_pNextInWorld : nullptr;
    // Walks over the world keep their positions in s_apCursors. One that stands on this entity
    // moves to the next, or to null if the entity was alone, and so does not hold a pointer to
    // something about to go.
    for (auto& cursors : s_apCursors)
        for (gcEntity*& cursor : cursors)
            if (cursor == this) cursor = next;
    if (!next) {
        s_pWorldHead = nullptr;
    } else {
        // With A, B and C in the ring, removing B links A to C in both directions. The head moves
        // only when the head itself leaves.
        m_pPrev->m_pNextInWorld = next;
        next->m_pPrev = m_pPrev;
        if (s_pWorldHead == this) s_pWorldHead = next;
    }
    m_pNextInWorld = m_pPrev = nullptr;
}

// -- Activation ------------------------------------------------------------------------------------------

void gcEntity::Activate(bool active) {
    if (active && !m_hTemplate.Get()) {
        cLogWarning("Entity [%s] does not have a template yet is being activated", GetName());
        return;
    }
    if (active && IsDestroyed()) {
        Report("Attempting to activate destroyed entity [%s]. Entity will not be activated.", GetName());
        return;
    }
    // Compares with the wish, not with the actual state: an entity that wants to be active under
    // an inactive parent is not asked twice.
    if (active == ((m_nFlags & EF_WANT_ACTIVE) != 0)) return;
    if (!active && !IsPlayer(false) && IsDynamic() && !IsDestroyed() && !IsAttached())
        cLogWarning("Attempting to deactivate non-attached/non-player, spawned entity [%s].", GetName());
    // Records the wish and lets RefreshActive work out whether the entity is really active, since
    // that depends on the parent too.
    m_nFlags = active ? (m_nFlags | EF_WANT_ACTIVE) : (m_nFlags & ~EF_WANT_ACTIVE);
    RefreshActive();
}

// An entity is active when it wants to be and its parent, if it has one, is active. A child that
// wants to be active under an inactive parent therefore waits, and becomes active along with the
// parent.
void gcEntity::RefreshActive() {
    bool wanted = (m_nFlags & EF_WANT_ACTIVE) != 0;
    if (m_pParent) wanted = wanted && m_pParent->IsActive();
    // With no change here the children's condition has not changed through this entity either, so
    // the walk is skipped.
    if (wanted == IsActive()) return;
    if (wanted)
        BecomeActive();
    else
        BecomeInactive();
    // The children come after the entity's own change because they read its new state.
    ChildWalk children(*this);
    children.Visit([](gcEntity& child) { child.RefreshActive(); });
}

void gcEntity::BecomeActive() {
    m_nFlags |= EF_ACTIVE;
    // Attached entities are listed as well. UpdateAll passes over them, since the parent updates
    // them, but compaction must find them to hide the model and stop the sounds when they become
    // inactive.
    AddToActiveList();
    if (m_pParent) {
        // From here on the matrix is relative to the parent's node, so it starts as identity.
        m_Model.SetLocalToWorld(mMatrix4::Identity());
        m_pParent->m_Model.AddChild(&m_Model, m_nNode);
        // Hidden until its first update places it.
        m_Model.SetGeomFlags(0, eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE);
    }
    if (gcEntityController* controller = GetPrimaryController()) controller->OnActivate();
    TestVolumes(VOLUME_ENTER);
}

// The entity stays in the active list until the next compaction, where OnRemovedFromActiveList
// does the rest. Clearing EF_STARTED makes the first update after a later activation show the
// model again.
void gcEntity::BecomeInactive() {
    m_nFlags &= ~(EF_ACTIVE | EF_STARTED);
    if (gcEntityController* controller = GetPrimaryController()) controller->OnDeactivate();
}

void gcEntity::AddToActiveList() {
    // The flag keeps an entity from being listed twice, for instance when it becomes active again
    // before compaction has removed it.
    if (m_nFlags & EF_IN_ACTIVELIST) return;
    if (s_nActive >= MAX_ACTIVE) {
        Report("Active list full, unable to activate entity [%s]", GetName());
        return;
    }
    s_apActive[s_nActive++] = this;
    m_nFlags |= EF_IN_ACTIVELIST;
}

void gcEntity::CompactActiveList() {
    // The index stays put after a removal because the last entry has moved into the hole. If A is
    // inactive in the list A, B, C, the list becomes C, B and C is tested next at index 0.
    for (int i = 0; i < s_nActive;) {
        if (s_apActive[i]->IsActive())
            ++i;
        else
            RemoveActiveAt(i);
    }
}

// The one place here that deletes spawned entities. The steps are ordered: links go first, then
// the list entry, then the other machines are told, and the entity is freed last.
void gcEntity::RemoveActiveAt(int index) {
    gcEntity* entity = s_apActive[index];
    cASSERTEXPR(entity->m_nFlags & EF_IN_ACTIVELIST, "m_nFlags & EF_IN_ACTIVELIST", nullptr);
    // A destroyed entity lets go of its parent and its children before it can be freed, so that no
    // ring keeps a pointer to it.
    if (entity->IsDestroyed()) entity->Detach(true);
    UnlistActiveAt(index);
    // Entities that were not spawned are kept, which is what lets Revive bring them back.
    if (entity->IsDestroyed() && entity->IsDynamic() && !entity->IsAttached()) {
        // The other machines hear of the end of an entity this machine spoke for.
        if (gcNetGame::IsNetGame() && entity->IsNetworked() && entity->IsLocallyControlled() &&
            !(entity->m_nFlags & EF_CINEMATIC_SPAWN)) {
            // The message takes the entity's identifier, so it is built and sent while the entity
            // still exists.
            gcMsgEntityDestroy destroyed(cObjectId(entity).GetValue());
            gcNetGame::SendToOthers(nwConnection::RELIABLE_CHANNEL, destroyed, gcNetGame::SM_HAS_LOADED_MAP);
        }
        gcEntityTemplate::DeleteSpawned(entity);
    }
}

// Fills the hole with the last entry and clears the mark before the hook runs, because the hook
// tests volumes and may run scripts, which then find the list in order.
void gcEntity::UnlistActiveAt(int index) {
    gcEntity* entity = s_apActive[index];
    s_apActive[index] = s_apActive[--s_nActive];
    s_apActive[s_nActive] = nullptr;
    entity->m_nFlags &= ~EF_IN_ACTIVELIST;
    entity->OnRemovedFromActiveList();
}

// Takes the entity out at once instead of waiting for compaction, and neither detaches nor deletes
// it.
void gcEntity::LeaveActiveList() {
    if (!IsInActiveList()) return;
    for (int i = 0; i < s_nActive; ++i)
        if (s_apActive[i] == this) {
            UnlistActiveAt(i);
            return;
        }
}

void gcEntity::OnRemovedFromActiveList() {
    m_Model.SetGeomFlags(0, eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE);
    // Takes only the model off the parent's model. The attachment link stays, and BecomeActive
    // uses it to add the model again.
    if (m_pParent) m_Model.DetachFromParent();
    StopSoundChannels();
    TestVolumes(VOLUME_EXIT);
}

void gcEntity::StopSoundChannels() {
    for (int i = 0; i < m_SoundChannels.GetSize(); ++i)
        if (eSound* channel = m_SoundChannels[i]) channel->SetSoundFlags(0, eSound::SF_ACTIVE);
}

// -- Destroying and fades -------------------------------------------------------------------------------

void gcEntity::Destroy(cTime fadeOut) {
    // A second call is ignored once the entity has been destroyed without a fade. During a
    // fade-out it goes through, so a shorter fade or an immediate end can replace the running one.
    if (IsDestroyed() && m_tFadeDuration.GetTicks() == 0) return;
    m_nFlags |= EF_DESTROYED;
    // The children are left out here because the walk below destroys them, and that starts their
    // fades.
    StartFadeOut(fadeOut, false);
    SendOwnSystemMessage(SM_DESTROYED, true);
    // Even an inactive entity is listed now, since compaction is where destroyed entities are
    // deleted.
    AddToActiveList();
    ChildWalk children(*this);
    children.Visit([fadeOut](gcEntity& child) { child.Destroy(fadeOut); });
    // With a fade the entity stays active, and UpdateFade deactivates it when the time is up. With
    // none it is deactivated here.
    if (fadeOut.GetTicks() <= 0) Activate(false);
}

namespace {

// The running fade's clock carried over to a new duration, keeping its factor. The product of two
// tick counts overflows 32 bits for fades of about 77 s, so it is taken in 64.
int32_t Rescale(int32_t fade, int32_t time, int32_t duration) {
    // A fade at 300 of 1000 ticks changed to a duration of 500 continues at 150, which is the same
    // factor of 0.3. A duration of 0 gives 0 and avoids the division.
    return duration > 0 ? static_cast<int32_t>(int64_t(fade) * time / duration) : 0;
}

}  // namespace

// The fade clock counts up from 0 to the duration. If a fade in either direction is running, the
// new one starts from its present factor, so the entity does not jump in brightness. Destroyed
// entities are refused, because fading in would undo their fade-out.
void gcEntity::StartFadeIn(cTime time, bool children) {
    if (IsDestroyed()) return;
    const bool fading = (m_nFlags & (EF_FADING_IN | EF_FADING_OUT)) != 0;
    m_tFade = cTime(fading ? Rescale(m_tFade.GetTicks(), time.GetTicks(), m_tFadeDuration.GetTicks()) : 0);
    m_tFadeDuration = time;
    m_nFlags &= ~(EF_FADING_IN | EF_FADING_OUT);
    // A time of 0 or less sets no flag, and GetFadeFactor then answers 1 at once.
    if (time.GetTicks() > 0) m_nFlags |= EF_FADING_IN;
    if (!children) return;
    ChildWalk walk(*this);
    walk.Visit([time](gcEntity& child) { child.StartFadeIn(time, true); });
}

// Here the clock counts down from the duration to 0, so a new fade starts at the full time.
// Destroyed entities are accepted, since Destroy sets its flag before it calls this.
void gcEntity::StartFadeOut(cTime time, bool children) {
    const bool fading = (m_nFlags & (EF_FADING_IN | EF_FADING_OUT)) != 0;
    m_tFade = fading ? cTime(Rescale(m_tFade.GetTicks(), time.GetTicks(), m_tFadeDuration.GetTicks())) : time;
    m_tFadeDuration = time;
    m_nFlags &= ~(EF_FADING_IN | EF_FADING_OUT);
    if (time.GetTicks() > 0) m_nFlags |= EF_FADING_OUT;
    if (!children) return;
    ChildWalk walk(*this);
    walk.Visit([time](gcEntity& child) { child.StartFadeOut(time, true); });
}

void gcEntity::UpdateFade(cTime dt) {
    if (m_nFlags & EF_FADING_OUT) {
        m_tFade = cTime(m_tFade.GetTicks() - dt.GetTicks());
        if (m_tFade.GetTicks() <= 0) {
            m_tFade = cTime();
            m_nFlags &= ~EF_FADING_OUT;
            // Ends a fade-out by dropping the wish to be active. For a destroyed entity this leads
            // to its deletion at compaction.
            Activate(false);
        }
    } else if (m_nFlags & EF_FADING_IN) {
        m_tFade = cTime(m_tFade.GetTicks() + dt.GetTicks());
        // Stops at the duration exactly: at 480 of 500 with a step of 33 the clock would reach 513
        // and is set to 500.
        if (m_tFade.GetTicks() >= m_tFadeDuration.GetTicks()) {
            m_tFade = m_tFadeDuration;
            m_nFlags &= ~EF_FADING_IN;
        }
    }
}

// Puts the child on its parent's fade clock so that the two fade together. A destroyed entity
// keeps its own fade. After a detach there is no parent, and the entity just passes its own state
// down to its children.
void gcEntity::InheritFade() {
    if (m_pParent && !IsDestroyed()) {
        m_nFlags = (m_nFlags & ~(EF_FADING_IN | EF_FADING_OUT)) |
                   (m_pParent->m_nFlags & (EF_FADING_IN | EF_FADING_OUT));
        m_tFade = m_pParent->m_tFade;
        m_tFadeDuration = m_pParent->m_tFadeDuration;
    }
    ChildWalk children(*this);
    children.Visit([](gcEntity& child) { child.InheritFade(); });
}

// Runs from 0 for invisible to 1 for full, for example 150 of 500 gives 0.3. An entity that is not
// fading, or has no duration to divide by, counts as full.
float gcEntity::GetFadeFactor() const {
    if (!(m_nFlags & (EF_FADING_IN | EF_FADING_OUT)) || m_tFadeDuration.GetTicks() <= 0) return 1.0f;
    return float(m_tFade.GetTicks()) / float(m_tFadeDuration.GetTicks());
}

// Restarts a placed entity from its template: destroyed first, then initialised, given its
// controller and activated if asked.
void gcEntity::Revive(bool activate) {
    if (IsDynamic()) {
        Report("Unable to revive dynamic entity: [%s]", GetName());
        return;
    }
    // Ends the old life properly, with SM_DESTROYED sent and the attached children destroyed,
    // before the state is reset.
    Destroy(cTime());
    // Clears EF_DESTROYED, without which Activate would refuse the entity.
    Initialize(cMemPool::GetPool(this), true);
    PickInitialController();
    Activate(activate);
}

// The test is a plain function pointer, so lambdas passed in cannot capture; pool and marks are
// handed through as arguments instead.
void gcEntity::DestroyWhere(bool (*test)(const gcEntity&, cMemPool*, uint32_t), cMemPool* pool,
                            uint32_t marks) {
    // Destroy deletes nothing (compaction does), but the next link is taken first all the same.
    for (gcEntity* entity = s_pWorldHead; entity;) {
        gcEntity* next = entity->GetNextInWorld();
        if (test(*entity, pool, marks)) entity->Destroy(cTime());
        entity = next;
    }
    // Destroy marks and deactivates; this call removes the entities at once, so that a pool can go
    // right after the caller returns.
    CompactActiveList();
}

void gcEntity::DestroyAllDynamic() {
    DestroyWhere([](const gcEntity& entity, cMemPool*, uint32_t) { return entity.IsDynamic(); }, nullptr, 0);
}

void gcEntity::DestroyDynamicInPool(cMemPool* pool) {
    DestroyWhere(
        [](const gcEntity& entity, cMemPool* inPool, uint32_t) {
            const gcEntityTemplate* entityTemplate = entity.m_hTemplate.Get();
            // A spawned entity whose template is gone counts as belonging to the pool. The
            // overload with marks leaves such entities alone.
            return entity.IsDynamic() && (!entityTemplate || cMemPool::Contains(entityTemplate, inPool, 0));
        },
        pool, 0);
}

void gcEntity::DestroyDynamicInPool(cMemPool* pool, uint32_t marks) {
    DestroyWhere(
        [](const gcEntity& entity, cMemPool* inPool, uint32_t inMarks) {
            const gcEntityTemplate* entityTemplate = entity.m_hTemplate.Get();
            return entity.IsDynamic() && entityTemplate &&
                   cMemPool::Contains(entityTemplate, inPool, inMarks);
        },
        pool, marks);
}

// Works in two passes: first the entities made by the pool's own factory, then entities in the
// world, wherever they live, whose template lies in the pool.
void gcEntity::DestroyPoolEntities(cMemPool* pool) {
    if (!pool) return;
    cFactory* factory = pool->GetFactory();
    if (cGroup* group = factory ? factory->FindGroup(gcEntity::Type()) : nullptr)
        for (cObject* object = group->GetFirst(); object; object = group->GetNext(object))
            static_cast<gcEntity*>(object)->Destroy(cTime());
    DestroyWhere(
        [](const gcEntity& entity, cMemPool* inPool, uint32_t) {
            const gcEntityTemplate* entityTemplate = entity.m_hTemplate.Get();
            return entityTemplate && cMemPool::Contains(entityTemplate, inPool, 0);
        },
        pool, 0);
}

// -- The primary controller -------------------------------------------------------------------------------

int gcEntity::InitialControllerIndex() const {
    // Both indexes come from files: one that names no slot counts as none.
    const int slots = m_Controllers.GetSize();
    // The entity's own index wins. With 3 slots an index of -1 or 5 falls through to the
    // template's default, and if that names no slot either the answer is -1.
    if (m_nInitialController >= 0 && m_nInitialController < slots) return m_nInitialController;
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    const int fallback = entityTemplate ? entityTemplate->m_nDefaultController : -1;
    return fallback >= 0 && fallback < slots ? fallback : -1;
}

gcEntityController* gcEntity::GetInitialController() const { return GetController(InitialControllerIndex()); }

// Requests and commits in one go, so the controller is primary when this returns. Without a usable
// index the entity stays without one.
void gcEntity::PickInitialController() {
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    const int index = InitialControllerIndex();
    if (!entityTemplate || entityTemplate->m_ControllerTemplates.GetSize() == 0 || index < 0) return;
    SetPrimaryController(static_cast<int8_t>(index), false);
    CommitControllerChange();
}

// Only notes the request. The change is made by CommitControllerChange, normally at the start of
// the next Update, so that a controller is not replaced while its own code runs.
void gcEntity::SetPrimaryController(int8_t index, bool force) {
    // Asking for the current controller withdraws a change that is still pending.
    if (index == m_nController) {
        m_nPendingController = -1;
        m_nFlags &= ~EF_CONTROLLER_PENDING;
        return;
    }
    m_nFlags |= EF_CONTROLLER_PENDING;
    m_nPendingController = index;
    m_nPrevController = m_nController;
    if (!force) return;
    const gcEntityController* current = GetPrimaryController();
    // Forcing is refused inside a state handler of the current controller and during the entity
    // pass. The request is not lost then; it stays pending.
    if ((!current || !current->IsInStateHandler()) && !s_bInEntityPass) {
        cLogInfo("Forcing primary controller change: [%s]", GetName());
        CommitControllerChange();
    } else {
        Report(
            "Unable to force primary controller change on entity [%s] while in state handlers or during "
            "entity updates.",
            GetName());
    }
}

void gcEntity::RestorePreviousController(bool force) {
    if (m_nPrevController == -1) return;
    // Saved first because SetPrimaryController overwrites m_nPrevController with the current
    // index. Clearing it afterwards keeps a second restore from switching back and forth.
    const int8_t previous = m_nPrevController;
    SetPrimaryController(previous, force);
    m_nPrevController = -1;
}

// Loops because the hooks called by CommitOneChange may request yet another controller.
void gcEntity::CommitControllerChange() {
    // Hooks that keep requesting each other would never end: the commits are bounded.
    const int bound = m_Controllers.GetSize() + EXTRA_COMMITS;
    for (int commits = 0; m_nFlags & EF_CONTROLLER_PENDING; ++commits) {
        if (!GetController(m_nPendingController)) {
            Report("Entity [%s] does not have a primary controller: [%i]", GetName(), m_nPendingController);
            return;
        }
        // The request stays pending, so the next commit goes on from there instead of losing it.
        if (commits == bound) {
            Report("Entity [%s] keeps changing its primary controller: [%i] left pending", GetName(),
                   m_nPendingController);
            return;
        }
        CommitOneChange();
    }
}

// The leaving controller is told while it is still the primary one. The pending index is read
// after that hook, so a request made by it takes effect right here.
void gcEntity::CommitOneChange() {
    if (gcEntityController* current = GetPrimaryController()) current->OnNoLongerPrimary();
    m_nController = m_nPendingController;
    m_nPendingController = -1;
    // Cleared before OnBecomePrimary runs, so that a request from that hook sets the flag anew and
    // the loop in CommitControllerChange sees it.
    m_nFlags &= ~EF_CONTROLLER_PENDING;
    if (gcEntityController* primary = GetPrimaryController()) primary->OnBecomePrimary();
}

// -- Control ----------------------------------------------------------------------------------------------

bool gcEntity::IsLocallyControlled() const {
    // Collects the global state and leaves the decision to the overload, which depends on its
    // arguments and the entity alone.
    const gcMap* map = gcMap::Get();
    const bool shared =
        map && map->HasMapFlags(gcMap::MF_CINEMATIC_4000) && map->HasMapFlags(gcMap::MF_CINEMATIC_8000);
    return IsLocallyControlled(gcNetGame::IsNetGame(), shared, gcNetGame::GetLocalConnectionId());
}

// Outside a network game everything is controlled here, and so are local and simulated entities on
// every machine. Otherwise the owner decides: owner 2 gives true on machine 2 and false on machine
// 1. Under shared control owner 0 counts for all machines.
bool gcEntity::IsLocallyControlled(bool netGame, bool sharedControl, int localMachine) const {
    if (!netGame || (m_nFlags & (EF_NET_LOCAL_ONLY | EF_NET_SIMULATED))) return true;
    if (sharedControl && m_nControlOwner == 0) return true;
    return m_nControlOwner == localMachine;
}

// Changes the owner of the entity and of the whole tree attached to it. A valid connection also
// gets the entity's state; an empty handle changes the owner on this machine alone.
void gcEntity::AssignControl(int8_t owner, const nwConnectionHandle& connection) {
    // Owners come from messages: the server and the three connections only.
    if (owner < 0 || owner > NUM_REMOTE_CONNECTIONS) {
        Report("Entity [%s] refuses control owner [%i]", GetName(), owner);
        return;
    }
    m_nControlOwner = owner;
    if (const nwConnection* c = nwConnection::FromHandle(connection); c && !gcNetGame::IsLockStep()) {
        cASSERTEXPR(c->GetSendMask() & gcNetGame::SM_HAS_LOADED_MAP,
                    "hConnection->GetSendMask( ) & gcNetGame::SM_HAS_LOADED_MAP", nullptr);
        // Built after the owner has changed, so the message is made from an entity that already
        // belongs to the new owner.
        gcMsgUpdateEntityState state(this, true);
        gcNetGame::SendTo(nwConnection::RELIABLE_CHANNEL, state, gcNetGame::SM_HAS_LOADED_MAP, connection);
    }
    ChildWalk children(*this);
    children.Visit([owner, &connection](gcEntity& child) { child.AssignControl(owner, connection); });
}

// Sends to the machine that controls the entity. In a lock-step game, for simulated entities and
// on a client the message goes to the others instead, except for the skipped connection.
void gcEntity::SendToController(nwMsg& message, const nwConnectionHandle& skip) {
    if (!gcNetGame::IsNetGame()) return;
    constexpr int CHANNEL = nwConnection::RELIABLE_CHANNEL;
    if (gcNetGame::IsLockStep() || IsNetSimulated() || gcNetGame::IsClient()) {
        gcNetGame::SendToOthers(CHANNEL, message, gcNetGame::SM_HAS_LOADED_MAP, skip);
        return;
    }
    // The server speaks for its own entities: nobody to tell.
    if (m_nControlOwner < 1 || m_nControlOwner > NUM_REMOTE_CONNECTIONS) return;
    const nwSocket* socket = nwSocket::FromHandle(nwNetwork::GetDefaultSocket());
    const nwConnectionHandle controller =
        socket ? socket->GetConnection(m_nControlOwner - 1) : nwConnectionHandle();
    // The skipped connection is usually the one the message came from, and sending it back there
    // would echo it.
    if (!controller.IsEmpty() && !(controller == skip))
        gcNetGame::SendTo(CHANNEL, message, gcNetGame::SM_HAS_LOADED_MAP, controller);
}

// -- Attachment links --------------------------------------------------------------------------------------

bool gcEntity::IsSelfOrAncestorOf(const gcEntity* other) const {
    // Climbs from the other entity to its root, so the answer is also true for the entity itself.
    for (const gcEntity* e = other; e; e = e->m_pParent)
        if (e == this) return true;
    return false;
}

// Joins the parent's ring of children, where the first child's back link is the last child. Adding
// C to A and B gives C the neighbours B and A. The entity must have left its former ring, because
// its old links are overwritten.
void gcEntity::LinkAsLastChild(gcEntity* parent) {
    m_pParent = parent;
    if (gcEntity* first = parent->m_pFirstChild) {
        m_pPrevSibling = first->m_pPrevSibling;
        m_pNextSibling = first;
        m_pPrevSibling->m_pNextSibling = this;
        first->m_pPrevSibling = this;
    } else {
        // An only child is its own neighbour on both sides, the state that Unlink tests for.
        parent->m_pFirstChild = m_pPrevSibling = m_pNextSibling = this;
    }
}

// Removes the link and the model's attachment without messages or changes of activity. That is why
// the destructor can use it, while Detach adds the rest.
void gcEntity::Unlink() {
    if (m_pParent) {
        if (m_pNextSibling == this) {
            m_pParent->m_pFirstChild = nullptr;
        } else {
            // The parent's pointer moves on only when the first child is the one leaving.
            if (m_pParent->m_pFirstChild == this) m_pParent->m_pFirstChild = m_pNextSibling;
            m_pPrevSibling->m_pNextSibling = m_pNextSibling;
            m_pNextSibling->m_pPrevSibling = m_pPrevSibling;
        }
        m_pPrevSibling = m_pNextSibling = nullptr;
        m_pParent = nullptr;
        m_Model.DetachFromParent();
        m_nNode = -1;
    }
}

// Has two ways through. If a network game puts the entity under another owner than the parent,
// control is handed over and the parent's machine is asked to attach it; otherwise the attachment
// is made here in full. A null parent, the present parent and node, or a parent inside the
// entity's own tree ends the call early.
void gcEntity::Attach(gcEntity* parent, int16_t node, bool activate) {
    cASSERTEXPR(parent != nullptr, "pParent != NULL", nullptr);
    if (!parent) return;
    if (parent == m_pParent && node == m_nNode) return;
    // A parent inside the entity's own tree would make the rings and the model hierarchy cycles.
    if (IsSelfOrAncestorOf(parent)) {
        Report("Unable to attach entity [%s] to entity [%s]. The parent is the entity or attached to it.",
               GetName(), parent->GetName());
        return;
    }
    const bool cinematic = (gcNetGame::GetMapState() & gcNetGame::MS_FULLSCREEN_CINEMATIC) != 0;
    if (gcNetGame::IsNetGame() && !gcNetGame::IsLockStep() && !IsPlayer(false) && !cinematic &&
        m_nControlOwner != parent->m_nControlOwner && IsNetworked()) {
        if (!IsLocallyControlled()) {
            Report("Unable to attach entity [%s] to entity [%s]. Attached entity is not locally controlled.",
                   GetName(), parent->GetName());
            return;
        }
        const nwSocket* socket = nwSocket::FromHandle(nwNetwork::GetDefaultSocket());
        if (!socket) return;
        // A client has the server as connection 0. On the server, owner 2 is connection 1, and
        // owner 0, the server itself, gives -1 and so an empty handle.
        const int slot = gcNetGame::IsClient() ? 0 : parent->m_nControlOwner - 1;
        const nwConnectionHandle connection = slot >= 0 ? socket->GetConnection(slot) : nwConnectionHandle();
        // The owner changes before the detach so that ReturnControlAfterDetach judges by the new
        // owner. No connection is passed yet, so nothing is sent; the call after the detach sends
        // the state of the entity once it is free.
        AssignControl(parent->m_nControlOwner, nwConnectionHandle());
        Detach(false, false);
        AssignControl(parent->m_nControlOwner, connection);
        // The parent's machine attaches the entity and replicates the attachment.
        gcMsgAttachEntity message(this, parent, node, activate);
        parent->SendToController(message, nwConnectionHandle());
        LinkAsLastChild(parent);
        return;
    }
    if (m_pMotion) m_pMotion->ClearLerp();
    // With equal owners, control is where it should be and the detach leaves the network out.
    // Otherwise control may go back to the server first.
    Detach(false, m_nControlOwner == parent->m_nControlOwner);
    LinkAsLastChild(parent);
    m_Model.SetLocalToWorld(mMatrix4::Identity());
    // Set after Detach, which resets the node to -1, and before RefreshActive, because
    // BecomeActive attaches the model to this node.
    m_nNode = node;
    RefreshActive();
    // An entity that was active already does not go through BecomeActive, so its model is attached
    // here. The test for a model parent avoids adding it a second time.
    if (IsActive() && !m_Model.GetParent()) {
        parent->m_Model.AddChild(&m_Model, node);
        if (m_nFlags & EF_STARTED)
            m_Model.UpdateHierarchy();
        else
            m_Model.SetGeomFlags(0, eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE);
    }
    InheritFade();
    gcEventParams params(this);
    gcScriptFrame frame;
    // Goes to the controller's state machines and not to the entity's own handlers.
    HandleSystemMessage(false, ROUTE_LOW_HIGH, SM_ATTACHED, &params, &frame);
    if (activate) Activate(true);
}

// Takes the given node name, or the template's attach node if none is given. An empty or unknown
// name gives -1, which attaches to the parent as a whole rather than failing.
void gcEntity::AttachToNode(gcEntity* parent, const char* nodeName, bool activate) {
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    const char* name = nodeName && nodeName[0] ? nodeName
                       : entityTemplate        ? entityTemplate->m_AttachNode.c_str()
                                               : "";
    int node = -1;
    if (name[0] && parent) {
        node = parent->m_Model.FindSubIndex(name, 0);
        if (node < 0) {
            Report("Node [%s] not found while attaching [%s] to [%s]", name, GetName(), parent->GetName());
            node = -1;
        }
    }
    Attach(parent, static_cast<int16_t>(node), activate);
}

// Leaves the parent, if there is one, and optionally sends off the children. The entity may become
// active here, when it wanted to be and only the parent held it back.
void gcEntity::Detach(bool withChildren, bool noNetwork) {
    if (gcEntity* parent = m_pParent) {
        // Takes the parent into the parameters while the link still exists, for the message sent
        // after it is gone.
        gcEventParams params(this, parent);
        Unlink();
        gcScriptFrame frame;
        HandleSystemMessage(false, ROUTE_LOW_HIGH, SM_DETACHED, &params, &frame);
        // A root is updated only from the active list; an inactive one would only wait there for
        // the next compaction.
        RefreshActive();
        if (IsActive()) AddToActiveList();
        InheritFade();
        // The scripts run by the message may have attached the entity again, so the parent is
        // tested anew.
        if (IsActive() && !m_pParent) TestVolumes(VOLUME_ENTER);
        if (!noNetwork) ReturnControlAfterDetach();
    }
    if (!withChildren) return;
    ChildWalk children(*this);
    // The children detach without their own children, so each of them keeps its subtree.
    children.Visit([](gcEntity& child) { child.Detach(false, false); });
}

// Gives a freed entity back to the server, owner 0. It applies to networked entities that are
// controlled here but not owned by the server, and not to players, destroyed entities or cinematic
// spawns.
void gcEntity::ReturnControlAfterDetach() {
    if (!gcNetGame::IsNetGame() || gcNetGame::IsLockStep()) return;
    if (m_nFlags & (EF_CINEMATIC_SPAWN | EF_DESTROYED)) return;
    if (!IsNetworked() || !IsLocallyControlled() || m_nControlOwner == 0 || IsPlayer(false)) return;
    if (!(gcNetGame::GetMapState() & gcNetGame::MS_STARTED)) return;
    cASSERTEXPR(m_pParent == nullptr, "m_pParent == NULL", nullptr);
    // A pending controller change is committed while this machine still has control, which the
    // next line gives away.
    CommitControllerChange();
    AssignControl(0, gcNetGame::GetServerConnection());
}

// Looks for the node in the entity and, if asked, in its active children depth first. An empty
// name means the entity itself. The matrix is filled in even when the answer is false.
bool gcEntity::GetNodeTransform(const char* nodeName, bool searchChildren, mMatrix4& out) const {
    if (!nodeName || !nodeName[0]) {
        GetLocalToWorld(out);
        return true;
    }
    const int node = m_Model.FindSubIndex(nodeName, 0);
    if (node < 0 && searchChildren) {
        bool found = false;
        ChildWalk children(*this);
        children.Visit([&](gcEntity& child) {
            // The walk cannot be stopped early, so the flag makes the children after a hit do
            // nothing and leaves the first result in place.
            if (!found && child.IsActive()) found = child.GetNodeTransform(nodeName, true, out);
        });
        if (found) return true;
    }
    // Also overwrites what a failed search in the children left behind, so that a missing node
    // yields this model's origin.
    GetNodeTransform(node, out);
    return node >= 0;
}

void gcEntity::GetNodeTransform(int node, mMatrix4& out) const {
    eDynamicModel& model = const_cast<eDynamicModel&>(m_Model);
    // Node indexes come from scripts and peers: outside the model they name its origin.
    model.GetSubToWorld(node >= 0 && node < model.GetNumSubIndices() ? node : -1, out);
}

// -- Relationships and categories
// ----------------------------------------------------------------------------

void gcEntity::FindRelationship(const EntryRef& entry, bool report, int& slot, int& index) const {
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    slot = entityTemplate ? entityTemplate->FindRelationshipSlot(entry.GetOwner()) : -1;
    // The entry's index means something only within a slot that exists, so a missing slot makes
    // both -1, the form that callers test for.
    index = slot >= 0 ? entry.GetIndex() : -1;
    if (!report || index >= 0) return;
    char entryText[256];
    entry.Describe(entryText, sizeof(entryText), false);
    Report("Relationship [%s] not found on Entity [%s/%s]", entryText, GetName(), m_hTemplate.GetName());
}

// An object of the entity's own overrides the template's default. Negative arguments give null, so
// results of FindRelationship can be passed in untested.
cObject* gcEntity::GetRelationshipObject(int slot, int index) const {
    if (slot < 0 || index < 0) return nullptr;
    if (slot < m_Relationships.GetSize() && index < m_Relationships[slot].GetSize())
        if (cObject* own = m_Relationships[slot][index].Get()) return own;
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    return entityTemplate ? entityTemplate->GetRelationshipDefault(slot, index) : nullptr;
}

int gcEntity::GetRelationshipObjects(const gcEnumeration* enumeration, int maxCount,
                                     cObject** objects) const {
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    const int slot = entityTemplate ? entityTemplate->FindRelationshipSlot(enumeration) : -1;
    if (slot < 0 || !objects) return 0;
    const int entries = slot < m_Relationships.GetSize() ? m_Relationships[slot].GetSize() : 0;
    int count = 0;
    // Entries without an object are stored as null and not skipped, so position i in the output is
    // entry i of the enumeration.
    for (; count < entries && count < maxCount; ++count) objects[count] = GetRelationshipObject(slot, count);
    return count;
}

// Stores an override for this entity and leaves the template as it is. The answer is false if the
// template lacks the relationship or the slot has no room for the entry.
bool gcEntity::SetRelationshipObject(const EntryRef& entry, cObject* object) {
    int slot = -1;
    int index = -1;
    FindRelationship(entry, true, slot, index);
    if (index < 0 || slot >= m_Relationships.GetSize() || index >= m_Relationships[slot].GetSize())
        return false;
    m_Relationships[slot][index].Set(object);
    return true;
}

cObject* gcEntity::GetNodeObject(const EntryRef& entry) const {
    int slot = -1;
    int index = -1;
    FindRelationship(entry, true, slot, index);
    return GetRelationshipObject(slot, index);
}

bool gcEntity::HasRelationship(const EntryRef& entry) const { return HasRelationship(entry.GetOwner()); }

bool gcEntity::HasRelationship(const gcEnumeration* enumeration) const {
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    return entityTemplate && entityTemplate->FindRelationshipSlot(enumeration) >= 0;
}

namespace {

bool AnyEquals(const gcEntity::EntryRef& category, int count, const gcEntity::EntryRef* entries) {
    for (int i = 0; i < count; ++i)
        if (category == entries[i]) return true;
    return false;
}

}  // namespace

bool gcEntity::HasAnySearchCategory(int count, const EntryRef* entries) const {
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    // An empty list gives false, in HasAllSearchCategories as well.
    if (count <= 0 || !entries || !entityTemplate) return false;
    const cArray<EntryRef>& categories = entityTemplate->m_SearchCategories;
    for (int i = 0; i < categories.GetSize(); ++i)
        if (AnyEquals(categories[i], count, entries)) return true;
    return false;
}

bool gcEntity::HasAllSearchCategories(int count, const EntryRef* entries) const {
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    if (count <= 0 || !entries || !entityTemplate) return false;
    const cArray<EntryRef>& categories = entityTemplate->m_SearchCategories;
    int matched = 0;
    for (int i = 0; i < categories.GetSize(); ++i)
        if (AnyEquals(categories[i], count, entries) && ++matched >= count) return true;
    return false;
}

bool gcEntity::HasTemplateCategory(const EntryRef& entry) const {
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    return entityTemplate && entityTemplate->HasSearchCategory(entry);
}

// -- Spawning
// ------------------------------------------------------------------------------------------------

void gcEntity::MarkSpawned(int controlOwner, bool cinematicSpawn) {
    m_nFlags |= EF_DYNAMIC | EF_SNAP_ON_FIRST_STATE;
    // A negative owner stands for this machine.
    const int owner = controlOwner >= 0 ? controlOwner : gcNetGame::GetLocalConnectionId();
    // An owner beyond the remote connections falls back to 0, the server.
    m_nControlOwner = static_cast<int8_t>(owner <= NUM_REMOTE_CONNECTIONS ? owner : 0);
    if (cinematicSpawn) m_nFlags |= EF_CINEMATIC_SPAWN;
}

// -- Messages --------------------------------------------------------------------------------------------

bool gcEntity::SendOwnSystemMessage(int message, bool ownHandlers) {
    // Fresh parameters and frame for a single message, sent to the low machine and then the high
    // one.
    gcEventParams params(this);
    gcScriptFrame frame;
    return HandleSystemMessage(ownHandlers, ROUTE_LOW_HIGH, message, &params, &frame) != 0.0f;
}

// Offers a message first to the entity's own handlers, if asked, and then to the state machines of
// the primary controller in the order given by the route. Nothing happens without a template or on
// a machine that does not control the entity, so scripts run on one machine.
float gcEntity::HandleMessage(bool tryHandlers, int route, const gcEnumerationEntryRef& message,
                              gcEventParams* params, gcScriptFrame* frame) {
    if (!params || !frame || !m_hTemplate.Get() || !IsLocallyControlled()) return 0.0f;
    // Whatever the caller put in the initiator slot is replaced by the receiving entity.
    params->pParticipants[gcEventParams::INITIATOR] = this;
    float result = 0.0f;
    if (tryHandlers) {
        // The flag is raised while the entity's own handlers run and put back on both ways out, so
        // neither the caller nor the state machines see the change.
        const bool handled = params->bHandled;
        params->bHandled = true;
        for (int i = 0; i < m_MessageHandlers.GetSize(); ++i) {
            gcMessageHandler* handler = m_MessageHandlers[i];
            if (!handler || handler->m_Message != message) continue;
            // The first handler of the message decides: one that declines ends the search.
            const bool took = handler->Handle(*params, *frame, result);
            params->bHandled = handled;
            if (took) return result;
            break;
        }
        params->bHandled = handled;
    }
    gcEntityController* primary = GetPrimaryController();
    if (!primary) return 0.0f;
    gcStateInfo& low = primary->GetStateInfo(gcEntityController::STATE_LOW);
    gcStateInfo& high = primary->GetStateInfo(gcEntityController::STATE_HIGH);
    switch (route) {
        case ROUTE_LOW:
            return low.SendMessage(message, *params, *frame);
        case ROUTE_HIGH:
            return high.SendMessage(message, *params, *frame);
        // With two receivers their replies are not merged. The value returned is the one left by
        // the entity's own handlers, or 0.
        case ROUTE_LOW_HIGH:
            low.SendMessage(message, *params, *frame);
            high.SendMessage(message, *params, *frame);
            return result;
        case ROUTE_HIGH_LOW:
            high.SendMessage(message, *params, *frame);
            low.SendMessage(message, *params, *frame);
            return result;
        default:
            return result;
    }
}

float gcEntity::HandleSystemMessage(bool tryHandlers, int route, int message, gcEventParams* params,
                                    gcScriptFrame* frame) {
    gcEnumerationEntryRef entry;
    // System messages are numbers in code and enumeration entries in scripts; this turns one into
    // the other before the common path.
    gcGame::GetSystemMessage(entry, message);
    return HandleMessage(tryHandlers, route, entry, params, frame);
}

void gcEntity::PostMessage(bool tryHandlers, int route, const gcEnumerationEntryRef& message,
                           const gcEventParams* params, const gcScriptFrame* frame) {
    // Tested when the message is posted and again by HandleMessage when it is delivered, since
    // control may change hands in between.
    if (!m_hTemplate.Get() || !IsLocallyControlled()) return;
    gcPostedMessageQueue::Post(*this, tryHandlers, route, message, params, frame);
}

void gcEntity::PostSystemMessage(bool tryHandlers, int route, int message, const gcEventParams* params,
                                 const gcScriptFrame* frame) {
    gcEnumerationEntryRef entry;
    gcGame::GetSystemMessage(entry, message);
    PostMessage(tryHandlers, route, entry, params, frame);
}

void gcEntity::DispatchPostedMessages() {
    gcPostedMessageQueue::Dispatch([](cObject* target, bool tryHandlers, int32_t route,
                                      const gcEnumerationEntryRef& message, gcEventParams& params,
                                      gcScriptFrame& frame) {
        // A target that is not an entity is passed over.
        if (gcEntity* entity = DynamicCast<gcEntity>(target))
            entity->HandleMessage(tryHandlers, route, message, &params, &frame);
    });
}

// -- Animation configurations -------------------------------------------------------------------------------

int gcEntity::RandIntRange(int low, int high) {
    if (high < low) {
        Report("RandIntRange requires low to be less than high");
        return low;
    }
    // Taken in 64 bits because the span of two ints may not fit in one: the full int range has
    // 4294967296 values.
    const int64_t span = static_cast<int64_t>(high) - low + 1;
    // Both ends are included. For 2 to 5 the span is 4, and a random value of 0.6 gives 2 plus the
    // floor of 2.4, which is 4.
    const int64_t value =
        low + static_cast<int64_t>(std::floor(cGameRandFloat() * static_cast<double>(span)));
    // A random value of exactly 1 would land one past the end, 6 in that example, and is brought
    // back to the upper bound.
    return static_cast<int>(value > high ? high : value);
}

namespace {

// The event is chosen by a member pointer, so one function serves started, updated, completed and
// stopped. A configuration without events is passed over.
void RaiseConfigEvent(gcEntity* entity, const gcEntityAnimationConfig* config,
                      gcEvent gcAnimationEvents::*event) {
    gcAnimationEvents* events = config ? config->m_Events.Get() : nullptr;
    if (!events) return;
    gcEventParams params(entity);
    gcScriptFrame frame;
    (events->*event).Raise(params, frame);
}

void SendToStateInfos(gcEntity* entity, int message, gcStateInfo** infos, int count) {
    gcEnumerationEntryRef entry;
    gcGame::GetSystemMessage(entry, message);
    for (int i = 0; i < count; ++i) {
        if (!infos[i]) continue;
        // Made anew for every receiver, so that changes by one state machine do not reach the
        // next.
        gcEventParams params(entity);
        gcScriptFrame frame;
        infos[i]->SendMessage(entry, params, frame);
    }
}

}  // namespace

// Detects the end of the current animation and switches to a requested configuration. Returns true
// if the current one goes on and false after a switch. Both configurations are references, because
// scripts run by the events may change them meanwhile.
bool gcEntity::RunConfigurationTransition(cTime step, gcEntityAnimationConfig*& current,
                                          gcEntityAnimationConfig*& requested, const eAnimationEntry* top,
                                          gcEntityAttackState* attack, gcStateInfo** infos, int infoCount) {
    const eAnimation* animation = current ? current->m_hAnimation.Get() : nullptr;
    if (animation) {
        // A looping animation that is requested again simply continues and does not restart.
        if (animation->m_bLooping && requested == current) return true;
        if (!animation->m_bLooping && top && step.GetTicks() > 0) {
            const cTime now = top->GetTime();
            // Looks for the end between the time of the last call and now, so it is noticed once
            // even if no tick falls exactly on it. That is why m_tAnimTime is stored afterwards.
            if (current->CompletesBetween(m_tAnimTime, now)) {
                RaiseConfigEvent(this, current, &gcAnimationEvents::m_OnCompleted);
                const bool local = IsLocallyControlled();
                if (local) SendToStateInfos(this, SM_ANIMATION_COMPLETED, infos, infoCount);
                if (attack && attack->HasCurrentAttack()) {
                    // At the end of an attack the next one in the chain replaces what was
                    // requested. If there is none, the state machines hear that the chain has
                    // ended.
                    requested = attack->NextChainedAttack();
                    if (local && !requested) SendToStateInfos(this, SM_ATTACK_CHAIN_ENDED, infos, infoCount);
                }
            }
            m_tAnimTime = now;
        }
    }
    if (!requested) return true;
    // A script of the stop or start event may request yet another configuration, so the loop runs
    // until no request is left.
    while (requested) {
        if (current) RaiseConfigEvent(this, current, &gcAnimationEvents::m_OnStopped);
        current = requested;
        // Cleared before the start event, so that anything found here afterwards is a new request.
        requested = nullptr;
        if (attack) attack->PromoteNext();
        RaiseConfigEvent(this, current, &gcAnimationEvents::m_OnStarted);
    }
    // A script of the events may have dropped the configuration.
    if (current && m_SoundChannels.GetSize() > 0 && current->m_Sounds.GetSize() > 0) {
        const int pick = RandIntRange(0, current->m_Sounds.GetSize() - 1);
        gcEventParams params(this);
        gcScriptFrame frame;
        float channel = 0.0f;
        {
            // The slot number may be computed by a script that reads the current context. The
            // context lasts for this evaluation only and is gone before the sound plays.
            gcScriptContext context(&params, &frame, gcScriptContext::GetCurrentEvent());
            channel = current->m_SoundSlot.GetFloat();
        }
        PlaySound(static_cast<int>(channel), current->m_Sounds[pick], 1.0f, 1.0f, cTime(0), false, -1);
    }
    return false;
}

void gcEntity::FireAnimationEvents(const gcEntityAnimationConfig* config, const eAnimationEntry* top,
                                   cTime step) {
    if (!config) return;
    // Raised on every call, even with no animation playing, whereas the timed events below need an
    // animation to measure against.
    RaiseConfigEvent(this, config, &gcAnimationEvents::m_OnUpdated);
    const eAnimation* resource = top ? top->m_hAnimation.Get() : nullptr;
    if (!resource || config->m_TimedEvents.GetSize() == 0) return;
    gcEventParams params(this);
    config->RaiseTimedEvents(*resource, top->GetTime(), step, params);
}

// -- The entity pass -------------------------------------------------------------------------------------

namespace {

// The profiler blocks of the per-entity steps.
enum ePassStep { STEP_UPDATE, STEP_MOVE, STEP_FINAL, STEP_POSTPHYSICS };

cProfileGroup& StepGroup(ePassStep step) {
    // The order must match ePassStep, whose values index this table.
    static cProfileGroup s_groups[] = {cProfileGroup("Entity_Update"), cProfileGroup("Entity_Move"),
                                       cProfileGroup("Entity_UpdateFinal"),
                                       cProfileGroup("Entity_PostPhysicsMove")};
    return s_groups[step];
}

// The scope of one entity's step, with the entity's name as its detail while the profiler runs.
class EntityScope {
public:
    EntityScope(cProfileGroup& group, const gcEntity& entity) : m_group(&group), m_scope(&group) {
        if (cProfiler::IsEnabled()) {
            char name[256];
            cStrFormatN(name, sizeof(name), "%s", entity.GetName());
            // Built in the member buffer and only while the profiler runs, so that a pass without
            // it formats no names. The destructor has to end it by hand.
            m_pDetail = new (m_detail) cProfileScope(m_group, &entity, name);
        }
    }
    // The body runs before the members are destroyed, so the detail scope closes before the group
    // scope around it.
    ~EntityScope() {
        if (m_pDetail) m_pDetail->~cProfileScope();
    }
    EntityScope(const EntityScope&) = delete;
    EntityScope& operator=(const EntityScope&) = delete;

private:
    cProfileGroup* m_group;
    cProfileScope m_scope;
    alignas(cProfileScope) unsigned char m_detail[sizeof(cProfileScope)];
    cProfileScope* m_pDetail = nullptr;
};

// Gives the time as the entity itself experiences it; without a motion object that is the plain
// step.
cTime Scaled(cTime dt, const gcEntityMotion* motion) { return motion ? motion->Scale(dt) : dt; }

}  // namespace

// Runs one tick in phases over the active list: update, move, physics, final. All roots finish one
// phase before the next begins, so an entity sees the others at the same stage. Attached entities
// are handled by their parents.
void gcEntity::UpdateAll(cTime dt) {
    if (dt.GetTicks() == 0) return;
    // While this is set, SetPrimaryController refuses forced changes.
    SetInEntityPass(true);
    // The size is read again on every turn, so an entity activated by a script is appended and
    // still gets its update in this tick. One that is deactivated stays listed until the
    // compaction below, and the test skips it.
    for (int i = 0; i < s_nActive; ++i) {
        gcEntity* entity = s_apActive[i];
        if (entity->IsActive() && !entity->IsAttached()) entity->Update(dt);
    }
    for (int i = 0; i < s_nActive; ++i) {
        gcEntity* entity = s_apActive[i];
        // An entity that became active after the update phase has not started yet and waits for
        // the next tick.
        if (!(entity->m_nFlags & EF_STARTED) || entity->IsAttached()) continue;
        entity->Move(dt);
        const gcEntityController* primary = entity->GetPrimaryController();
        // An entity driven by physics gets its final update after the simulation, when its
        // position is known.
        if (!primary || !primary->IsPhysicsDriven()) entity->UpdateFinal(dt);
    }
    if (ePhysics* physics = ePhysics::Get()) physics->Update(dt);
    for (int i = 0; i < s_nActive; ++i) {
        gcEntity* entity = s_apActive[i];
        if (!(entity->m_nFlags & EF_STARTED) || entity->IsAttached()) continue;
        gcEntityController* primary = entity->GetPrimaryController();
        if (!primary || !primary->IsPhysicsDriven()) continue;
        {
            EntityScope scope(StepGroup(STEP_POSTPHYSICS), *entity);
            primary->PostPhysicsMove(dt);
        }
        entity->UpdateFinal(dt);
    }
    for (int i = 0; i < s_nActive; ++i) {
        gcEntity* entity = s_apActive[i];
        // Picks up entities that were updated but missed their final step, for instance one
        // attached during the pass to a parent that had already finished. UpdateFinal clears
        // EF_UPDATED, so the others are not run twice.
        if ((entity->m_nFlags & (EF_STARTED | EF_UPDATED)) == (EF_STARTED | EF_UPDATED))
            entity->UpdateFinal(dt);
    }
    // Still inside the pass, because detaching destroyed entities runs scripts.
    CompactActiveList();
    SetInEntityPass(false);
}

// Order matters: a pending controller change comes first, then the first-update message, start of
// geometry and sounds, the controllers, the children and last the fade. The first steps run
// scripts that may deactivate the entity, hence the repeated tests.
void gcEntity::Update(cTime dt) {
    EntityScope scope(StepGroup(STEP_UPDATE), *this);
    cASSERTMSG(dt.GetTicks() >= 1, "dT > 0");
    // Applies to the controllers. Age, counters, fade and children take the unscaled step, and a
    // child scales it by its own motion.
    const cTime local = Scaled(dt, m_pMotion);
    CommitControllerChange();
    if (!IsActive()) return;
    if (gcNetGame::IsNetGame() && !(m_nFlags & EF_CINEMATIC_SPAWN)) {
        // TODO(network game): control returns to the server, and simulated entities send their state once.
    }
    if (m_nFlags & EF_JUST_INITIALIZED) {
        SendOwnSystemMessage(SM_FIRST_UPDATE, true);
        m_nFlags &= ~EF_JUST_INITIALIZED;
        if (!IsActive()) return;
    }
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    if (!(m_nFlags & EF_STARTED)) {
        m_nFlags |= EF_STARTED;
        m_Model.SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
        for (int i = 0; entityTemplate && i < m_SoundChannels.GetSize(); ++i) {
            const gcEntitySoundConfig* config =
                i < entityTemplate->m_SoundConfigs.GetSize() ? entityTemplate->m_SoundConfigs[i] : nullptr;
            // Starts sounds whose delay has passed already, as after a reactivation: at age 2000 a
            // delay of 500 lies behind the window tested further down, which would miss it.
            if (config && m_SoundChannels[i] && config->m_tStartDelay.GetTicks() <= m_tAge.GetTicks())
                m_SoundChannels[i]->SetSoundFlags(eSound::SF_ACTIVE, 0);
        }
    }
    m_nFlags |= EF_UPDATED;
    const int32_t previous = m_tAge.GetTicks();
    m_tAge += dt.GetTicks();
    for (int slot = 0; slot < m_TimeSince.GetSize(); ++slot)
        for (int i = 0; i < m_TimeSince[slot].GetSize(); ++i) m_TimeSince[slot][i] += dt.GetTicks();
    // The window includes its start and excludes its end, so a delay is met in exactly one tick.
    // At age 0 with a step of 33, delays of 0 to 32 start now and 33 starts in the next tick.
    const auto startsNow = [previous, this](cTime start) {
        return previous <= start.GetTicks() && start.GetTicks() < m_tAge.GetTicks();
    };
    for (int i = 0; entityTemplate && i < m_SubGeoms.GetSize(); ++i) {
        const gcEntityGeomConfig* config =
            i < entityTemplate->m_GeomConfigs.GetSize() ? entityTemplate->m_GeomConfigs[i] : nullptr;
        if (m_SubGeoms[i] && config && startsNow(config->m_tStartDelay)) AttachSubGeom(i);
    }
    for (int i = 0; entityTemplate && i < m_SoundChannels.GetSize(); ++i) {
        const gcEntitySoundConfig* config =
            i < entityTemplate->m_SoundConfigs.GetSize() ? entityTemplate->m_SoundConfigs[i] : nullptr;
        if (config && m_SoundChannels[i] && startsNow(config->m_tStartDelay))
            m_SoundChannels[i]->SetSoundFlags(eSound::SF_ACTIVE, 0);
    }
    if (gcEntityController* primary = GetPrimaryController()) primary->Update(local);
    for (int i = 0; i < m_PartialControllers.GetSize(); ++i)
        if (gcPartialEntityController* partial = m_PartialControllers[i]; partial && partial->IsActive())
            partial->Update(local);
    // The children follow the parent's controllers, so that they react to its new state in the
    // same tick.
    ChildWalk children(*this);
    children.Visit([dt](gcEntity& child) {
        if (child.IsActive()) child.Update(dt);
    });
    // Last, because the end of a fade-out deactivates the entity.
    UpdateFade(dt);
}

// Places a sub-geometry as its configuration says and hangs it on a node of the model. Update
// calls this in the tick in which the start delay is met.
void gcEntity::AttachSubGeom(int slot) {
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    eGeom* geom = slot >= 0 && slot < m_SubGeoms.GetSize() ? m_SubGeoms[slot] : nullptr;
    const gcEntityGeomConfig* config = entityTemplate && slot < entityTemplate->m_GeomConfigs.GetSize()
                                           ? entityTemplate->m_GeomConfigs[slot]
                                           : nullptr;
    if (!geom || !config) return;
    mMatrix4 local = mMatrix4::Identity();
    local.SetHeadingPitchRoll(config->m_aRotation[0], config->m_aRotation[1], config->m_aRotation[2]);
    // Row 3 of a matrix holds the position, so the offset is set apart from the rotation above.
    local[3] = mVector3(config->m_aOffset[0], config->m_aOffset[1], config->m_aOffset[2]);
    if (!(geom->GetLocalToWorld() == local)) geom->SetLocalToWorld(local);
    if (eDynamicModel* model = DynamicCast<eDynamicModel>(geom)) model->SetSkinIndex(0, 0, 0, cTime());
    if (entityTemplate->m_nTemplateFlags & gcEntityTemplate::ETF_WORLD_BIN)
        geom->SetGeomFlags(eGeom::GF_WORLDBIN, 0);
    else
        geom->SetGeomFlags(0, eGeom::GF_WORLDBIN);
    const char* node = config->m_NodeName.c_str();
    // Only dynamic geometry can join the model's hierarchy. An empty node name attaches it to the
    // model as a whole.
    if (eDynamicGeom* dynamic = DynamicCast<eDynamicGeom>(geom))
        m_Model.AddChild(dynamic, node[0] ? m_Model.FindSubIndex(node, 0) : -1);
}

void gcEntity::Move(cTime dt) {
    EntityScope scope(StepGroup(STEP_MOVE), *this);
    // Cleared before the controller moves, so that a mark found after this phase stems from the
    // present tick.
    m_nFlags &= ~EF_SNAPPED;
    if (gcEntityController* primary = GetPrimaryController()) primary->Move(dt);
    ChildWalk children(*this);
    children.Visit([dt](gcEntity& child) {
        if (child.IsActive()) child.Move(dt);
    });
}

// Brings everything visible and audible in line with the position reached in this tick: the model,
// its sub-geometries, sounds and rumble, then the children. It runs after Move, and after physics
// for entities driven by it.
void gcEntity::UpdateFinal(cTime dt) {
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    if (!entityTemplate || !(m_nFlags & EF_STARTED)) return;
    EntityScope scope(StepGroup(STEP_FINAL), *this);
    // Tells the last loop of UpdateAll that this entity is done.
    m_nFlags &= ~EF_UPDATED;
    gcEntityController* primary = GetPrimaryController();
    // An attached entity is carried by its parent, so its physics is set to where the model now is
    // instead of driving it.
    if (m_pParent && primary && primary->IsPhysicsDriven()) {
        mMatrix4 transform;
        GetLocalToWorld(transform);
        primary->OnSnapTo(transform, true);
    }
    const cTime local = Scaled(dt, m_pMotion);
    const float fade = GetFadeFactor();
    m_Model.SetFade(fade);
    m_Model.Update(static_cast<float>(local.GetTicks()));
    for (int i = 0; i < m_SubGeoms.GetSize(); ++i) {
        eGeom* geom = m_SubGeoms[i];
        const gcEntityGeomConfig* config =
            i < entityTemplate->m_GeomConfigs.GetSize() ? entityTemplate->m_GeomConfigs[i] : nullptr;
        // Mirrors the start window in Update: a geometry whose delay equals the age has not been
        // attached yet and is left alone.
        if (!geom || !config || config->m_tStartDelay.GetTicks() >= m_tAge.GetTicks()) continue;
        eDynamicGeom* dynamic = DynamicCast<eDynamicGeom>(geom);
        if (dynamic) dynamic->SetFade(fade);
        gcSubGeomController* controller =
            i < m_SubGeomControllers.GetSize() ? m_SubGeomControllers[i] : nullptr;
        if (controller)
            controller->Update(local);
        else if (dynamic)
            gcSubGeomController::UpdateGeom(*dynamic, local);
    }
    for (int i = 0; i < m_SoundChannels.GetSize(); ++i) {
        eSound* channel = m_SoundChannels[i];
        if (!channel) continue;
        mMatrix4 node;
        // Without a node the sound sits at the model's origin. The position is set before the
        // channel's update so that it plays from the current place.
        m_Model.GetSubToWorld(i < m_SoundNodes.GetSize() ? m_SoundNodes[i] : -1, node);
        channel->SetPosition(node[3]);
        // Sounds take the unscaled step, unlike the model and the sub-geometries.
        channel->Update(dt);
    }
    for (int i = 0; i < entityTemplate->m_RumbleConfigs.GetSize(); ++i) {
        const gcEntityRumbleConfig* rumble = entityTemplate->m_RumbleConfigs[i];
        if (!rumble || rumble->m_tStart.GetTicks() > m_tAge.GetTicks()) continue;
        for (int p = 0; p < gcPlayer::MAX_PLAYERS; ++p)
            if (gcPlayer* player = gcPlayer::Get(p); player && player->IsInUse())
                ApplyRumble(*rumble, *player);
    }
    ChildWalk children(*this);
    // The parent's model is up to date by now, which the attached children build on.
    children.Visit([dt](gcEntity& child) {
        if (child.IsActive()) child.UpdateFinal(dt);
    });
    if (primary) primary->UpdateAttackTiming();
    for (int i = 0; i < m_PartialControllers.GetSize(); ++i)
        if (gcPartialEntityController* partial = m_PartialControllers[i]; partial && partial->IsActive())
            partial->UpdateFinal(local);
}

// Gives one player the rumble and camera shake of this entity, weakened over the duration and by
// distance. A player without a controller gets neither.
void gcEntity::ApplyRumble(const gcEntityRumbleConfig& rumble, gcPlayer& player) {
    const int pad = player.GetControllerId();
    if (pad < 0) return;
    const int32_t age = m_tAge.GetTicks() - rumble.m_tStart.GetTicks();
    const int32_t duration = rumble.m_tDuration.GetTicks();
    // A duration of 0 means that the effect neither ends nor weakens with time.
    if (duration != 0 && age > duration) return;
    float strength = rumble.m_fRumbleStrength;
    float shake = rumble.m_fShakeStrength;
    if (duration != 0) {
        // At age 250 of 1000 the factor is 0.25, which leaves 0.75 of the strength.
        float t = static_cast<float>(age) / static_cast<float>(duration);
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        strength *= 1.0f - t;
        shake *= 1.0f - t;
    }
    mMatrix4 transform;
    GetLocalToWorld(transform);
    gcCamera* camera = player.GetCamera();
    const gcEntity* avatar = player.GetEntityHandle().Get();
    float distance = 0.0f;
    // The distance is measured from the player's active avatar, or else from the camera. With
    // neither it stays 0, which gives the full strength.
    if (avatar && avatar->IsActive()) {
        mMatrix4 listener;
        avatar->GetLocalToWorld(listener);
        mVector3 position;
        position.Add(listener[3], player.GetAvatarOffset());
        distance = mVector3::Distance(position, transform[3]);
    } else if (camera) {
        distance = mVector3::Distance(camera->GetPosition(), transform[3]);
    }
    // A range of 0 or less attenuates nothing at distance 0 and silences everything beyond.
    float falloff = 0.0f;
    if (rumble.m_fRange > 0.0f)
        falloff = distance / rumble.m_fRange;
    else
        falloff = distance > 0.0f ? 1.0f : 0.0f;
    falloff = falloff < 0.0f ? 0.0f : falloff > 1.0f ? 1.0f : falloff;
    // Combines with the weakening over time: at a distance of 4 within a range of 10, 0.6 is left,
    // and 0.75 from the duration makes that 0.45.
    strength *= 1.0f - falloff;
    shake *= 1.0f - falloff;
    cASSERTMSG(pad >= 0 && pad < eInputJoystick::MAX_JOYSTICKS, "nId >= 0 && nId < MAX_JOYSTICKS");
    // Tested apart from the assertion, so that an index beyond the joysticks does not reach
    // AddRumble.
    if (pad < eInputJoystick::MAX_JOYSTICKS) eInputJoystick::AddRumble(pad, strength);
    if (camera) camera->AddShake(shake);
}

// -- Volumes and triggers ----------------------------------------------------------------------------------

void gcEntity::TestVolumes(int kind) {
    mMatrix4 transform;
    GetLocalToWorld(transform);
    // Start and end are the same point, so this tests where the entity stands and not a path.
    TestVolumes(transform[3], transform[3], kind, nullptr);
}

// Queries the world's volumes for a move from one point to another and raises the events of the
// triggers found. It needs volume events, local control and a world. A given trigger narrows the
// query to its volume.
void gcEntity::TestVolumes(const mVector3& from, const mVector3& to, int kind, gcTrigger* trigger) {
    if (!(m_nFlags & EF_VOLUME_EVENTS) || !IsLocallyControlled()) return;
    eWorld* world = m_Model.GetWorld();
    if (!world) return;
    eVolumeQuery query;
    query.Set(from, to, kind, IsPlayer(false) ? 6 : 2);
    if (trigger) query.SetSingleVolume(&trigger->GetVolume());
    world->QueryVolumes(&query, cHandleT<gcEntity>(this).GetValue());
    // The events run scripts that may move entities and so test volumes again: they read a copy.
    const eVolumeQuery results = query;
    gcTrigger::RaiseQueryEvents(this, results);
}

// Tells a trigger that has been switched on or off about the entities already standing in it, as
// if they had just entered or left.
void gcEntity::TestTrigger(gcTrigger* trigger, bool activated) {
    if (!trigger) return;
    for (int i = 0; i < s_nActive; ++i) {
        gcEntity* entity = s_apActive[i];
        if (!entity->IsActive()) continue;
        mMatrix4 transform;
        entity->GetLocalToWorld(transform);
        entity->TestVolumes(transform[3], transform[3], activated ? VOLUME_ENTER : VOLUME_EXIT, trigger);
        // A script run by the event may switch the trigger back, and then the rest of the entities
        // must not hear of a state that no longer holds.
        if (trigger->IsActive() != activated) return;
    }
}

// Finds a partial controller by name and type. Passing the last result as after continues the
// search behind it, so a caller can go through all matches until null comes back.
gcPartialEntityController* gcEntity::GetPartialController(const EntryRef& entry,
                                                          const gcPartialEntityController* after,
                                                          const cType* type, bool report) const {
    if (!type) type = gcPartialEntityController::Type();
    if (entry.GetOwner()) {
        bool skipping = after != nullptr;
        for (int i = 0; i < m_PartialControllers.GetSize(); ++i) {
            gcPartialEntityController* controller = m_PartialControllers[i];
            // Skips up to and including the controller in after; the search proper starts with the
            // one behind it.
            if (skipping) {
                skipping = controller != after;
                continue;
            }
            const gcPartialEntityControllerTemplate* controllerTemplate =
                controller ? controller->GetTemplate() : nullptr;
            if (!controllerTemplate) continue;
            // Entry 0 names the enumeration as a whole.
            const bool match = entry.GetItemPair().GetValue() == 0
                                   ? controllerTemplate->m_Name.GetOwnerHandle() == entry.GetOwnerHandle()
                                   : controllerTemplate->m_Name == entry;
            if (match && controller->IsA(type)) return controller;
        }
    }
    // A continued search that finds nothing more is the normal end and is not reported.
    if (!after && report)
        Report("Entity [%s] does not have the specified partial controller: [%s]", GetName(),
               entry.GetOwner() ? entry.GetOwnerHandle().GetName() : "<none>");
    return nullptr;
}
