// The sprite filter's drawing: one screen quad into the target through a camera of its size.
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/espritefilter.h"
#include "eengine/erender/espritemtl.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector4.h"

// The caller's camera does not shape the quad. It is required because its transforms and fog are
// put back at the end.
void eSpriteFilter::Apply(cHandle output, eCamera* camera, eWorld* world) {
    if (!camera) return;
    eRenderTarget* target = ResolveOutput(output);
    eSpriteMtl* material = m_hMaterial.Get();
    // Everything that can fail is checked before Select, so no early return leaves the target
    // selected.
    if (!target || !material) return;
    target->Select(output, m_bClear, false, m_clearColor.GetPacked(), nullptr);
    // Half sizes centre the view on the origin with one unit to a pixel: a 256 x 128 target spans
    // -128 to 128 and -64 to 64, just what the rectangle below covers.
    const float hw = static_cast<float>(target->m_nWidth) * 0.5f;
    const float hh = static_cast<float>(target->m_nHeight) * 0.5f;
    eCamera screen;
    mFrustum frustum;
    frustum.SetOrtho(0.0f, 1.0f, -hw, hw, hh, -hh);
    screen.SetFrustum(frustum);
    eVideoPlatform::SetTransforms(&screen);
    // Fog is switched off so that it cannot tint the quad; the camera's fog returns after the
    // drawing.
    eVideoPlatform::SetFog(nullptr);
    material->Select(&screen, world);
    material->BeginSprite(&screen, mMatrix4::Identity(), mColor(0xFFFFFFFFu), 1.0f);
    if (material->m_pVertexShader) eVertexShader::Set(&screen, material->m_pVertexShader);
    eVideoPlatform::SetColorWriteAlpha(m_bWriteAlpha, false);
    // The whole texture is the default, and a texture may replace it with its own rectangle.
    float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (const eTexture* texture = material->m_hTextures[0].Get()) texture->GetTexCoordRect(uv);
    eVideoPlatform::DrawScreenRect(-hw, -hh, hw, hh, mVector4(uv[0], uv[1], uv[2], uv[3]),
                                   mColor(0xFFFFFFFFu));
    // The former target returns before the camera's transforms are loaded again.
    target->Deselect();
    eVideoPlatform::SetTransforms(camera);
    eVideoPlatform::SetFog(camera);
    // The material and vertex shader were set here outside the bins' drawing, so what it remembers
    // as current no longer holds. Without both calls it could skip setup that the next draw needs.
    eCameraBinsDraw::InvalidateKey();
    eCameraBinsDraw::InvalidateVertexShader();
}
