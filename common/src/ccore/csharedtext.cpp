/*
 * Reference-counted text: the count and the characters share one malloc block, copies point to it,
 * and the last release frees it.
 */
#include "ccore/csharedtext.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "ccore/clog.h"

cSharedText::cSharedText(const char* text) : m_pData(nullptr) {
    if (text == nullptr) text = "";
    const size_t length = strlen(text);
    // Sized from the offset of the characters: "abc" takes the header plus 4 bytes.
    m_pData = static_cast<cData*>(malloc(offsetof(cData, m_sText) + length + 1));
    if (m_pData == nullptr) {
        cLogError("cSharedText: no memory for %zu characters", length);
        return;
    }
    m_pData->m_nRefs = 1;
    memcpy(m_pData->m_sText, text, length + 1);
}

cSharedText::cSharedText(const cSharedText& other) : m_pData(other.m_pData) {
    // Null after a failed allocation; copies then carry the null too.
    if (m_pData) ++m_pData->m_nRefs;
}

cSharedText& cSharedText::operator=(const cSharedText& other) {
    cData* data = other.m_pData;
    if (data) ++data->m_nRefs;  // first, so self-assignment keeps the buffer
    Release();
    m_pData = data;
    return *this;
}

void cSharedText::Release() {
    if (m_pData && --m_pData->m_nRefs == 0) free(m_pData);
    m_pData = nullptr;
}
