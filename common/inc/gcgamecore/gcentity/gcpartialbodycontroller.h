#pragma once
// A partial controller that plays animation configurations and attacks on one partial-body
// channel of the entity's model, with a weight on the channel's newest layer.
//
// Type "gcPartialBodyController", "Partial Body Controller", id 263, parent
// gcPartialEntityController. Record: a block of version 1 (only 1) holding the base block.

#include <cstdint>

#include "gcgamecore/gcentity/gcpartialentitycontroller.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"

class gcEntityAnimationConfig;
class gcEntityAttack;
class gcEntityAttackState;
class gcPartialBodyControllerTemplate;
struct ePartialChannel;

class gcPartialBodyController : public gcPartialEntityController {
public:
    static constexpr uint32_t VERSION = 1;
    // Play's answer for a looping animation: minus one second.
    static constexpr int32_t LOOPING_TICKS = -600;

    static cType* Type();

    explicit gcPartialBodyController(cBase* owner = nullptr) : gcPartialEntityController(owner) {}
    ~gcPartialBodyController() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    // The base, then an attack state exactly while the template has attack sets.
    void Initialize(cMemPool* pool, bool callBase) override;
    // Forgets configurations held in the pool (reported), and resets the attack state likewise.
    void OnPoolReset(cMemPool* pool, uint32_t mask) override;

    // Queues the configuration (asserts it and its animation); with resetAttack the attack state
    // is cleared. The time until it completes: LOOPING_TICKS for a looping animation, else its
    // length less the default blend (none with flag 4), at least 0.
    cTime Play(gcEntityAnimationConfig* config, bool resetAttack);
    // The attack operations of the whole-body controller on this controller's state; a started
    // attack plays through Play.
    cTime BeginAttack(gcEntityAttack* attack, bool force);
    void ChainAttack(gcEntityAttack* attack, int branch);
    void EndAttackChain(int branch);
    // The attack of the entry in the template's attack sets; null when none.
    gcEntityAttack* FindAttack(const gcEnumerationEntryRef& entry) const;
    // The configuration of the entry in the template's animation sets; null when none.
    gcEntityAnimationConfig* FindAnimationConfig(const gcEnumerationEntryRef& entry) const;
    // The base frame, the configuration switch and its events on the channel, the attack's
    // sphere positions and the weight.
    void Update(cTime dt) override;
    // The attack's hit test at the channel's time.
    void UpdateFinal(cTime dt) override;
    void Replicate(gcReplication& replication) override;

    gcEntityAnimationConfig* GetCurrentConfig() const { return m_pCurrentConfig; }
    gcEntityAnimationConfig* GetNextConfig() const { return m_pNextConfig; }
    gcEntityAttackState* GetAttackState() const { return m_pAttackState; }
    uint8_t GetPlayCount() const { return m_nPlayCount; }
    float GetWeight() const { return m_fWeight; }
    void SetWeight(float weight) { m_fWeight = weight; }
    // The channel slot when it names a channel of the template's and the entity's model; else -1.
    int GetValidSlot() const;

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    struct Record;
    const gcPartialBodyControllerTemplate* GetBodyTemplate() const;
    // The model's channel at the slot while it plays; null otherwise.
    ePartialChannel* GetChannel() const;
    void StartCurrent(int slot);
    void WriteBody(cBitStreamWriter& writer, bool full) const;
    void ReadBody(cBitStreamReader& reader, bool full);

    gcEntityAnimationConfig* m_pCurrentConfig = nullptr;
    gcEntityAnimationConfig* m_pNextConfig = nullptr;
    gcEntityAttackState* m_pAttackState = nullptr;
    uint8_t m_nPlayCount = 0;
    float m_fWeight = 1.0f;
    gcReplicationGroup m_BodyReplication;
};
