#pragma once
// The narrow phase's answer for two shapes: up to 64 contacts in the order they were added, or an
// axis that proves the shapes apart. Built on the caller's stack, one per pair call; never copied.

#include "eengine/ephysics/ecollisioncontact.h"
#include "mmath/mvector3.h"

class mMatrix4;

class eCollisionResult {
public:
    static constexpr int MAX_CONTACTS = 64;

    // Not separated, no contacts; the axis and the slots are left unset.
    eCollisionResult() : bSeparated(false), nContacts(0) {}
    eCollisionResult(const eCollisionResult&) = delete;
    eCollisionResult& operator=(const eCollisionResult&) = delete;

    // Copies the contact into the next slot; a 65th is dropped with the warning "Object Object
    // Collision resulted in too many contacts, please reduce collision complexity".
    void AddContact(const eCollisionContact& contact) {
        if (nContacts < MAX_CONTACTS)
            contacts[nContacts++] = contact;
        else
            ReportTooMany();
    }
    int GetNumContacts() const { return nContacts; }
    // Contact index; an index outside 0..count-1 asserts and answers a zeroed contact.
    const eCollisionContact& GetContact(int index) const;
    // Marks the shapes apart along the axis (stored normalized).
    void SetSeparated(const mVector3& axis);
    // False when not separated; else the axis into out.
    bool GetSeparatingAxis(mVector3& out) const;
    // Every present contact's sub-shape word: a in the low byte, b in the high byte.
    void SetSubShapes(uint8_t a, uint8_t b);
    // Only the low byte of every present contact's sub-shape word.
    void SetSubShapeA(uint8_t a);
    // Negates x, y, z of every normal; points, depths, keys and fourth lanes stay.
    void Reverse();
    // Rotates the axis and the normals by the matrix and transforms both points of every contact.
    void Transform(const mMatrix4& matrix);

private:
    static void ReportTooMany();

public:
    mVector3 vSeparatingAxis;
    bool bSeparated;
    int nContacts;
    eCollisionContact contacts[MAX_CONTACTS];
};
