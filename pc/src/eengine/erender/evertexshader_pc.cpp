/*
 * Keeps every vertex shader in a linked list and binds the one a draw needs. Constructing a node
 * only records its tokens and looks up its vertex layouts; the device objects are made later, when
 * the registered object walks the list on device creation, and are released and made again around
 * a reset. Each format has two layouts, one for shaders and one for the fixed pipeline, and the
 * device's path decides which becomes the node's declaration. Set remembers the bound node to skip
 * repeated work, and that memory is dropped at each frame's end and whenever the objects are
 * released.
 */
#include "eengine/erender/evertexshader_pc.h"

#include "ccore/cassert.h"
#include "d3d9/d3d9.h"
#include "eengine/ebase/eobjectserial.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"

namespace {

constexpr BYTE POSITION = D3DDECLUSAGE_POSITION, NORMAL = D3DDECLUSAGE_NORMAL,
               TEXCOORD = D3DDECLUSAGE_TEXCOORD, COLOR = D3DDECLUSAGE_COLOR;

// Format 0 on both paths.
const D3DVERTEXELEMENT9 FORMAT0[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, 0, COLOR, 0},
    {0, 16, D3DDECLTYPE_FLOAT2, 0, TEXCOORD, 0},
    D3DDECL_END(),
};
// Packed model vertices: u rides in the position's w, v in the normal's.
const D3DVERTEXELEMENT9 PACKED_COLORED[] = {
    {0, 0, D3DDECLTYPE_SHORT4, 0, POSITION, 0},
    {0, 8, D3DDECLTYPE_SHORT4, 0, NORMAL, 0},
    {1, 0, D3DDECLTYPE_D3DCOLOR, 0, COLOR, 0},
    D3DDECL_END(),
};
// The same vertex without the colour element, so drawing with it needs no buffer on stream 1.
const D3DVERTEXELEMENT9 PACKED[] = {
    {0, 0, D3DDECLTYPE_SHORT4, 0, POSITION, 0},
    {0, 8, D3DDECLTYPE_SHORT4, 0, NORMAL, 0},
    D3DDECL_END(),
};
// The fixed pipeline cannot pick texture coordinates out of the position's and normal's w, so here
// they have an element of their own. Stream 0 takes 12 + 12 + 8 = 32 bytes per vertex.
const D3DVERTEXELEMENT9 FLOAT_COLORED[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, 0, NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, 0, TEXCOORD, 0},
    {1, 0, D3DDECLTYPE_D3DCOLOR, 0, COLOR, 0},
    D3DDECL_END(),
};
const D3DVERTEXELEMENT9 FLOAT_PLAIN[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, 0, NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, 0, TEXCOORD, 0},
    D3DDECL_END(),
};
// The first 8 bytes of the heightmap vertex, whose stride the heightmap drawing sets.
const D3DVERTEXELEMENT9 HEIGHTMAP[] = {
    {0, 0, D3DDECLTYPE_SHORT4, 0, POSITION, 0},
    {1, 0, D3DDECLTYPE_D3DCOLOR, 0, COLOR, 0},
    D3DDECL_END(),
};

// The heightmap's 48-byte float vertex of the fixed-function path: three 16-byte blocks.
const D3DVERTEXELEMENT9 HEIGHTMAP_FLOAT[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, POSITION, 0},
    {0, 16, D3DDECLTYPE_FLOAT3, 0, NORMAL, 0},
    {0, 32, D3DDECLTYPE_FLOAT2, 0, TEXCOORD, 0},
    {1, 0, D3DDECLTYPE_D3DCOLOR, 0, COLOR, 0},
    D3DDECL_END(),
};

// Shader path, fixed-function path.
const D3DVERTEXELEMENT9* const DECLARATIONS[eVertexShader::NUM_FORMATS][2] = {
    {FORMAT0, FORMAT0},
    {PACKED_COLORED, FLOAT_COLORED},
    {PACKED, FLOAT_PLAIN},
    {HEIGHTMAP, HEIGHTMAP_FLOAT},
};

}  // namespace

// Puts the node at the head of the list, so later nodes are visited first. Both layouts are looked
// up because the device's path is not consulted until Create. Only the token pointer is stored,
// and it is read again at each device creation, so the tokens must live as long as the node.
eVertexShader::eVertexShader(int format, const DWORD* tokens)
    : m_nFormat(format),
      m_pTokens(tokens),
      m_pShaderDecl(GetDeclaration(format, true)),
      m_pFixedDecl(GetDeclaration(format, false)),
      m_pNext(s_pFirst),
      m_nSerial(eNextObjectSerial()) {
    s_pFirst = this;
}

// An unknown format gives null. Create then makes no declaration for the node, and Set asserts
// when it is used.
const D3DVERTEXELEMENT9* eVertexShader::GetDeclaration(int format, bool shaderPath) {
    if (format < 0 || format >= NUM_FORMATS) return nullptr;
    return DECLARATIONS[format][shaderPath ? 0 : 1];
}

void eVertexShader::Set(eCamera*, eVertexShader* node) {
    // Relies on all shader and declaration changes going through here: after a direct change on
    // the device, the remembered node would wrongly suppress the next bind.
    if (node == s_pCurrent) return;
    eVertexShader* pVertexShader = node;
    cASSERTEXPR(pVertexShader && pVertexShader->pDecl != nullptr, "pVertexShader->pDecl != NULL", nullptr);
    if (!pVertexShader) return;
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    device->SetVertexDeclaration(pVertexShader->pDecl);
    // On the fixed path only the declaration is bound, as Create makes no shaders there.
    if (eVideoPlatform::HasVertexShaders()) {
        cASSERTEXPR(pVertexShader->pShader != nullptr, "pVertexShader->pShader != NULL", nullptr);
        device->SetVertexShader(pVertexShader->pShader);
    }
    s_pCurrent = pVertexShader;
    ++eVideo::s_nStats[eVideo::STAT_SHADER_SWITCHES];
}

// Every node's shader (shader path) and declaration for the device's path.
class eVertexShaderVideoRegisterInit final : public eIVideoRegisterInit {
public:
    // Serves the nodes that are in the list at this moment; one constructed afterwards has no
    // device objects until the next Create. A failure to create either object is fatal.
    bool Create() override {
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        bool shaders = eVideoPlatform::HasVertexShaders();
        for (eVertexShader* node = eVertexShader::GetFirst(); node; node = node->GetNext()) {
            if (shaders &&
                (FAILED(device->CreateVertexShader(node->m_pTokens, &node->pShader)) || !node->pShader))
                cFatalError("Failed to create vertex shader!");
            const D3DVERTEXELEMENT9* elements = shaders ? node->m_pShaderDecl : node->m_pFixedDecl;
            if (elements && (FAILED(device->CreateVertexDeclaration(elements, &node->pDecl)) || !node->pDecl))
                cFatalError("Failed to create vertex declaration!");
        }
        return true;
    }
    // The nodes stay in the list with their tokens and layouts, which is what lets Create rebuild
    // everything after a device reset. The pointers are cleared so that a second Release does
    // nothing.
    void Release() override {
        for (eVertexShader* node = eVertexShader::GetFirst(); node; node = node->GetNext()) {
            if (node->pShader) node->pShader->Release();
            if (node->pDecl) node->pDecl->Release();
            node->pShader = nullptr;
            node->pDecl = nullptr;
        }
        // The same node gets new objects at the next Create. If it still counted as current, Set
        // would return early and never bind them.
        eVertexShader::ForgetCurrent();
    }
    const char* GetName() const override { return "eVertexShaderInit"; }
    // Makes the first Set of the next frame bind again, whatever was done to the device in
    // between.
    void OnFrameEnd() override { eVertexShader::ForgetCurrent(); }
};

void eVertexShaderVideoRegister() { static eVertexShaderVideoRegisterInit s_registration; }
