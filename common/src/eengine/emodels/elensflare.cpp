/*
 * Draws a lens flare as a row of sprites along the line from a light's place on screen through the
 * screen centre. Draw projects the source with the world camera, casts a ray towards it to see
 * whether something blocks it, then draws each sprite through the screen camera. Brightness falls
 * as the light moves away from the centre, and one intensity is shared by all sprites of the
 * flare.
 */
#include "eengine/emodels/elensflare.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cnumeric.h"
#include "ccore/crecord.h"
#include "eengine/emodels/eraycast.h"
#include "eengine/emodels/esprite.h"
#include "eengine/eworld/ecamera.h"
#include "mmath/mmatrix4.h"
#include "mmath/mscalar.h"

using eLF = eLensFlare;

cCLASS(eLensFlare, "Lens Flare", 411,
       cRecord<eLF, cObject, eLF::VERSION, eLF::VERSION, cField<&eLF::m_sprites>,
               cOnRead<&eLF::DropEmptyImages>, cField<&eLF::m_collisionMask>>);
cCLASS_FOREACH(eLensFlare);
cCLASS_STARTUP(eLensFlareGroup);

void eLensFlare::DropEmptyImages() {
    // Runs backwards because RemoveAt moves later entries down; going forwards would skip the one
    // after each removal.
    for (int i = m_sprites.GetSize() - 1; i >= 0; --i)
        if (!m_sprites[i]) m_sprites.RemoveAt(i);
}

bool eLensFlare::IsOccluded(eWorld* world, const mVector3& from, const mVector3& direction,
                            float length) const {
    // With no world or no length there is nothing to hit, so the flare counts as visible.
    if (!world || length <= 0.0f) return false;
    mVector3 to;
    to.SetAddScaled(from, direction, length);
    // Any hit hides the flare, so the first one found will do.
    eRayCast cast(from, to, m_collisionMask.Get(), true);
    return cast.RayCast(world, nullptr);
}

// Returns false, leaving place and intensity unset, when the source cannot be projected.
bool eLensFlare::Project(eCamera* camera, const eCamera& screenCamera, const mVector3& source,
                         mVector2& place, float& intensity) {
    mVector3 projected;
    if (!camera || !camera->ProjectToScreen(source, &projected, -1.0f, -1.0f)) return false;
    place = mVector2(projected.x, projected.y);
    float width = 0.0f, height = 0.0f;
    screenCamera.GetFrustum().GetSize(width, height);
    const float h = Min(width * 0.5f, height * 0.5f);
    const float r = mSqrt(place.x * place.x + place.y * place.y);
    // Intensity is 1 at the centre and 0 from half the shorter side outwards: for 800 by 600, a
    // light 150 from the centre gets 1 - 150 / 300 = 0.5. Testing h > r first also avoids dividing
    // by a zero h.
    intensity = h > r ? 1.0f - r / h : 0.0f;
    return true;
}

// Offset 1 puts the image on the light, 0 on the screen centre, and -1 on the opposite side.
mVector2 eLensFlare::GetImageCentre(const eLensFlareSprite& image, const mVector2& place) {
    // u x (offset x r) is the place times the offset, with no direction needed at the centre.
    return mVector2(place.x * image.m_fOffset, place.y * image.m_fOffset);
}

// The angle grows with the horizontal distance from the centre: at width 800, x = 200 gives half
// of m_fRotation and x = -200 minus half.
float eLensFlare::GetImageAngle(const eLensFlareSprite& image, const mVector2& centre, float screenWidth) {
    if (!(image.m_nFlags & eLensFlareSprite::FLAG_ROTATE) || screenWidth <= 0.0f) return 0.0f;
    return centre.x / (screenWidth * 0.5f) * image.m_fRotation;
}

void eLensFlare::Draw(eWorld* world, eCamera* camera, eCamera* screenCamera, const mVector3& source,
                      const mVector3& direction) {
    if (m_sprites.GetSize() == 0 || !camera || !screenCamera) return;
    const mVector3& eye = camera->GetCameraToWorld().m_pos;
    const float distance = mVector3::Distance(eye, source);
    mVector2 place;
    float intensity = 0.0f;
    if (!Project(camera, *screenCamera, source, place, intensity)) return;
    mVector3 from, back;
    // The ray runs against direction, so direction must point from the light towards the viewer.
    // It starts RAY_START away from the eye rather than at it.
    from.SetAddScaled(eye, direction, -RAY_START);
    back.Negate(direction);
    if (IsOccluded(world, from, back, distance) || intensity <= 0.0f) return;
    float width = 0.0f, height = 0.0f;
    screenCamera->GetFrustum().GetSize(width, height);
    for (int i = 0; i < m_sprites.GetSize(); ++i) {
        const eLensFlareSprite* image = m_sprites[i];
        eSprite* sprite = image ? image->GetSprite() : nullptr;
        if (!sprite) continue;
        const mVector2 centre = GetImageCentre(*image, place);
        // BuildTransform is given a corner, so half the sprite's size is taken off the centre.
        const mVector2 corner(centre.x - sprite->m_vSize.x * 0.5f, centre.y - sprite->m_vSize.y * 0.5f);
        mMatrix4 transform;
        eSprite::BuildTransform(corner, sprite->m_vSize, GetImageAngle(*image, centre, width),
                                image->m_fScale, nullptr, &transform);
        sprite->Draw(screenCamera, transform, &sprite->m_vSize, intensity, 1.0f);
    }
}
