#pragma once
// Changes one setting of a game camera, chosen by the operation code: its view colour, lens, far
// distance, material override, sweep masks, script lock, camera effects, override target and the
// fade flags of its view. Like the camera modes it acts only when the camera's script lock equals
// its hold condition.

#include <cstdint>

#include "ccore/chandle.h"
#include "eengine/ephysics/ecollisionmask.h"
#include "eengine/erender/ecameraeffect.h"
#include "gcgamecore/gcentity/gcdesiredcamera.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"
#include "mmath/mcolor.h"

class gcDoCameraOp : public gcExpressionT<gcDoCameraOp, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoCameraOp";
    static constexpr const char* DISPLAY_NAME = "Camera Op";
    static constexpr int TYPE_ID = 589;
    static constexpr uint32_t VERSION = 2;

    enum eOperation : int32_t {
        OP_COLOR = 0,
        OP_FIELD_OF_VIEW = 1,
        OP_ORTHO_SIZE = 2,
        OP_FAR_DISTANCE = 3,
        OP_MATERIAL_OVERRIDE = 4,
        OP_SWEEP_MASK = 5,
        OP_HOLD = 6,
        OP_RELEASE = 7,
        OP_START_EFFECT = 8,
        OP_STOP_EFFECT = 9,
        OP_OBSTACLE_MASK = 10,
        OP_OVERRIDE_TARGET = 11,
        OP_DISTANCE_LIMITS_ON = 12,
        OP_DISTANCE_LIMITS_OFF = 13,
        OP_FADING_ON = 14,
        OP_FADING_OFF = 15,
        NUM_OPERATIONS = 16,
    };

    explicit gcDoCameraOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The camera (reported when missing) and the hold condition: 0.0 when either fails. Otherwise
    // the operation, value B (a time in seconds) read before value A; 1.0, also for a code without
    // an operation, which changes nothing.
    float Execute() override;
#if !defined(KG_FINAL)
    // The camera's text, ".Set???( " for codes 0-5 or ".???( " for the others, the operands the
    // code uses, " )".
    void Describe(cTextWriter& text) const override;
#endif

    // The material override of value A: truncated, and -1 (none) below -1 or for NaN.
    static int MaterialIndex(float value);

    gcDesiredCamera m_camera{this};
    int32_t m_nOperation = OP_COLOR;
    bool m_bHoldCondition = false;
    gcValueRef m_valueA{this};
    // Seconds for the timed operations.
    gcValueRef m_valueB{this};
    eCollisionMask m_mask{-1};
    mColor m_color{0u};
    cHandleT<eCameraEffect> m_hEffect;
    gcDesiredEntity m_entity{this};

    struct Record;

private:
    struct tOperands;
    struct tOperation;
    static const tOperation s_operations[NUM_OPERATIONS];
};

struct gcDoCameraOp::Record
    : cRecord<gcDoCameraOp, gcAction, gcDoCameraOp::VERSION, 1, cField<&gcDoCameraOp::m_camera>,
              cField<&gcDoCameraOp::m_nOperation>, cField<&gcDoCameraOp::m_bHoldCondition>,
              cField<&gcDoCameraOp::m_valueA>, cField<&gcDoCameraOp::m_valueB>, cField<&gcDoCameraOp::m_mask>,
              cField<&gcDoCameraOp::m_color>, cField<&gcDoCameraOp::m_hEffect>,
              cField<&gcDoCameraOp::m_entity, 2>> {};
