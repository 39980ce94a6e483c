#pragma once
// The hits of a world query in four lists by kind. Blocking sweep hits are ordered by distance,
// only the earliest are kept, and each touched vertex, edge and face counts once; the collector
// can also strip from a movement what would push into those hits. Fixed-size, no allocation.

#include "eengine/ephysics/etrianglecontact.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

class cBase;
class eGeom;
class eSurface;
class mTriangle;

class eContactCollector {
public:
    static constexpr int MAX_CONTACTS = 32;
    enum eType : int {
        CT_NORMAL = 0,    // blocking sweep hits, earliest first, reduced
        CT_EMBEDDED = 1,  // overlaps: the shape already intersects
        CT_TOUCH = 2,     // hits on trigger surfaces; never block
        CT_PREVIOUS = 3,  // carried from one sweep iteration to the next
        CT_MAXTYPES = 4
    };

    // Empty lists, no sweep, the identity transform.
    eContactCollector();

    void SetSweep(const mVector3& direction, float length);
    // The local-to-world transform of the geom whose hits come next.
    void SetTransform(const mMatrix4& matrix) { mTransform = matrix; }
    void GetTransform(mMatrix4& out) const { out = mTransform; }

    // A hit given in the current geom's frame: the normal (the triangle's plane normal for a face hit
    // that is not an overlap) rotated into the world and normalized, the point transformed; the
    // triangle kept in the geom's frame. A trigger surface makes it a touch. A degenerate position
    // or a type outside 0..3 asserts and adds nothing.
    void AddTriangleContact(int type, const mVector3& point, const mVector3& normal, float distance,
                            eGeom* geom, int subIndex, cBase* owner, eSurface* surface, int trianglePos,
                            const mTriangle& triangle, bool keepAll);
    // The same for a hit without triangle information.
    void AddContact(int type, const mVector3& point, const mVector3& normal, float distance, eGeom* geom,
                    int subIndex, cBase* owner, eSurface* surface, bool keepAll);
    // Appends the contacts of list from to list to; each that does not fit is dropped with the
    // warning "contact list full".
    void MergeContacts(int to, int from);
    // Empties one list (a type outside 0..3 asserts and does nothing) / all four.
    void ClearType(int type);
    void ClearAll();
    // The count and the first contact of a list; 0 and null for a type outside 0..3.
    int GetNumContacts(int type) const;
    const eTriangleContact* GetContacts(int type) const;
    // Keeps only the touches no farther along the sweep than the first blocking hit.
    void DropTouchesBeyondHit();
    // Appends to CT_NORMAL a copy of each blocking hit whose pitch lies in [lowest, highest] (and
    // whose surface lets its pitch change) with the same heading and the new pitch; with facesOnly,
    // not for hits on edges or vertices. True when a copy was made or tried.
    bool AddPitchedCopies(float lowest, float highest, float newPitch, bool facesOnly);
    // v without what pushes into the blocking hits (eContactSolver over their normals).
    void ResolveMovement(mVector3& v) const;

private:
    // Files a finished contact by its type's rule.
    void Add(int type, const eTriangleContact& contact, bool keepAll);
    void AddNormal(const eTriangleContact& contact, bool keepAll);
    // Appends when there is room; asserts and drops when the list is full.
    void Append(int type, const eTriangleContact& contact);
    // Keeps, in order, the contacts of the list that no other contact makes redundant; the count kept.
    static int Reduce(eTriangleContact* list, int count);

    mVector3 vDirection;
    float fLength;
    mMatrix4 mTransform;
    eTriangleContact m_contacts[CT_MAXTYPES][MAX_CONTACTS];
    int m_nContacts[CT_MAXTYPES];
};
