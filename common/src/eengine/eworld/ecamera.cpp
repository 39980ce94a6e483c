/*
 * Keeps a camera's pose, frustum, viewport and fog and derives its view and projection matrices. A
 * new frustum, pose or draw distance sets FLAG_DIRTY, and the matrix getters recompute the three
 * matrices together on the next request. The viewport's aspect feeds the fields of view and the
 * orthographic size, so a valid viewport has to be in place before either is set. SetCameraToWorld
 * also estimates velocity and turn rate from one pose to the next.
 */
#include "eengine/eworld/ecamera.h"

#include <cmath>

#include <cstddef>

#include "ccore/cassert.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/ebase/evideoslots.h"
#include "eengine/eworld/eworld.h"
#include "mmath/mscalar.h"

namespace {

// The camera's forward axis +y goes to -z and its up axis +z to +y; built once at start-up.
mMatrix44 MakeAxes() {
    mMatrix44 a(mVector3(1.0f, 0.0f, 0.0f), mVector3(0.0f, 0.0f, -1.0f), mVector3(0.0f, 1.0f, 0.0f),
                mVector3(0.0f, 0.0f, 0.0f));
    a[3].w = 1.0f;
    return a;
}
const mMatrix44 AXES = MakeAxes();

mMatrix44 ZeroMatrix() {
    const mVector3 zero = mVector3::Zero();
    return mMatrix44(zero, zero, zero, zero);
}

// The screen size a configuration with virtual resolution asks for, fitted to the viewport when asked.
void VirtualScreenSize(const eConfigBase& config, int* width, int* height) {
    int virtualWidth = 0, virtualHeight = 0;
    config.GetResolution(&virtualWidth, &virtualHeight);
    if (config.m_bFitAspect) {
        eVideoSlots::FitAspect(virtualWidth, virtualHeight, width, height);
        return;
    }
    *width = virtualWidth;
    *height = virtualHeight;
}

}  // namespace

eCamera::eCamera() { Reset(); }

eCamera::~eCamera() { eVideoSlots::OnCameraGone(this); }

void eCamera::Reset() {
    const eConfigBase* config = eConfigBase::Instance();
    m_nFlags = FLAG_DIRTY;
    m_fDrawDistance = config ? config->m_fDrawDistance : DEFAULT_DRAW_DISTANCE;
    m_fDistanceScale = 1.0f;
    m_nFogColor = 0xFFFFFFFFu;
    m_fFogStart = 0.0f;
    m_fFogEnd = 1000.0f;
    m_fWeatherAmount = 1.0f;
    m_nMaterialOverride = -1;
    m_nModelDetail = -1;
    m_viewColor = mVector3::Zero();
    m_fTurnRate = 0.0f;
    m_velocity = mVector3::Zero();
    m_ambientColor = mVector3::Zero();
    // Cleared before SetCameraToWorld below, which would otherwise look for a room in the old
    // world.
    m_pWorld = nullptr;
    m_pRoom = nullptr;
    // Comes before SetPerspective, which takes its aspect from the viewport. No refresh is needed,
    // as the frustum is replaced right after.
    SetViewport(nullptr, false);
    if (config)
        SetPerspective(config->m_fFieldOfView, config->m_fNearDistance, config->m_fFarDistance);
    else
        SetPerspective(DEFAULT_FIELD_OF_VIEW, DEFAULT_NEAR, DEFAULT_FAR);
    SetCameraToWorld(mMatrix4::Identity(), true);
    m_effectSlots.ClearSlots();
}

// A null rect stands for the whole screen. Without refresh the frustum keeps the old aspect until
// it is set again.
void eCamera::SetViewport(const eViewport* rect, bool refresh) {
    eViewport viewport;
    if (rect)
        viewport = *rect;
    else
        eVideoSlots::GetScreenSize(&viewport.nWidth, &viewport.nHeight);
    cASSERTEXPR(viewport.nWidth > 0 && viewport.nHeight > 0,
                "m_viewport.nWidth > 0 && m_viewport.nHeight > 0", nullptr);
    // An empty rectangle has no aspect; the old one stays.
    if (viewport.nWidth <= 0 || viewport.nHeight <= 0) return;
    m_viewport = viewport;
    if (refresh) RefreshProjection();
}

// The division relies on SetViewport turning away empty rectangles.
float eCamera::GetAspect() const {
    return static_cast<float>(m_viewport.nWidth) / static_cast<float>(m_viewport.nHeight);
}

void eCamera::SetFrustum(const mFrustum& frustum) {
    m_frustum = frustum;
    m_worldFrustum.Transform(m_frustum, m_cameraToWorld);
    m_nFlags |= FLAG_DIRTY;
    const eConfigBase* config = eConfigBase::Instance();
    // The scale is the horizontal field of view relative to the configured one, so half the
    // configured angle gives 0.5. It stays 1 for an orthographic frustum, without a configuration,
    // or with a configured angle of 0, which would divide by zero.
    m_fDistanceScale = 1.0f;
    if (m_frustum.IsOrtho() || !config || config->m_fFieldOfView == 0.0f) return;
    float horizontal, vertical;
    m_frustum.GetFieldOfView(horizontal, vertical);
    m_fDistanceScale = horizontal / config->m_fFieldOfView;
}

void eCamera::SetPerspective(float fieldOfView, float nearDist, float farDist) {
    float horizontal, vertical;
    ComputeFieldsOfView(fieldOfView, nearDist, &horizontal, &vertical);
    mFrustum frustum;
    frustum.SetPerspective(horizontal, vertical, nearDist, farDist);
    SetFrustum(frustum);
}

// The angle given belongs to the longer side of the viewport, and the other follows through the
// tangent of its half. With 90 degrees and an aspect of 2 the vertical angle is 2 * atan(1 / 2),
// about 53 degrees.
void eCamera::ComputeFieldsOfView(float fieldOfView, float, float* horizontal, float* vertical) const {
    float aspect = GetAspect();
    if (aspect > 1.0f) {
        *horizontal = fieldOfView;
        *vertical = 2.0f * mAtan(mTan(fieldOfView * 0.5f) / aspect);
    } else {
        *vertical = fieldOfView;
        *horizontal = 2.0f * mAtan(aspect * mTan(fieldOfView * 0.5f));
    }
}

// size is the longer side of the view: 10 at an aspect of 2 gives 10 by 5. With FLAG_PIXEL_ORTHO
// it is ignored and one unit is one viewport pixel.
void eCamera::SetOrthoSize(float size) {
    float width, height;
    if (m_nFlags & FLAG_PIXEL_ORTHO) {
        width = static_cast<float>(m_viewport.nWidth);
        height = static_cast<float>(m_viewport.nHeight);
    } else if (GetAspect() > 1.0f) {
        width = size;
        height = size / GetAspect();
    } else {
        height = size;
        width = size * GetAspect();
    }
    mFrustum frustum;
    // GetNear and GetFar still read the current frustum here, so its near and far distances carry
    // over.
    frustum.SetOrtho(GetNear(), GetFar(), -width * 0.5f, width * 0.5f, height * 0.5f, -height * 0.5f);
    SetFrustum(frustum);
}

// An orthographic camera gives 0 for each point, so this distance puts them in no order.
float eCamera::GetSortDistance(const mVector3& point) const {
    if (m_frustum.IsOrtho()) return 0.0f;
    return mVector3::Distance(m_cameraToWorld.m_pos, point);
}

float eCamera::GetOrthoSize() const {
    cASSERTEXPR(m_frustum.IsOrtho(), "m_frustum.IsOrtho( )", nullptr);
    float width, height;
    m_frustum.GetSize(width, height);
    return width > height ? width : height;
}

// Fits the frustum to the current aspect and keeps its size. The larger angle, or the longer side
// in orthographic mode, is the one that was originally asked for, so it is read back and goes
// through the same calculation again, even when the viewport has turned from wide to tall.
void eCamera::RefreshProjection() {
    if (m_frustum.IsOrtho()) {
        SetOrthoSize(GetOrthoSize());
        return;
    }
    float horizontal, vertical;
    m_frustum.GetFieldOfView(horizontal, vertical);
    float nearDist = GetNear(), farDist = GetFar();
    ComputeFieldsOfView(horizontal > vertical ? horizontal : vertical, nearDist, &horizontal, &vertical);
    mFrustum frustum;
    frustum.SetPerspective(horizontal, vertical, nearDist, farDist);
    SetFrustum(frustum);
}

void eCamera::GetNearFar(float* nearDist, float* farDist) const {
    *nearDist = GetNear();
    *farDist = GetFar();
}

float eCamera::GetNear() const { return m_frustum.GetPlane(mFrustum::PLANE_NEAR).GetD(); }

// The far plane holds its distance negated, which is also how ComputeProjection puts the draw
// distance there.
float eCamera::GetFar() const { return -m_frustum.GetPlane(mFrustum::PLANE_FAR).GetD(); }

// Makes this a flat camera centred on the origin, one unit to a pixel of the viewport or of the
// virtual resolution: 1280 by 720 spans -640 to 640 and -360 to 360. A source is copied whole
// first, and then its frustum and pose are replaced; with null the camera's own state is used.
void eCamera::SetScreenOrtho(const eCamera* source) {
    if (source) *this = *source;
    int width = m_viewport.nWidth, height = m_viewport.nHeight;
    const eConfigBase* config = eConfigBase::Instance();
    if (!(m_nFlags & FLAG_PIXEL_ORTHO) && config && config->m_bUseVirtualResolution)
        VirtualScreenSize(*config, &width, &height);
    float w = static_cast<float>(width), h = static_cast<float>(height);
    mFrustum frustum;
    frustum.SetOrtho(0.0f, 1.0f, -w * 0.5f, w * 0.5f, h * 0.5f, -h * 0.5f);
    SetFrustum(frustum);
    SetCameraToWorld(mMatrix4::Identity(), true);
    m_nFlags &= ~FLAG_FOG;
}

// The rectangle is centred on the origin, so a size of 640 by 480 gives a corner at -320, -240.
void eCamera::GetScreenRect(eViewport* out) const {
    const eConfigBase* config = eConfigBase::Instance();
    int width, height;
    if (config && config->m_bUseVirtualResolution && config->m_bFitAspect && config->m_bVirtualScreenRect) {
        config->GetResolution(&width, &height);
    } else {
        float w, h;
        m_frustum.GetSize(w, h);
        width = static_cast<int>(w);
        height = static_cast<int>(h);
    }
    *out = eViewport{-width / 2, -height / 2, width, height};
}

void eCamera::ReadHeadingPitch() {
    // SetCameraToWorld drops this cache when it replaces the pose; a change to m_cameraToWorld by
    // another way would leave old angles here.
    if (m_bHeadingPitchKnown) return;
    // The forward row's, as GetAngles reads them; the motion estimate needs no roll.
    m_cameraToWorld[1].GetHeadingPitch(m_headingPitch.x, m_headingPitch.y);
    m_bHeadingPitchKnown = true;
}

void eCamera::SetCameraToWorld(const mMatrix4& cameraToWorld, bool trackingOff) {
    // The old pose's heading, pitch and forward direction, read back when the last pose was
    // tracked.
    ReadHeadingPitch();
    m_prevAngles.x = m_headingPitch.x;
    m_prevAngles.y = m_headingPitch.y;
    const bool forwardKnown = m_bForwardKnown;
    // The cached angles belong to the old pose and are saved by now; dropping the flag makes the
    // later ReadHeadingPitch read the new pose.
    m_bHeadingPitchKnown = false;
    m_bForwardKnown = false;
    m_prevPosition = m_cameraToWorld.m_pos;
    m_cameraToWorld = cameraToWorld;
    m_worldFrustum.Transform(m_frustum, m_cameraToWorld);
    // A jump must not count as motion, so both estimates restart from zero. The flag outlives this
    // call, and later poses skip the estimate as long as it is set.
    if (trackingOff || (m_nFlags & FLAG_TRACKING_SUSPENDED)) {
        m_velocity = mVector3::Zero();
        m_fTurnRate = 0.0f;
        m_nFlags |= FLAG_TRACKING_SUSPENDED;
    } else {
        mVector3 delta;
        delta.Sub(m_cameraToWorld.m_pos, m_prevPosition);
        // Velocity is a running average of the movement per call, not per second. From rest, a
        // step of 10 units gives 2 and a second one 0.8 * 2 + 2 = 3.6.
        m_velocity.Scale(0.8f);
        m_velocity.AddScaled(delta, 0.2f);
        mVector3 before = m_forward;
        // m_forward matches the old pose just when the previous call tracked it; otherwise the
        // direction is rebuilt from the saved angles.
        if (!forwardKnown) before.SetHeadingPitch(m_prevAngles.x, m_prevAngles.y);
        ReadHeadingPitch();
        mVector3 after;
        after.SetHeadingPitch(m_headingPitch.x, m_headingPitch.y);
        // before.Dot(after) summed lane by lane in the same order, from the lanes just made: a
        // vector load of them would wait for their stores.
        const float dot = before.x * after.x + before.y * after.y + before.z * after.z;
        m_forward.Set(after.x, after.y, after.z);
        m_bForwardKnown = true;
        // The arc cosine gives the angle between the two directions, and the newest turn weighs
        // most. From rest, a turn of 0.4 gives 0.3, and the same turn again 0.375.
        m_fTurnRate = 0.25f * m_fTurnRate + 0.75f * mAcos(dot);
    }
    if (m_pWorld) m_pRoom = m_pWorld->FindRoom(m_pRoom, m_cameraToWorld.m_pos);
    m_nFlags |= FLAG_DIRTY;
}

void eCamera::SetWorld(eWorld* world, eRoom* room) {
    if (m_pWorld) cASSERT(m_pWorld == NULL);
    m_pWorld = world;
    m_pRoom = room;
}

void eCamera::SetFog(bool enabled, uint32_t color, float start, float end) {
    m_nFlags = enabled ? m_nFlags | FLAG_FOG : m_nFlags & ~FLAG_FOG;
    m_nFogColor = color;
    m_fFogStart = start;
    m_fFogEnd = end;
}

void eCamera::SetDrawDistance(float distance) {
    m_fDrawDistance = distance;
    m_nFlags |= FLAG_DIRTY;
}

// The reference leads to the cached member, so what it shows changes with the first recompute
// after the camera has changed.
const mMatrix44& eCamera::GetProjection() {
    if (m_nFlags & FLAG_DIRTY) ComputeProjection();
    return m_projection;
}

const mMatrix44& eCamera::GetView() {
    if (m_nFlags & FLAG_DIRTY) ComputeProjection();
    return m_view;
}

const mMatrix44& eCamera::GetViewProjection() {
    if (m_nFlags & FLAG_DIRTY) ComputeProjection();
    return m_viewProjection;
}

void eCamera::ComputeProjection() {
    mFrustum frustum = m_frustum;
    bool ortho = frustum.IsOrtho();
    // The projection ends at the draw distance, not at the frustum's own far plane. The change is
    // made to a local copy, so GetFar and the stored frustum keep their value.
    if (!ortho) frustum.GetPlane(mFrustum::PLANE_FAR).SetD(-m_fDrawDistance);
    float n, f, l, r, t, b;
    if (ortho)
        frustum.GetOrtho(n, f, l, r, t, b);
    else
        frustum.GetPerspective(n, f, l, r, t, b);
    mMatrix44 p = ZeroMatrix();
    if (ortho) {
        p[0].x = 2.0f / (r - l);
        p[1].y = 2.0f / (t - b);
        // Depth runs from 0 at a view z of -n to 1 at -f, the same range the perspective branch
        // reaches after its divide.
        p[2].z = -1.0f / (f - n);
        p[3].x = -(r + l) / (r - l);
        p[3].y = -(t + b) / (t - b);
        p[3].z = -n / (f - n);
        p[3].w = 1.0f;
    } else {
        p[0].x = 2.0f * n / (r - l);
        p[1].y = 2.0f * n / (t - b);
        p[2].x = (r + l) / (r - l);
        p[2].y = (t + b) / (t - b);
        p[2].z = -f / (f - n);
        // Makes clip w the distance in front of the camera, -z. With n 1 and f 101, a point at z
        // -1 gets clip z 1.01 - 1.01 = 0, and one at z -101 gets 102.01 - 1.01 = 101, which
        // divided by w 101 is 1.
        p[2].w = -1.0f;
        p[3].z = -n * f / (f - n);
    }
    m_projection = p;
    mMatrix4 inverse;
    inverse.SetInverse(m_cameraToWorld);
    // Points are row vectors, so the left factor applies first: world to camera, then the change
    // of axes, then the projection.
    m_view.SetMultiply(mMatrix44(inverse), AXES);
    m_viewProjection.SetMultiply(m_view, m_projection);
    m_nFlags &= ~FLAG_DIRTY;
}

// An orthographic frustum gives its full width and height here, a perspective one half of them.
// ScreenToWorld depends on this and divides by the full or the half viewport to match.
void eCamera::GetNearExtents(float* width, float* height) const {
    float n, f, l, r, t, b;
    if (m_frustum.IsOrtho()) {
        m_frustum.GetSize(*width, *height);
        return;
    }
    m_frustum.GetPerspective(n, f, l, r, t, b);
    *width = (r - l) * 0.5f;
    *height = (t - b) * 0.5f;
}

// Takes pixels measured from the centre of the viewport and gives the world point on the near
// plane. With a perspective view 800 pixels wide and a half extent of 0.5, screen x 400 gives 400
// * 0.5 / 400 = 0.5, the right edge.
void eCamera::ScreenToWorld(const mVector2& screen, mVector3* out) {
    float extentX, extentY, x, y;
    GetNearExtents(&extentX, &extentY);
    if (m_frustum.IsOrtho()) {
        x = screen.x * extentX / static_cast<float>(m_viewport.nWidth);
        y = screen.y * extentY / static_cast<float>(m_viewport.nHeight);
    } else {
        // Half the viewport in whole pixels.
        x = screen.x * extentX / static_cast<float>(m_viewport.nWidth / 2);
        y = screen.y * extentY / static_cast<float>(m_viewport.nHeight / 2);
    }
    const mMatrix4& m = m_cameraToWorld;
    out->Set(m.m_pos);
    out->AddScaled(m.m_rows[0], x);
    out->AddScaled(m.m_rows[2], y);
    out->AddScaled(m.m_rows[1], GetNear());
}

// Writes pixels from the centre to x and y, and the clip depth before the divide to z. The result
// tells whether the point is in front of the camera and within the given size; out is filled in
// either case. A negative width or height asks for the size of the screen camera.
bool eCamera::ProjectToScreen(const mVector3& point, mVector3* out, float width, float height) {
    const mMatrix44& m = GetViewProjection();
    float clip[4];
    for (int j = 0; j < 4; ++j) {
        // Element j of each of the four rows, with the point's own w taken as 1, which adds
        // column[12] unscaled.
        const float* column = m.Floats() + j;
        clip[j] = point.x * column[0] + point.y * column[4] + point.z * column[8] + column[12];
    }
    if (width < 0.0f || height < 0.0f) {
        // A temporary copy is switched to the screen view, so this camera's own frustum and pose
        // stay as they are.
        eCamera screen;
        screen.SetScreenOrtho(this);
        screen.m_frustum.GetSize(width, height);
    }
    float inverseW = 1.0f / clip[3];
    out->Set(clip[0] * inverseW * width * 0.5f, clip[1] * inverseW * height * 0.5f, clip[2]);
    // A negative w means the point is behind the camera; the divide mirrors it, and it could still
    // pass the bounds test below.
    if (inverseW < 0.0f) return false;
    return std::fabs(out->x) <= width * 0.5f && std::fabs(out->y) <= height * 0.5f;
}
