/*
 * Steers one look-at of the entity's model, picked by the template's index. The target is one of
 * four kinds: fixed angles, a node of another entity, a point, or a node of the entity itself.
 * Angles go into the eLookAtState at once; the other kinds are only stored, and each Update turns
 * them into a position. The state's m_target therefore holds heading and pitch while LF_POINT is
 * clear and a position while it is set. Replicate sends the kind, then just the data that kind
 * needs.
 */
#include "gcgamecore/gcentity/gclookatcontroller.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "ccore/cstreamops.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gclookatcontrollertemplate.h"
#include "gcgamecore/gcnet/gcreplication.h"

cCLASS(gcLookAtController, "Look At Controller", 270,
       cRecord<gcLookAtController, gcPartialEntityController, gcLookAtController::VERSION, 1>);

namespace {

// Network forms: the node index, the desired heading and pitch.
constexpr int LOOKAT_KIND_BITS = 2;
constexpr int LOOKAT_NODE_BITS = 8;
// Nodes are sent signed because -1 means no node, and 127 is the highest value eight signed bits
// can hold.
constexpr int LOOKAT_NODE_MAX = 127;
constexpr int LOOKAT_HEADING_INT_BITS = 9;
constexpr int LOOKAT_PITCH_INT_BITS = 8;
// Two fraction bits give steps of a quarter, so 10.3 arrives as 10.25.
constexpr int LOOKAT_ANGLE_FRAC_BITS = 2;

}  // namespace

const gcLookAtControllerTemplate* gcLookAtController::GetLookAtTemplate() const {
    return DynamicCast<gcLookAtControllerTemplate>(GetTemplate());
}

gcEntity* gcLookAtController::GetTargetEntity() const { return m_hTargetEntity.Get(); }

ePoint* gcLookAtController::GetTargetPoint() const { return m_hTargetPoint.Get(); }

eLookAtState* gcLookAtController::GetLookAtState() const {
    const gcLookAtControllerTemplate* lookAtTemplate = GetLookAtTemplate();
    gcEntity* entity = GetEntity();
    if (!entity || !lookAtTemplate || !lookAtTemplate->IsLookAtIndexValid()) return nullptr;
    eDynamicModel& model = entity->GetModel();
    const int index = lookAtTemplate->m_nLookAtIndex;
    // IsLookAtIndexValid checked the index against the template's model; this checks the entity's
    // own model, which may have fewer. Index 2 on a model with two look-ats gives null, so callers
    // must test the result.
    return index < model.GetNumLookAts() ? &model.GetLookAt(index) : nullptr;
}

// -- Hooks ------------------------------------------------------------------------------------------

void gcLookAtController::OnActivate() {
    if (eLookAtState* state = GetLookAtState()) {
        state->m_nFlags |= eLookAtState::LF_ON | eLookAtState::LF_ACTIVE;
        return;
    }
    const gcLookAtControllerTemplate* lookAtTemplate = GetLookAtTemplate();
    const gcEntity* entity = GetEntity();
    char name[128] = "";
    if (lookAtTemplate) lookAtTemplate->DescribeName(name, sizeof(name));
    gcEntity::Report("Invalid LookAt controller index for entity [%s], controller: [%s:%i]",
                     entity ? entity->GetName() : "???", name,
                     lookAtTemplate ? lookAtTemplate->m_nLookAtIndex : -1);
}

// Clears LF_ON only; LF_ACTIVE, which OnActivate sets along with it, stays as it is.
void gcLookAtController::OnDeactivate() {
    if (eLookAtState* state = GetLookAtState())
        state->m_nFlags &= static_cast<uint16_t>(~eLookAtState::LF_ON);
}

// -- Angles and targets -----------------------------------------------------------------------------

void gcLookAtController::ClearTargets(uint16_t kind) {
    m_nTargetKind = kind;
    m_hTargetEntity = nullptr;
    m_hTargetPoint = nullptr;
}

// Shared by SetHeading and SetPitch: angle is the component to write, other the one to keep if it
// is an angle already. After following a point at (12, 5, 3), SetHeading(30) leaves (30, 0, 0),
// and SetPitch(10) then gives (30, 10, 0). The kind changes even when there is no state, which
// stops Update from following the old target.
void gcLookAtController::SetDesiredAngle(float mVector3::*angle, float mVector3::*other, float value) {
    ClearTargets(KIND_ANGLES);
    eLookAtState* state = GetLookAtState();
    if (!state) return;
    // The target's position is no angle to keep.
    if (state->m_nFlags & eLookAtState::LF_POINT) state->m_target.*other = 0.0f;
    state->m_target.*angle = value;
    state->m_target.z = 0.0f;
    state->m_nFlags &= static_cast<uint16_t>(~eLookAtState::LF_POINT);
}

void gcLookAtController::SetHeading(float heading) { SetDesiredAngle(&mVector3::x, &mVector3::y, heading); }

void gcLookAtController::SetPitch(float pitch) { SetDesiredAngle(&mVector3::y, &mVector3::x, pitch); }

void gcLookAtController::SetAngles(float heading, float pitch, bool snap) {
    // The first call clears LF_POINT, so the second finds real angles and keeps the heading just
    // set.
    SetHeading(heading);
    SetPitch(pitch);
    eLookAtState* state = GetLookAtState();
    // Without a snap only the desired angles change; m_fHeading and m_fPitch are the current ones.
    if (!snap || !state) return;
    state->m_fHeading = state->m_target.x;
    state->m_fPitch = state->m_target.y;
}

// Returns the current heading, not the desired one in m_target.x, so it can differ from the last
// SetHeading.
float gcLookAtController::GetHeading() const {
    const eLookAtState* state = GetLookAtState();
    return state ? state->m_fHeading : 0.0f;
}

float gcLookAtController::GetPitch() const {
    const eLookAtState* state = GetLookAtState();
    return state ? state->m_fPitch : 0.0f;
}

void gcLookAtController::SetTargetNode(gcEntity* target, const char* nodeName) {
    m_nTargetKind = KIND_NODE;
    m_hTargetEntity = target;
    m_hTargetPoint = nullptr;
    // Stays -1 without a target or a node name. The kind is KIND_NODE even for a null target,
    // which the next Update turns into zero angles.
    m_nNode = -1;
    if (target && nodeName) m_nNode = static_cast<int16_t>(target->GetGeom()->FindSubIndex(nodeName, 0));
}

void gcLookAtController::SetTargetPoint(ePoint* point) {
    m_nTargetKind = KIND_POINT;
    m_hTargetPoint = point;
    m_hTargetEntity = nullptr;
}

// The node is looked up by name once, here, and only its index is kept, so Update needs no search.
void gcLookAtController::SetTargetOwnNode(const char* nodeName) {
    ClearTargets(KIND_OWN_NODE);
    const gcEntity* entity = GetEntity();
    m_nNode = entity && nodeName ? static_cast<int16_t>(entity->GetGeom()->FindSubIndex(nodeName, 0)) : -1;
}

// -- Update -----------------------------------------------------------------------------------------

void gcLookAtController::Update(cTime dt) {
    gcPartialEntityController::Update(dt);
    gcEntity* entity = GetEntity();
    // Fixed angles were written to the state when they were set, so there is nothing to follow.
    if (!entity || m_nTargetKind == KIND_ANGLES) return;
    mMatrix4 transform;
    mVector3 target;
    if (m_nTargetKind == KIND_NODE || m_nTargetKind == KIND_POINT) {
        gcEntity* other = m_nTargetKind == KIND_NODE ? m_hTargetEntity.Get() : nullptr;
        const ePoint* point = m_nTargetKind == KIND_POINT ? m_hTargetPoint.Get() : nullptr;
        // The target is null or its handle no longer resolves. SetAngles turns the look-at back to
        // zero and also switches the kind to KIND_ANGLES, so later updates return early and the
        // lost target is not picked up again.
        if (!other && !point) {
            SetAngles(0.0f, 0.0f, false);
            return;
        }
        if (other) other->GetNodeTransform(m_nNode, transform);
        target = other ? transform[3] : point->m_transform[3];
    } else {
        entity->GetNodeTransform(m_nNode, transform);
        // Looks along the node's second axis: the target is the node's position plus that axis
        // times OWN_NODE_REACH, so it moves and turns with the node.
        target.SetScaled(transform[1], OWN_NODE_REACH);
        target += transform[3];
    }
    if (eLookAtState* state = GetLookAtState()) {
        state->m_target = target;
        // Marks m_target as a position; SetDesiredAngle relies on this flag to know that the old
        // values are no angles.
        state->m_nFlags |= eLookAtState::LF_POINT;
    }
}

// -- Replication ------------------------------------------------------------------------------------

void gcLookAtController::WriteNode(cBitStreamWriter& writer) const {
    int node = m_nNode;
    // A node index such as 200 does not fit the network form and would arrive as another node, so
    // it is reported and sent as -1.
    if (node > LOOKAT_NODE_MAX) {
        const gcEntity* entity = GetEntity();
        gcEntity::Report("Look-at target node [%i] of entity [%s] cannot be sent; sent as the origin.", node,
                         entity ? entity->GetName() : "???");
        node = -1;
    }
    writer.TransferS(node, LOOKAT_NODE_BITS, true);
}

void gcLookAtController::Replicate(gcReplication& replication) {
    gcPartialEntityController::Replicate(replication);
    const gcLookAtControllerTemplate* lookAtTemplate = GetLookAtTemplate();
    if (!lookAtTemplate || !lookAtTemplate->IsLookAtIndexValid()) return;
    const bool full = replication.IsFullReplication();
    eLookAtState* state = GetLookAtState();
    if (replication.IsWriteOp()) {
        cBitStreamWriter* writer = replication.BeginWriteGroup(&m_LookAtReplication, 1);
        if (!writer) return;
        // An inactive controller sends a lone false outside a full replication, and the reader
        // then keeps the target it has.
        const bool send = full || IsActive();
        writer->TransferBool(send);
        if (send) {
            writer->TransferU(m_nTargetKind, LOOKAT_KIND_BITS, true);
            if (m_nTargetKind == KIND_NODE) {
                // The node goes before the handle; the read branch below takes them in the same
                // order.
                WriteNode(*writer);
                *writer << m_hTargetEntity;
            } else if (m_nTargetKind == KIND_POINT) {
                *writer << m_hTargetPoint;
            } else if (m_nTargetKind == KIND_OWN_NODE) {
                WriteNode(*writer);
            } else {
                // These are the desired angles, not the current ones, so the receiver can do its
                // own turning. Without a state zeros are sent, to keep the layout the reader
                // expects.
                writer->TransferQuantized(state ? state->m_target.x : 0.0f, LOOKAT_HEADING_INT_BITS,
                                          LOOKAT_ANGLE_FRAC_BITS, true);
                writer->TransferQuantized(state ? state->m_target.y : 0.0f, LOOKAT_PITCH_INT_BITS,
                                          LOOKAT_ANGLE_FRAC_BITS, true);
            }
        }
        replication.EndWriteGroup();
        return;
    }
    cBitStreamReader* reader = replication.BeginReadGroup(&m_LookAtReplication);
    if (!reader) return;
    if (reader->ReadBool()) {
        const uint16_t kind = static_cast<uint16_t>(reader->ReadU(LOOKAT_KIND_BITS, true));
        if (kind == KIND_NODE) {
            const int16_t node = static_cast<int16_t>(reader->ReadS(LOOKAT_NODE_BITS, true));
            // Read into a local first, because ClearTargets nulls both handles and must run before
            // the new one is stored.
            cHandleT<gcEntity> target;
            *reader >> target;
            ClearTargets(KIND_NODE);
            m_hTargetEntity = target;
            m_nNode = node;
        } else if (kind == KIND_POINT) {
            cHandleT<ePoint> point;
            *reader >> point;
            ClearTargets(KIND_POINT);
            m_hTargetPoint = point;
        } else if (kind == KIND_OWN_NODE) {
            ClearTargets(KIND_OWN_NODE);
            m_nNode = static_cast<int16_t>(reader->ReadS(LOOKAT_NODE_BITS, true));
        } else {
            const float heading =
                reader->ReadQuantized(LOOKAT_HEADING_INT_BITS, LOOKAT_ANGLE_FRAC_BITS, true);
            const float pitch = reader->ReadQuantized(LOOKAT_PITCH_INT_BITS, LOOKAT_ANGLE_FRAC_BITS, true);
            // A save-game restore takes the angles at once; the network turns toward them.
            SetAngles(heading, pitch, !replication.IsNetOp());
        }
    }
    replication.EndReadGroup();
}
