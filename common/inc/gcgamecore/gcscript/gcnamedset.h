#pragma once
// A list of values whose positions are named by the entries of an enumeration: value i belongs to
// entry i. Sets live inside the objects that own them; after reading, a set is cut or padded to
// its enumeration's entry count.

#include "ccore/carray.h"
#include "ccore/cbase.h"
#include "ccore/chandle.h"
#include "ccore/cmempool.h"

class gcEnumeration;

class gcNamedSet : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    // "gcNamedSet", "Named Set", id 173, parent cBase, abstract.
    static cType* Type();

    explicit gcNamedSet(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // A version-1 block: the cBase part and the enumeration's reference.
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // With callBase the cBase part first; then, when the enumeration resolves and is no
    // placeholder of a file that failed to load, the size becomes its entry count.
    void Initialize(cMemPool* pool, bool callBase) override;
#if !defined(KG_FINAL)
    // The enumeration's name, "( Unnamed )" for an unnamed one, "<none>" when it does not resolve.
    void GetName(char* out, int size) const override;
#endif
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;

    // Exactly n values; new ones take the set's default.
    virtual void SetSize(int n) = 0;
    virtual int GetSize() const = 0;

    cHandleT<gcEnumeration> m_hNames;

protected:
    // The values' read ends in Initialize without the cBase part.
    void InitializeAfterRead() { Initialize(cMemPool::GetPool(this), false); }

private:
    struct Record;
};

// The body of the concrete sets: m_Values, one TValue per entry, new ones TValue().
template <class TValue>
class gcNamedSetT : public gcNamedSet {
public:
    using gcNamedSet::gcNamedSet;

    void SetSize(int n) override { m_Values.SetSize(n > 0 ? n : 0, TValue()); }
    int GetSize() const override { return m_Values.GetSize(); }

    cArray<TValue> m_Values;
};
