#pragma once
// The type and record half of the script node patterns (gcExpressionT, gcStringValueT): from the
// class's constants (TYPE_NAME, DISPLAY_NAME, TYPE_ID, VERSION) and its `struct Record` (ccore/crecord.h)
// it gives the type record (parent Base::Type(), made by id unless abstract, no folder), GetType,
// Write, Read, CopyFrom and ForEach. A class whose visit order differs from its record order names
// it beside its record: `struct VisitOrder;` defined as `cVisitOrder<C::Record, cField<...>...>`.

#include <cstdint>

#include "ccore/cclass.h"
#include "ccore/crecord.h"

template <class Class, class Base>
class gcRecordT : public Base {
public:
    static constexpr bool FOREACH_FROM_RECORD = true;

    using Base::Base;

    // The class's record, registered on first call.
    static cType* Type() {
        static cType* s_pType =
            cRegisterClass<Class, Base>(Class::TYPE_NAME, Class::DISPLAY_NAME, Class::TYPE_ID);
        return s_pType;
    }

    cType* GetType() const override { return Type(); }
#if !defined(KG_FINAL)
    void Write(cFile& file) const override { Class::Record::Write(Self(), file); }
#endif
    bool Read(cFile& file, cMemPool* pool) override { return Class::Record::Read(Self(), file, pool); }
    void CopyFrom(const cBase* source) override { Class::Record::CopyFrom(Self(), source); }
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override {
        if constexpr (requires { typename Class::VisitOrder; }) {
            return Class::VisitOrder::ForEach(Self(), mark, parent, visitor, userValue, options);
        } else if constexpr (Class::Record::VISITS) {
            return Class::Record::ForEach(Self(), mark, parent, visitor, userValue, options);
        } else {
            return Base::ForEach(mark, parent, visitor, userValue, options);
        }
    }

private:
    Class& Self() { return static_cast<Class&>(*this); }
    const Class& Self() const { return static_cast<const Class&>(*this); }
};
