// Fuzz target: a record-kit class read from hostile bytes. The record (writes 3, reads 1 to 3, on
// a cNamed part) has a field of every kind: plain values, a name, a GUID, a value array, an object
// held by value, an owned pointer, an owning pointer and a pointer array, plus a dropped value and
// a read hook. The input, behind a valid header, is read into a fresh record or into one that
// already holds children (the first byte chooses), then copied and visited. Invariants: no read
// outside the file, names stay terminated, and every object made is freed.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../common/testtypeids.h"
#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cnamed.h"
#include "ccore/cnewobject.h"
#include "ccore/crecord.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctype.h"
#include "fuzzinput.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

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

void cFuzzPart::Write(cFile& file) const { Record::Write(*this, file); }
bool cFuzzPart::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }
void cFuzzPart::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }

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

void cFuzzRecord::Write(cFile& file) const { Record::Write(*this, file); }
bool cFuzzRecord::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }
void cFuzzRecord::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
bool cFuzzRecord::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                          uint32_t options) {
    return Record::ForEach(*this, mark, parent, visitor, userValue, options);
}

bool CountVisit(cBase*, cBase* object, uintptr_t userValue) {
    if (!object) std::abort();
    ++*reinterpret_cast<int*>(userValue);
    return true;
}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("record");
    return s_path;
}

bool WriteInput(const uint8_t* data, size_t size) { return WriteFuzzObjectFile(ScratchPath(), data, size); }

cFuzzRecord* NewRecord(cMemPool* pool, bool withChildren) {
    auto* record = static_cast<cFuzzRecord*>(cFuzzRecord::Type()->New(pool, nullptr));
    if (record && withChildren) {
        record->m_pOwned = static_cast<cFuzzPart*>(cFuzzPart::Type()->New(pool, record));
        record->m_pChild.Set(static_cast<cFuzzPart*>(cFuzzPart::Type()->New(pool, record)));
        record->m_items.Add(static_cast<cFuzzPart*>(cFuzzPart::Type()->New(pool, nullptr)));
        record->m_items.Add(nullptr);
        record->m_weights.SetSize(3, 1.0f);
    }
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (cLogSetOutput(Quiet), cCoreRegisterTypes(), cFuzzRecord::Type(), true);
    static cStaticMemPool s_pool("FuzzRecord", 0x40000, 0);
    (void)s_bReady;
    if (size < 1) return 0;
    if (!WriteInput(data + 1, size - 1)) return 0;
    uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    cFuzzRecord* record = NewRecord(&s_pool, data[0] & 1);
    cFuzzRecord* copy = NewRecord(&s_pool, data[0] & 2);
    if (!record || !copy) std::abort();
    {
        cFile file;
        if (!file.Open(ScratchPath().c_str())) std::abort();
        record->Read(file, &s_pool);
        file.Close(false);
    }
    if (!std::memchr(record->GetName(), 0, cName::MAX_LENGTH)) std::abort();
    copy->CopyFrom(record);
    int visits = 0;
    copy->ForEach(0, nullptr, &CountVisit, reinterpret_cast<uintptr_t>(&visits), 0);
    if (visits < 2) std::abort();  // the record and its part at least
    delete copy;
    delete record;
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
