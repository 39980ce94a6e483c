#pragma once
// The base of the controllers that move an entity: one per controller template of the entity's
// template, of which one at a time is the entity's primary controller. Owned by its entity. It
// holds the two state machines' run states, the animation configuration that plays and the one
// requested next, a smoothed speed scale and the controller's replication group.
//
// Type "gcEntityController", "Entity Controller", id 153, parent cNamed; abstract, registered
// without a creator (each concrete controller has an id of its own). Record, version 1 only: the
// cNamed block.

#include <cstdint>

#include "ccore/cnamed.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcnet/gcreplicationgroup.h"
#include "gcgamecore/gcscript/gcstateinfo.h"
#include "mmath/mvector2.h"
#include "mmath/mvector3.h"

template <class T>
class cBaseArray;
class cBitStreamReader;
class cBitStreamWriter;
class gcEntity;
class gcEntityAnimationConfig;
class gcEntityAnimationConfigSet;
class gcEntityAttack;
class gcEntityAttackState;
class gcEntityControllerTemplate;
class gcEvent;
class gcReplication;
class ePath;
class eNavPosition;
class mMatrix4;

class gcEntityController : public cNamed {
public:
    using TypeWithoutCreator = gcEntityController;
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t TYPE_ALIGN = 4;
    // m_nControllerFlags: the entity is moved by a physics controller of its model.
    static constexpr uint8_t CF_PHYSICS_DRIVEN = 0x1;
    // The low-level and the high-level state machine's run state.
    static constexpr int STATE_LOW = 0;
    static constexpr int STATE_HIGH = 1;
    // What PlayAnimation answers for a looping animation: minus one second.
    static constexpr int32_t LOOPING_TICKS = -600;
    // The system messages of the hooks.
    static constexpr int SM_BECAME_PRIMARY = 4;
    static constexpr int SM_NO_LONGER_PRIMARY = 5;
    static constexpr int SM_ACTIVATED = 10;
    static constexpr int SM_DEACTIVATED = 11;
    static constexpr int SM_NO_NAV_ROUTE = 18;
    // The base network state's snap limits on the position error.
    static constexpr float SNAP_ERROR_BELOW = 1.0f / 1024.0f;
    static constexpr float SNAP_ERROR_ABOVE = 2000.0f;
    static constexpr int INTERPOLATION_FRAMES = 3;

    static cType* Type();

    explicit gcEntityController(cBase* owner = nullptr) : cNamed(owner) {}
    // The attack state, then both state infos.
    ~gcEntityController() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Binds both state infos to the template's machines, the initial primary controller's in the
    // entity's initial states; the target angles from the entity's matrix and the turn smoothing
    // from the template; the attack state follows the template's attack sets.
    void Initialize(cMemPool* pool, bool callBase) override;
    // Drops an animation configuration that lies in the pool, with a report.
    void OnPoolReset(cMemPool* pool, uint32_t mask) override;

    // The per-frame hooks of the entity pass. Update is the base's speed smoothing, state infos
    // and navigation search timer.
    virtual void Update(cTime dt);
    virtual void Move(cTime dt) = 0;
    virtual void PostPhysicsMove(cTime) {}
    // The controller's replication group.
    virtual void Replicate(gcReplication& replication);
    // The base network state: position, orientation, speed factor and move direction.
    virtual void WriteNetState(cBitStreamWriter& writer, bool full);
    virtual void ReadNetState(cBitStreamReader& reader, bool snap);
    // A placement on the wire: the position (14 integer, 11 fraction bits) and the matrix angles
    // (9 and 2, short form). The reader builds the matrix; false when the stream ran out.
    static void WritePlacement(cBitStreamWriter& writer, const mMatrix4& matrix);
    static bool ReadPlacement(cBitStreamReader& reader, mMatrix4& matrix);
    virtual void OnActivate();
    virtual void OnDeactivate();
    virtual void OnBecomePrimary();
    virtual void OnNoLongerPrimary();
    virtual void OnSnapTo(const mMatrix4& transform, bool resetVelocity);

    // The entity that owns the controller; null when the owner is no entity.
    gcEntity* GetEntity() const;
    gcEntityControllerTemplate* GetTemplate() const { return m_pTemplate; }
    void SetTemplate(gcEntityControllerTemplate* controllerTemplate) { m_pTemplate = controllerTemplate; }
    gcStateInfo& GetStateInfo(int level) { return m_aStateInfo[level == STATE_HIGH ? 1 : 0]; }
    const gcStateInfo& GetStateInfo(int level) const { return m_aStateInfo[level == STATE_HIGH ? 1 : 0]; }
    // True while either state machine's run state is inside a handler.
    bool IsInStateHandler() const;
    bool IsPrimary() const;
    bool IsPhysicsDriven() const { return (m_nControllerFlags & CF_PHYSICS_DRIVEN) != 0; }
    uint8_t GetControllerFlags() const { return m_nControllerFlags; }
    float GetSpeedScale() const { return m_fSpeedScale; }
    uint8_t GetPlayCount() const { return m_nPlayCount; }
    cTime GetNavSearchTimer() const { return m_tNavSearch; }
    gcEntityAnimationConfig* GetCurrentAnimationConfig() const { return m_pCurrentConfig; }
    gcEntityAnimationConfig* GetRequestedAnimationConfig() const { return m_pRequestedConfig; }
    cTime GetRequestedStartTime() const { return m_tRequestedStart; }
    gcEntityAttackState* GetAttackState() const { return m_pAttackState; }

    // Requests the configuration from the start time (a repeated request keeps its first start);
    // the time left until it ends less the blend margin, never below 0, or LOOPING_TICKS for a
    // looping one. A negative start (from the beginning, without matching phases) counts as 0. Without a
    // configuration or its animation: asserts, changes nothing and answers 0.
    cTime PlayAnimation(gcEntityAnimationConfig* config, cTime start, bool resetAttack);
    // Starts the attack on the attack state and plays its configuration from the start; the time
    // PlayAnimation answers. Refused, one tick, without an attack state or, unless forced, while
    // an attack runs.
    cTime BeginAttack(gcEntityAttack* attack, bool force);
    // The state's chain operations; nothing without a state or for a branch outside
    // 0..MAX_BRANCHES-1 (in every build: the state only asserts it). A chain while nothing runs
    // queues the attack and plays nothing; it starts at the next animation switch.
    void ChainAttack(gcEntityAttack* attack, int branch);
    void EndAttackChain(int branch);
    // The attack-state steps both controller kinds share: the configuration to play, null when the
    // begin is refused; whether the branch is one the state holds.
    static gcEntityAnimationConfig* StartAttack(gcEntityAttackState* state, gcEntityAttack* attack,
                                                bool force);
    static void ChainAttack(gcEntityAttackState* state, gcEntityAttack* attack, int branch);
    static void EndAttackChain(gcEntityAttackState* state, int branch);
    // The configuration transition and the animation events of one step.
    void UpdateAnimation(cTime dt);
    // Makes the model's physics controller of the type active (null: none); false, with the
    // physics-driven flag clear, when the entity, its model template or such a controller is
    // missing.
    bool SelectPhysicsController(const cType* type);
    // The attack's collision test while it strikes during a top animation.
    void UpdateAttackTiming();

    // -- Movement: the routines that the concrete controllers compose in Move and PostPhysicsMove --
    // Ticks of a still-valid navigation position between two full searches.
    static constexpr int32_t NAV_SEARCH_TICKS = 1200;
    static constexpr int SM_PATH_COMPLETED = 16;

    // The entity's matrix moved by the model's root motion over dt (times the time scale), turned
    // to the move heading and scaled by the speed scale; the orientation from the animation, or
    // from UpdateOrientation, goes into the matrix and, when given, angles.
    void MoveByAnimation(cTime dt, mMatrix4& matrix, mVector3* angles);
    // The orientation one smoothing step closer to the target angles (the path advances first
    // while one is followed).
    void UpdateOrientation(mVector3& angles, cTime dt);
    // The entity takes the matrix (through the lerp while one runs), tests the volumes crossed,
    // and derives its velocity; a navigating entity that leaves the meshes stops navigating and
    // hears system message 18. Nothing after a snap in the same frame.
    void FinishMove(cTime dt, const mMatrix4& matrix);
    // Pulls the position's height towards the path's at the nearest point.
    void SmoothPathHeight(mVector3& position) const;

    struct PathRequest {
        ePath* pPath = nullptr;
        float fStart = 0.0f;  // fractions of the path's length
        float fEnd = 1.0f;
        bool bStartAtNearest = false;
        bool bSnapToStart = false;
        bool bUseBaseOffset = false;
        bool bApproachThroughNavMesh = false;
        bool bNeverComplete = false;
        // Raised once when the path completes; an empty event counts as none.
        gcEvent* pEndEvent = nullptr;
    };
    void FollowPath(const PathRequest& request);
    void CancelPath();
    // Advances the follower; completion sends system message 16, then raises the end event.
    void UpdatePath(cTime dt);
    // The navigation position follows the entity across its mesh, searched in full when invalid
    // or every NAV_SEARCH_TICKS; false when the entity is off the meshes.
    bool RefreshNavPosition();
    void ClearNavPositionCurrent();
    // The navigation position while it is current; null otherwise.
    eNavPosition* GetNavPosition() const;

    // The base fields of another controller (its template, flags, play count, configurations, speed
    // scale and search timer); the concrete controllers' copies run it before their own fields. The
    // state infos stay bound to this controller's machines.
    void CopyControllerFields(const gcEntityController& source);

    // The largest position error the base network state has seen in this process.
    static float GetPeakDistanceError() { return s_fPeakError; }
    static void ResetPeakDistanceError() { s_fPeakError = 0.0f; }

protected:
    // Sends the system message to the entity.
    void SendHookMessage(int message, bool tryHandlers, int route);
    void SetTargetAnglesFromEntity();
    // MoveByAnimation; with a vertical scale (a walker's) the speed scale takes only the horizontal
    // part, the scale the vertical one, and a turn by the animation applies even when it is none.
    void MoveByRootMotion(cTime dt, mMatrix4& matrix, mVector3* angles, const float* verticalScale);

    // The base network state's four items as read.
    struct NetMotion {
        mVector3 position = mVector3::Zero();
        mVector3 angles = mVector3::Zero();
        float fSpeed = 0.0f;
        mVector2 direction = mVector2(0.0f, 0.0f);
    };
    // The move direction keeps the motion record's when the speed factor is 0.
    void ReadNetMotion(cBitStreamReader& reader, NetMotion& out) const;
    // How a received state is taken: whether a pending first state snaps, the error above which
    // it snaps, the peak error kept and the text that reports a new peak.
    struct NetSnapRule {
        bool bFirstStateSnaps;
        float fSnapAbove;
        float* pPeakError;
        const char* peakFormat;
    };
    // Snaps to the received position within the rule's limits (or with snap), else interpolates
    // over INTERPOLATION_FRAMES; the received angles become the target angles.
    void ApplyNetMotion(const NetMotion& state, bool snap, const NetSnapRule& rule);
    // The configuration reference of the replication: a custom animation, a set and entry, or the
    // attack's.
    void WriteConfigRef(cBitStreamWriter& writer, const gcEntityAnimationConfig* config) const;
    gcEntityAnimationConfig* ReadConfigRef(cBitStreamReader& reader) const;

public:
    // An animation time in the 16 bits of the network form: longer animations stay at the end
    // rather than wrap to their start.
    static uint32_t TimeBits(cTime time);
    // The configuration reference of the replication: a custom animation, a set and entry of the
    // sets, or the attack's current one.
    static void WriteConfigRef(cBitStreamWriter& writer, const cBaseArray<gcEntityAnimationConfigSet>& sets,
                               const gcEntityAttackState* attack, const gcEntityAnimationConfig* config);
    static gcEntityAnimationConfig* ReadConfigRef(cBitStreamReader& reader,
                                                  const cBaseArray<gcEntityAnimationConfigSet>& sets,
                                                  const gcEntityAttackState* attack);

protected:
    gcEntityControllerTemplate* m_pTemplate = nullptr;
    uint8_t m_nControllerFlags = 0;
    uint8_t m_nPlayCount = 0;
    gcStateInfo m_aStateInfo[2];
    gcEntityAnimationConfig* m_pCurrentConfig = nullptr;
    gcEntityAnimationConfig* m_pRequestedConfig = nullptr;
    cTime m_tRequestedStart;
    gcEntityAttackState* m_pAttackState = nullptr;
    gcReplicationGroup m_Replication;
    float m_fSpeedScale = 0.0f;
    cTime m_tNavSearch;

private:
    struct Record;
    static inline float s_fPeakError = 0.0f;
};
