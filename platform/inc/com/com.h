#pragma once
// COM basics that device interfaces share: globally unique identifiers and their text form.

#include "win32/wintypes.h"

// The same declaration as the sound interface's, which does not need COM.
#ifndef KG_PLATFORM_GUID
#define KG_PLATFORM_GUID
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
#endif
using REFGUID = const GUID&;
using LPOLESTR = WCHAR*;

constexpr bool operator==(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

// Writes "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hex) and its terminator as 16-bit
// text; returns the characters written with the terminator (39), or 0 when the buffer holds fewer.
int StringFromGUID2(REFGUID guid, LPOLESTR text, int length);
