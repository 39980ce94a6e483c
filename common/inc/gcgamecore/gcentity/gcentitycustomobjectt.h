#pragma once
// The body of the stand-alone objects that wrap one object for scripts to name (a custom animation
// wraps an animation configuration, a custom attack an attack). Custom derives from
// gcEntityCustomObjectT<Custom, Wrapped> and gives TYPE_NAME, DISPLAY_NAME, TYPE_ID, its folder,
// extension and flags, and NameSource, the object whose name an unnamed one takes.
//
// Made with a new wrapped object in the pool that holds it, owned by it. Record: a version-1 block
// (1 only): the cObject part, then the wrapped object as an owned object (its type id, -1 when
// empty, then its record). A refused block leaves the default wrapped object.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/cobject.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcscript/gcrecordt.h"

template <class Custom, class Wrapped>
class gcEntityCustomObjectT : public gcRecordT<Custom, cObject> {
public:
    using WrappedType = Wrapped;
    static constexpr uint32_t VERSION = 1;

    struct Record : cRecord<Custom, cObject, VERSION, VERSION, cField<&gcEntityCustomObjectT::m_pWrapped>> {};

    explicit gcEntityCustomObjectT(cBase* owner = nullptr) : gcRecordT<Custom, cObject>(owner) {
        cMemPool* pool = cMemPool::GetPool(this);
        cBase* wrapped = pool ? cNewObject<Wrapped>(pool, this) : new Wrapped(this);
        m_pWrapped.Set(static_cast<Wrapped*>(wrapped));
    }

    // The cBase step when asked; then an unnamed object takes its name source's name.
    void Initialize(cMemPool* pool, bool callBase) override {
        if (callBase) cObject::Initialize(pool, true);
        if (this->GetName()[0]) return;
        const Wrapped* wrapped = m_pWrapped.Get();
        const cObject* source = wrapped ? Custom::NameSource(*wrapped) : nullptr;
        if (source && source->GetName()[0]) this->SetName(source->GetName());
    }

    // The wrapped object; null after a record that held none.
    Wrapped* GetWrapped() const { return m_pWrapped.Get(); }

    cBasePtr<Wrapped> m_pWrapped{this};
};
