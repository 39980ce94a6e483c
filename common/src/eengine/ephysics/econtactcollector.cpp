/*
 * Gathers the contacts of a movement query in one fixed list per type and corrects a movement by
 * them. AddTriangleContact and AddContact bring a hit through mTransform and hand it to Add, which
 * applies the merge rule of its type. Blocking hits go to AddNormal, which needs the sweep from
 * SetSweep, keeps its list sorted by distance and lets Reduce drop hits that others cover.
 * DropTouchesBeyondHit relies on that order, and ResolveMovement passes the collected normals to
 * eContactSolver.
 */
#include "eengine/ephysics/econtactcollector.h"

#include <cstring>

#include "ccore/cassert.h"
#include "eengine/ephysics/econtactsolver.h"
#include "eengine/ephysics/esurface.h"
#include "mmath/mtriangle.h"

namespace {

constexpr float SAME_POSITION = 0.00001f;

bool Same(const mVector3& a, const mVector3& b) { return a.ApproxEqual(b, SAME_POSITION); }

bool OnVertex(const eTriangleContact& c) { return (c.trianglePos & mTriangle::TP_ONPOINT) != 0; }
// Vertex bits win over edge bits, so a contact with both counts as a vertex contact only; OnFace
// asks for the exact value.
bool OnEdge(const eTriangleContact& c) { return !OnVertex(c) && (c.trianglePos & mTriangle::TP_ONEDGE) != 0; }
bool OnFace(const eTriangleContact& c) { return c.trianglePos == mTriangle::TP_ONTRI; }

// The vertex a vertex contact lies on.
const mVector3& VertexOf(const eTriangleContact& c) {
    const int pos = c.trianglePos;
    return c.triangle.m_verts[(pos & mTriangle::TP_POINT0) ? 0 : ((pos & mTriangle::TP_POINT1) ? 1 : 2)];
}

// The first end of the edge an edge contact lies on; the second end is the next vertex.
int EdgeOf(const eTriangleContact& c) {
    const int pos = c.trianglePos;
    return (pos & mTriangle::TP_EDGE01) ? 0 : ((pos & mTriangle::TP_EDGE12) ? 1 : 2);
}

// Neighbouring triangles may run through a shared edge in opposite directions, so both orders
// count as equal.
bool SameEdge(const mVector3& a0, const mVector3& a1, const mVector3& b0, const mVector3& b1) {
    return (Same(a0, b0) && Same(a1, b1)) || (Same(a0, b1) && Same(a1, b0));
}

bool HasCorner(const mTriangle& t, const mVector3& p) {
    return Same(t.m_verts[0], p) || Same(t.m_verts[1], p) || Same(t.m_verts[2], p);
}

bool HasEdge(const mTriangle& t, const mVector3& a, const mVector3& b) {
    for (int k = 0; k < 3; ++k)
        if (SameEdge(t.m_verts[k], t.m_verts[k < 2 ? k + 1 : 0], a, b)) return true;
    return false;
}

// Corners are compared slot by slot, so the same triangle listed from another corner does not
// match.
bool SameTriangle(const mTriangle& a, const mTriangle& b) {
    return Same(a.m_verts[0], b.m_verts[0]) && Same(a.m_verts[1], b.m_verts[1]) &&
           Same(a.m_verts[2], b.m_verts[2]);
}

// A vertex hit that an earlier hit on the same vertex, or a hit on an edge or face through it, covers.
bool VertexRedundant(const eTriangleContact* list, int count, int i) {
    const mVector3& v = VertexOf(list[i]);
    for (int j = 0; j < count; ++j) {
        if (j == i) continue;
        const eTriangleContact& o = list[j];
        // The j < i test lets the first of several equal hits stay; without it they would cover
        // each other and all would go.
        if (OnVertex(o) && j < i && Same(VertexOf(o), v)) return true;
        if (OnEdge(o)) {
            const int e = EdgeOf(o);
            if (Same(o.triangle.m_verts[e], v) || Same(o.triangle.m_verts[e < 2 ? e + 1 : 0], v)) return true;
        }
        if (OnFace(o) && HasCorner(o.triangle, v)) return true;
    }
    return false;
}

// An edge hit that an earlier hit on the same edge, or a face hit of a triangle with the edge, covers.
bool EdgeRedundant(const eTriangleContact* list, int count, int i) {
    const eTriangleContact& c = list[i];
    const int e = EdgeOf(c);
    const mVector3 &a = c.triangle.m_verts[e], &b = c.triangle.m_verts[e < 2 ? e + 1 : 0];
    for (int j = 0; j < count; ++j) {
        if (j == i) continue;
        const eTriangleContact& o = list[j];
        if (OnEdge(o) && j < i) {
            const int oe = EdgeOf(o);
            if (SameEdge(o.triangle.m_verts[oe], o.triangle.m_verts[oe < 2 ? oe + 1 : 0], a, b)) return true;
        }
        if (OnFace(o) && HasEdge(o.triangle, a, b)) return true;
    }
    return false;
}

bool FaceRedundant(const eTriangleContact* list, int i) {
    for (int j = 0; j < i; ++j)
        if (OnFace(list[j]) && SameTriangle(list[j].triangle, list[i].triangle)) return true;
    return false;
}

bool Redundant(const eTriangleContact* list, int count, int i) {
    const eTriangleContact& c = list[i];
    // A contact from AddContact has position 0 and no triangle to compare, so it stays.
    if (c.trianglePos == 0) return false;
    if (OnVertex(c)) return VertexRedundant(list, count, i);
    if (OnEdge(c)) return EdgeRedundant(list, count, i);
    cASSERT(c.trianglePos == mTriangle::TP_ONTRI);
    return FaceRedundant(list, i);
}

// The type check of every entry point: asserts and refuses a type outside 0..3.
bool ValidType(int type) {
    const bool valid = type >= 0 && type < eContactCollector::CT_MAXTYPES;
    cASSERTEXPR(valid, "type < CT_MAXTYPES", nullptr);
    return valid;
}

}  // namespace

// With the zero direction set here AddNormal refuses every hit, so SetSweep has to come before the
// first blocking contact.
eContactCollector::eContactCollector() : vDirection(0.0f, 0.0f, 0.0f), fLength(0.0f) {
    mTransform.SetIdentity();
    ClearAll();
}

void eContactCollector::SetSweep(const mVector3& direction, float length) {
    vDirection = direction;
    fLength = length;
}

void eContactCollector::AddTriangleContact(int type, const mVector3& point, const mVector3& normal,
                                           float distance, eGeom* geom, int subIndex, cBase* owner,
                                           eSurface* surface, int triPos, const mTriangle& triangle,
                                           bool keepAll) {
    if (!ValidType(type)) return;
    cASSERT(triPos != mTriangle::TP_DEGENERATE);
    if (triPos == mTriangle::TP_DEGENERATE) return;
    eTriangleContact c;
    // A hit inside the triangle takes the normal of the triangle's plane in place of the one
    // passed; an embedded contact keeps the one it was given.
    const bool faceHit = triPos == mTriangle::TP_ONTRI && type != CT_EMBEDDED;
    c.vNormal.Rotate(faceHit ? triangle.m_plane.GetNormal() : normal, mTransform);
    c.vNormal.Normalize();
    c.vPoint.Transform(point, mTransform);
    c.fDistance = distance;
    c.pOwner = owner;
    c.pSurface = surface;
    c.pGeom = geom;
    c.nSubIndex = subIndex;
    c.trianglePos = triPos;
    c.triangle = triangle;
    // The contact of a trigger surface goes to the touch list whatever type was asked for. faceHit
    // above still goes by the requested type.
    if (surface && (surface->GetFlags() & eSurface::SF_TRIGGER)) type = CT_TOUCH;
    Add(type, c, keepAll);
}

void eContactCollector::AddContact(int type, const mVector3& point, const mVector3& normal, float distance,
                                   eGeom* geom, int subIndex, cBase* owner, eSurface* surface, bool keepAll) {
    AddTriangleContact(type, point, normal, distance, geom, subIndex, owner, surface, 0, mTriangle(),
                       keepAll);
}

// Expects a checked type, as it indexes the lists at once. Touch contacts are kept once per owner
// and surface, embedded ones once per normal; the first stays, even if the later one has another
// distance.
void eContactCollector::Add(int type, const eTriangleContact& contact, bool keepAll) {
    eTriangleContact* list = m_contacts[type];
    const int count = m_nContacts[type];
    switch (type) {
        case CT_NORMAL:
            AddNormal(contact, keepAll);
            return;
        case CT_EMBEDDED:
            for (int i = 0; i < count; ++i)
                if (mAbs(list[i].vNormal.Dot(contact.vNormal) - 1.0f) <= 0.00001f) return;
            break;
        case CT_TOUCH:
            for (int i = 0; i < count; ++i)
                if (list[i].pOwner == contact.pOwner && list[i].pSurface == contact.pSurface) return;
            break;
        default:
            break;
    }
    Append(type, contact);
}

void eContactCollector::Append(int type, const eTriangleContact& contact) {
    cASSERT(m_nContacts[type] < MAX_CONTACTS);
    if (m_nContacts[type] >= MAX_CONTACTS) return;
    m_contacts[type][m_nContacts[type]++] = contact;
}

void eContactCollector::AddNormal(const eTriangleContact& contact, bool keepAll) {
    mVector3 sweep;
    sweep.SetScaled(vDirection, fLength);
    // Only hits facing against the movement block. The second test also weighs the length: with a
    // normal component of -0.5 and a length of 0.00001 the sweep goes just 0.000005 into the
    // plane, and the hit is refused.
    if (vDirection.Dot(contact.vNormal) >= -0.0001f || sweep.Dot(contact.vNormal) >= -0.00001f) return;
    int& count = m_nContacts[CT_NORMAL];
    eTriangleContact* list = m_contacts[CT_NORMAL];
    // Merge by distance in place, the new hit after the equal ones; the 33rd of a full list goes.
    int at = 0;
    while (at < count && list[at].fDistance <= contact.fDistance) ++at;
    if (at >= MAX_CONTACTS) return;
    // In a full list the last entry falls out: with 32 entries and at = 5, the 26 entries 5 to 30
    // move to 6 to 31 and the count stays 32.
    const int moved = count < MAX_CONTACTS ? count - at : count - at - 1;
    std::memmove(static_cast<void*>(list + at + 1), list + at, sizeof(eTriangleContact) * moved);
    list[at] = contact;
    count = at + 1 + moved;
    // Without keepAll only the hits exactly as near as the first survive: adding 0.1 to a list of
    // 0.2 and 0.2 leaves one contact.
    if (!keepAll) {
        int run = 1;
        while (run < count) {
            const float fDistance = list[run].fDistance - list[0].fDistance;
            cASSERT(fDistance >= 0);
            if (fDistance != 0.0f) break;
            ++run;
        }
        count = run;
    }
    count = Reduce(list, count);
}

int eContactCollector::Reduce(eTriangleContact* list, int count) {
    // Only hits that know where on their triangle they lie can be redundant.
    int classified = 0;
    for (int i = 0; i < count; ++i) classified |= list[i].trianglePos;
    if (classified == 0) return count;
    bool keep[MAX_CONTACTS];
    bool dropped = false;
    for (int i = 0; i < count; ++i) {
        // All verdicts are taken before anything moves, because Redundant looks at the whole list.
        // A vertex may fall to an edge that itself falls to a face; that face has the vertex as a
        // corner too.
        keep[i] = !Redundant(list, count, i);
        dropped |= !keep[i];
    }
    if (!dropped) return count;
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (keep[i]) list[kept++] = list[i];
    return kept;
}

// Appends the contacts as they stand, without the filtering and sorting of Add; the source list is
// left as it was.
void eContactCollector::MergeContacts(int to, int from) {
    if (!ValidType(to) || !ValidType(from) || to == from) return;
    for (int i = 0; i < m_nContacts[from]; ++i) {
        if (m_nContacts[to] >= MAX_CONTACTS) {
            cREPORT("contact list full");
            continue;
        }
        m_contacts[to][m_nContacts[to]++] = m_contacts[from][i];
    }
}

void eContactCollector::ClearType(int type) {
    if (ValidType(type)) m_nContacts[type] = 0;
}

void eContactCollector::ClearAll() {
    for (int& count : m_nContacts) count = 0;
}

int eContactCollector::GetNumContacts(int type) const { return ValidType(type) ? m_nContacts[type] : 0; }

// The pointer leads into the collector's own array, so later calls can change what it shows; the
// valid length comes from GetNumContacts.
const eTriangleContact* eContactCollector::GetContacts(int type) const {
    return ValidType(type) ? m_contacts[type] : nullptr;
}

void eContactCollector::DropTouchesBeyondHit() {
    if (m_nContacts[CT_NORMAL] == 0) return;
    // AddNormal puts the nearest hit first. With 0.4 there, touches at 0.1 and 0.4 stay and one at
    // 0.7 goes.
    const float limit = m_contacts[CT_NORMAL][0].fDistance;
    eTriangleContact* touches = m_contacts[CT_TOUCH];
    int kept = 0;
    for (int i = 0; i < m_nContacts[CT_TOUCH]; ++i)
        if (touches[i].fDistance <= limit) touches[kept++] = touches[i];
    m_nContacts[CT_TOUCH] = kept;
}

// Adds to each blocking contact with a pitch from lowest to highest a copy that has the same
// heading and newPitch. Returns whether a contact qualified, not whether a copy was stored: a full
// list still gives true.
bool eContactCollector::AddPitchedCopies(float lowest, float highest, float newPitch, bool facesOnly) {
    constexpr int EDGE_OR_VERTEX = mTriangle::TP_ONEDGE | mTriangle::TP_ONPOINT;
    bool tried = false;
    // The count is taken once so the loop does not visit its own copies, whose pitch may lie in
    // the range again.
    const int present = m_nContacts[CT_NORMAL];
    for (int i = 0; i < present; ++i) {
        const eTriangleContact& c = m_contacts[CT_NORMAL][i];
        if (c.pSurface && (c.pSurface->GetFlags() & eSurface::SF_NOPITCH)) continue;
        float heading, pitch;
        c.vNormal.GetHeadingPitch(heading, pitch);
        if (pitch < lowest || pitch > highest) continue;
        if (facesOnly && (c.trianglePos & EDGE_OR_VERTEX)) continue;
        tried = true;
        if (m_nContacts[CT_NORMAL] >= MAX_CONTACTS) continue;
        eTriangleContact copy = c;
        copy.vNormal.SetHeadingPitch(heading, newPitch);
        m_contacts[CT_NORMAL][m_nContacts[CT_NORMAL]++] = copy;
    }
    return tried;
}

void eContactCollector::ResolveMovement(mVector3& v) const {
    const int count = m_nContacts[CT_NORMAL];
    if (count == 0) return;
    mVector3 normals[MAX_CONTACTS];
    for (int i = 0; i < count; ++i) normals[i] = m_contacts[CT_NORMAL][i].vNormal;
    eContactSolver::Solve(v, normals, count);
}
