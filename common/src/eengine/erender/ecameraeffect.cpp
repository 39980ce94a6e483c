/*
 * Draws full-screen overlays made of sprite layers. The effect slots call BinEffect, which may
 * scale the fade by the camera's motion and has AddToBins queue one entry per usable layer. Each
 * entry carries the effect's m_geom and the layer's index; when the bins are drawn, that geom
 * passes the entry back to DrawLayer, which finds the layer by the index and draws its quad.
 */
#include "eengine/erender/ecameraeffect.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/espritemtl.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/ecameraeffectslots.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector4.h"

using eCE = eCameraEffect;

cCLASS_NOCOPY(
    eCameraEffect, "Camera Effect", 97,
    cRecord<eCE, cObject, eCE::VERSION, eCE::VERSION, cField<&eCE::m_layers>, cField<&eCE::m_bSkipQuad>,
            cField<&eCE::m_bUseLayerMask>, cField<&eCE::m_bMotionScaled>, cField<&eCE::m_fMinScale>,
            cField<&eCE::m_fMaxScale>, cField<&eCE::m_fMoveForMax>, cField<&eCE::m_fTurnForMax>>);
cCLASS_FOREACH(eCameraEffect);
cCLASS_STARTUP(eCameraEffectGroup);

namespace {

float Lerp(float a, float b, float x) { return a + (b - a) * x; }

// x / full held to 0..1; 1 for a threshold of 0 or less once anything moves.
float Ratio(float x, float full) {
    // Keeps the division below from a zero threshold; the negated test also sends a NaN threshold
    // this way.
    if (!(full > 0.0f)) return x > 0.0f ? 1.0f : 0.0f;
    const float r = x / full;
    return r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
}

void BinEffect(cObject* effect, eCamera* camera, eCamera* screenCamera, eCameraBins* bins, float fade,
               bool timed, int order) {
    auto* e = static_cast<eCameraEffect*>(effect);  // the slots resolve only effects
    // Only timed effects follow the camera's motion; the others keep the fade they were given.
    if (timed && e->m_bMotionScaled) fade *= e->GetMotionScale(*camera);
    e->AddToBins(screenCamera, bins, fade, order);
}

}  // namespace

void eCameraEffect::InstallSlotHooks() { eCameraEffectSlots::SetEffectHooks(Type(), &BinEffect); }

void eCameraEffect::CopyFrom(const cBase* source) {
    const eCameraEffect* from = DynamicCast<eCameraEffect>(source);
    // A source of another type, or the effect itself, changes nothing. m_geom is copied apart
    // because the record doesn't list it.
    if (!from || from == this) return;
    Record::CopyFrom(*this, source);
    m_geom.CopyFrom(&from->m_geom);
}

// Speed and turn rate each pick a scale between the minimum and maximum, and the larger wins. With
// a range of 0.2 to 1.0, half the full speed and no turning give 0.6 and 0.2, so the result is
// 0.6.
float eCameraEffect::GetMotionScale(const eCamera& camera) const {
    const float move = Ratio(camera.GetVelocity().Length(), m_fMoveForMax);
    const float turn = Ratio(camera.GetTurnRate(), m_fTurnForMax);
    const float a = Lerp(m_fMinScale, m_fMaxScale, move), b = Lerp(m_fMinScale, m_fMaxScale, turn);
    return a > b ? a : b;
}

void eCameraEffect::AddToBins(eCamera* screenCamera, eCameraBins* bins, float fade, int order) {
    for (int i = 0; i < m_layers.GetSize(); ++i) {
        const eCameraEffectLayer* layer = m_layers[i];
        eSpriteMtl* material = layer ? layer->m_hMaterial.Get() : nullptr;
        if (!material) continue;
        // With the mask on, an overlay is queued only if its layer already holds something for
        // this viewport.
        if (m_bUseLayerMask && bins->GetLayerCount(layer->m_nLayer, bins->GetViewportIndex()) == 0) continue;
        eDrawInfo* entry = bins->AddScreenDrawInfo(material, material->m_pVertexShader, eDrawInfo::SF_SCREEN,
                                                   layer->m_nLayer, screenCamera, &m_geom,
                                                   static_cast<uint16_t>(i), 0.0f, 1.0f, fade);
        // The bin sort compares the texture index right after the key, so this value keeps effects
        // in slot order and layers in list order within it. Order 2 and layer 1 give 513. The
        // layer index must stay below 256 or it runs into the order's bits.
        if (entry) entry->m_nTextureIndex = static_cast<uint16_t>((order << 8) | i);
    }
}

void eCameraEffect::GetLayerRect(const eCameraEffectLayer* layer, const eMaterial* material,
                                 const eCamera& camera, float uv[4]) {
    // The whole texture, kept when there is no texture to supply its own rectangle.
    uv[0] = 0.0f, uv[1] = 0.0f, uv[2] = 1.0f, uv[3] = 1.0f;
    if (const eTexture* texture = material ? material->m_hTextures[0].Get() : nullptr)
        texture->GetTexCoordRect(uv);
    if (!layer || !layer->m_bViewportMapped) return;
    int width = 0, height = 0;
    eVideoPlatform::GetScreenSize(&width, &height);
    if (width <= 0 || height <= 0) return;
    // The viewport's share of the back buffer, which holds every viewport of a split screen.
    const eViewport& v = camera.GetViewport();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The viewport's edges as fractions of the screen. On a 640x480 screen, a lower half starting
    // at y 240 gives 0, 0.5, 1, 1, so that view shows the lower half of the image.
    const float r[4] = {static_cast<float>(v.nX) / w, static_cast<float>(v.nY) / h,
                        static_cast<float>(v.nX + v.nWidth) / w, static_cast<float>(v.nY + v.nHeight) / h};
    // Copied first, since uv is overwritten in place and the right and bottom edges still need the
    // old left and top.
    const float left = uv[0], top = uv[1], right = uv[2], bottom = uv[3];
    uv[0] = Lerp(left, right, r[0]);
    uv[1] = Lerp(top, bottom, r[1]);
    uv[2] = Lerp(left, right, r[2]);
    uv[3] = Lerp(top, bottom, r[3]);
}

void eCameraEffect::DrawLayer(const eDrawInfo& entry) const {
    eCamera* camera = entry.m_pCamera;
    if (!camera) return;
    // The entry's fade becomes the alpha byte over white: 128 gives 0x80FFFFFF.
    if (auto* material = DynamicCast<eSpriteMtl>(entry.m_pMaterial))
        material->BeginSprite(camera, mMatrix4::Identity(),
                              mColor(0x00FFFFFFu | static_cast<uint32_t>(entry.m_nFade) << 24),
                              entry.m_fAlpha);
    eVideoPlatform::SetViewport(nullptr);
    eVideoPlatform::SetViewport(&camera->GetViewport());
    if (!m_bSkipQuad) {
        float width = 0.0f, height = 0.0f;
        camera->GetFrustum().GetSize(width, height);
        // The quad is centred on the view axis and spans the frustum's full width and height.
        const float hw = width * 0.5f, hh = height * 0.5f;
        // An index past the end of the list gives no layer, and GetLayerRect then uses the
        // texture's plain rectangle.
        const eCameraEffectLayer* layer =
            entry.m_nSubIndex < m_layers.GetSize() ? m_layers[entry.m_nSubIndex] : nullptr;
        float uv[4];
        GetLayerRect(layer, entry.m_pMaterial, *camera, uv);
        eVideoPlatform::DrawScreenRect(-hw, -hh, hw, hh, mVector4(uv[0], uv[1], uv[2], uv[3]),
                                       mColor(0xFFFFFFFFu));
    }
    // Copies of the frame taken before the overlay are stale now.
    eRenderTarget::AdvanceFrame();
    eMaterial::EndCurrent();
}
