#pragma once
// Gives an entity's physics body a collision mask: a fixed one, or the mask of another entity's
// body. The mask is set whichever machine controls the entity.

#include <cstdint>

#include "eengine/ephysics/ecollisionmask.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"

class gcDoEntitySetCollisionMask : public gcExpressionT<gcDoEntitySetCollisionMask, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoEntitySetCollisionMask";
    static constexpr const char* DISPLAY_NAME = "Entity Set Collision Mask";
    static constexpr int TYPE_ID = 332;
    static constexpr uint32_t VERSION = 7;

    explicit gcDoEntitySetCollisionMask(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The mask (the source body's with the copy flag) on the entity's body: 1.0. An entity that
    // does not resolve, or one without a primary or a physics controller (reported, as is either
    // of those on the source): 0.0 and nothing set.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<entity>.SetCollisionMask( <mask> )", the source entity's text in place of the mask's with
    // the copy flag.
    void Describe(cTextWriter& text) const override;
#endif

    eCollisionMask m_mask;
    int32_t m_nCopy = 0;
    gcDesiredEntity m_entity{this};
    gcDesiredEntity m_source{this};

    struct Record;

private:
    // The entity's body, or a report with the verb ("copy", "set") and null.
    static ePhysicsController* BodyOf(const gcEntity& entity, const char* verb, const char* physicsVerb);
};

struct gcDoEntitySetCollisionMask::Record
    : cRecord<gcDoEntitySetCollisionMask, gcAction, gcDoEntitySetCollisionMask::VERSION, 7,
              cField<&gcDoEntitySetCollisionMask::m_mask>, cField<&gcDoEntitySetCollisionMask::m_nCopy>,
              cField<&gcDoEntitySetCollisionMask::m_entity>, cField<&gcDoEntitySetCollisionMask::m_source>> {
};
