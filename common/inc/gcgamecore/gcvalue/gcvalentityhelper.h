#pragma once
// What every entity value does the same way: picking its entity, naming and placing a node of the
// entity's model, and turning directions and transforms into angles (degrees; +y forward, +z up).

#include "ccore/cname.h"
#include "ccore/ctextwriter.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

class cObject;
class ePath;
class gcDesiredEntity;
class gcEntity;
class gcEntityMotion;
class gcValueRef;

namespace gcValEntityHelper {

// Execute's entity: the selection resolved, with its "Action/Evaluation selects invalid entity."
// when report is set and nothing is selected; null for none.
gcEntity* Resolve(const gcDesiredEntity& selection, bool report = true);
// SetValue's entity: the selection (reported when missing) only when this machine controls it, so
// that an assignment never changes an entity that another machine runs; null otherwise.
gcEntity* ResolveLocal(const gcDesiredEntity& selection);

// "%s%i" of the name and the index's whole number when the index expression is set, else the name;
// a longer text is cut to a name's length with the name-length warning.
cName BuildNodeName(const cName& name, const gcValueRef& index);
// The same without a copy: the stored name's text, or the built name's, built into built.
const char* NodeName(const cName& name, const gcValueRef& index, cName& built);
#if !defined(KG_FINAL)
// An object's name in editor texts: "<none>" for none, "( Unnamed )" for a nameless one.
const char* ObjectName(const cObject* object);
// The node suffix of editor texts: "." then the name and the index's editor text, nothing when
// both are empty.
void DescribeNode(cTextWriter& text, const cName& name, const gcValueRef& index);
#endif

// The node's index on the entity's model; -1 for an empty name or one the model does not know.
int FindNode(const gcEntity& entity, const char* name);
// The node's world transform; an index below 0 (or past the model's nodes) gives the model's own
// local-to-world, which is the entity's.
void GetNodeToWorld(const gcEntity& entity, int node, mMatrix4& out);
// The named node's world transform (the model's own for an empty name); false, with the model's
// own, when the model lacks a named node.
bool GetNodeTransform(const gcEntity& entity, const char* name, mMatrix4& out);
// The translation row of the entity's local-to-world.
mVector3 GetPosition(const gcEntity& entity);

// The direction in the frame's own axes: the inverse of the frame's rotation applied to it.
mVector3 ToFrame(const mMatrix4& frame, const mVector3& direction);
// The location transform of the running event; null outside a script or without one.
const mMatrix4* EventLocation();

// The path the entity follows, with its motion record; null, reported, without a primary controller
// and a motion record ("... needs to have an active primary controller in order to follow paths")
// or without a path ("... is not currently following a path").
const ePath* FollowedPath(const gcEntity& entity, gcEntityMotion*& motion);

// atan2(-x, y) of the direction, in (-180, 180]; 0 for the zero vector.
float Heading(const mVector3& direction);
// asin of the unit direction's z clamped to [-1, 1].
float Pitch(const mVector3& direction);
// Heading and pitch of the transform's second row.
float Heading(const mMatrix4& transform);
float Pitch(const mMatrix4& transform);
// The transform's roll: atan2(R2.x, R0.x) when its pitch is within 0.00001 of +-90, else
// atan2(-R0.z, R2.z).
float Roll(const mMatrix4& transform);
// The unit direction (-cos p sin h, cos p cos h, sin p).
mVector3 Direction(float heading, float pitch);

}  // namespace gcValEntityHelper
