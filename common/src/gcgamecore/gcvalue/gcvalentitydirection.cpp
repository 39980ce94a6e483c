/*
 * Computes one angle of the direction from a node on a source entity to a target, or of the
 * source's down vector. Execute builds the node's world frame, lets TargetVector give the vector
 * to the target, shifts it by an optional offset, corrects its pitch for gravity and may turn it
 * into the node's frame. The order matters: offset and gravity work on a full-length world vector,
 * and only the end result is made relative. A source, target or geometry that is needed but
 * missing gives 0.
 */
#include "gcgamecore/gcvalue/gcvalentitydirection.h"

#include "eengine/ephysics/ebipedcontroller.h"
#include "eengine/ephysics/esimulatedcontroller.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcvalue/gcvalentityhelper.h"

cCLASS_STARTUP(gcValEntityDirection);

namespace H = gcValEntityHelper;

namespace {

// The down vector of the model's active physics controller; false without a simulated or biped one.
bool DownVector(const gcEntity& entity, mVector3& down) {
    const ePhysicsController* physics = entity.GetModel().GetPhysicsController();
    if (const auto* simulated = DynamicCast<eSimulatedController>(physics)) {
        down = simulated->m_vGravityDir;
        return true;
    }
    if (const auto* biped = DynamicCast<eBipedController>(physics)) {
        down = biped->m_vGravityDir;
        return true;
    }
    return false;
}

}  // namespace

// Sets v to the vector from s to the target, and returns false when the chosen target does not
// exist. With no target or an unknown kind it returns true and keeps the v that the caller put in.
bool gcValEntityDirection::TargetVector(const gcEntity& source, const mVector3& s, float speed,
                                        mVector3& v) const {
    mVector3 target;
    switch (m_nTarget) {
        case TARGET_NONE:
            return true;
        case TARGET_ENTITY: {
            const gcEntity* other = H::Resolve(m_TargetEntity);
            if (!other) return false;
            mMatrix4 node;
            H::GetNodeTransform(*other, H::BuildNodeName(m_TargetNode, m_TargetIndex).c_str(), node);
            target = node.m_pos;
            // Leading replaces the node's position with an intercept point worked out from both
            // entities' velocities and the speed.
            if (m_bLead) {
                mVector3 shooter, moving;
                source.GetVelocity(shooter);
                other->GetVelocity(moving);
                gcEntity::ComputeInterceptPoint(s, shooter, node.m_pos, moving, speed, target);
            }
            break;
        }
        case TARGET_POINT: {
            const ePoint* point = m_TargetPoint.ResolveAs(true);
            if (!point) return false;
            target = point->m_transform.m_pos;
            break;
        }
        case TARGET_EVENT_LOCATION: {
            const mMatrix4* location = H::EventLocation();
            if (!location) return false;
            target = location->m_pos;
            break;
        }
        case TARGET_CAMERA: {
            const gcCamera* camera = m_TargetCamera.Resolve(true);
            if (!camera) return false;
            target = camera->GetPosition();
            break;
        }
        default:
            return true;
    }
    // Not normalized, because the offsets and the gravity step need the true distance.
    v.Sub(target, s);
    return true;
}

float gcValEntityDirection::Execute() {
    const gcEntity* source = H::Resolve(m_Source);
    if (!source) return 0.0f;
    const cName name = H::BuildNodeName(m_SourceNode, m_SourceIndex);
    const int node = H::FindNode(*source, name.c_str());
    // An empty name is no error, and a name not found is only reported; the work goes on with the
    // negative node index.
    if (node < 0 && !name.IsEmpty())
        gcEntity::Report("ValEntityDirection: Source node name not found on model: [%s]", name.c_str());
    mMatrix4 frame;
    H::GetNodeToWorld(*source, node, frame);
    const mVector3 s = frame.m_pos;
    // Roll depends on the node's frame alone, so the target, speed and offsets are not evaluated
    // for it.
    if (m_nOutput == OUTPUT_ROLL) return H::Roll(frame);

    const float speed = m_Speed.GetFloat();
    // Without a target the node's own axis 1 serves as the sight line; an unknown target kind
    // starts from zero.
    mVector3 v = m_nTarget == TARGET_NONE ? frame[1] : mVector3::Zero();
    if (!TargetVector(*source, s, speed, v)) return 0.0f;

    if (m_nOffset == OFFSET_UP) {
        v.z += m_OffsetAmount.GetFloat();
    } else if (m_nOffset == OFFSET_CIRCLE) {
        // The circle lies around the target entity's geometry, so that entity must resolve even
        // when the target is of another kind.
        const gcEntity* other = H::Resolve(m_TargetEntity);
        const eDynamicGeom* geom = other ? other->GetGeom() : nullptr;
        if (!geom) return 0.0f;
        // A given amount replaces the geometry's own radius; an amount of 0 therefore switches the
        // circle off.
        const float radius = m_OffsetAmount.Get() ? m_OffsetAmount.GetFloat() : geom->GetScaledRadius();
        if (radius > 0.0f) {
            const float angle = m_OffsetAngle.GetFloat();
            mVector3 forward = v;
            forward.Normalize();
            // Along z the sight line has no side: the aim stays where it is.
            mVector3 right, up;
            // Builds two axes square to the sight line. With forward (0, 1, 0), right is (1, 0, 0)
            // and up is (0, 0, 1). For radius 2, angle 0 moves the aim by 2 along up, and a
            // quarter turn moves it by 2 against right.
            right.Cross(forward, mVector3::UnitZ());
            right.Normalize();
            up.Cross(right, forward);
            v.AddScaled(up, mCos(angle) * radius);
            v.AddScaled(right, mSin(-angle) * radius);
        }
    }

    // The direction is copied, since v must keep its length to give the target point s + v below.
    mVector3 aim = v;
    aim.Normalize();
    const float gravity = m_GravityScale.GetFloat();
    if (gravity != 0.0f) {
        mVector3 to;
        to.Add(s, v);
        const float pitch =
            gcEntity::ComputeBallisticDirection(s, to, speed, gravity, m_bHighArc, m_bCorrection);
        // Only the pitch comes from the ballistic result; the heading stays that of the straight
        // line.
        aim = H::Direction(H::Heading(aim), pitch);
    }
    // Must follow the gravity step, which works with world positions.
    if (m_bRelative) aim = H::ToFrame(frame, aim);

    switch (m_nOutput) {
        case OUTPUT_HEADING:
            return H::Heading(aim);
        case OUTPUT_PITCH:
            return H::Pitch(aim);
        case OUTPUT_DOWN_HEADING:
        case OUTPUT_DOWN_PITCH: {
            mVector3 down;
            // Without a down vector the answer is heading 0 and pitch -90, straight down, and it
            // is the same whether or not m_bRelative is set.
            if (!DownVector(*source, down)) return m_nOutput == OUTPUT_DOWN_HEADING ? 0.0f : -90.0f;
            if (m_bRelative) down = H::ToFrame(frame, down);
            return m_nOutput == OUTPUT_DOWN_HEADING ? H::Heading(down) : H::Pitch(down);
        }
        default:
            return 0.0f;
    }
}

#if !defined(KG_FINAL)
void gcValEntityDirection::Describe(cTextWriter& text) const {
    m_Source.Describe(text);
    H::DescribeNode(text, m_SourceNode, m_SourceIndex);
    text.Append(".").Append(m_bRelative ? "Relative" : "").Append("?\?\?");
    if (m_nTarget == TARGET_NONE) return;
    text.Append("To( ");
    // Names the same target kinds that TargetVector handles; another kind leaves the brackets
    // empty.
    switch (m_nTarget) {
        case TARGET_ENTITY:
            m_TargetEntity.Describe(text);
            H::DescribeNode(text, m_TargetNode, m_TargetIndex);
            break;
        case TARGET_POINT:
            m_TargetPoint.Describe(text);
            break;
        case TARGET_EVENT_LOCATION:
            text.Append("EventLocation");
            break;
        case TARGET_CAMERA:
            text.Append("Camera[ ");
            m_TargetCamera.Describe(text);
            text.Append(" ]");
            break;
        default:
            break;
    }
    text.Append(" )");
}
#endif
