#pragma once
// The camera of one viewport. It holds a stack of up to six states, each computing a pose by its
// mode (a fixed point, a point looking at an entity, a node of an entity's model, an orbit or a
// chase around an entity); every frame the states are updated from the bottom up and blended, each
// over its own blend time, into the pose of the engine view that culls and draws the viewport. A
// new state fades in, and the states under it are dropped once it has taken over. Beside the pose
// the camera eases the lens, the fog of the room it stands in and a view colour, shakes, and
// carries the viewport's interface layer. Angles are degrees (heading, pitch, roll in x, y, z);
// heading 0 looks along +y. Main thread only.

#include <cstdint>

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "eengine/eworld/ecamera.h"
#include "gcgamecore/gcgame/gccamerafilter.h"
#include "gcgamecore/gcgame/gccamerastate.h"
#include "gcgamecore/gcgame/gccameravectorfilter.h"
#include "mmath/mvector3.h"

class cBitStreamReader;
class cBitStreamWriter;
class cMemPool;
class gcEntity;
class gcUILayer;

class gcCamera {
public:
    static constexpr int MAX_STATES = 6;
    // A state pushed sooner than this after the one below waits for it.
    static constexpr int32_t PUSH_DELAY_TICKS = 300;
    // The built-in messages: a state was pushed for the entity, and the per-frame tick of the top
    // state's entity.
    static constexpr int MSG_STATE_PUSHED = 45;
    static constexpr int MSG_UPDATE = 46;

    using UpdateFunc = void (*)(gcCamera& camera, gcCameraState& state, cTime step);
    using RestartFunc = void (*)(gcCamera& camera, gcEntity* entity);

    // The interface layer comes from the installed interface (a neutral one without it).
    gcCamera();
    ~gcCamera();
    gcCamera(const gcCamera&) = delete;
    gcCamera& operator=(const gcCamera&) = delete;

    // The lens of the engine configuration (75 degrees, near 0.05 and far 600 without one), fog at
    // the draw distance, black and off, default masks and flags, and one state: mode 1 at the
    // camera's pose. The view and the interface layer are reset.
    void Init();

    // The frame's step (nothing below 1 tick): the debug free camera, the stack (unless the map is
    // paused) and the room's fog, the view's effects, the lens and the interface layer.
    void Update(cTime step);

    // The camera whose states are being updated or whose push is sending its message (the
    // innermost gcCameraScope); null otherwise.
    static gcCamera* GetCurrent();
    // Back to the state Init gives.
    void Reset() { Init(); }

    gcCameraState& GetCurrentState() { return m_states[m_nStates - 1]; }
    // The top state's mode and the entity its tracker follows (null when none or gone).
    int GetTopMode() const { return m_states[m_nStates - 1].m_nMode; }
    gcEntity* GetTopTarget() const { return m_states[m_nStates - 1].m_target.GetEntity(); }
    // The top state follows the entity in a tracking mode (4 and above).
    bool TargetsEntity(const gcEntity* entity) const;
    const gcCameraState& GetState(int index) const { return m_states[index]; }
    int GetNumStates() const { return m_nStates; }
    eCamera& GetView() { return m_view; }
    gcUILayer& GetUI() { return *m_pUI; }
    cHandleT<gcEntity> GetOverrideTarget() const { return m_hOverrideTarget; }
    const mVector3& GetPosition() const { return m_vPosition; }
    const mVector3& GetAngles() const { return m_vAngles; }
    // The view forgets its room when it lies in the pool; then the interface layer's own reset.
    void OnPoolReset(cMemPool* pool, uint32_t mask);

    // Returns the state to fill for a new state of the mode: with a blend of 0 ticks or less the
    // stack is replaced; a full stack merges its two oldest states first. Sends message 45 to the
    // addressee (the override target, else the entity) when it resolves.
    gcCameraState& PushState(int mode, cTime blend, gcEntity* entity);
    // Mode 1: a fixed pose.
    void LookFromPoint(cTime blend, const mVector3& position, const mVector3& angles);
    // Mode 2: a fixed position turning toward the entity.
    void LookFromPointAtEntity(cTime blend, const mVector3& position, gcEntity* entity);
    // Mode 3: the pose of a node of the entity's model (-1 when either is missing).
    void LookFromEntityNode(cTime blend, gcEntity* entity, const char* node, bool pullBack);
    // Mode 5: an orbit around the entity.
    void OrbitEntity(cTime blend, gcEntity* entity);
    // Mode 6: a chase behind the moving entity.
    void ChaseEntity(cTime blend, gcEntity* entity);
    // The followed entity moved at once: the top state alone remains, and an orbit or chase starts
    // again on its entity without a blend.
    void Snap();

    void SetOrtho(bool ortho);
    bool IsOrtho() const { return m_bOrtho; }
    // Perspective, with the field of view eased to the target over the time.
    void SetFieldOfView(float fieldOfView, cTime time);
    // Orthographic, with the size eased to the target over the time.
    void SetOrthoSize(float size, cTime time);
    // The view colour (packed 0xAARRGGBB; red, green and blue used) eased over the time.
    void SetViewColor(uint32_t color, cTime time);
    // The view keeps its near and draw distances and takes the far distance.
    void SetFarDistance(float distance);
    void SetSweepMask(uint32_t mask) { m_nSweepMask = mask; }
    void SetObstacleMask(uint32_t mask) { m_nObstacleMask = mask; }
    uint32_t GetSweepMask() const { return m_nSweepMask; }
    uint32_t GetObstacleMask() const { return m_nObstacleMask; }
    void SetScriptLock(bool locked) { m_bScriptLock = locked; }
    bool IsScriptLocked() const { return m_bScriptLock; }
    void SetOverrideTarget(gcEntity* entity);
    // shake = min(shake + amount, 1), used by the next update.
    void AddShake(float amount);
    // View flags 16 and 32 (no near or far fade) on or off; the model detail; both go to the view.
    void SetViewFlags(uint32_t set, uint32_t clear) { m_view.SetFlags(set & FADE_FLAGS, clear & FADE_FLAGS); }
    void SetModelDetail(int detail) { m_view.SetModelDetail(detail); }

    // A sphere sweep of the radius from a point toward another through the view's world, ignoring
    // the entity's geometry and its parents'; on a hit to becomes where the sphere stops, normal
    // (when given) the hit's normal, and the answer is true. A zero mask never hits.
    bool Sweep(gcEntity* entity, uint32_t mask, const mVector3& from, mVector3& to, float radius,
               uint32_t flags, mVector3* normal);
    // The largest of the view's near distance, the near plane's half diagonal and the minimum.
    float GetClipRadius(float minimum) const;
    // Every state below the top follows the bottom state's entity and node in a tracking mode.
    bool IsSameTarget() const;

    // The camera's state for a peer; ReadNetState takes it (one state, applied at once) or, for a
    // mode outside 1..6 or a non-finite float, refuses it and keeps the camera as it was.
    bool WriteNetState(cBitStreamWriter& stream) const;
    bool ReadNetState(cBitStreamReader& stream);

    // The blend of two states at the upper one's fraction (the upper one keeps its angle turns);
    // near is the view's near distance.
    static gcCameraState BlendStates(const gcCameraState& lower, gcCameraState& upper, float nearDist);
    // BlendStates' fraction t of the upper state (1 for a blend time of 0 or less), whether it
    // blends in world space (no entity, or not in target space), and its world-space pose.
    static float BlendFraction(const gcCameraState& upper);
    static bool BlendsInWorldSpace(const gcCameraState& upper);
    static void BlendPose(const mVector3& position, const mVector3& angles, gcCameraState& upper, float t,
                          mVector3& outPosition, mVector3& outAngles);
    // Angles from from to to at t, the heading and roll turns kept in delta from frame to frame.
    static mVector3 AngleLerp(const mVector3& from, const mVector3& to, mVector3& delta, float t);
    // The forward direction of heading and pitch: (-cos p sin h, cos p cos h, sin p).
    static mVector3 Forward(float heading, float pitch);

#if !defined(KG_FINAL)
    // The debug free camera is on; it flies or rests (one choice for every camera).
    bool IsDebugCameraActive() const { return m_bDebugCamera; }
    static bool IsDebugCameraFlying() { return s_bDebugFlying; }
    // The free camera's readout line: "Camera[F|R]: Pos[...] HPR[...]".
    static const char* GetDebugReadout();
#endif

private:
    static constexpr uint32_t FADE_FLAGS = eCamera::FLAG_NO_NEAR_FADE | eCamera::FLAG_NO_FAR_FADE;

    static const UpdateFunc s_Update[gcCameraState::NUM_MODES];
    static const RestartFunc s_Restart[gcCameraState::NUM_MODES];

    void ResetStack();
    // The states from the bottom up, blended into the camera's pose.
    void UpdateStates(cTime step);
    void ApplyShake(mVector3& angles);
    // posed: this update handed the view its pose, which transformed the view's frustum afresh.
    void UpdateLens(float dt, bool posed);
    // The view's projection for the field of view, unless the view already holds the one the
    // same lens made.
    void ApplyPerspective(bool posed);
    void ApplyEnvironment();
    void UpdateEnvironment(float dt, bool roomChanged);
    void ApplyPose(bool immediate);
    // Message 45 or 46 to the addressee of the entity; nothing when neither resolves.
    void SendMessage(gcEntity* entity, int message, float param1);
    // The top state when it has the mode and the request would not shorten its blend.
    const gcCameraState* FindRepeat(int mode, cTime blend) const;
#if !defined(KG_FINAL)
    bool UpdateDebugCamera(cTime step);
#endif

    mVector3 m_vPosition = mVector3::Zero();
    mVector3 m_vAngles = mVector3::Zero();
    int32_t m_nStates = 0;
    gcCameraState m_states[MAX_STATES];
    uint32_t m_nSweepMask = ~0u;
    uint32_t m_nObstacleMask = ~0u;
    float m_fShake = 0.0f;
    gcCameraFilter m_fieldOfView;
    gcCameraFilter m_orthoSize;
    gcCameraFilter m_fogStart;
    gcCameraFilter m_fogEnd;
    gcCameraVectorFilter m_fogColor;
    gcCameraFilter m_fogAmount;
    gcCameraVectorFilter m_viewColor;
    bool m_bDebugCamera = false;
    bool m_bScriptLock = false;
    bool m_bOrtho = false;
    bool m_bSnapPending = false;
    eCamera m_view;
    cHandleT<gcEntity> m_hOverrideTarget;
    // Owned; never null.
    gcUILayer* m_pUI;
#if !defined(KG_FINAL)
    static inline bool s_bDebugFlying = false;
    mVector3 m_vDebugPosition = mVector3::Zero();
    mVector3 m_vDebugAngles = mVector3::Zero();
#endif
    // What the last perspective was made from, and the frustum it gave the view.
    struct tLens {
        float fFieldOfView = 0.0f, fNear = 0.0f, fFar = 0.0f, fConfigFieldOfView = 0.0f;
        int nWidth = 0, nHeight = 0;
        mFrustum frustum;
        bool bValid = false;
    } m_lens;
    // UpdateStates' blend so far when it is a whole state (after a blend in target space), kept
    // here so that a frame without one does not build it.
    gcCameraState m_blend;

    friend struct gcCameraModes;
};
