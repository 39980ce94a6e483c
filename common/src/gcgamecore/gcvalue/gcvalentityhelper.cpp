/*
 * Shared groundwork for the entity values: resolving selections, building node names, fetching
 * transforms and turning directions into angles. Angles are in degrees, and the matrix overloads
 * of Heading and Pitch read row 1 as the forward axis. Lookups that can fail return null, false or
 * -1, and callers choose their own fallback result.
 */
#include "gcgamecore/gcvalue/gcvalentityhelper.h"

#include <algorithm>

#include "ccore/cobject.h"
#include "ccore/ctextwriter.h"
#include "eengine/eworld/epath.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcvalueref.h"
#include "mmath/mscalar.h"

namespace gcValEntityHelper {

gcEntity* Resolve(const gcDesiredEntity& selection, bool report) { return selection.ResolveAs(report); }

gcEntity* ResolveLocal(const gcDesiredEntity& selection) { return selection.ResolveLocal(true); }

// Appends the index to the name, so "arm" with index 3 becomes "arm3". The result points into name
// or built and must not outlive either.
const char* NodeName(const cName& name, const gcValueRef& index, cName& built) {
    if (!index.Get()) return name.c_str();
    built.Format("%s%i", name.c_str(), gcValue::ToIndex(index.GetFloat()));
    return built.c_str();
}

cName BuildNodeName(const cName& name, const gcValueRef& index) {
    cName built;
    // The comma expression fills built before it is returned.
    return index.Get() ? (NodeName(name, index, built), built) : name;
}

#if !defined(KG_FINAL)
const char* ObjectName(const cObject* object) {
    if (!object) return "<none>";
    return object->GetName()[0] ? object->GetName() : "( Unnamed )";
}

void DescribeNode(cTextWriter& text, const cName& name, const gcValueRef& index) {
    char node[128];
    // Written to a local buffer first, so that the dot is added only when there is a name or index
    // to follow it.
    cTextWriter nodeText(node, sizeof(node));
    nodeText.Append(name.c_str());
    if (index.Get()) index.Describe(nodeText);
    if (node[0] == '\0') return;
    text.Append(".");
    text.Append(node);
}
#endif

int FindNode(const gcEntity& entity, const char* name) {
    return name && name[0] ? entity.GetModel().FindSubIndex(name, 0) : -1;
}

void GetNodeToWorld(const gcEntity& entity, int node, mMatrix4& out) { entity.GetNodeTransform(node, out); }

// An empty name means the entity itself and succeeds. For an unknown name the entity is asked for
// node -1 and the result is false, so callers that need the node must check it.
bool GetNodeTransform(const gcEntity& entity, const char* name, mMatrix4& out) {
    if (!name || !name[0]) {
        entity.GetLocalToWorld(out);
        return true;
    }
    const int node = FindNode(entity, name);
    GetNodeToWorld(entity, node, out);
    return node >= 0 || !name || !name[0];
}

mVector3 GetPosition(const gcEntity& entity) {
    mMatrix4 transform;
    entity.GetLocalToWorld(transform);
    return transform.m_pos;
}

mVector3 ToFrame(const mMatrix4& frame, const mVector3& direction) {
    // Each component is the length of the direction along one axis row of the frame.
    return mVector3(direction.Dot(frame[0]), direction.Dot(frame[1]), direction.Dot(frame[2]));
}

const mMatrix4* EventLocation() {
    const gcEventParams* params = gcScriptContext::GetEventParams();
    return params ? params->pTransform : nullptr;
}

// A non-null path guarantees a non-null motion; after a null return, motion may be null too.
const ePath* FollowedPath(const gcEntity& entity, gcEntityMotion*& motion) {
    motion = entity.GetMotion();
    if (!entity.GetPrimaryController<gcEntityController>() || !motion) {
        gcEntity::Report("Entity [%s] needs to have an active primary controller in order to follow paths",
                         entity.GetName());
        return nullptr;
    }
    const ePath* path = motion->m_pathFollower.m_hPath.Get();
    if (!path) gcEntity::Report("Entity [%s] is not currently following a path", entity.GetName());
    return path;
}

float Heading(const mVector3& direction) {
    if (direction.x == 0.0f && direction.y == 0.0f) return 0.0f;
    float heading = mAtan2(-direction.x, direction.y);
    // Keeps the result above -180, so straight backwards reads 180 whichever sign the arc tangent
    // gives it. Direction +Y is 0 and +X is -90.
    if (heading <= -180.0f) heading += 360.0f;
    return heading;
}

// Expects a unit vector: z of 0.5 gives 30 degrees. The clamp keeps a z rounded slightly past 1
// inside the arc sine's domain.
float Pitch(const mVector3& direction) { return mAsin(std::clamp(direction.z, -1.0f, 1.0f)); }

float Heading(const mMatrix4& transform) { return Heading(transform[1]); }

float Pitch(const mMatrix4& transform) { return Pitch(transform[1]); }

float Roll(const mMatrix4& transform) {
    // With the forward axis vertical, the other two axes lie flat and their z parts are near 0, so
    // the angle is taken from their x parts instead.
    if (mApproxEqual(mAbs(Pitch(transform)), 90.0f, 0.00001f)) return mAtan2(transform[2].x, transform[0].x);
    return mAtan2(-transform[0].z, transform[2].z);
}

mVector3 Direction(float heading, float pitch) {
    mVector3 direction = mVector3::Zero();
    direction.SetHeadingPitch(heading, pitch);
    return direction;
}

}  // namespace gcValEntityHelper
