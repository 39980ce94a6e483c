#pragma once
// Vertex declarations and the checks of element lists and flexible vertex formats.

#include <string>
#include <vector>

#include "d3d9/d3d9.h"
#include "d3d9object.h"

class PlatD3D9Declaration final : public PlatD3D9Counted<IDirect3DVertexDeclaration9> {
public:
    PlatD3D9Declaration(std::string creator, std::vector<D3DVERTEXELEMENT9> elements)
        : PlatD3D9Counted(std::move(creator)), m_elements(std::move(elements)) {}
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
    // The elements without the end marker.
    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return m_elements; }

private:
    std::vector<D3DVERTEXELEMENT9> m_elements;
};

// Reads elements up to the end marker, at most maxElements of them (the end marker included) and
// never more than MAXD3DDECLLENGTH: streams below maxStreams, offsets a multiple of 4, types FLOAT1-4,
// D3DCOLOR, UBYTE4, SHORT2 and SHORT4, the default method and no repeated usage and index.
// False with the reason otherwise.
bool PlatD3D9CheckDeclaration(const D3DVERTEXELEMENT9* elements, size_t maxElements, UINT maxStreams,
                              std::vector<D3DVERTEXELEMENT9>* out, std::string* reason);
// XYZ, NORMAL, DIFFUSE and TEX0-2 in any combination.
bool PlatD3D9CheckFvf(DWORD fvf);
// The elements of a checked format, in its order on stream 0: FLOAT3 position, FLOAT3 normal,
// D3DCOLOR diffuse, then FLOAT2 coordinate sets.
std::vector<D3DVERTEXELEMENT9> PlatD3D9FvfElements(DWORD fvf);

inline PlatD3D9Declaration* PlatD3D9DeclarationOf(IDirect3DVertexDeclaration9* declaration) {
    return static_cast<PlatD3D9Declaration*>(declaration);
}
