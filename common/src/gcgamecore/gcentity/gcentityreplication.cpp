// The entity's network state: its replication groups, the send schedules, the map's dynamic entity
// list and the clean-up of dynamic entities around cinematics.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/crandom.h"
#include "ccore/cstreamops.h"
#include "eengine/eaudio/esound.h"
#include "eengine/eaudio/esounddata.h"
#include "eengine/emodels/eskin.h"
#include "eengine/eworld/edynamicgeom.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcentity/gcentitysoundconfig.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcentity/gcmsgackentitystate.h"
#include "gcgamecore/gcentity/gcmsgentityspawn.h"
#include "gcgamecore/gcentity/gcmsgupdateentitystate.h"
#include "gcgamecore/gcentity/gcmsgupdateentitystatesimulated.h"
#include "gcgamecore/gcentity/gcpartialentitycontroller.h"
#include "gcgamecore/gcentity/gcsubgeomcontroller.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gceventblocker.h"
#include "gcgamecore/gcscript/gcfloatset.h"
#include "nwnetwork/nwconnection.h"

namespace {

// The entity's replication group records, in the order the groups go.
enum : int {
    GROUP_VARIABLES,
    GROUP_RELATIONSHIPS,
    GROUP_TIME_SINCE,
    GROUP_CORE,
    GROUP_SUBGEOMS,
    GROUP_SOUNDS,
    GROUP_MOTION,
    GROUP_CONTROLLER,
};
// The template's replication switches 1 to 7.
constexpr int SWITCH_CONTROLLER = 0;
constexpr int SWITCH_SUBGEOMS = 1;
constexpr int SWITCH_SOUNDS = 2;
constexpr int SWITCH_VARIABLES = 3;
constexpr int SWITCH_RELATIONSHIPS = 4;
// This switch and the next turn no group on or off: SendEntityStates reads them to choose the walk
// that sends the entity.
constexpr int SWITCH_LIST_6 = 5;
constexpr int SWITCH_LIST_7 = 6;
// Update delays must stay below 127 steps.
constexpr int MAX_UPDATE_DELAY = 126;

// The writers and the readers share the widths below, so a change alters the stream on both sides.
// As signed fields, 4 bits carry -8 to 7 and 8 bits carry -128 to 127.
constexpr int OWNER_BITS = 4;
constexpr int INDEX_BITS = 4;
constexpr int NODE_BITS = 8;
constexpr int MATERIAL_SET_BITS = 6;
constexpr int SURFACE_SET_BITS = 4;
constexpr int GEOM_FLAG_BITS = 8;
constexpr uint32_t GEOM_SCALE_FLAGS = eGeom::GF_SCALEX | eGeom::GF_SCALEY | eGeom::GF_SCALEZ;
constexpr int ENTITY_SCALE_INT_BITS = 11;
constexpr int ENTITY_SCALE_FRAC_BITS = 10;
constexpr int FADE_BITS = 16;
constexpr int ENTITY_TIME_BITS = 32;
constexpr int VOLUME_INT_BITS = 2;
constexpr int VOLUME_FRAC_BITS = 10;
constexpr int PITCH_INT_BITS = 4;
constexpr int PITCH_FRAC_BITS = 10;
constexpr int MOTION_FLAG_BITS = 10;
constexpr int ATTRACTION_INT_BITS = 8;
constexpr int ATTRACTION_FRAC_BITS = 10;
constexpr int LEAD_INT_BITS = 3;
constexpr int LEAD_FRAC_BITS = 10;
// A stopped one-shot sound this close to its end, and a playing one this close to the received
// position, are left alone.
constexpr float SOUND_END_SLACK = 0.5f;
constexpr float SOUND_POSITION_SLACK = 0.2f;

// The range of a signed field of the width.
constexpr int MinOf(int bits) { return -(1 << (bits - 1)); }
constexpr int MaxOf(int bits) { return (1 << (bits - 1)) - 1; }
bool Fits(int value, int bits) { return value >= MinOf(bits) && value <= MaxOf(bits); }

void TransferTime(cBitStreamWriter& out, cTime time) { out.TransferS(time.GetTicks(), ENTITY_TIME_BITS); }
cTime ReadTime(cBitStreamReader& in) { return cTime(in.ReadS(ENTITY_TIME_BITS)); }

// A value the field cannot hold goes as -1 (none), reported.
int Narrow(int value, int bits, const char* what, const gcEntity& entity) {
    if (Fits(value, bits)) return value;
    gcEntity::Report("Entity [%s] replicates %s [%i] as none: it does not fit %i bits", entity.GetName(),
                     what, value, bits);
    return -1;
}

// Runs one group: the writer when the pass writes it, the reader when it is present. False when
// the reader met what it cannot parse: the rest of the stream is given up.
template <class Write, class Read>
bool RunGroup(gcReplication& replication, gcReplicationGroup& group, int delay, Write&& write, Read&& read) {
    if (replication.IsWriteOp()) {
        // The delay is held between 1 and MAX_UPDATE_DELAY, so a rate of 0 goes as 1. A null
        // stream from BeginWriteGroup means that nothing is written in this pass, yet
        // EndWriteGroup is still called to close the group.
        if (cBitStreamWriter* out =
                replication.BeginWriteGroup(&group, std::clamp(delay, 1, MAX_UPDATE_DELAY)))
            write(*out);
        replication.EndWriteGroup();
        return true;
    }
    if (!replication.IsReadOp()) return true;
    bool ok = true;
    if (cBitStreamReader* in = replication.BeginReadGroup(&group)) {
        ok = read(*in);
        if (!ok) cStreamAbandon(*in);
    }
    replication.EndReadGroup();
    return ok;
}

// Compares bits rather than values: -0.0 and 0.0 differ, and a NaN equals itself, so a value sent
// as equal to the default is restored exactly by the reader.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The sets of a named-value walk: only when the entity has as many as the template, each whose
// enumeration has as many entries as the entity's set, and (on partial passes) marks some.
const gcEnumeration* CoveredSet(const gcEnumeration* names, int size, bool full) {
    // The writer and the reader each make this choice for themselves and the stream does not
    // record it, so both must reach the same answer or the bits after it are misread. A set of 6
    // values against an enumeration of 5 entries gives null and is skipped whole.
    if (!names || names->GetNumEntries() != size) return nullptr;
    return full || names->HasReplicatedEntries() ? names : nullptr;
}

// The dynamic entity list's scratch: a static, not the stack.
gcEntity* s_apDynamic[gcEntity::MAX_DYNAMIC_ENTITIES];

// The connection's cursor slot when it exists and takes entity traffic (send-mask bit 0), else -1.
int EntityTrafficSlot(nwConnectionHandle connection) {
    const nwConnection* live = nwConnection::FromHandle(connection);
    const int slot = connection.GetConnectionIndex();
    if (!live || !(live->GetSendMask() & 0x1u) || slot < 0 || slot >= gcEntity::NUM_REMOTE_CONNECTIONS)
        return -1;
    return slot;
}

// The avatar of a player, or an entity attached under one.
bool IsAvatarTree(const gcEntity& entity) { return entity.IsPlayer(false) || entity.IsPlayer(true); }

}  // namespace

// -- The replication groups ------------------------------------------------------------------------------

void gcEntity::Replicate(gcReplication& replication) {
    // One walk serves both directions. Each group below hands RunGroup a writer and a reader that
    // must visit the same entries in the same order, because the stream holds neither names nor
    // counts. A full pass ignores the switches; a partial one takes the core group, the parts' own
    // groups and the switched ones.
    gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    if (!entityTemplate) return;
    // A network pass skips an entity outside the world; other passes go on, and ReadCoreState then
    // adds it to the world.
    if (replication.IsNetOp() && !IsInWorldList()) return;
    gcEventBlocker blocker;
    const bool full = replication.IsFullReplication();
    const bool* switches = entityTemplate->m_abReplication;
    // Only the variables and relationships use this rate; the other groups of this method pass 1.
    // A template rate of 200 is cut to 126.
    const int rate = static_cast<int>(std::min<uint32_t>(
        IsActive() ? entityTemplate->m_nActiveRate : entityTemplate->m_nInactiveRate, MAX_UPDATE_DELAY));

    // Variables: per covered entry a bool (differs from the template's default), then the value.
    if (full || switches[SWITCH_VARIABLES]) {
        // Shared by the writer and the reader so that they cannot walk the values differently.
        // Where the template set has fewer defaults than the entity has values, the rest default
        // to 0.
        auto sets = [this, entityTemplate, full](auto&& each) {
            if (m_Variables.GetSize() != entityTemplate->m_VariableSets.GetSize()) return;
            for (int s = 0; s < m_Variables.GetSize(); ++s) {
                const gcFloatSet* set = entityTemplate->m_VariableSets[s];
                const gcEnumeration* names =
                    set ? CoveredSet(set->m_hNames.Get(), m_Variables[s].GetSize(), full) : nullptr;
                if (!names) continue;
                for (int i = 0; i < m_Variables[s].GetSize(); ++i)
                    if (full || names->IsEntryReplicated(i))
                        each(m_Variables[s][i], i < set->m_Values.GetSize() ? set->m_Values[i] : 0.0f);
            }
        };
        RunGroup(
            replication, m_aReplication[GROUP_VARIABLES], rate,
            [&](cBitStreamWriter& out) {
                sets([&out](float& value, float standard) {
                    const bool differs = !SameBits(value, standard);
                    out.TransferBool(differs);
                    if (differs) out.TransferFloat(value);
                });
            },
            [&](cBitStreamReader& in) {
                sets([&in](float& value, float standard) {
                    // A clear bit sets the default rather than keeping the current value, so a
                    // variable that went back to its default on the sender goes back here too.
                    value = in.ReadBool() ? in.ReadFloat() : standard;
                });
                return true;
            });
    }

    // Relationships: per covered entry the entity's own object.
    if (full || switches[SWITCH_RELATIONSHIPS]) {
        auto slots = [this, entityTemplate, full](auto&& each) {
            if (m_Relationships.GetSize() != entityTemplate->m_Relationships.GetSize()) return;
            for (int s = 0; s < m_Relationships.GetSize(); ++s) {
                const gcEnumeration* names =
                    CoveredSet(entityTemplate->m_Relationships[s].Get(), m_Relationships[s].GetSize(), full);
                if (!names) continue;
                for (int i = 0; i < m_Relationships[s].GetSize(); ++i)
                    if (full || names->IsEntryReplicated(i)) each(m_Relationships[s][i]);
            }
        };
        RunGroup(
            replication, m_aReplication[GROUP_RELATIONSHIPS], rate,
            [&](cBitStreamWriter& out) { slots([&out](cHandle& object) { out << object; }); },
            [&](cBitStreamReader& in) {
                slots([&in](cHandle& object) { in >> object; });
                RebuildRelatedObjects();
                return true;
            });
    }

    // Time-since values (full passes only).
    if (full) {
        RunGroup(
            replication, m_aReplication[GROUP_TIME_SINCE], 1,
            [&](cBitStreamWriter& out) {
                // Neither the number of sets nor their sizes are sent, so both sides must hold
                // sets of the same shape.
                for (int s = 0; s < m_TimeSince.GetSize(); ++s)
                    for (int i = 0; i < m_TimeSince[s].GetSize(); ++i) TransferTime(out, m_TimeSince[s][i]);
            },
            [&](cBitStreamReader& in) {
                for (int s = 0; s < m_TimeSince.GetSize(); ++s)
                    for (int i = 0; i < m_TimeSince[s].GetSize(); ++i) m_TimeSince[s][i] = ReadTime(in);
                return true;
            });
    }

    // The control owner travels only when the pass is both full and on the network; otherwise the
    // reader keeps the owner it has.
    const bool netFull = full && replication.IsNetOp();
    // Core goes before the parts because it can change the controller, the parent and the skin.
    // When its reader refuses the data the stream has been given up, so the groups after it are
    // not tried.
    if (!RunGroup(
            replication, m_aReplication[GROUP_CORE], 1,
            [&](cBitStreamWriter& out) { WriteCoreState(out, full, netFull); },
            [&](cBitStreamReader& in) { return ReadCoreState(in, full, netFull); }))
        return;

    // The parts' own groups: sub-geometry controllers, controllers, then partial controllers.
    for (int i = 0; i < m_SubGeomControllers.GetSize(); ++i)
        if (gcSubGeomController* controller = m_SubGeomControllers[i]) controller->Replicate(replication);
    for (int i = 0; i < m_Controllers.GetSize(); ++i)
        if (gcEntityController* controller = m_Controllers[i]) controller->Replicate(replication);
    for (int i = 0; i < m_PartialControllers.GetSize(); ++i)
        if (gcPartialEntityController* partial = m_PartialControllers[i]) partial->Replicate(replication);

    // Sub-geometries: whether each is attached to its parent geometry.
    if (full || switches[SWITCH_SUBGEOMS]) {
        RunGroup(
            replication, m_aReplication[GROUP_SUBGEOMS], 1,
            [&](cBitStreamWriter& out) {
                // A null sub-geometry takes no bit, so the same entries must be present on both
                // sides. One that is not an eDynamicGeom goes as detached.
                for (int i = 0; i < m_SubGeoms.GetSize(); ++i)
                    if (eGeom* geom = m_SubGeoms[i]) {
                        const eDynamicGeom* dynamic = DynamicCast<eDynamicGeom>(geom);
                        out.TransferBool(dynamic && dynamic->GetParent());
                    }
            },
            [&](cBitStreamReader& in) {
                for (int i = 0; i < m_SubGeoms.GetSize(); ++i) {
                    eGeom* geom = m_SubGeoms[i];
                    if (!geom) continue;
                    auto* dynamic = DynamicCast<eDynamicGeom>(geom);
                    const bool attached = dynamic && dynamic->GetParent();
                    // A detached part is also made invisible and non-collidable; one that is
                    // already attached is left alone rather than attached again.
                    if (!in.ReadBool()) {
                        if (dynamic) dynamic->DetachFromParent();
                        geom->SetGeomFlags(0, eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE);
                    } else if (!attached) {
                        AttachSubGeom(i);
                    }
                }
                return true;
            });
    }

    if (full || switches[SWITCH_SOUNDS]) {
        RunGroup(
            replication, m_aReplication[GROUP_SOUNDS], 1,
            [&](cBitStreamWriter& out) { WriteSounds(out, full); },
            [&](cBitStreamReader& in) {
                ReadSounds(in, full);
                return true;
            });
    }

    // Motion (full passes only).
    if (full && m_pMotion) {
        gcEntityMotion& motion = *m_pMotion;
        RunGroup(
            replication, m_aReplication[GROUP_MOTION], 1,
            [&](cBitStreamWriter& out) {
                // Only the low 10 flag bits travel, and the reader assigns them to the whole
                // field, which clears the higher ones.
                out.TransferU(motion.m_nFlags & ((1u << MOTION_FLAG_BITS) - 1), MOTION_FLAG_BITS);
                motion.m_pathFollower.WriteBits(out);
                motion.m_navPosition.WriteBits(out);
                motion.m_pathApproachPosition.WriteBits(out);
                out.TransferQuantized(motion.m_fAttractionFactor, ATTRACTION_INT_BITS, ATTRACTION_FRAC_BITS,
                                      true);
                out.TransferQuantized(motion.m_fPathLead, LEAD_INT_BITS, LEAD_FRAC_BITS, true);
            },
            [&](cBitStreamReader& in) {
                motion.m_nFlags = in.ReadU(MOTION_FLAG_BITS);
                motion.m_pathFollower.ReadBits(in);
                motion.m_navPosition.ReadBits(in);
                motion.m_pathApproachPosition.ReadBits(in);
                motion.m_fAttractionFactor =
                    in.ReadQuantized(ATTRACTION_INT_BITS, ATTRACTION_FRAC_BITS, true);
                motion.m_fPathLead = in.ReadQuantized(LEAD_INT_BITS, LEAD_FRAC_BITS, true);
                return true;
            });
    }

    // The controller state: only a root entity places itself.
    if (full || switches[SWITCH_CONTROLLER]) {
        RunGroup(
            replication, m_aReplication[GROUP_CONTROLLER], 1,
            [&](cBitStreamWriter& out) { WriteControllerState(out, full); },
            [&](cBitStreamReader& in) { return ReadControllerState(in, full, replication.IsNetOp()); });
    }
}

// Writes the fields in the order ReadCoreState reads them, with the parent, skin and scale each
// behind a bool that says whether they follow. A field added here needs its twin at the same place
// there.
void gcEntity::WriteCoreState(cBitStreamWriter& out, bool full, bool netFull) const {
    out.TransferBool(IsActive());
    out.TransferBool((m_nFlags & EF_WANT_ACTIVE) != 0);
    out.TransferBool(IsDestroyed());
    out.TransferBool(IsFirstUpdatePending());
    out << m_hOriginator;
    if (netFull) out.TransferS(m_nControlOwner, OWNER_BITS);
    if (full) TransferTime(out, m_tAge);
    out.TransferS(Fits(m_nController, INDEX_BITS) ? m_nController : -1, INDEX_BITS);
    // Sent one higher, so that 0 stands for no pending change: index 3 goes as 4 and is read back
    // as 3. The shift also lowers the top of the range: index 7 would need 8, which 4 signed bits
    // cannot hold, so it goes as none.
    out.TransferS(Fits(m_nPendingController + 1, INDEX_BITS) ? m_nPendingController + 1 : 0, INDEX_BITS);
    out.TransferBool(m_pParent != nullptr);
    if (m_pParent) {
        out << cHandleT<gcEntity>(m_pParent);
        out.TransferS(Narrow(m_nNode, NODE_BITS, "attachment node", *this), NODE_BITS);
    }
    eSkin* skin = m_Model.GetSkin();
    out.TransferBool(skin != nullptr);
    if (skin) {
        out << cHandleT<eSkin>(skin);
        out.TransferS(Narrow(m_Model.GetMaterialSetIndex(), MATERIAL_SET_BITS, "material set", *this),
                      MATERIAL_SET_BITS);
        out.TransferS(Narrow(m_Model.GetSurfaceSetIndex(), SURFACE_SET_BITS, "surface set", *this),
                      SURFACE_SET_BITS);
    }
    const uint32_t scaleFlags = m_Model.GetGeomFlags() & GEOM_SCALE_FLAGS;
    out.TransferBool(scaleFlags != 0);
    if (scaleFlags) {
        out.TransferU(scaleFlags, GEOM_FLAG_BITS);
        out.TransferQuantized(m_Model.GetScale(), ENTITY_SCALE_INT_BITS, ENTITY_SCALE_FRAC_BITS, true);
    }
    if (IsDestroyed()) {
        // Fade clocks differ between machines.
        const bool crc = out.IsCRCEnabled();
        // The checksum is suspended around the ticks, so a difference in the clock alone does not
        // alter it. The earlier setting is put back rather than forced on, because it may have
        // been off. Durations above 65535 ticks are sent as 65535.
        out.EnableCRC(false);
        out.TransferU(static_cast<uint32_t>(std::clamp(m_tFadeDuration.GetTicks(), 0, (1 << FADE_BITS) - 1)),
                      FADE_BITS);
        out.EnableCRC(crc);
    }
}

// Works in three stages: reads the fields into locals, checks them, then applies them. A refusal
// returns false before the entity has been touched; RunGroup then abandons the stream and
// Replicate stops. New fields should keep to this pattern, since a check after the first change
// could leave the state half applied.
bool gcEntity::ReadCoreState(cBitStreamReader& in, bool full, bool netFull) {
    const bool active = in.ReadBool();
    const bool wantActive = in.ReadBool();
    const bool destroyed = in.ReadBool();
    const bool firstPending = in.ReadBool();
    cHandleT<gcEntity> originator;
    in >> originator;
    const int owner = netFull ? in.ReadS(OWNER_BITS) : m_nControlOwner;
    const cTime age = full ? ReadTime(in) : m_tAge;
    const int primary = in.ReadS(INDEX_BITS);
    const int requested = in.ReadS(INDEX_BITS) - 1;
    const bool attached = in.ReadBool();
    cHandleT<gcEntity> parentHandle;
    int node = -1;
    if (attached) {
        in >> parentHandle;
        node = in.ReadS(NODE_BITS);
    }
    const bool hasSkin = in.ReadBool();
    cHandleT<eSkin> skinHandle;
    int materialSet = -1;
    int surfaceSet = -1;
    if (hasSkin) {
        in >> skinHandle;
        materialSet = in.ReadS(MATERIAL_SET_BITS);
        surfaceSet = in.ReadS(SURFACE_SET_BITS);
    }
    const bool scaled = in.ReadBool();
    uint32_t scaleFlags = 0;
    float scale = m_Model.GetScale();
    if (scaled) {
        scaleFlags = in.ReadU(GEOM_FLAG_BITS) & GEOM_SCALE_FLAGS;
        scale = in.ReadQuantized(ENTITY_SCALE_INT_BITS, ENTITY_SCALE_FRAC_BITS, true);
    }
    const cTime fade(destroyed ? static_cast<int32_t>(in.ReadU(FADE_BITS)) : 0);
    if (in.IsUnderrun()) return false;

    // Every index is checked before anything is applied.
    if ((primary >= 0 && !GetController(primary)) || (requested >= 0 && !GetController(requested))) {
        Report("Entity [%s] received controller index [%i/%i] it does not have", GetName(), primary,
               requested);
        return false;
    }
    // A parent that was sent but cannot be resolved here is null while attached stays true; the
    // link step below relies on that difference.
    gcEntity* parent = attached ? parentHandle.Get() : nullptr;
    // A parent that is the entity or hangs below it would make the rings cycles.
    if (parent && IsSelfOrAncestorOf(parent)) {
        Report("Unable to attach entity [%s] to entity [%s]. The parent is the entity or attached to it.",
               GetName(), parent->GetName());
        return false;
    }
    if (parent && node >= parent->m_Model.GetNumNodes()) {
        Report("Entity [%s] received node [%i] that its parent [%s] lacks", GetName(), node,
               parent->GetName());
        return false;
    }
    // Null both when no skin was sent and when it is not known here; in either case the set checks
    // are passed over and the current skin stays.
    eSkin* skin = hasSkin ? skinHandle.Get() : nullptr;
    if (skin && (materialSet >= skin->GetNumMaterialSets() || surfaceSet >= skin->GetNumSurfaceSets())) {
        Report("Entity [%s] received skin sets [%i/%i] that its skin lacks", GetName(), materialSet,
               surfaceSet);
        return false;
    }
    // 0 means that no remote connection controls the entity; higher values are the connection
    // index plus one, which is how the send methods compare them. The signed field can also carry
    // negatives, and these are refused here.
    if (owner < 0 || owner > NUM_REMOTE_CONNECTIONS) {
        Report("Entity [%s] refuses control owner [%i]", GetName(), owner);
        return false;
    }

    m_nFlags = firstPending ? m_nFlags | EF_JUST_INITIALIZED : m_nFlags & ~EF_JUST_INITIALIZED;
    if (!IsInWorldList()) {
        gcMap* map = gcMap::Get();
        AddToWorld(map ? map->GetWorld() : nullptr);
    }
    m_hOriginator = originator;
    m_nControlOwner = static_cast<int8_t>(owner);
    m_tAge = age;
    // The current controller is committed before the requested one is set, and the requested one
    // gets no commit here. With 2 and 4 received, 2 is committed and 4 is only asked for.
    if (primary >= 0) {
        SetPrimaryController(static_cast<int8_t>(primary), false);
        CommitControllerChange();
    }
    if (requested >= 0) SetPrimaryController(static_cast<int8_t>(requested), false);
    // A parent this machine does not know yet leaves the attachment as it is.
    if ((!attached || parent) && (parent != m_pParent || (parent && node != m_nNode))) {
        // Reached only when the parent or the node changes, so an unchanged link is not torn down
        // at each update. The entity leaves its old parent before it is linked to the new one;
        // without a parent it becomes a root with node -1.
        Unlink();
        if (parent) {
            LinkAsLastChild(parent);
            m_nNode = static_cast<int16_t>(node);
            if (active) {
                parent->m_Model.AddChild(&m_Model, node);
                m_Model.SetLocalToWorld(mMatrix4::Identity());
            }
        } else {
            m_nNode = -1;
        }
    }
    InheritFade();
    if (skin) m_Model.SetSkin(skin, materialSet, surfaceSet, cTime());
    m_Model.SetScaleAndFlags(scale, scaleFlags);
    if (!destroyed) {
        // An entity the sender holds as alive is brought back here: the destroyed and fade flags
        // and both fade times are cleared before it may be activated.
        m_nFlags &= ~(EF_DESTROYED | EF_FADING_IN | EF_FADING_OUT);
        m_tFade = m_tFadeDuration = cTime();
        // Wanting to be active counts as active. Activate is called only when the wanted flag or
        // the actual state differs from the result, so a repeated update with the same state does
        // not call it again.
        const bool on = wantActive || active;
        if (on != ((m_nFlags & EF_WANT_ACTIVE) != 0) || on != IsActive()) Activate(on);
    } else if (!IsDestroyed()) {
        // An entity already destroyed here keeps its own fade instead of starting again from the
        // received duration.
        Destroy(fade);
    }
    return true;
}

// On a partial pass a stopped channel costs one bit; on a full pass its sound, position, volume
// and pitch follow as well. A channel that is not networked takes no bit, so both sides must agree
// on IsSoundChannelNetworked.
void gcEntity::WriteSounds(cBitStreamWriter& out, bool full) const {
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    for (int i = 0; i < entityTemplate->m_SoundConfigs.GetSize(); ++i) {
        if (!IsSoundChannelNetworked(i)) continue;
        const eSound* sound = GetSoundChannel(i);
        cASSERTEXPR(sound != nullptr, "m_sounds[i] != NULL", nullptr);
        // A missing channel goes as a stopped one, so that both sides read the same bits.
        const bool playing = sound && sound->IsPlaying();
        out.TransferBool(playing);
        if (!playing && !full) continue;
        const gcEntitySoundConfig* config = entityTemplate->m_SoundConfigs[i];
        const eSoundData* data = sound ? sound->GetSoundData() : nullptr;
        // Set when the channel holds the sound its config names, which saves sending the handle. A
        // missing channel also counts as standard.
        const bool standard = !sound || (config && config->m_hSound.Get() == data);
        out.TransferBool(standard);
        if (!standard) out << cHandleT<eSoundData>(const_cast<eSoundData*>(data));
        const bool crc = out.IsCRCEnabled();
        // Position, volume and pitch are left out of the checksum; the position moves while a
        // sound plays and would otherwise keep altering it.
        out.EnableCRC(false);
        TransferTime(out, sound ? sound->GetPlayTime() : cTime());
        out.TransferQuantized(sound ? sound->GetVolume() : 1.0f, VOLUME_INT_BITS, VOLUME_FRAC_BITS, true);
        out.TransferQuantized(sound ? sound->GetFrequencyScale() : 1.0f, PITCH_INT_BITS, PITCH_FRAC_BITS,
                              true);
        out.EnableCRC(crc);
    }
}

void gcEntity::ReadSounds(cBitStreamReader& in, bool full) {
    const gcEntityTemplate* entityTemplate = m_hTemplate.Get();
    for (int i = 0; i < entityTemplate->m_SoundConfigs.GetSize() && !in.IsUnderrun(); ++i) {
        if (!IsSoundChannelNetworked(i)) continue;
        const bool playing = in.ReadBool();
        eSound* sound = GetSoundChannel(i);
        if (!playing && !full) {
            if (!sound || !sound->IsPlaying()) continue;
            // A one-shot sound about to end plays out.
            const eSoundData* data = sound->GetSoundData();
            // A one-shot of 3 seconds at 2.6 seconds has 0.4 left, within SOUND_END_SLACK, and is
            // left to finish. A looping sound is stopped wherever it is, and so is a channel
            // without data.
            const float left = data ? data->GetLength(sound->GetFrequencyScale()).GetSeconds() -
                                          sound->GetPlayTime().GetSeconds()
                                    : 0.0f;
            if (data && !data->IsLooping() && left <= SOUND_END_SLACK) continue;
            sound->SetSoundFlags(0, eSound::SF_ACTIVE);
            sound->SetSoundData(nullptr);
            continue;
        }
        const gcEntitySoundConfig* config = entityTemplate->m_SoundConfigs[i];
        cHandleT<eSoundData> received;
        if (in.ReadBool()) {
            if (config) received = config->m_hSound;
        } else {
            in >> received;
        }
        // Position, volume and pitch are read even when the channel is missing here, which keeps
        // the next channel aligned in the stream. A negative position is taken as 0.
        const cTime start(std::max(ReadTime(in).GetTicks(), 0));
        const float volume = in.ReadQuantized(VOLUME_INT_BITS, VOLUME_FRAC_BITS, true);
        const float pitch = in.ReadQuantized(PITCH_INT_BITS, PITCH_FRAC_BITS, true);
        // A channel this entity lacks takes nothing.
        if (!sound || in.IsUnderrun()) continue;
        // Keeps a small drift from restarting the sound: at 4.15 seconds against a received 4.0
        // the gap of 0.15 is within SOUND_POSITION_SLACK. The received volume and pitch are
        // dropped as well in that case.
        if (playing && sound->IsPlaying() && sound->GetSoundData() == received.Get() &&
            std::fabs(sound->GetPlayTime().GetSeconds() - start.GetSeconds()) <= SOUND_POSITION_SLACK)
            continue;
        // Made inactive before its data is swapped, and activated again only when it plays on the
        // sender and this entity has EF_STARTED; otherwise the channel is set up but stays
        // inactive.
        sound->SetSoundFlags(0, eSound::SF_ACTIVE);
        sound->SetSoundData(received.Get());
        sound->SetVolume(volume);
        sound->SetFrequencyScale(pitch);
        sound->SetPlayTime(start);
        if (playing && (m_nFlags & EF_STARTED))
            sound->SetSoundFlags(eSound::SF_ACTIVE | eSound::SF_RESTARTED, 0);
    }
}

// An attached entity sends a single clear bit, since only a root places itself. A root sends its
// controller index and that controller's state, or -1 and a bare placement when it has no primary
// controller or the index does not fit 4 bits.
void gcEntity::WriteControllerState(cBitStreamWriter& out, bool full) const {
    out.TransferBool(!m_pParent);
    if (m_pParent) return;
    gcEntityController* primary = Fits(m_nController, INDEX_BITS) ? GetPrimaryController() : nullptr;
    out.TransferS(primary ? m_nController : -1, INDEX_BITS);
    if (primary) {
        primary->WriteNetState(out, full);
        return;
    }
    mMatrix4 matrix;
    GetLocalToWorld(matrix);
    gcEntityController::WritePlacement(out, matrix);
}

// False means the rest of the stream cannot be parsed, for instance because it ran out or because
// the state belongs to a controller this entity lacks. A clear first bit is a success with nothing
// more to read.
bool gcEntity::ReadControllerState(cBitStreamReader& in, bool full, bool netOp) {
    if (!in.ReadBool()) return true;
    const int index = in.ReadS(INDEX_BITS);
    if (index < 0) {
        mMatrix4 matrix;
        if (!gcEntityController::ReadPlacement(in, matrix)) return false;
        SnapTo(matrix, true);
        return true;
    }
    gcEntityController* controller = GetController(index);
    // Another controller's state cannot be parsed.
    if (!controller) {
        Report("Entity [%s] received the state of controller [%i] it does not have", GetName(), index);
        return false;
    }
    // The state that follows belongs to this controller, so a network pass makes it the primary
    // one before reading on; other passes leave the primary controller alone.
    if (netOp) {
        SetPrimaryController(static_cast<int8_t>(index), false);
        CommitControllerChange();
    }
    controller->ReadNetState(in, full);
    return !in.IsUnderrun();
}

// -- Sends ---------------------------------------------------------------------------------------------

void gcEntity::SendStateTo(nwConnectionHandle connection, bool reliable) {
    if (!nwConnection::FromHandle(connection)) return;
    cASSERTEXPR(!IsNetSimulated(), "!IsNetSimulated( )", nullptr);
    cASSERTEXPR(!IsNetLocalOnly(), "!IsNetLocalOnly( )", nullptr);
    if (IsNetSimulated() || IsNetLocalOnly()) return;
    // State flows away from the controlling machine. The server skips the connection that controls
    // the entity, owner 3 for connection index 2, so that it does not send the controller its own
    // state back; a client sends only what it controls itself.
    if (gcNetGame::IsServer() ? m_nControlOwner == connection.GetConnectionIndex() + 1
                              : !IsLocallyControlled())
        return;
    gcMsgUpdateEntityState message(this, reliable);
    gcNetGame::SendTo(reliable ? nwConnection::RELIABLE_CHANNEL : 0, message, gcNetGame::SM_HAS_LOADED_MAP,
                      connection);
}

// Returns whether a message was sent, which SendSpawnsAndAcks counts against its limit. An entity
// the other side controls gets an ack; another dynamic entity gets a spawn message in about one
// call in four; the rest give false.
bool gcEntity::SendSpawnOrAckTo(nwConnectionHandle connection) {
    if (!nwConnection::FromHandle(connection)) return false;
    cASSERTEXPR(!IsNetSimulated(), "!IsNetSimulated( )", nullptr);
    cASSERTEXPR(!IsNetLocalOnly(), "!IsNetLocalOnly( )", nullptr);
    if (IsNetSimulated() || IsNetLocalOnly()) return false;
    const bool server = gcNetGame::IsServer();
    const bool theirs =
        server ? m_nControlOwner == connection.GetConnectionIndex() + 1 : !IsLocallyControlled();
    if (theirs) {
        gcMsgAckEntityState ack(this);
        gcNetGame::SendTo(0, ack, gcNetGame::SM_HAS_LOADED_MAP, connection);
        return true;
    }
    if (IsDynamic() && cGameRandFloat() < 0.25f) {
        gcMsgEntitySpawn spawn(this);
        gcNetGame::SendTo(0, spawn, gcNetGame::SM_HAS_LOADED_MAP, connection);
        return true;
    }
    return false;
}

// Brings a connection up to date in three walks. The spawn messages go first and on the reliable
// channel, since a state is of use only where its entity exists. The connection is looked up again
// at each step, so a walk ends as soon as it is gone.
void gcEntity::SendAllEntitiesTo(nwConnectionHandle connection) {
    constexpr uint32_t MASK = gcNetGame::SM_HAS_LOADED_MAP;
    for (gcEntity* e = s_pWorldHead; e && nwConnection::FromHandle(connection); e = e->GetNextInWorld())
        if (e->IsDynamic() && !e->IsNetLocalOnly()) {
            gcMsgEntitySpawn spawn(e);
            gcNetGame::SendTo(nwConnection::RELIABLE_CHANNEL, spawn, MASK, connection);
        }
    for (gcEntity* e = s_pWorldHead; e && nwConnection::FromHandle(connection); e = e->GetNextInWorld())
        if (e->IsNetworked() && e->IsActive() && !e->IsNetSimulated() && !e->IsNetLocalOnly() &&
            IsAvatarTree(*e))
            e->SendStateTo(connection, false);
    for (gcEntity* e = s_pWorldHead; e && nwConnection::FromHandle(connection); e = e->GetNextInWorld())
        if (e->IsNetSimulated()) {
            gcMsgUpdateEntityStateSimulated state(e);
            const int channel =
                (e->m_nFlags & EF_NET_SIMULATED_RELIABLE) ? nwConnection::RELIABLE_CHANNEL : 0;
            gcNetGame::SendTo(channel, state, MASK, connection);
        }
}

// Each connection has one cursor per walk, so a walk cut short by a saturated connection resumes
// further along the list at a later call instead of starting at the head again. A full send first
// runs SendAllEntitiesTo, then ignores saturation and the random odds.
void gcEntity::SendEntityStates(int count, const nwConnectionHandle* connections, bool full) {
    for (int c = 0; c < count; ++c) {
        const nwConnectionHandle connection = connections[c];
        const int slot = EntityTrafficSlot(connection);
        if (slot < 0) continue;
        if (full) SendAllEntitiesTo(connection);
        for (int walk = 0; walk < CURSOR_SPAWNS; ++walk) {
            gcEntity*& cursor = s_apCursors[slot][walk];
            if (!cursor || !cursor->IsInWorldList()) cursor = s_pWorldHead;
            gcEntity* const start = cursor;
            if (!start) continue;
            gcEntity* e = start;
            do {
                gcEntity* next = e->m_pNextInWorld;
                const nwConnection* live = nwConnection::FromHandle(connection);
                if (!live || (!full && live->IsSaturated())) {
                    cursor = next;
                    break;
                }
                if (e->IsNetworked() && !e->IsNetSimulated() && !e->IsNetLocalOnly()) {
                    const gcEntityTemplate* t = e->m_hTemplate.Get();
                    const bool s6 = t && t->m_abReplication[SWITCH_LIST_6];
                    const bool s7 = t && t->m_abReplication[SWITCH_LIST_7];
                    const bool avatar = IsAvatarTree(*e);
                    bool send = false;
                    // Walk 0 takes switch 7 or avatar entities without switch 6, walk 1 those with
                    // switch 6 alone, and a later walk those with neither switch that are not
                    // avatars. Only this last group is thinned at random: about three in four go
                    // when active, one in two when inactive or without a template.
                    if (walk == 0)
                        send = t && (s7 || avatar) && !s6;
                    else if (walk == 1)
                        send = t && s6 && !s7 && !avatar;
                    else if (!t)
                        send = full || cGameRandFloat() < 0.5f;
                    else if (!s6 && !s7 && !avatar)
                        send = full || cGameRandFloat() < (e->IsActive() ? 0.75f : 0.5f);
                    if (send) e->SendStateTo(connection, full);
                }
                e = next;
            } while (e && e != start);
        }
    }
}

// Skips a connection in about half the calls, then sends it two messages at most. Entities for
// which SendSpawnOrAckTo sends nothing do not count, so one call may go round the whole list.
void gcEntity::SendSpawnsAndAcks(int count, const nwConnectionHandle* connections) {
    for (int c = 0; c < count; ++c) {
        const nwConnectionHandle connection = connections[c];
        const int slot = EntityTrafficSlot(connection);
        if (slot < 0) continue;
        if (cGameRandFloat() >= 0.5f) continue;
        gcEntity*& cursor = s_apCursors[slot][CURSOR_SPAWNS];
        if (!cursor || !cursor->IsInWorldList()) cursor = s_pWorldHead;
        gcEntity* const start = cursor;
        if (!start) continue;
        int sent = 0;
        gcEntity* e = start;
        do {
            if (e->IsNetworked() && !e->IsNetSimulated() && !e->IsNetLocalOnly() &&
                e->SendSpawnOrAckTo(connection))
                ++sent;
            e = e->m_pNextInWorld;
        } while (sent < 2 && e != start);
        // Points past the last entity looked at, so the next call goes on with those after it.
        cursor = e;
    }
}

void gcEntity::ClearEntityChecksums(nwConnectionHandle connection) {
    if (!nwConnection::FromHandle(connection)) return;
    for (gcEntity* e = s_pWorldHead; e; e = e->GetNextInWorld()) {
        gcReplication replication(gcReplication::RVOP_NET_CLEAR_CRC);
        replication.SetConnection(connection.GetConnectionIndex());
        e->Replicate(replication);
    }
}

// -- The dynamic entity list ----------------------------------------------------------------------------

void gcEntity::ReplicateDynamicEntities(gcReplication& replication) {
    if (replication.IsWriteOp()) {
        // The stream holds a set bit, a template handle and a GUID for each entity, then a clear
        // bit, then a handle and the state for each in the same order. The two parts are kept
        // apart so that the reader has spawned the whole list before the first state, which may
        // name another entity of the list as its parent.
        cBitStreamWriter* out = replication.GetOutStream();
        if (!out) return;
        int n = 0;
        bool reported = false;
        for (gcEntity* e = s_pWorldHead; e; e = e->GetNextInWorld()) {
            const gcEntityTemplate* t = e->m_hTemplate.Get();
            if (!e->IsDynamic() || !t || !e->IsLocallyControlled() ||
                (t->m_nTemplateFlags & gcEntityTemplate::ETF_NOT_IN_DYNAMIC_LIST))
                continue;
            if (n == MAX_DYNAMIC_ENTITIES) {
                if (!reported)
                    Report("More than %i dynamic entities: [%s] and those after it are left out",
                           MAX_DYNAMIC_ENTITIES, e->GetName());
                reported = true;
                continue;
            }
            out->TransferBool(true);
            *out << cHandleT<gcEntityTemplate>(const_cast<gcEntityTemplate*>(t));
            e->GetGUID().Transfer(*out);
            s_apDynamic[n++] = e;
        }
        out->TransferBool(false);
        for (int i = 0; i < n; ++i) {
            *out << cHandleT<gcEntity>(s_apDynamic[i]);
            s_apDynamic[i]->Replicate(replication);
        }
        return;
    }
    if (!replication.IsReadOp()) return;
    cBitStreamReader* in = replication.GetInStream();
    if (!in) return;
    gcEventBlocker blocker;
    int n = 0;
    while (in->ReadBool() && !in->IsUnderrun()) {
        if (n == MAX_DYNAMIC_ENTITIES) {
            Report("The dynamic entity list holds more than %i entries", MAX_DYNAMIC_ENTITIES);
            cStreamAbandon(*in);
            return;
        }
        cHandle templateHandle;
        *in >> templateHandle;
        cGUID guid;
        guid.ReadBits(*in);
        // Counted even when nothing is spawned, because the second part holds a state for each
        // entry. With three entries of which one identity is already held, two spawns are tried
        // and three states are read.
        ++n;
        if (in->IsUnderrun()) return;
        // Only a template spawns, and only under an identity nothing holds.
        auto* t = DynamicCast<gcEntityTemplate>(templateHandle.Get());
        if (!t || !guid.IsValid() || cManager::Find(guid.GetFirst())) continue;
        t->Spawn(guid, -1, -1);
    }
    // The entity is found by the handle in the stream, not by the spawn result, so one that was
    // already here receives its state too.
    for (int i = 0; i < n && !in->IsUnderrun(); ++i) {
        cHandleT<gcEntity> handle;
        *in >> handle;
        // An entry whose entity is not here cannot be skipped: its bits have no length.
        gcEntity* entity = handle.Get();
        if (!entity) {
            cStreamAbandon(*in);
            return;
        }
        entity->Replicate(replication);
    }
}

// -- Cinematics ---------------------------------------------------------------------------------------

void gcEntity::UnconfirmDynamicEntities() {
    // First half of a pair: each dynamic entity is marked unconfirmed, and those still so when
    // DestroyUnconfirmedDynamicEntities runs are up for removal there.
    if (!gcNetGame::IsClient()) return;
    for (gcEntity* e = s_pWorldHead; e; e = e->GetNextInWorld())
        if (e->IsDynamic()) e->SetConfirmed(false);
}

void gcEntity::DestroyUnconfirmedDynamicEntities() {
    if (!gcNetGame::IsClient()) return;
    // An entity whose control owner is not 0 is kept even when unconfirmed.
    DestroyWhere([](const gcEntity& e, cMemPool*,
                    uint32_t) { return e.IsDynamic() && e.m_nControlOwner == 0 && !e.IsConfirmed(); },
                 nullptr, 0);
}

void gcEntity::ValidateCinematicSpawns() {
    if (!gcNetGame::IsNetGame()) return;
    const bool client = gcNetGame::IsClient();
    for (gcEntity* e = s_pWorldHead; e; e = e->GetNextInWorld()) {
        if (!(e->m_nFlags & EF_CINEMATIC_SPAWN)) continue;
        // The verdict starts out opposite on the two sides. On a client a spawn survives only if
        // some entity above it is locally controlled and not itself a cinematic spawn, so one
        // without a parent is destroyed. Elsewhere it survives unless some entity above it is not
        // locally controlled, so one without a parent stays.
        bool survives = !client;
        for (const gcEntity* a = e->m_pParent; a; a = a->m_pParent) {
            const bool local = a->IsLocallyControlled();
            if (client && local && !(a->m_nFlags & EF_CINEMATIC_SPAWN)) {
                survives = true;
                break;
            }
            if (!client && !local) survives = false;
        }
        // A survivor loses the flag, so later calls pass it over and it counts as an ordinary
        // ancestor for spawns met after it in this walk. Destroy must leave the entity linked in
        // the world list, because the loop steps on from it.
        if (survives)
            e->m_nFlags &= ~EF_CINEMATIC_SPAWN;
        else
            e->Destroy(cTime());
    }
    CompactActiveList();
}
