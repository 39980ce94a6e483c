/*
 * Checks the two ways a vertex layout can be given, element lists and flexible vertex format bits,
 * and turns either into a vector of elements without the end marker. PlatD3D9FvfElements expects
 * bits that PlatD3D9CheckFvf has accepted. A declaration object keeps such a vector and puts the
 * marker back when its list is read.
 */
#include "d3d9declaration.h"

#include <cstdio>

HRESULT PlatD3D9Declaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
    if (!count) return D3DERR_INVALIDCALL;
    UINT needed = static_cast<UINT>(m_elements.size()) + 1;
    // Without an array the call only reports the room needed, marker included: three elements give
    // 4.
    if (!elements) return *count = needed, D3D_OK;
    if (*count < needed) return D3DERR_INVALIDCALL;
    for (size_t i = 0; i < m_elements.size(); ++i) elements[i] = m_elements[i];
    elements[m_elements.size()] = D3DVERTEXELEMENT9 D3DDECL_END();
    *count = needed;
    return D3D_OK;
}

bool PlatD3D9CheckDeclaration(const D3DVERTEXELEMENT9* elements, size_t maxElements, UINT maxStreams,
                              std::vector<D3DVERTEXELEMENT9>* out, std::string* reason) {
    char text[128];
    out->clear();
    // Caps the read at MAXD3DDECLLENGTH elements plus the marker, so a list that lacks its marker
    // ends in a refusal.
    if (maxElements > MAXD3DDECLLENGTH + 1) maxElements = MAXD3DDECLLENGTH + 1;
    for (size_t i = 0; i < maxElements; ++i) {
        const D3DVERTEXELEMENT9& e = elements[i];
        if (e.Stream == 0xFF) {
            if (e.Type != D3DDECLTYPE_UNUSED) return *reason = "bad end marker", false;
            return true;
        }
        auto fail = [&](const char* what, unsigned value) {
            std::snprintf(text, sizeof(text), what, value);
            *reason = "element " + std::to_string(i) + ": " + text;
            return false;
        };
        if (e.Stream >= maxStreams) return fail("stream %u out of range", e.Stream);
        if (e.Offset % 4) return fail("offset %u is not a multiple of 4", e.Offset);
        if (e.Type > D3DDECLTYPE_SHORT4) return fail("type %u not supported", e.Type);
        if (e.Method != D3DDECLMETHOD_DEFAULT) return fail("method %u not supported", e.Method);
        if (e.Usage > D3DDECLUSAGE_SAMPLE || e.UsageIndex > 15)
            return fail("usage %u not supported", e.Usage);
        for (const D3DVERTEXELEMENT9& seen : *out)
            if (seen.Usage == e.Usage && seen.UsageIndex == e.UsageIndex)
                return fail("usage %u repeated with its index", e.Usage);
        out->push_back(e);
    }
    *reason = "no end marker";
    return false;
}

bool PlatD3D9CheckFvf(DWORD fvf) {
    // The size bits of the coordinate sets lie outside this mask and are refused, so each set has
    // the default two floats.
    const DWORD known = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEXCOUNT_MASK;
    if (fvf & ~known) return false;
    return ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) <= 2;
}

// Each element starts where the one before it ended: XYZ, NORMAL and two coordinate sets give
// offsets 0, 12, 24 and 32, for a vertex of 40 bytes.
std::vector<D3DVERTEXELEMENT9> PlatD3D9FvfElements(DWORD fvf) {
    std::vector<D3DVERTEXELEMENT9> out;
    WORD offset = 0;
    auto add = [&](BYTE type, BYTE usage, BYTE index, WORD size) {
        out.push_back(D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
        offset = static_cast<WORD>(offset + size);
    };
    if (fvf & D3DFVF_XYZ) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
    if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (DWORD i = 0; i < sets; ++i) add(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i), 8);
    return out;
}
