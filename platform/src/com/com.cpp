#include "com/com.h"

#include <cstdio>

int StringFromGUID2(REFGUID guid, LPOLESTR text, int length) {
    constexpr int CHARS = 39;
    if (!text || length < CHARS) return 0;
    char narrow[CHARS + 1];
    std::snprintf(narrow, sizeof(narrow), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    for (int i = 0; i < CHARS; ++i) text[i] = static_cast<WCHAR>(narrow[i]);
    return CHARS;
}
