#pragma once
// The record-kit classes of the record fuzz target, shared with the seed writer (kg_fuzzseeds),
// which writes them with their own Write. The record (writes 3, reads 1 to 3, on a cNamed part) has
// a field of every kind: plain values, a name, a GUID, a value array, an object held by value, an
// owned pointer, an owning pointer and a pointer array, plus a dropped value and a read hook that
// aborts on an unterminated label.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../common/testtypeids.h"
#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/cnamed.h"
#include "ccore/cnewobject.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"

class cFuzzPart : public cBase {
public:
    static cType* Type() {
        static cType* s_pType = cType::Register("cFuzzPart", "Fuzz Part", TESTTYPE_RECORDS_FIRST + 3,
                                                cBase::Type(), &cNewObject<cFuzzPart>, nullptr, nullptr, 0);
        return s_pType;
    }
    cType* GetType() const override { return Type(); }
    explicit cFuzzPart(cBase* owner = nullptr) : cBase(owner) {}
    void Write(cFile& file) const override;
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    struct Record;
    int32_t m_nValue = 0;
    cName m_name;
};

struct cFuzzPart::Record
    : cRecord<cFuzzPart, cBase, 2, 1, cField<&cFuzzPart::m_nValue>, cField<&cFuzzPart::m_name, 2>> {};

inline void cFuzzPart::Write(cFile& file) const { Record::Write(*this, file); }
inline bool cFuzzPart::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }
inline void cFuzzPart::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }

class cFuzzRecord : public cNamed {
public:
    static cType* Type() {
        static cType* s_pType =
            cType::Register("cFuzzRecord", "Fuzz Record", TESTTYPE_RECORDS_FIRST + 4, cNamed::Type(),
                            &cNewObject<cFuzzRecord>, nullptr, nullptr, 0);
        return s_pType;
    }
    cType* GetType() const override { return Type(); }
    explicit cFuzzRecord(cBase* owner = nullptr) : cNamed(owner) {}
    ~cFuzzRecord() override { delete m_pOwned; }
    void Write(cFile& file) const override;
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void Check(cReadBlock&) {
        if (!std::memchr(m_label.c_str(), 0, cName::MAX_LENGTH)) std::abort();
    }

    struct Record;
    int32_t m_nCount = 0;
    float m_fOld = 0.0f;
    cName m_label;
    cGUID m_guid;
    cArray<float> m_weights;
    cFuzzPart m_part{this};
    cFuzzPart* m_pOwned = nullptr;
    cBasePtr<cFuzzPart> m_pChild{this};
    cBaseArray<cFuzzPart> m_items{this};
};

struct cFuzzRecord::Record
    : cRecord<cFuzzRecord, cNamed, 3, 1, cField<&cFuzzRecord::m_nCount>, cField<&cFuzzRecord::m_fOld, 1, 2>,
              cDropped<uint16_t, 1, 1>, cField<&cFuzzRecord::m_label>, cField<&cFuzzRecord::m_guid, 2>,
              cField<&cFuzzRecord::m_weights, 2>, cField<&cFuzzRecord::m_part>,
              cField<&cFuzzRecord::m_pOwned, 2>, cField<&cFuzzRecord::m_pChild, 3>,
              cField<&cFuzzRecord::m_items, 3>, cOnRead<&cFuzzRecord::Check>> {};

inline void cFuzzRecord::Write(cFile& file) const { Record::Write(*this, file); }
inline bool cFuzzRecord::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }
inline void cFuzzRecord::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
inline bool cFuzzRecord::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                 uint32_t options) {
    return Record::ForEach(*this, mark, parent, visitor, userValue, options);
}
