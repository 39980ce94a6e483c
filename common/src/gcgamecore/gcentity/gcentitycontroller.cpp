/*
 * Drives an entity's behaviour through two state machines, picks and times its animations and
 * attacks, and exchanges the result with other machines. Starting an animation takes two steps:
 * PlayAnimation only records a requested config, and UpdateAnimation later makes it current and
 * starts it on the model. Target angles, speed and the navigation position live in the entity's
 * motion, which the movement routines share. Replicate carries states, attack and animation, while
 * the net state functions carry position, angles and speed. Readers consume the fields in the
 * order the writers produce them, so the two sides must change together.
 */
#include "gcgamecore/gcentity/gcentitycontroller.h"

#include <cmath>
#include <initializer_list>

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "ccore/crecord.h"
#include "ccore/cstreamops.h"
#include "eengine/emodels/eanimation.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentityattackstate.h"
#include "gcgamecore/gcentity/gcentitycontrollertemplate.h"
#include "gcgamecore/gcentity/gcentitycustomanimation.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstatemachine.h"

cCLASS_NOCOPY(gcEntityController, "Entity Controller", 153,
              cRecord<gcEntityController, cNamed, gcEntityController::VERSION, 1>);

namespace {

// Network forms: the time scale and the received turn smoothing, the position and the angles.
constexpr int SCALE_INT_BITS = 3;
// Eight fraction bits give steps of 1/256. WriteNetState repeats this scaling to predict when a
// speed is sent as zero, so it depends on this constant too.
constexpr int SCALE_FRAC_BITS = 8;
constexpr int SMOOTHING_INT_BITS = 2;
constexpr int SMOOTHING_FRAC_BITS = 8;
constexpr int POSITION_INT_BITS = 14;
// Positions move in steps of 1/2048 of a unit.
constexpr int POSITION_FRAC_BITS = 11;
constexpr int ANGLE_INT_BITS = 9;
// Angles are in degrees and travel in quarter degree steps: 10.3 arrives as about 10.25.
constexpr int ANGLE_FRAC_BITS = 2;
// Three bits hold the play count modulo 8, which is why Replicate masks it with 0x7; the width and
// the masks must agree.
constexpr int PLAY_COUNT_BITS = 3;
// Must match the 0xFFFF limit in TimeBits.
constexpr int TIME_BITS = 16;

// Keeps a received turn smoothing in the range UpdateOrientation can use. Its form has two integer
// bits and so can carry values above 1, which would make the share 1 - smoothing negative and turn
// the entity away from its target.
float Clamp01(float value) { return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value; }

}  // namespace

// Saturates instead of wrapping, so a long time does not come back as a short one: -5 ticks give 0
// and 70000 give 65535.
uint32_t gcEntityController::TimeBits(cTime time) {
    const int32_t ticks = time.GetTicks();
    return ticks <= 0 ? 0u : ticks >= 0xFFFF ? 0xFFFFu : static_cast<uint32_t>(ticks);
}

// The attack state belongs to this controller. The animation configs are only pointed at and are
// not deleted here.
gcEntityController::~gcEntityController() {
    delete m_pAttackState;
    m_pAttackState = nullptr;
}

// The cast is made again on each call and gives null when the owner is missing or is no gcEntity,
// so callers test the result.
gcEntity* gcEntityController::GetEntity() const { return DynamicCast<gcEntity>(GetOwner()); }

// True while a handler of either machine is on the stack; Initialize tests the same nesting for
// each machine.
bool gcEntityController::IsInStateHandler() const {
    return m_aStateInfo[0].GetNesting() > 0 || m_aStateInfo[1].GetNesting() > 0;
}

bool gcEntityController::IsPrimary() const {
    const gcEntity* entity = GetEntity();
    return entity && entity->GetPrimaryController() == this;
}

// -- Initialisation and pool resets -------------------------------------------------------------------

void gcEntityController::Initialize(cMemPool* pool, bool callBase) {
    // Binds both machines to the template, then takes the facing and turn smoothing over into the
    // motion. Without a template the machines are bound to null.
    if (callBase) cNamed::Initialize(pool, true);
    gcEntity* entity = GetEntity();
    // Only the controller the entity starts with uses the entity's own initial states. The flag
    // also implies that entity is not null, which the loop relies on.
    const bool initial = entity && entity->GetInitialController() == this;
    for (int level = STATE_LOW; level <= STATE_HIGH; ++level) {
        gcStateMachine* machine = m_pTemplate ? m_pTemplate->GetStateMachine(level) : nullptr;
        gcStateInfo& info = m_aStateInfo[level];
        // A machine that is mid-handler cannot be rebound.
        if (info.GetNesting() > 0) continue;
        // An empty reference means that no start state was chosen. It has a null owner handle, so
        // it passes the check below without a warning.
        const gcStateRef start = initial ? entity->GetInitialState(level) : gcStateRef();
        // A chosen state must belong to this very machine and still name an item; otherwise the
        // machine's own initial state is used.
        if (!start.GetOwnerHandle().IsNull() &&
            (!machine || start.GetOwner() != machine || !start.HasItem())) {
            cLogWarning(
                "Entity [%s] starts its machine in a state that is not its own: the machine's initial "
                "state is used.",
                entity ? entity->GetName() : "???");
            info.SetStateMachine(machine);
        } else {
            info.SetStateMachine(machine, start);
        }
    }
    if (entity) {
        // The present facing becomes the goal, so that orientation smoothing does not begin by
        // turning towards stale angles.
        SetTargetAnglesFromEntity();
        if (gcEntityMotion* motion = entity->GetMotion(); motion && m_pTemplate)
            motion->m_turnSmoothing = m_pTemplate->m_turnSmoothing;
    }
    // The attack state depends on whether the template has attack sets, so it can be null; the
    // code below treats null as having no attacks.
    gcEntityAttackState::Sync(m_pAttackState, m_pTemplate && m_pTemplate->HasAttackSets());
}

// Drops raw pointers into memory that is about to go away. Both config pointers must be tested,
// since the requested config can lie in another pool than the current one.
void gcEntityController::OnPoolReset(cMemPool* pool, uint32_t mask) {
    const gcEntity* entity = GetEntity();
    // The loop runs over the addresses of the two members, so that setting null reaches the
    // members and not copies of them.
    for (gcEntityAnimationConfig** config : {&m_pCurrentConfig, &m_pRequestedConfig}) {
        if (!*config || !cMemPool::Contains(*config, pool, mask)) continue;
        cLogWarning("MemPool [%s] containing Animation Config for entity [%s] is being deleted.",
                    pool ? pool->GetName() : "???", entity ? entity->GetName() : "???");
        *config = nullptr;
    }
    if (m_pAttackState) m_pAttackState->OnPoolReset(entity, pool, mask);
}

// -- Update -------------------------------------------------------------------------------------------

void gcEntityController::Update(cTime dt) {
    gcEntity* entity = GetEntity();
    if (!entity) return;
    if (gcEntityMotion* motion = entity->GetMotion()) {
        const float k = m_pTemplate ? m_pTemplate->m_fSpeedSmoothing : 0.0f;
        // Each update keeps the share k of the old scale and takes the rest from the motion. With
        // k = 0.75, a scale of 1 and a factor of 0, the scale goes to 0.75 and then 0.5625.
        // Without a template k is 0 and the factor is taken over at once.
        m_fSpeedScale = k * m_fSpeedScale + (1.0f - k) * motion->m_fSpeedFactor;
        // The blend alone would only creep towards its goal; within 0.001 it is set exactly.
        if (std::fabs(m_fSpeedScale - motion->m_fSpeedFactor) < 0.001f)
            m_fSpeedScale = motion->m_fSpeedFactor;
    }
    // State machines run only where the entity is controlled. Other machines get their states
    // through a full replication.
    if (entity->IsLocallyControlled()) {
        for (int level : {STATE_HIGH, STATE_LOW}) {
            gcStateInfo& info = m_aStateInfo[level];
            // A run state with no update handler and no timer running has nothing to do.
            const bool paused =
                (info.GetFlags() & gcStateInfo::SIF_NOUPDATEHANDLER) && info.GetStateTimer().GetTicks() < 0;
            if (!info.GetStateMachine() || paused) continue;
            // Each machine gets its own params and frame, so nothing the high state's handler
            // leaves in them reaches the low state.
            gcEventParams params(entity);
            gcScriptFrame frame;
            info.Update(dt, params, frame);
        }
    }
    // Counts the time since the last full navmesh search; RefreshNavPosition compares it with its
    // limit and sets it back.
    m_tNavSearch += dt.GetTicks();
}

// -- Animation ----------------------------------------------------------------------------------------

cTime gcEntityController::PlayAnimation(gcEntityAnimationConfig* config, cTime start, bool resetAttack) {
    // Records a request and returns how long the animation will run before it starts to blend out.
    // Nothing is started on the model here; that is left to UpdateAnimation.
    const bool playable = config && !config->m_hAnimation.IsNull();
    cASSERTEXPR(playable, "pAnimationConfig != NULL && pAnimationConfig->hAnimation", nullptr);
    if (!playable) return cTime(0);
    // BeginAttack passes false for resetAttack, because the attack it has just begun would
    // otherwise be reset here.
    if (m_pAttackState && resetAttack) m_pAttackState->Reset();
    // Asking again for the config already requested keeps the first start time.
    if (m_pRequestedConfig != config) {
        m_pRequestedConfig = config;
        m_tRequestedStart = start;
    }
    const eAnimation* animation = config->m_hAnimation.Get();
    if (!animation) return cTime(0);
    // A looping animation has no end to count down to, so a fixed duration stands for it.
    if (animation->m_bLooping) return cTime(LOOPING_TICKS);
    // A negative start plays from the beginning without taking over the phase: it counts as 0.
    const int32_t started = start.GetTicks() > 0 ? start.GetTicks() : 0;
    // With a length of 1000 ticks, a blend out of 200 and a start at 300, 500 ticks are left. A
    // start at 900 would give -100 and returns 0.
    const int32_t left = animation->GetLength().GetTicks() - config->GetBlendOut().GetTicks() - started;
    return cTime(left > 0 ? left : 0);
}

// Returns null when no attack was started. Unless forced, a new attack is refused while one is
// running, and so is the attack that is already current.
gcEntityAnimationConfig* gcEntityController::StartAttack(gcEntityAttackState* state, gcEntityAttack* attack,
                                                         bool force) {
    if (!state || !attack) return nullptr;
    if (!force && (state->GetCurrentAttack() == attack || state->IsAttacking())) return nullptr;
    return state->BeginAttack(attack);
}

namespace {
// Bounds the branch number for both chain functions; a number outside the range is ignored without
// a report.
bool IsChainBranch(int branch) { return branch >= 0 && branch < gcEntityAttackState::MAX_BRANCHES; }
}  // namespace

void gcEntityController::ChainAttack(gcEntityAttackState* state, gcEntityAttack* attack, int branch) {
    if (state && attack && IsChainBranch(branch)) state->ChainAttack(attack, branch);
}

void gcEntityController::EndAttackChain(gcEntityAttackState* state, int branch) {
    if (state && IsChainBranch(branch)) state->EndAttackChain(branch);
}

// A refused attack returns 1 tick, while an attack whose config cannot be played returns 0 from
// PlayAnimation.
cTime gcEntityController::BeginAttack(gcEntityAttack* attack, bool force) {
    gcEntityAnimationConfig* config = StartAttack(m_pAttackState, attack, force);
    return config ? PlayAnimation(config, cTime(0), false) : cTime(1);
}

void gcEntityController::ChainAttack(gcEntityAttack* attack, int branch) {
    ChainAttack(m_pAttackState, attack, branch);
}

void gcEntityController::EndAttackChain(int branch) { EndAttackChain(m_pAttackState, branch); }

// Lets the entity decide on the move from the current to the requested config, starts the outcome
// on the model, then fires the events that fall in this step.
void gcEntityController::UpdateAnimation(cTime dt) {
    gcEntity* entity = GetEntity();
    if (!entity) return;
    eDynamicModel& model = entity->GetModel();
    eAnimationEntry* top = model.GetTopAnimation();
    // When the model has nothing left on top, or its animation is no longer loaded, the current
    // config is stale and is dropped before the transition looks at it.
    if (m_pCurrentConfig && !(top && top->m_hAnimation.Get())) m_pCurrentConfig = nullptr;
    const gcEntityMotion* motion = entity->GetMotion();
    // The motion's time scale applies here, so events keep pace with an entity that is slowed down
    // or sped up.
    const cTime step = motion ? motion->Scale(dt) : dt;
    // Only the low state machine is handed to the transition.
    gcStateInfo* infos[1] = {&m_aStateInfo[STATE_LOW]};
    const bool unchanged = entity->RunConfigurationTransition(step, m_pCurrentConfig, m_pRequestedConfig, top,
                                                              m_pAttackState, infos, 1);
    if (m_pAttackState && m_pAttackState->HasCurrentAttack()) m_pAttackState->RecordPositions(*entity);
    if (!m_pCurrentConfig) return;
    // False means the current config has changed or must start again, so the model has to be told.
    if (!unchanged) {
        // A hard start clears what is playing first, so there is nothing to blend from.
        if (m_pCurrentConfig->HasFlags(gcEntityAnimationConfig::EACF_HARD_START)) model.StopAllAnimations();
        model.PlayAnimation(m_pCurrentConfig->m_hAnimation, m_tRequestedStart);
        const eAnimation* animation = m_pCurrentConfig->m_hAnimation.Get();
        // Counts one-shot starts on the controlling machine. Playing the same config twice leaves
        // the pointer equal, and only the count shows the receiver that it started again.
        if (animation && !animation->m_bLooping && entity->IsLocallyControlled()) ++m_nPlayCount;
        // The start may have put a new entry on top, so the pointer fetched earlier no longer
        // serves for the events.
        top = model.GetTopAnimation();
    }
    entity->FireAnimationEvents(m_pCurrentConfig, top, step);
}

// The flag is cleared first, so each failure leaves the entity not physics driven. A null type
// that the model accepts counts as success but leaves the flag off.
bool gcEntityController::SelectPhysicsController(const cType* type) {
    gcEntity* entity = GetEntity();
    if (!entity) return false;
    m_nControllerFlags &= ~CF_PHYSICS_DRIVEN;
    eDynamicModel& model = entity->GetModel();
    if (!model.GetModelTemplate()) return false;
    if (!model.SetActiveController(type)) {
        gcEntity::Report(
            "Entity [%s] using [%s] entity controller, but model has no matching [%s] physics controller",
            entity->GetName(), GetType()->GetDisplayName(), type ? type->GetDisplayName() : "???");
        return false;
    }
    if (type) m_nControllerFlags |= CF_PHYSICS_DRIVEN;
    return true;
}

// Collision is tested against the time of the animation on top of the model, and only during an
// attack.
void gcEntityController::UpdateAttackTiming() {
    gcEntity* entity = GetEntity();
    if (!entity || !m_pAttackState || !m_pAttackState->IsAttacking()) return;
    if (const eAnimationEntry* top = entity->GetModel().GetTopAnimation())
        m_pAttackState->Collide(*entity, top->GetTime());
}

// -- Hooks --------------------------------------------------------------------------------------------

void gcEntityController::SendHookMessage(int message, bool tryHandlers, int route) {
    gcEntity* entity = GetEntity();
    if (!entity) return;
    gcEventParams params(entity);
    gcScriptFrame frame;
    entity->HandleSystemMessage(tryHandlers, route, message, &params, &frame);
}

// Makes the current facing the goal, which leaves the smoothing nothing to turn. It reads the
// entity's transform, so the entity must already be in place.
void gcEntityController::SetTargetAnglesFromEntity() {
    gcEntity* entity = GetEntity();
    gcEntityMotion* motion = entity ? entity->GetMotion() : nullptr;
    if (!motion) return;
    mMatrix4 transform;
    entity->GetLocalToWorld(transform);
    transform.GetAngles(motion->m_targetAngles);
}

void gcEntityController::OnActivate() { SendHookMessage(SM_ACTIVATED, true, gcEntity::ROUTE_LOW_HIGH); }

// Runs the route in the opposite order to OnActivate.
void gcEntityController::OnDeactivate() {
    SendHookMessage(SM_DEACTIVATED, true, gcEntity::ROUTE_HIGH_LOW);
    if (gcEntity* entity = GetEntity())
        if (gcEntityMotion* motion = entity->GetMotion()) motion->ClearNavPositionCurrent();
}

// The model may still show what another controller played, so the current config is started again
// from time 0.
void gcEntityController::OnBecomePrimary() {
    gcEntity* entity = GetEntity();
    if (entity && m_pCurrentConfig)
        entity->GetModel().PlayAnimation(m_pCurrentConfig->m_hAnimation, cTime(0));
    SetTargetAnglesFromEntity();
    SendHookMessage(SM_BECAME_PRIMARY, false, gcEntity::ROUTE_LOW_HIGH);
}

void gcEntityController::OnNoLongerPrimary() {
    SendHookMessage(SM_NO_LONGER_PRIMARY, false, gcEntity::ROUTE_LOW_HIGH);
}

void gcEntityController::OnSnapTo(const mMatrix4& transform, bool resetVelocity) {
    gcEntity* entity = GetEntity();
    if (!entity) return;
    // This reads the entity's own transform and not the argument, so callers must have placed the
    // entity before they call.
    SetTargetAnglesFromEntity();
    // Positions recorded before the jump are out of date, so they are recorded again at the new
    // place.
    if (m_pAttackState && m_pAttackState->HasCurrentAttack()) m_pAttackState->RecordPositions(*entity);
    if (gcEntityMotion* motion = entity->GetMotion()) {
        motion->ClearNavPositionCurrent();
        const bool navigating = motion->IsNavigating();
        // The old position belongs to the place the entity left. It starts empty, and the mesh is
        // searched only if the entity was navigating.
        motion->m_navPosition = eNavPosition();
        motion->m_navPosition.m_position = transform[3];
        if (navigating && !motion->m_navPosition.FindNavMesh()) {
            gcEntity::Report("Entity [%s] was snapped to a point off all active navmeshes",
                             entity->GetName());
            // Off the mesh, navigation is switched off before the handlers hear of it, so a
            // handler is free to switch it on again.
            motion->SetNavigationMode(false);
            SendHookMessage(SM_NO_NAV_ROUTE, true, gcEntity::ROUTE_HIGH);
        }
        // Without this a remote entity would go on interpolating towards the target it had before
        // the snap.
        motion->m_netTargetPosition = transform[3];
    }
    // The colliders are placed on their nodes at the model's next update.
    entity->GetModel().ResetBodies(resetVelocity);
}

// -- Replication --------------------------------------------------------------------------------------

void gcEntityController::WriteConfigRef(cBitStreamWriter& writer,
                                        const gcEntityAnimationConfig* config) const {
    // Stands in for the sets when there is no template. It is static because it is passed on by
    // reference.
    static const cBaseArray<gcEntityAnimationConfigSet> s_noSets{nullptr};
    WriteConfigRef(writer, m_pTemplate ? m_pTemplate->m_AnimationConfigSets : s_noSets, m_pAttackState,
                   config);
}

gcEntityAnimationConfig* gcEntityController::ReadConfigRef(cBitStreamReader& reader) const {
    static const cBaseArray<gcEntityAnimationConfigSet> s_noSets{nullptr};
    return ReadConfigRef(reader, m_pTemplate ? m_pTemplate->m_AnimationConfigSets : s_noSets, m_pAttackState);
}

// The form is a bit for a custom animation, followed by its handle; otherwise a bit for an index
// into the sets, followed by the index; otherwise a bit saying that it is the current attack's
// config. A config that fits none of these, or null, ends with a zero bit and is read as null.
void gcEntityController::WriteConfigRef(cBitStreamWriter& writer,
                                        const cBaseArray<gcEntityAnimationConfigSet>& sets,
                                        const gcEntityAttackState* attack,
                                        const gcEntityAnimationConfig* config) {
    const gcEntityCustomAnimation* custom =
        config ? DynamicCast<gcEntityCustomAnimation>(config->GetOwner()) : nullptr;
    writer.TransferBool(custom != nullptr);
    if (custom) {
        // The handle type takes a pointer to non-const; the animation itself is not changed.
        writer << cHandleT<gcEntityCustomAnimation>(const_cast<gcEntityCustomAnimation*>(custom));
        return;
    }
    int setIndex = -1;
    int entryIndex = -1;
    if (gcEntityAnimationConfigSet::FindIndex(sets, config, setIndex, entryIndex)) {
        // Indexes the form cannot carry go as not found (reported), followed by the attack bit.
        gcEntityAnimationConfigSet::TransferIndex(writer, sets, config);
        if (setIndex < (1 << gcEntityAnimationConfigSet::SET_INDEX_BITS) &&
            entryIndex < (1 << gcEntityAnimationConfigSet::ENTRY_INDEX_BITS))
            return;
    } else {
        // TransferIndex writes its own found bit, so this branch has to supply the zero.
        writer.TransferBool(false);
    }
    // No index is sent: the reader takes the config from its own attack state. Replicate therefore
    // transfers the attack state before any config reference.
    writer.TransferBool(config && attack && attack->GetCurrentConfig() == config);
}

gcEntityAnimationConfig* gcEntityController::ReadConfigRef(cBitStreamReader& reader,
                                                           const cBaseArray<gcEntityAnimationConfigSet>& sets,
                                                           const gcEntityAttackState* attack) {
    if (reader.ReadBool()) {
        cHandleT<gcEntityCustomAnimation> custom;
        reader >> custom;
        return custom.Get() ? custom->GetWrapped() : nullptr;
    }
    // ReadIndex reads the found bit itself. The bit is only peeked at here, and the offset is put
    // back before the call.
    const int mark = reader.GetOffset();
    if (reader.ReadBool()) {
        reader.SetOffset(mark);
        return gcEntityAnimationConfigSet::ReadIndex(reader, sets);
    }
    if (reader.ReadBool()) return attack ? attack->GetCurrentConfig() : nullptr;
    return nullptr;
}

void gcEntityController::Replicate(gcReplication& replication) {
    gcEntity* entity = GetEntity();
    if (!entity) return;
    const bool full = replication.IsFullReplication();
    gcEntityMotion* motion = entity->GetMotion();
    static const cBaseArray<gcEntityAttackSet> s_noAttackSets{nullptr};
    const cBaseArray<gcEntityAttackSet>& attackSets =
        m_pTemplate ? m_pTemplate->m_AttackSets : s_noAttackSets;
    if (replication.IsWriteOp()) {
        cBitStreamWriter* writer = replication.BeginWriteGroup(&m_Replication, 1);
        if (!writer) return;
        // A controller that is not primary sends a single zero bit unless the replication is full.
        const bool send = full || IsPrimary();
        writer->TransferBool(send);
        if (send) {
            if (full) {
                // The states go first and only in a full replication; the reader takes them under
                // the same condition.
                m_aStateInfo[STATE_LOW].Write(*writer);
                m_aStateInfo[STATE_HIGH].Write(*writer);
            }
            writer->TransferBool(m_pAttackState != nullptr);
            if (m_pAttackState) m_pAttackState->Write(*writer, attackSets, full);
            writer->TransferBool(m_pCurrentConfig != nullptr);
            if (m_pCurrentConfig) {
                // Count, time and config reference form one block, which the reader consumes whole
                // even when it does not use it.
                writer->TransferU(m_nPlayCount & 0x7u, PLAY_COUNT_BITS);
                const eAnimationEntry* top = entity->GetModel().GetTopAnimation();
                // Animation times differ between machines: they stay out of the group's checksum.
                const bool crc = writer->IsCRCEnabled();
                writer->EnableCRC(false);
                writer->TransferU(TimeBits(top ? top->GetTime() : cTime(0)), TIME_BITS);
                writer->EnableCRC(crc);
                WriteConfigRef(*writer, m_pCurrentConfig);
            }
            if (full) {
                writer->TransferBool(m_pRequestedConfig != nullptr);
                if (m_pRequestedConfig) {
                    writer->TransferU(TimeBits(m_tRequestedStart), TIME_BITS);
                    WriteConfigRef(*writer, m_pRequestedConfig);
                }
            }
            // Without a motion a time scale of 1 is sent, so the field is present in either case.
            writer->TransferQuantized(motion ? motion->m_fTimeScale : 1.0f, SCALE_INT_BITS, SCALE_FRAC_BITS,
                                      true);
            for (int i = 0; i < 3; ++i) {
                const float value = motion ? motion->m_turnSmoothing[i] : 0.0f;
                // An axis that matches the template costs one bit. Without a template there is
                // nothing to compare with, and the axis counts as the same.
                const bool same = !m_pTemplate || value == m_pTemplate->m_turnSmoothing[i];
                writer->TransferBool(same);
                if (!same) writer->TransferQuantized(value, SMOOTHING_INT_BITS, SMOOTHING_FRAC_BITS, true);
            }
        }
        replication.EndWriteGroup();
        return;
    }
    if (!replication.IsReadOp()) return;
    cBitStreamReader* reader = replication.BeginReadGroup(&m_Replication);
    if (!reader) return;
    if (reader->ReadBool()) {
        if (full) {
            m_aStateInfo[STATE_LOW].Read(*reader);
            m_aStateInfo[STATE_HIGH].Read(*reader);
        }
        if (reader->ReadBool() && m_pAttackState) m_pAttackState->Read(*reader, attackSets, full);
        eDynamicModel& model = entity->GetModel();
        const bool primary = IsPrimary();
        if (reader->ReadBool()) {
            // These are read before the test for primary, since the fields that follow need the
            // stream to be in the right place.
            const uint8_t count = static_cast<uint8_t>(reader->ReadU(PLAY_COUNT_BITS));
            const cTime time(static_cast<int32_t>(reader->ReadU(TIME_BITS)));
            gcEntityAnimationConfig* config = ReadConfigRef(*reader);
            if (primary) {
                if (full) {
                    // A full replication sets the model directly at the received time and does not
                    // wait for a transition.
                    model.StopAllAnimations();
                    if (config) model.PlayAnimation(config->m_hAnimation, time);
                    m_pCurrentConfig = config;
                } else if (!config && m_pCurrentConfig) {
                    model.StopAllAnimations();
                    m_pCurrentConfig = nullptr;
                } else if (config && !config->m_hAnimation.IsNull() &&
                           (count != (m_nPlayCount & 0x7u) || config != m_pCurrentConfig)) {
                    // A new config, or the same one with a different count, goes through the
                    // ordinary request, so UpdateAnimation makes the transition. If a one-shot is
                    // played again, the count goes from 3 to 4 and it is requested once more.
                    PlayAnimation(config, time, true);
                }
            }
            // Only the low three bits are replaced: an own count of 13 and a received 6 give 8 + 6
            // = 14.
            m_nPlayCount = static_cast<uint8_t>((m_nPlayCount & ~0x7u) | count);
        } else {
            m_pCurrentConfig = nullptr;
            if (primary) model.StopAllAnimations();
        }
        if (full) {
            if (reader->ReadBool()) {
                m_tRequestedStart = cTime(static_cast<int32_t>(reader->ReadU(TIME_BITS)));
                m_pRequestedConfig = ReadConfigRef(*reader);
            } else {
                m_pRequestedConfig = nullptr;
                m_tRequestedStart = cTime(0);
            }
        }
        const float scale = reader->ReadQuantized(SCALE_INT_BITS, SCALE_FRAC_BITS, true);
        if (motion) motion->m_fTimeScale = scale;
        for (int i = 0; i < 3; ++i) {
            if (reader->ReadBool()) continue;
            const float value = Clamp01(reader->ReadQuantized(SMOOTHING_INT_BITS, SMOOTHING_FRAC_BITS, true));
            if (motion) motion->m_turnSmoothing[i] = value;
        }
    }
    replication.EndReadGroup();
}

// -- Network state ------------------------------------------------------------------------------------

void gcEntityController::WritePlacement(cBitStreamWriter& writer, const mMatrix4& matrix) {
    for (int i = 0; i < 3; ++i) writer.TransferQuantized(matrix[3][i], POSITION_INT_BITS, POSITION_FRAC_BITS);
    mVector3 angles;
    matrix.GetAngles(angles);
    for (int i = 0; i < 3; ++i) writer.TransferQuantized(angles[i], ANGLE_INT_BITS, ANGLE_FRAC_BITS, true);
}

// The matrix is rebuilt from identity, position and angles, so a scale in the written matrix is
// not restored. On false the matrix has been overwritten all the same and should not be used.
bool gcEntityController::ReadPlacement(cBitStreamReader& reader, mMatrix4& matrix) {
    matrix = mMatrix4::Identity();
    mVector3 position;
    for (int i = 0; i < 3; ++i) position[i] = reader.ReadQuantized(POSITION_INT_BITS, POSITION_FRAC_BITS);
    mVector3 angles;
    for (int i = 0; i < 3; ++i) angles[i] = reader.ReadQuantized(ANGLE_INT_BITS, ANGLE_FRAC_BITS, true);
    matrix.SetHeadingPitchRoll(angles.x, angles.y, angles.z);
    matrix[3] = position;
    return !reader.IsUnderrun();
}

void gcEntityController::WriteNetState(cBitStreamWriter& writer, bool full) {
    gcEntity* entity = GetEntity();
    if (!entity) return;
    const gcEntityMotion* motion = entity->GetMotion();
    mMatrix4 transform;
    entity->GetLocalToWorld(transform);
    for (int i = 0; i < 3; ++i)
        writer.TransferQuantized(transform[3][i], POSITION_INT_BITS, POSITION_FRAC_BITS);
    mVector3 angles = motion ? motion->m_targetAngles : mVector3::Zero();
    // A full state sends the actual facing, otherwise the target goes out and the receiver smooths
    // towards it. Without a motion there is no target, so the facing is used.
    if (full || !motion) transform.GetAngles(angles);
    for (int i = 0; i < 3; ++i) writer.TransferQuantized(angles[i], ANGLE_INT_BITS, ANGLE_FRAC_BITS, true);
    const float speed = motion ? motion->m_fSpeedFactor : 0.0f;
    writer.TransferQuantized(speed, SCALE_INT_BITS, SCALE_FRAC_BITS, true);
    // The direction is left out when the speed rounds to zero in the sent form, because the reader
    // tests the received value. A speed of 0.001 gives 0.256, which rounds to 0; 0.002 gives
    // 0.512, which rounds to 1, and the direction follows. Without a motion the speed is 0, so
    // this return also keeps the lines below from using a null pointer.
    if (std::lround(speed * (1 << SCALE_FRAC_BITS)) == 0) return;
    writer.TransferQuantized(motion->m_moveDirection.x, ANGLE_INT_BITS, ANGLE_FRAC_BITS, true);
    writer.TransferQuantized(motion->m_moveDirection.y, ANGLE_INT_BITS, ANGLE_FRAC_BITS, true);
}

void gcEntityController::ReadNetMotion(cBitStreamReader& reader, NetMotion& out) const {
    const gcEntity* entity = GetEntity();
    const gcEntityMotion* motion = entity ? entity->GetMotion() : nullptr;
    for (int i = 0; i < 3; ++i) out.position[i] = reader.ReadQuantized(POSITION_INT_BITS, POSITION_FRAC_BITS);
    for (int i = 0; i < 3; ++i) out.angles[i] = reader.ReadQuantized(ANGLE_INT_BITS, ANGLE_FRAC_BITS, true);
    out.fSpeed = reader.ReadQuantized(SCALE_INT_BITS, SCALE_FRAC_BITS, true);
    // A stopped entity sends no direction and keeps the one it had.
    out.direction = motion ? motion->m_moveDirection : mVector2(0.0f, 0.0f);
    if (out.fSpeed != 0.0f) {
        out.direction.x = reader.ReadQuantized(ANGLE_INT_BITS, ANGLE_FRAC_BITS, true);
        out.direction.y = reader.ReadQuantized(ANGLE_INT_BITS, ANGLE_FRAC_BITS, true);
    }
}

void gcEntityController::ApplyNetMotion(const NetMotion& state, bool snap, const NetSnapRule& rule) {
    gcEntity* entity = GetEntity();
    gcEntityMotion* motion = entity ? entity->GetMotion() : nullptr;
    if (!motion) return;
    motion->m_netTargetPosition = state.position;
    motion->m_fSpeedFactor = state.fSpeed;
    motion->m_moveDirection = state.direction;
    mMatrix4 transform;
    entity->GetLocalToWorld(transform);
    // Only a snap turns the entity at once; otherwise the angles are left to the smoothing.
    if (snap) transform.SetHeadingPitchRoll(state.angles.x, state.angles.y, state.angles.z);
    const float error = mVector3::Distance(transform[3], state.position);
    // The peak is kept by the caller's rule, so only an error larger than all before it is logged.
    if (error > *rule.pPeakError) {
        *rule.pPeakError = error;
        cLogInfo(rule.peakFormat, static_cast<double>(error));
    }
    // Asked before the test below, so the entity's first-state mark is consulted even when snap
    // already decides the outcome.
    const bool first = rule.bFirstStateSnaps && entity->TakeSnapOnFirstState();
    // Very small errors are not worth interpolating and large ones would show as a slide, so both
    // are snapped. Errors in between are spread over several moves; an error of exactly 0 also
    // takes that branch.
    if (first || snap || (error > 0.0f && error < SNAP_ERROR_BELOW) || error > rule.fSnapAbove) {
        transform[3] = state.position;
        entity->SnapTo(transform, snap);
        motion->m_nInterpolationSteps = 0;
    } else {
        // MoveByRootMotion counts these steps down, one for each move.
        motion->m_nInterpolationSteps = INTERPOLATION_FRAMES;
    }
    // Comes last because OnSnapTo sets the target angles from the entity, which would replace the
    // received ones.
    motion->m_targetAngles = state.angles;
}

void gcEntityController::ReadNetState(cBitStreamReader& reader, bool snap) {
    // Reads nothing without an entity, just as WriteNetState then writes nothing.
    if (!GetEntity()) return;
    NetMotion state;
    ReadNetMotion(reader, state);
    ApplyNetMotion(state, snap,
                   {true, SNAP_ERROR_ABOVE, &s_fPeakError,
                    "!!! New Peak Entity fDistanceError Interpolation limit: %f"});
}

// The attack state is left out: each controller deletes its own, and a copied pointer would be
// deleted twice. The state infos are not copied either. The configs are shared by pointer.
void gcEntityController::CopyControllerFields(const gcEntityController& source) {
    if (&source == this) return;
    m_pTemplate = source.m_pTemplate;
    m_nControllerFlags = source.m_nControllerFlags;
    m_nPlayCount = source.m_nPlayCount;
    m_pCurrentConfig = source.m_pCurrentConfig;
    m_pRequestedConfig = source.m_pRequestedConfig;
    m_tRequestedStart = source.m_tRequestedStart;
    m_fSpeedScale = source.m_fSpeedScale;
    m_tNavSearch = source.m_tNavSearch;
}
