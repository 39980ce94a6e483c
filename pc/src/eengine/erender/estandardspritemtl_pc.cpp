// The standard sprite material's PC part: its state block, programs and stages on both paths.
#include "d3d9/d3d9.h"
#include "eengine/erender/ematerialshaders_pc.h"
#include "eengine/erender/estandardspritemtl.h"
#include "eengine/erender/estateblock_pc.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"

void eStandardSpriteMtl::BuildPlatformData() {
    // Runs before the shader choice, which tests the generator it creates or removes.
    SyncTexCoordGen(m_nTexCoordMode == TEXCOORD_GENERATED, m_pTexCoordGen);
    // LESS, unlike the LESSEQUAL of the trail and particle materials, rejects a sprite at a depth
    // equal to the stored one. No colour is put in the block, since BeginSprite works the tint out
    // per sprite.
    BuildBlendedStateBlock(m_nSpriteFlags, D3DCMP_LESS);
    m_pVertexShader = m_pTexCoordGen ? eMaterialShaders::GetGeneratedVertexShader()
                                     : eMaterialShaders::GetTintedVertexShader();
    m_pPixelShader = eMaterialShaders::GetTexturedPixelShader();
}

void eStandardSpriteMtl::Begin(eCamera* camera, eWorld* world) {
    BeginBlended(camera, world, 0);
    LoadTexCoords(m_nTexCoordMode == TEXCOORD_GENERATED ? m_pTexCoordGen : nullptr);
}

void eStandardSpriteMtl::End() { RestoreStateBlock(); }

void eStandardSpriteMtl::BeginSprite(eCamera* camera, const mMatrix4& world, const mColor& color,
                                     float alphaScale) {
    // Declared outside the branch because camera may point to it until the last call of this
    // method.
    eCamera screen;
    if (!camera) {
        screen.SetScreenOrtho(nullptr);
        camera = &screen;
    }
    mColor tint = color;
    tint.Modulate(m_color);
    // The top byte of the packed colour is its alpha: 0x80FFFFFF gives 0x80.
    tint.ScaleAlphaByte(static_cast<uint8_t>(m_color.GetPacked() >> 24));
    if (eVideoPlatform::HasVertexShaders()) {
        float c23[4];
        // GetARGB hands out alpha first, so the arguments are ordered to leave red, green, blue,
        // alpha in the register.
        tint.GetARGB(c23[3], c23[0], c23[1], c23[2]);
        eVideoPlatform::GetDevice()->SetVertexShaderConstantF(23, c23, 1);
    }
    // The alpha scale travels in two ways: apart from the tint in c24's first component, and
    // multiplied into the factor. The tint in c23 is loaded without it.
    const float c24[4] = {alphaScale, 1.0f, 1.0f, 0.0f};
    mColor factor = tint;
    factor.ScaleAlpha(alphaScale);
    LoadBlendedTransform(camera, world, 1.0f, c24, factor);
}
