// The material's PC part: view-dependent textures and the state block it owns.
#include <algorithm>
#include <new>

#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/ematerial.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "mmath/mcolor.h"
#include "mmath/mmatrix4.h"
#include "mmath/mmatrix44.h"

namespace {

mMatrix44 Identity44() { return mMatrix44(mMatrix4::Identity()); }

// count is in registers of four floats, so values must hold 4 x count floats.
void SetVertexConstants(int first, const float* values, int count) {
    eVideoPlatform::GetDevice()->SetVertexShaderConstantF(UINT(first), values, UINT(count));
}

}  // namespace

// Binds only the virtual textures, which need the camera and world to be resolved. s_pViewCamera
// is shared by all materials and remembers the camera of the last such binding.
void eMaterial::BindViewTextures(eCamera* camera, eWorld* world) {
    for (int stage = 0; stage < NUM_TEXTURES; ++stage) {
        eTexture* texture = m_hTextures[stage].Get();
        if (!texture || !texture->IsVirtual()) continue;
        if (camera != s_pViewCamera) {
            // A new camera makes the texture's existing binding stale, so it is removed before
            // SetTexture is asked for it again.
            eVideoPlatform::UnbindTexture(texture);
            s_pViewCamera = camera;
        }
        // Cleared on both sides of the binding, so that a geometry remembered before or during
        // SetTexture is not carried past it.
        eCameraBinsDraw::InvalidateLastGeom();
        eVideoPlatform::SetTexture(texture, stage, camera, world);
        eCameraBinsDraw::InvalidateLastGeom();
    }
}

// Returns the block the material already has, in which case pool is ignored. Otherwise the memory
// comes from the given pool, else the pool that holds this material, else the global one. Returns
// null when the allocation fails.
eStateBlock* eMaterial::CreateStateBlock(cMemPool* pool) {
    if (m_pMaterialData) return m_pMaterialData;
    if (!pool) pool = cMemPool::GetPool(this);
    if (!pool) pool = cMemPool::GetGlobal();
    void* memory = pool->GetAllocator()->Alloc(
        sizeof(eStateBlock), alignof(eStateBlock) < 4 ? 4 : alignof(eStateBlock), cSOURCE_FILE, __LINE__);
    if (!memory) return nullptr;
    // Depth test and writes with less-or-equal, no alpha test, source-alpha blending.
    m_pMaterialData = new (memory) eStateBlock(1, 1, 0, 4, 5, 6, 1);
    return m_pMaterialData;
}

void eMaterial::ReleaseStateBlock() {
    if (!m_pMaterialData) return;
    // The block was built by placement new in pool memory, so its destructor is called by hand and
    // the memory is freed separately. Clearing the pointer lets CreateStateBlock make a new one
    // later.
    m_pMaterialData->~eStateBlock();
    cMemFree(m_pMaterialData);
    m_pMaterialData = nullptr;
}

void eMaterial::CopyStateBlock(const eMaterial& from) {
    // A source without a block leaves this one as it is.
    if (!from.m_pMaterialData) return;
    // The target keeps its own block and takes over the contents, so the two materials never share
    // one. If no block can be made, nothing is copied.
    if (eStateBlock* block = CreateStateBlock()) *block = *from.m_pMaterialData;
}

void eMaterial::ApplyStateBlock() const {
    if (const eStateBlock* block = GetStateBlock()) block->Apply();
}

void eMaterial::RestoreStateBlock() const {
    if (const eStateBlock* block = GetStateBlock()) block->Restore();
}

void eMaterial::SetStage(int stage, uint32_t colorOp, uint32_t colorArg1, uint32_t colorArg2,
                         uint32_t alphaOp, uint32_t alphaArg1, uint32_t alphaArg2) {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    const DWORD s = static_cast<DWORD>(stage);
    device->SetTextureStageState(s, D3DTSS_COLOROP, colorOp);
    device->SetTextureStageState(s, D3DTSS_COLORARG1, colorArg1);
    device->SetTextureStageState(s, D3DTSS_COLORARG2, colorArg2);
    device->SetTextureStageState(s, D3DTSS_ALPHAOP, alphaOp);
    device->SetTextureStageState(s, D3DTSS_ALPHAARG1, alphaArg1);
    device->SetTextureStageState(s, D3DTSS_ALPHAARG2, alphaArg2);
}

void eMaterial::BindTintedStages(eTexture* texture, eCamera* camera, eWorld* world) {
    SetStage(0, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TFACTOR);
    SetStage(1, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE);
    DisableStage(2);
    eVideoPlatform::SetTexture(nullptr, 0);
    eVideoPlatform::SetTexture(texture, 1, camera, world);
}

void eMaterial::DisableStage(int stage) {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    device->SetTextureStageState(static_cast<DWORD>(stage), D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(static_cast<DWORD>(stage), D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// A null matrix leaves the stage's stored matrix alone and changes only the flags and the
// coordinate set.
void eMaterial::SetTextureTransform(int stage, const mMatrix44* matrix, uint32_t transformFlags,
                                    uint32_t coordIndex) {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    if (matrix) {
        D3DMATRIX m;
        std::copy(matrix->Floats(), matrix->Floats() + 16, &m.m[0][0]);
        device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &m);
    }
    device->SetTextureStageState(static_cast<DWORD>(stage), D3DTSS_TEXTURETRANSFORMFLAGS, transformFlags);
    device->SetTextureStageState(static_cast<DWORD>(stage), D3DTSS_TEXCOORDINDEX, coordIndex);
}

// Transposed because the programs compute each coordinate as a dp4 with one register. Four
// registers are written from firstRegister on, so 14 fills c14 to c17.
void eMaterial::SetGeneratorConstants(const eTexCoordGen& generator, int firstRegister) {
    mMatrix44 m = Identity44();
    generator.Evaluate(eTexCoordGen::s_globalTime, m);
    m.SetTranspose(m);
    SetVertexConstants(firstRegister, m.Floats(), 4);
}

// Same generator and time as SetGeneratorConstants, but left untransposed for the fixed pipeline.
// With a translation of 0.25 in row 3, copying it to row 2 makes u = 0 come out as 0.25.
void eMaterial::SetGeneratorTransform(const eTexCoordGen& generator, int stage) {
    mMatrix44 m = Identity44();
    generator.Evaluate(eTexCoordGen::s_globalTime, m);
    // Two coordinates are (u, v, 1): the translation rides in row 2.
    m[2].x = m[3].x;
    m[2].y = m[3].y;
    SetTextureTransform(stage, &m, D3DTTFF_COUNT2, 0);
}

eStateBlock* eMaterial::BuildBlendedStateBlock(uint32_t flags, uint32_t zFunc) {
    cMemPool* videoPool = eVideo::GetVideoPool(this);
    eStateBlock* block = CreateStateBlock(videoPool);
    if (!block) return nullptr;
    block->SetBlendMode(m_nBlendMode);
    // Bit 0x01 turns the alpha test on, 0x10 turns the depth test off and 0x08 turns depth writes
    // off; flags of 0 test and write depth without an alpha test.
    block->SetAlphaTest((flags & 0x01u) != 0);
    block->SetDepth((flags & 0x10u) ? D3DZB_FALSE : D3DZB_TRUE, (flags & 0x08u) ? FALSE : TRUE, zFunc);
    return block;
}

void eMaterial::SetColorConstant(eStateBlock& block, const mColor& color) {
    // The constants are laid out again only when the block does not already hold exactly c23.
    if (block.GetVertexConstantCount() != 1 || block.GetVertexFirstRegister() != 23)
        block.SetVertexShaderConstants(1, 23);
    // Stored as red, green, blue, alpha, because the programs read the alpha from c23.w.
    if (float* c = block.GetVertexConstants()) color.GetARGB(c[3], c[0], c[1], c[2]);
}

void eMaterial::BeginBlended(eCamera* camera, eWorld* world, int cullMode) {
    // Comes first, so that the blend and cull settings below override whatever the block applied.
    ApplyStateBlock();
    // Blended whether or not the draw bins drew it (sprites, fonts and flares draw by themselves).
    eVideoPlatform::SetAlphaBlend(true);
    eVideoPlatform::SetCullMode(cullMode);
    if (m_pVertexShader) eVertexShader::Set(camera, m_pVertexShader);
    if (eVideoPlatform::HasPixelShaders()) {
        ePixelShader::Set(m_pPixelShader);
        eVideoPlatform::SetTexture(m_hTextures[0].Get(), 0, camera, world);
    } else {
        BindTintedStages(m_hTextures[0].Get(), camera, world);
    }
}

// Loads the same transform for either path. Shaders get the combined matrix in c0 to c3 and apply
// scale and alpha from c24 themselves; the fixed pipeline gets the scale inside the world matrix
// and the alpha in the texture factor.
void eMaterial::LoadBlendedTransform(eCamera* camera, const mMatrix4& world, float scale,
                                     const float* constant24, const mColor& textureFactor) {
    if (eVideoPlatform::HasVertexShaders()) {
        // The programs scale the position by c24.y.
        mMatrix44 clip;
        clip.SetMultiplyTranspose(mMatrix44(world), camera->GetViewProjection());
        SetVertexConstants(0, clip.Floats(), 4);
        SetVertexConstants(24, constant24, 1);
        return;
    }
    mMatrix4 scaled = world;
    // Scaling the rows scales the object-space position before rotation and translation, as the
    // programs do with c24.y.
    scaled.ScaleRows(mVector3(scale, scale, scale));
    eVideoPlatform::SetTransforms(camera);
    eVideoPlatform::SetWorldTransform(mMatrix44(scaled));
    eVideoPlatform::SetUnlit(textureFactor, mColor(0u));
}

// Without a generator the shader path needs nothing here, but the fixed path must switch stage 1's
// transform off or an earlier material's would stay active.
void eMaterial::LoadTexCoords(const eTexCoordGen* generator) {
    if (eVideoPlatform::HasVertexShaders()) {
        if (generator) SetGeneratorConstants(*generator, 14);
    } else if (generator) {
        SetGeneratorTransform(*generator, 1);
    } else {
        SetTextureTransform(1, nullptr, D3DTTFF_DISABLE, 0);
    }
}

void eMaterial::SetupBlendedDraw(eCamera* camera, const mMatrix4& localToWorld, float scale, float alpha) {
    // The programs read alpha from x and scale from y; z and w supply 1 and 0.
    const float c24[4] = {alpha, scale, 1.0f, 0.0f};
    mColor white(0xFFFFFFFFu);
    white.ScaleAlpha(alpha);
    LoadBlendedTransform(camera, localToWorld, scale, c24, white);
}
