#pragma once
// Switches the collision shape of the entity's biped controller to another collider of its list,
// placed at an offset from the model. Only an entity this machine controls is changed.

#include <cstdint>

#include "ccore/creadblock.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"
#include "mmath/mvector3.h"

class alignas(16) gcDoEntityBipedSetShape : public gcExpressionT<gcDoEntityBipedSetShape, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoEntityBipedSetShape";
    static constexpr const char* DISPLAY_NAME = "Entity Biped Set Shape";
    static constexpr int TYPE_ID = 393;
    static constexpr uint32_t VERSION = 4;

    explicit gcDoEntityBipedSetShape(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 when the biped primary controller switched to the collider; 0.0 when the entity does not
    // resolve, another machine controls it, its primary controller is no biped, the biped has no
    // physics controller or the collider is refused.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<entity>.BipedController.SetShape( <shape>, offset{ x, y, z } )".
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_entity{this};
    gcValueRef m_shape{this};
    mVector3 m_offset = mVector3::Zero();

    struct Record;

private:
    // Older records store the collider index as a whole number: it becomes a constant value.
    void ReadIndexShape(cReadBlock& block);
};

struct gcDoEntityBipedSetShape::Record
    : cRecord<gcDoEntityBipedSetShape, gcAction, gcDoEntityBipedSetShape::VERSION, 1,
              cField<&gcDoEntityBipedSetShape::m_entity>, cField<&gcDoEntityBipedSetShape::m_offset, 1, 1>,
              cField<&gcDoEntityBipedSetShape::m_offset, 3>,
              cOnRead<&gcDoEntityBipedSetShape::ReadIndexShape, 1, 3>, cDropped<uint8_t, 1, 1>,
              cValueBlock<&gcDoEntityBipedSetShape::m_shape, 4>> {};
