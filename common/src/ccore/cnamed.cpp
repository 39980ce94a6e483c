/*
 * Gives objects a stored name. SetName reports a change through OnNameChanged, which is also
 * registered to run on reading; assignment copies the name without that call.
 */
#include "ccore/cnamed.h"

#include "ccore/cclass.h"
#include "ccore/crandom.h"
#include "ccore/crecord.h"

cCLASS(cNamed, "Named", 2,
       cRecord<cNamed, cBase, cNamed::VERSION, cNamed::VERSION, cField<&cNamed::m_name>,
               cOnRead<&cNamed::OnNameChanged>>);

cNamed& cNamed::operator=(const cNamed& other) {
    cBase::operator=(other);
    m_name = other.m_name;
    return *this;
}

void cNamed::OnNameChanged() {}

void cNamed::CopyName(char* out, int size) const {
    if (out && size > 0) cStrCopyN(out, m_name.c_str(), size);
}

void cNamed::SetName(const char* text) {
    m_name = cName(text);
    OnNameChanged();
}

// Replaces trailing digits by two random ones, so "Door7" may become "Door42". The base is cut to
// leave room for the digits and the terminator.
void cNamed::SetUniqueName(const char* base) {
    constexpr int MAX_BASE = cName::MAX_LENGTH - 3;
    int length = cStrLength(base);
    while (length > 0 && base[length - 1] >= '0' && base[length - 1] <= '9') --length;
    if (length > MAX_BASE) length = MAX_BASE;
    char text[cName::MAX_LENGTH];
    cStrFormatN(text, cName::MAX_LENGTH, "%.*s%02u", length, base ? base : "", cRand() % 100u);
    SetName(text);
}
