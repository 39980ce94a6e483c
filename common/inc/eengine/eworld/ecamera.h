#pragma once
// A view through which the world is culled and drawn: viewport, local and world frusta, the
// camera-to-world transform, projection and view matrices built on demand, fog and draw distance,
// the world and room it stands in, a smoothed motion estimate and its camera effects.
// Camera axes: x right, y forward, z up.

#include <cstdint>

#include "ccore/chandle.h"
#include "eengine/ebase/eviewport.h"
#include "eengine/eworld/ecameraeffectslots.h"
#include "mmath/mfrustum.h"
#include "mmath/mmatrix4.h"
#include "mmath/mmatrix44.h"
#include "mmath/mvector2.h"

class eRoom;
class eWorld;

class eCamera {
public:
    // Flags.
    static constexpr uint32_t FLAG_PIXEL_ORTHO =
        0x1;  // an orthographic frustum follows the viewport's pixels
    static constexpr uint32_t FLAG_FOG = 0x2;
    static constexpr uint32_t FLAG_DIRTY = 0x4;  // projection and view out of date
    static constexpr uint32_t FLAG_TRACKING_SUSPENDED = 0x8;
    static constexpr uint32_t FLAG_NO_NEAR_FADE = 0x10;  // read by the distance fade of dynamic geoms
    static constexpr uint32_t FLAG_NO_FAR_FADE = 0x20;
    static constexpr uint32_t FLAG_ALWAYS_VISIBLE = 0x40;
    // The lens without an engine configuration.
    static constexpr float DEFAULT_FIELD_OF_VIEW = 75.0f;
    static constexpr float DEFAULT_NEAR = 0.05f;
    static constexpr float DEFAULT_FAR = 600.0f;
    static constexpr float DEFAULT_DRAW_DISTANCE = 2048.0f;

    eCamera();
    eCamera(const eCamera&) = default;
    // The video layer forgets the camera as the one whose fog it holds.
    ~eCamera();
    // Copies every field, the effect slots as a whole.
    eCamera& operator=(const eCamera&) = default;

    // Back to the configuration's lens over the whole back buffer, identity transform, tracking
    // off, no world, fog colour white from 0 to 1000, no material override, effect slots cleared.
    void Reset();

    // The rectangle, or the whole back buffer; an empty rectangle is refused (asserting) and the
    // old one kept. With refresh the projection follows the new aspect.
    void SetViewport(const eViewport* rect, bool refresh);
    const eViewport& GetViewport() const { return m_viewport; }

    // Copies the planes, moves them to world space, marks the matrices out of date and sets the
    // distance scale (horizontal field of view over the configuration's).
    void SetFrustum(const mFrustum& frustum);
    // A perspective frustum whose wider side spans the field of view (degrees).
    void SetPerspective(float fieldOfView, float nearDist, float farDist);
    // Horizontal and vertical fields of view (degrees) of the viewport's aspect for an angle that
    // spans its wider side.
    void ComputeFieldsOfView(float fieldOfView, float nearDist, float* horizontal, float* vertical) const;
    // An orthographic frustum of the size across the wider side (or the viewport's pixels with
    // FLAG_PIXEL_ORTHO), keeping near and far.
    void SetOrthoSize(float size);
    // The larger side of the orthographic frustum; asserts that it is orthographic.
    float GetOrthoSize() const;
    // Rebuilds the frustum for a new viewport aspect.
    void RefreshProjection();
    void GetNearFar(float* nearDist, float* farDist) const;
    float GetNear() const;
    float GetFar() const;

    // The screen's orthographic camera (a copy of source when given): near 0, far 1, the viewport's
    // size or the configuration's virtual resolution, identity transform, no fog.
    void SetScreenOrtho(const eCamera* source);
    // The screen rectangle centred on the origin.
    void GetScreenRect(eViewport* out) const;

    // The new transform with the motion estimate (zeroed and suspended with trackingOff), the
    // world frustum and the room refreshed.
    void SetCameraToWorld(const mMatrix4& cameraToWorld, bool trackingOff);
    void ResumeTracking() { m_nFlags &= ~FLAG_TRACKING_SUSPENDED; }
    void SetFlags(uint32_t set, uint32_t clear) { m_nFlags = (m_nFlags & ~clear) | set; }
    uint32_t GetFlags() const { return m_nFlags; }
    // Asserts "m_pWorld == NULL" when a world is already set.
    void SetWorld(eWorld* world, eRoom* room);
    void SetRenderTarget(cHandle renderTarget) { m_renderTarget = renderTarget; }

    // Fog, for the video layer.
    void SetFog(bool enabled, uint32_t color, float start, float end);
    bool IsFogEnabled() const { return (m_nFlags & FLAG_FOG) != 0; }
    uint32_t GetFogColor() const { return m_nFogColor; }
    float GetFogStart() const { return m_fFogStart; }
    float GetFogEnd() const { return m_fFogEnd; }
    void SetDrawDistance(float distance);

    const mMatrix4& GetCameraToWorld() const { return m_cameraToWorld; }
    const mFrustum& GetFrustum() const { return m_frustum; }
    const mFrustum& GetWorldFrustum() const { return m_worldFrustum; }
    float GetDrawDistance() const { return m_fDrawDistance; }
    float GetDistanceScale() const { return m_fDistanceScale; }
    // The distance from the camera to point, for sorting: 0 for an orthographic camera.
    float GetSortDistance(const mVector3& point) const;
    // The sort distance times the distance scale (the field of view's zoom), for distance fades
    // and level choices.
    float GetScaledDistance(const mVector3& point) const { return GetSortDistance(point) * m_fDistanceScale; }
    const mVector3& GetVelocity() const { return m_velocity; }
    float GetTurnRate() const { return m_fTurnRate; }
    const mVector3& GetAmbientColor() const { return m_ambientColor; }
    void SetAmbientColor(const mVector3& color) { m_ambientColor = color; }
    eRoom* GetRoom() const { return m_pRoom; }
    // The room is going away with its pool: the next transform finds the room again.
    void ForgetRoom() { m_pRoom = nullptr; }
    eWorld* GetWorld() const { return m_pWorld; }
    eCameraEffectSlots& GetEffectSlots() { return m_effectSlots; }
    const eCameraEffectSlots& GetEffectSlots() const { return m_effectSlots; }
    cHandle GetRenderTarget() const { return m_renderTarget; }
    // The slot of the materials' override lists this camera draws with; -1 for none.
    int GetMaterialOverride() const { return m_nMaterialOverride; }
    void SetMaterialOverride(int index) { m_nMaterialOverride = index; }
    float GetWeatherAmount() const { return m_fWeatherAmount; }
    void SetWeatherAmount(float amount) { m_fWeatherAmount = amount; }
    // A second colour the game camera eases (red, green, blue), for what draws through the view.
    const mVector3& GetViewColor() const { return m_viewColor; }
    void SetViewColor(const mVector3& color) { m_viewColor = color; }
    // The model detail the game asks of this view; -1 leaves it to the models.
    int GetModelDetail() const { return m_nModelDetail; }
    void SetModelDetail(int detail) { m_nModelDetail = detail; }

    // The matrices, rebuilt first when out of date.
    const mMatrix44& GetProjection();
    const mMatrix44& GetView();
    const mMatrix44& GetViewProjection();
    // Projection (depth 0 at near, 1 at the draw distance), view (inverse transform x axis
    // matrix) and view-projection.
    void ComputeProjection();

    // The world point on the near plane under a screen position (pixels from the viewport centre).
    void ScreenToWorld(const mVector2& screen, mVector3* out);
    // The point on a screen of width x height (both 0 or more; otherwise the screen camera's size),
    // from its centre, with the undivided depth; false behind the camera or off the screen.
    bool ProjectToScreen(const mVector3& point, mVector3* out, float width, float height);

private:
    // The aspect of the viewport, width over height.
    float GetAspect() const;
    // The frustum's half extents at the near plane (perspective) or its size (orthographic).
    void GetNearExtents(float* width, float* height) const;

    uint32_t m_nFlags = FLAG_DIRTY;
    eViewport m_viewport;
    mFrustum m_frustum;
    mFrustum m_worldFrustum;
    mMatrix4 m_cameraToWorld = mMatrix4::Identity();
    mMatrix44 m_projection;
    mMatrix44 m_viewProjection;
    mMatrix44 m_view;
    float m_fDrawDistance = DEFAULT_DRAW_DISTANCE;
    float m_fDistanceScale = 1.0f;
    uint32_t m_nFogColor = 0xFFFFFFFFu;
    float m_fFogStart = 0.0f;
    float m_fFogEnd = 1000.0f;
    float m_fWeatherAmount = 1.0f;
    int32_t m_nMaterialOverride = -1;
    int32_t m_nModelDetail = -1;
    mVector3 m_viewColor = mVector3::Zero();
    mVector3 m_prevPosition = mVector3::Zero();
    mVector3 m_velocity = mVector3::Zero();
    mVector3 m_ambientColor = mVector3::Zero();
    // The previous pose's heading and pitch (x, y), for the motion estimate.
    mVector3 m_prevAngles = mVector3::Zero();
    float m_fTurnRate = 0.0f;
    // The transform's heading and pitch (x, y) once read back, and the forward direction they
    // give once the motion estimate made it: the next pose's estimate starts from both.
    mVector3 m_headingPitch = mVector3::Zero();
    mVector3 m_forward = mVector3::Zero();
    bool m_bHeadingPitchKnown = false;
    bool m_bForwardKnown = false;

    // The transform's heading and pitch into m_headingPitch, as mMatrix4::GetAngles reads them.
    void ReadHeadingPitch();
    cHandle m_renderTarget;
    eWorld* m_pWorld = nullptr;
    eRoom* m_pRoom = nullptr;
    eCameraEffectSlots m_effectSlots;
};
