#pragma once
// A curve hung on the entity's model that can follow a target and test for collisions along its
// length; controllable by default, with a gcGeomCurveController.
//
// Type "gcGeomCurveConfig", "Geom Curve", id 470, parent gcEntityGeomConfig, made by id. Its record
// is a version-4 block (4 only): the gcEntityGeomConfig block; collide (byte); the collision steps
// (u32); the OnCollide event's record; the event parameters as an owned object (-1 when empty);
// the collision mask (i32); touch surfaces (byte); the enumeration entry (owner reference, u32
// entry); the ignore list (u32 count, then each selector's version-2 block).

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbaseptr.h"
#include "ccore/crecordmember.h"
#include "eengine/ephysics/ecollisionmask.h"
#include "gcgamecore/gcentity/gccontrollerpairt.h"
#include "gcgamecore/gcentity/gcdesiredentityhelper.h"
#include "gcgamecore/gcentity/gcdesiredeventparams.h"
#include "gcgamecore/gcentity/gcentitygeomconfig.h"
#include "gcgamecore/gcentity/gcgeomcurvecontroller.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"
#include "gcgamecore/gcscript/gcevent.h"

// An entity selection in a record: assigned when copied; a fixed entity is visited as a reference.
template <>
struct cRecordMember<gcDesiredEntityHelper> {
    static constexpr cRecordKind KIND = cRecordKind::REFERENCE;
    static constexpr bool Visits() { return true; }
    static void Copy(gcDesiredEntityHelper& to, const gcDesiredEntityHelper& from, cBase&) { to = from; }
    static void Visit(gcDesiredEntityHelper& value, const cRecordVisit& visit) {
        visit.Reference(value.m_hObject);
    }
};

class gcGeomCurveConfig
    : public gcControllerPairT<gcGeomCurveConfig, gcEntityGeomConfig, gcGeomCurveController> {
public:
    static constexpr uint32_t VERSION = 4;
    // Entities of the ignore list that the curve passes through; further ones are left out.
    static constexpr int MAX_IGNORED = 4;
    // Ray tests per segment that the curve is given at most: a count from a file must not stall
    // the frame.
    static constexpr uint32_t MAX_COLLISION_STEPS = 64;

    static cType* Type();

    explicit gcGeomCurveConfig(cBase* owner = nullptr) : gcControllerPairT(owner) { m_bControllable = true; }

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The base's visit, then the event, the event parameters, the entry's enumeration and each
    // selector's fixed entity.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Every field; the event and the parameters deep.
    void CopyFrom(const cBase* source) override;

    bool m_bCollide = false;
    // Ray tests per curve segment.
    uint32_t m_nCollisionSteps = 1;
    gcEvent m_OnCollide{this, "OnCollide"};
    cBasePtr<gcDesiredEventParams> m_pEventParams{this};
    eCollisionMask m_CollisionMask = -1;
    // A hit also raises the hit surface's "OnTouched".
    bool m_bTouchSurfaces = false;
    // Put into the OnCollide frame's first enumeration entry.
    gcEnumerationEntryRef m_EnumEntry;
    cArray<gcDesiredEntityHelper> m_IgnoreList;

private:
    struct Record;
};
