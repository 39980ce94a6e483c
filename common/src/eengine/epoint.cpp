/*
 * A placed, coloured point object: its transform and colour are the two record fields, so Read,
 * Write and CopyFrom all cover the same state.
 */
#include "eengine/epoint.h"

#include "ccore/cnewobject.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"

cType* ePoint::Type() {
    // Registered once, on the first call; cObject::Type() is an argument, so the base type is
    // registered before this one.
    static cType* s_pType =
        cType::Register("ePoint", "Point", 67, cObject::Type(), &cNewObject<ePoint>, "Points", "pnt", 0);
    return s_pType;
}

cType* ePoint::GetType() const { return Type(); }

ePoint::ePoint(cBase* owner) : cObject(owner), m_color(DEFAULT_COLOR) { m_transform.SetIdentity(); }

struct ePoint::Record : cRecord<ePoint, cObject, ePoint::VERSION, ePoint::VERSION,
                                cField<&ePoint::m_transform>, cField<&ePoint::m_color>> {};

#if !defined(KG_FINAL)
void ePoint::Write(cFile& file) const { Record::Write(*this, file); }
#endif

bool ePoint::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }

void ePoint::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
