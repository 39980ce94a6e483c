/*
 * Plays one animation at a time on a partial channel of an entity's model, beside an optional
 * attack state. Play merely queues a config in m_pNextConfig; Update runs the transition, starts
 * the config that became current, fires its events and applies the weight, and UpdateFinal does
 * the attack's collision. Replication sends the current config with a small play counter, by which
 * other machines notice a restart of the same animation. WriteBody and ReadBody must keep the same
 * field order and bit widths.
 */
#include "gcgamecore/gcentity/gcpartialbodycontroller.h"

#include <initializer_list>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cmempool.h"
#include "ccore/crecord.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentityattackstate.h"
#include "gcgamecore/gcentity/gcentitycontroller.h"
#include "gcgamecore/gcentity/gcpartialbodycontrollertemplate.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

cCLASS(gcPartialBodyController, "Partial Body Controller", 263,
       cRecord<gcPartialBodyController, gcPartialEntityController, gcPartialBodyController::VERSION, 1>);

namespace {

// Network forms: the play counter's low bits, the channel time, the weight.
constexpr int PLAY_COUNT_BITS = 3;
// Shared by WriteBody and ReadBody; a change on one side alone would shift each field that
// follows.
constexpr int TIME_BITS = 16;
constexpr int WEIGHT_INT_BITS = 1;
constexpr int WEIGHT_FRAC_BITS = 10;

// The weight inside what its form carries: -1 up to the last step below 1, and exactly 1 (the
// short form's marker); anything else would arrive as another value.
float EncodableWeight(float weight) {
    // With 10 fraction bits this is 1 - 1/1024, about 0.99902, so a weight of 0.9999 is sent as
    // 0.99902 instead of rounding up to 1.
    constexpr float HIGHEST = 1.0f - 1.0f / (1 << WEIGHT_FRAC_BITS);
    // The negated test also lets NaN in: NaN differs from itself and becomes 0, while -1 and
    // anything lower becomes -1.
    if (!(weight > -1.0f)) return weight != weight ? 0.0f : -1.0f;
    if (weight >= 1.0f) return 1.0f;
    return weight > HIGHEST ? HIGHEST : weight;
}

}  // namespace

// Passes false for the wanted state, the counterpart of the call in Initialize.
gcPartialBodyController::~gcPartialBodyController() { gcEntityAttackState::Sync(m_pAttackState, false); }

const gcPartialBodyControllerTemplate* gcPartialBodyController::GetBodyTemplate() const {
    return DynamicCast<gcPartialBodyControllerTemplate>(GetTemplate());
}

// Gives the template's slot, or -1 when it cannot be used. The slot must fit both the model
// template and the live model, whose channel counts are checked separately. A result of 0 or more
// also implies that the entity exists, which callers rely on when they use it unchecked.
int gcPartialBodyController::GetValidSlot() const {
    const gcPartialBodyControllerTemplate* bodyTemplate = GetBodyTemplate();
    const gcEntity* entity = GetEntity();
    if (!entity || !bodyTemplate || !bodyTemplate->IsChannelSlotValid()) return -1;
    const int slot = bodyTemplate->m_nChannelSlot;
    return slot < entity->GetModel().GetNumPartialChannels() ? slot : -1;
}

ePartialChannel* gcPartialBodyController::GetChannel() const {
    const int slot = GetValidSlot();
    return slot < 0 ? nullptr : GetEntity()->GetModel().GetAnimationChannel(slot);
}

void gcPartialBodyController::Initialize(cMemPool* pool, bool callBase) {
    gcPartialEntityController::Initialize(pool, callBase);
    const gcPartialBodyControllerTemplate* bodyTemplate = GetBodyTemplate();
    // An attack state is wanted just when the template has attack sets; the rest of the class
    // treats a null state as no attacks.
    gcEntityAttackState::Sync(m_pAttackState, bodyTemplate && bodyTemplate->m_AttackSets.GetSize() > 0);
}

// Configs are borrowed pointers into pool memory. When a pool goes away, the ones inside it are
// cleared here so that a later Update cannot follow them; those in other pools stay.
void gcPartialBodyController::OnPoolReset(cMemPool* pool, uint32_t mask) {
    const gcEntity* entity = GetEntity();
    for (gcEntityAnimationConfig** config : {&m_pCurrentConfig, &m_pNextConfig}) {
        if (!*config || !cMemPool::Contains(*config, pool, mask)) continue;
        gcEntity::Report("MemPool [%s] containing Partial Animation Config for entity [%s] is being deleted.",
                         pool ? pool->GetName() : "???", entity ? entity->GetName() : "???");
        *config = nullptr;
    }
    if (m_pAttackState) m_pAttackState->OnPoolReset(entity, pool, mask);
}

// -- Playing ----------------------------------------------------------------------------------------

cTime gcPartialBodyController::Play(gcEntityAnimationConfig* config, bool resetAttack) {
    const bool playable = config && !config->m_hAnimation.IsNull();
    cASSERTEXPR(playable, "pAnimationConfig != NULL && pAnimationConfig->hAnimation", nullptr);
    if (!playable) return cTime(0);
    // A caller that has just started an attack passes false, since the reset would wipe it.
    if (resetAttack && m_pAttackState) m_pAttackState->Reset();
    const eAnimation* animation = config->m_hAnimation.Get();
    // Asking again for the config that is already queued neither queues nor counts it a second
    // time.
    if (config != m_pNextConfig) {
        m_pNextConfig = config;
        // Counts one-shot starts. Looping animations need no count, as playing one again looks the
        // same from outside.
        if (animation && !animation->m_bLooping) ++m_nPlayCount;
    }
    // A loop has no end to wait for, so a fixed LOOPING_TICKS is returned in place of a completion
    // time.
    if (animation && animation->m_bLooping) return cTime(LOOPING_TICKS);
    return config->GetCompletionTime();
}

// StartAttack updates the attack state and yields the config to play, which then goes through the
// ordinary queue in Play. If it yields none, nothing is queued and the caller gets a time of one
// tick.
cTime gcPartialBodyController::BeginAttack(gcEntityAttack* attack, bool force) {
    gcEntityAnimationConfig* config = gcEntityController::StartAttack(m_pAttackState, attack, force);
    return config ? Play(config, false) : cTime(1);
}

void gcPartialBodyController::ChainAttack(gcEntityAttack* attack, int branch) {
    gcEntityController::ChainAttack(m_pAttackState, attack, branch);
}

void gcPartialBodyController::EndAttackChain(int branch) {
    gcEntityController::EndAttackChain(m_pAttackState, branch);
}

gcEntityAttack* gcPartialBodyController::FindAttack(const gcEnumerationEntryRef& entry) const {
    const gcPartialBodyControllerTemplate* bodyTemplate = GetBodyTemplate();
    return bodyTemplate ? bodyTemplate->FindAttack(entry) : nullptr;
}

gcEntityAnimationConfig* gcPartialBodyController::FindAnimationConfig(
    const gcEnumerationEntryRef& entry) const {
    const gcPartialBodyControllerTemplate* bodyTemplate = GetBodyTemplate();
    return bodyTemplate ? bodyTemplate->FindAnimationConfig(entry) : nullptr;
}

// Starts m_pCurrentConfig on the slot from time 0. The caller must have checked the entity, the
// slot and the config, because none of them is tested here.
void gcPartialBodyController::StartCurrent(int slot) {
    eDynamicModel& model = GetEntity()->GetModel();
    const bool hard = m_pCurrentConfig->HasFlags(gcEntityAnimationConfig::EACF_HARD_START);
    // A hard start clears the channel first, so that the new animation has no old one to blend
    // with.
    if (hard) model.StopPartialAnimation(slot);
    model.PlayPartialAnimation(m_pCurrentConfig->m_hAnimation, slot, cTime(0));
    ePartialChannel* channel = model.GetAnimationChannel(slot);
    // Full weight from the first frame completes the hard start, in place of a blend up from a
    // lower weight.
    if (hard && channel) channel->m_entries[0].m_fWeight = 1.0f;
}

void gcPartialBodyController::Update(cTime dt) {
    // Runs the state machine first, so a config its script queues through Play can be taken up by
    // the transition below in the same update.
    gcPartialEntityController::Update(dt);
    gcEntity* entity = GetEntity();
    if (!entity) return;
    const int slot = GetValidSlot();
    if (slot >= 0) {
        eDynamicModel& model = entity->GetModel();
        ePartialChannel* channel = model.GetAnimationChannel(slot);
        gcStateInfo* infos[1] = {&GetStateInfo()};
        // Works on the current and queued configs together with the channel's first entry. A
        // result of false means that the current config has to be started anew.
        const bool unchanged = entity->RunConfigurationTransition(dt, m_pCurrentConfig, m_pNextConfig,
                                                                  channel ? &channel->m_entries[0] : nullptr,
                                                                  m_pAttackState, infos, 1);
        // Scripts run earlier in this update may have deactivated the controller, and OnDeactivate
        // clears the config, so both are tested again.
        if (m_pCurrentConfig && IsActive()) {
            if (!unchanged) StartCurrent(slot);
            // Fetched again because StartCurrent may have changed what the channel holds.
            channel = model.GetAnimationChannel(slot);
            entity->FireAnimationEvents(m_pCurrentConfig, channel ? &channel->m_entries[0] : nullptr, dt);
        }
    }
    if (m_pAttackState && m_pAttackState->HasCurrentAttack()) m_pAttackState->RecordPositions(*entity);
    // The controller's weight goes into the entry's scale, apart from the entry's own m_fWeight,
    // which StartCurrent sets for a hard start. It is written on each update, so a weight received
    // over the network shows at the next one.
    if (ePartialChannel* channel = GetChannel()) channel->m_entries[0].m_fScale = m_fWeight;
}

// Tests the current attack for hits at the time the channel's animation has reached. Without an
// attack, an entity or a valid channel nothing is tested.
void gcPartialBodyController::UpdateFinal(cTime) {
    gcEntity* entity = GetEntity();
    if (!entity || !m_pAttackState || !m_pAttackState->HasCurrentAttack()) return;
    if (const ePartialChannel* channel = GetChannel())
        m_pAttackState->Collide(*entity, channel->m_entries[0].GetTime());
}

// -- Hooks ------------------------------------------------------------------------------------------

void gcPartialBodyController::OnActivate() {
    // A bad slot is reported but does not stop the activation; later code finds slot -1 and skips
    // the animation.
    if (GetValidSlot() >= 0) return;
    const gcPartialBodyControllerTemplate* bodyTemplate = GetBodyTemplate();
    const eDynamicModelTemplate* model = bodyTemplate ? bodyTemplate->GetModelTemplate() : nullptr;
    const gcEntity* entity = GetEntity();
    gcEntity::Report(
        "[%s]'s partial body controller slot # [%i] is invalid. ModelTemplate: [%s]. Increase count on model "
        "template.",
        entity ? entity->GetName() : "???", bodyTemplate ? bodyTemplate->m_nChannelSlot : -1,
        model ? model->GetName() : "???");
}

void gcPartialBodyController::OnDeactivate() {
    gcEntity* entity = GetEntity();
    const int slot = GetValidSlot();
    // A valid slot implies an entity, so there is no separate null check.
    if (slot >= 0) entity->GetModel().ReleasePartialAnimation(slot);
    // The stop event is raised while the config is still current; the pointers are cleared after
    // it.
    if (m_pCurrentConfig && m_pCurrentConfig->m_Events.Get()) {
        gcEventParams params(entity);
        gcScriptFrame frame;
        m_pCurrentConfig->m_Events.Get()->m_OnStopped.Raise(params, frame);
    }
    m_pCurrentConfig = nullptr;
    m_pNextConfig = nullptr;
}

// -- Replication ------------------------------------------------------------------------------------

void gcPartialBodyController::Replicate(gcReplication& replication) {
    // The base group goes first. On reading it calls SetActive, so ReadBody below already sees the
    // new active state.
    gcPartialEntityController::Replicate(replication);
    const bool full = replication.IsFullReplication();
    if (replication.IsWriteOp()) {
        cBitStreamWriter* writer = replication.BeginWriteGroup(&m_BodyReplication, 1);
        if (!writer) return;
        // A partial update of an inactive controller costs a single false bit, while a full one
        // sends the body regardless. The reader decides by the same bit.
        const bool send = full || IsActive();
        writer->TransferBool(send);
        if (send) WriteBody(*writer, full);
        replication.EndWriteGroup();
        return;
    }
    cBitStreamReader* reader = replication.BeginReadGroup(&m_BodyReplication);
    if (!reader) return;
    if (reader->ReadBool()) ReadBody(*reader, full);
    replication.EndReadGroup();
}

void gcPartialBodyController::WriteBody(cBitStreamWriter& writer, bool full) const {
    // An empty array stands in for the sets of a missing template, so the code below needs no
    // second path.
    static const cBaseArray<gcEntityAnimationConfigSet> s_noSets{nullptr};
    static const cBaseArray<gcEntityAttackSet> s_noAttackSets{nullptr};
    const gcPartialBodyControllerTemplate* bodyTemplate = GetBodyTemplate();
    const auto& sets = bodyTemplate ? bodyTemplate->m_AnimationSets : s_noSets;
    writer.TransferBool(m_pAttackState != nullptr);
    if (m_pAttackState)
        m_pAttackState->Write(writer, bodyTemplate ? bodyTemplate->m_AttackSets : s_noAttackSets, full);
    writer.TransferBool(m_pCurrentConfig != nullptr);
    if (m_pCurrentConfig) {
        // Just the low three bits travel: a count of 9 (binary 1001) is sent as 1.
        writer.TransferU(m_nPlayCount & 0x7u, PLAY_COUNT_BITS, true);
        const ePartialChannel* channel = GetChannel();
        // Animation times differ between machines: they stay out of the group's checksum.
        const bool crc = writer.IsCRCEnabled();
        if (crc) writer.EnableCRC(false);
        // Without a channel the time is sent as 0, which keeps the layout the same for the reader.
        writer.TransferU(gcEntityController::TimeBits(channel ? channel->m_entries[0].GetTime() : cTime(0)),
                         TIME_BITS, true);
        if (crc) writer.EnableCRC(true);
        // The reader resolves this reference against its own template's sets and attack state,
        // which is why the attack state is written before it.
        gcEntityController::WriteConfigRef(writer, sets, m_pAttackState, m_pCurrentConfig);
        writer.TransferQuantized(EncodableWeight(m_fWeight), WEIGHT_INT_BITS, WEIGHT_FRAC_BITS, true);
    }
    if (!full) return;
    // The queued config is part of a full state alone; in partial updates the receiver queues
    // configs itself through Play.
    writer.TransferBool(m_pNextConfig != nullptr);
    if (m_pNextConfig) gcEntityController::WriteConfigRef(writer, sets, m_pAttackState, m_pNextConfig);
}

// Mirrors WriteBody field by field. Each value is read even when the controller is inactive or
// lacks a slot, because skipping one would misplace the rest of the stream; the tests decide only
// whether a value is applied.
void gcPartialBodyController::ReadBody(cBitStreamReader& reader, bool full) {
    static const cBaseArray<gcEntityAnimationConfigSet> s_noSets{nullptr};
    static const cBaseArray<gcEntityAttackSet> s_noAttackSets{nullptr};
    const gcPartialBodyControllerTemplate* bodyTemplate = GetBodyTemplate();
    const auto& sets = bodyTemplate ? bodyTemplate->m_AnimationSets : s_noSets;
    if (reader.ReadBool()) {
        // A state the template cannot hold is read into a scratch one.
        gcEntityAttackState scratch;
        gcEntityAttackState& state = m_pAttackState ? *m_pAttackState : scratch;
        state.Read(reader, bodyTemplate ? bodyTemplate->m_AttackSets : s_noAttackSets, full);
    }
    gcEntity* entity = GetEntity();
    const int slot = GetValidSlot();
    const bool active = IsActive();
    // The sender has no current config: playback stops, and no count, time, reference or weight
    // follows.
    if (!reader.ReadBool()) {
        if (active && slot >= 0) entity->GetModel().StopPartialAnimation(slot);
        m_pCurrentConfig = nullptr;
    } else {
        const uint8_t count = static_cast<uint8_t>(reader.ReadU(PLAY_COUNT_BITS, true));
        const cTime time(static_cast<int32_t>(reader.ReadU(TIME_BITS, true)));
        gcEntityAnimationConfig* config = gcEntityController::ReadConfigRef(reader, sets, m_pAttackState);
        if (active) {
            // A full state replaces what is playing and starts the config at the sent time,
            // without going through the queue.
            if (full) {
                if (slot >= 0) entity->GetModel().StopPartialAnimation(slot);
                if (config && slot >= 0)
                    entity->GetModel().PlayPartialAnimation(config->m_hAnimation, slot, time);
                m_pCurrentConfig = config;
            } else if (!config) {
                // The reference resolved to no config on this machine, so playback stops as if
                // none had been sent.
                if (slot >= 0) entity->GetModel().StopPartialAnimation(slot);
                m_pCurrentConfig = nullptr;
            } else if (!config->m_hAnimation.IsNull() &&
                       (count != (m_nPlayCount & 0x7u) || config != m_pCurrentConfig)) {
                // Reached when the counter or the config differs. With a local count of 9 (low
                // bits 1) and a received 2, the same config is played again; with a received 1 it
                // is left running.
                Play(config, true);
            }
        }
        // Limited again on arrival, so the stored weight stays in the range that WriteBody can
        // send.
        m_fWeight = EncodableWeight(reader.ReadQuantized(WEIGHT_INT_BITS, WEIGHT_FRAC_BITS, true));
        // Replaces the low three bits after Play may have raised the counter. From 9, Play gives
        // 10, and a received 2 yields 8 + 2 = 10; the next comparison then matches.
        m_nPlayCount = static_cast<uint8_t>((m_nPlayCount & ~0x7u) | count);
    }
    if (!full) return;
    m_pNextConfig =
        reader.ReadBool() ? gcEntityController::ReadConfigRef(reader, sets, m_pAttackState) : nullptr;
}
