#include "ccore/cnamed.h"

#include "ccore/cnewobject.h"
#include "ccore/crandom.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"

cType* cNamed::Type() {
    static cType* s_pType =
        cType::Register("cNamed", "Named", 2, cBase::Type(), &cNewObject<cNamed>, nullptr, nullptr, 0);
    return s_pType;
}

cType* cNamed::GetType() const { return Type(); }

cNamed& cNamed::operator=(const cNamed& other) {
    cBase::operator=(other);
    m_name = other.m_name;
    return *this;
}

struct cNamed::Record : cRecord<cNamed, cBase, cNamed::VERSION, cNamed::VERSION, cField<&cNamed::m_name>,
                                cOnRead<&cNamed::OnNameChanged>> {};

#if !defined(KG_FINAL)
void cNamed::Write(cFile& file) const { Record::Write(*this, file); }
#endif

bool cNamed::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }

void cNamed::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }

void cNamed::OnNameChanged() {}

void cNamed::CopyName(char* out, int size) const {
    if (out && size > 0) cStrCopyN(out, m_name.c_str(), size);
}

void cNamed::SetName(const char* text) {
    m_name = cName(text);
    OnNameChanged();
}

void cNamed::SetUniqueName(const char* base) {
    constexpr int MAX_BASE = cName::MAX_LENGTH - 3;
    int length = cStrLength(base);
    while (length > 0 && base[length - 1] >= '0' && base[length - 1] <= '9') --length;
    if (length > MAX_BASE) length = MAX_BASE;
    char text[cName::MAX_LENGTH];
    cStrFormatN(text, cName::MAX_LENGTH, "%.*s%02u", length, base ? base : "", cRand() % 100u);
    SetName(text);
}
