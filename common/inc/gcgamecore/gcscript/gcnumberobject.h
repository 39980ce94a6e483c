#pragma once
// The body of the named game-data objects that hold one float for scripts (constants, variables,
// external variables): a class derives from gcNumberObjectT<Class> and declares its type's names,
// id, folder, extension and flags; the template gives the type record (parent cObject, made by id)
// and the record: a version-1 block (1 only) of the cObject part and the value. Copies copy the
// cObject part and the value.

#include <cstdint>

#include "ccore/cclass.h"
#include "ccore/cobject.h"
#include "ccore/crecord.h"

template <class Class>
class gcNumberObjectT : public cObject {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type() {
        static cType* s_pType =
            cRegisterClass<Class, cObject>(Class::TYPE_NAME, Class::DISPLAY_NAME, Class::TYPE_ID);
        return s_pType;
    }

    // 0.0.
    explicit gcNumberObjectT(cBase* owner) : cObject(owner) {}

    cType* GetType() const override { return Type(); }
#if !defined(KG_FINAL)
    void Write(cFile& file) const override { Record::Write(Self(), file); }
#endif
    bool Read(cFile& file, cMemPool* pool) override { return Record::Read(Self(), file, pool); }
    void CopyFrom(const cBase* source) override { Record::CopyFrom(Self(), source); }

    float GetValue() const { return m_fValue; }
    void SetValue(float value) { m_fValue = value; }

    float m_fValue = 0.0f;

private:
    using Record = cRecord<Class, cObject, VERSION, VERSION, cField<&gcNumberObjectT::m_fValue>>;

    Class& Self() { return static_cast<Class&>(*this); }
    const Class& Self() const { return static_cast<const Class&>(*this); }
};
