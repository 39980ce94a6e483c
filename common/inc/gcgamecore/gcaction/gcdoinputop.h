#pragma once
// Calibrates and remaps game pads, and switches their on-screen pointers. The pad is the local
// player's, an entity's player's or a number; a negative pad means all four for the calibration
// and mapping operations.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcgame/gcdesiredsprite.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoInputOp : public gcExpressionT<gcDoInputOp, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoInputOp";
    static constexpr const char* DISPLAY_NAME = "Input Op";
    static constexpr int TYPE_ID = 529;
    static constexpr uint32_t VERSION = 5;

    enum eSource : int32_t { SOURCE_DEFAULT = 0, SOURCE_ENTITY = 1, SOURCE_VALUE = 2 };

    enum eOperation : int32_t {
        OP_CAPTURE_REST = 0,
        OP_MAP_AXIS = 1,      // argument 1 the stick, 2 the half, 3 the end that takes the position
        OP_MAP_BUTTON = 2,    // the button code's slot takes the first pressed raw button
        OP_UNMAP_BUTTON = 3,  // the button code's slot cleared
        OP_RESET_MAPPING = 4,
        OP_EXTRA5 = 5,  // 5 to 8 and 10: the input layer's own, empty here
        OP_EXTRA6 = 6,
        OP_EXTRA7 = 7,
        OP_EXTRA8 = 8,
        OP_POINTER_MODE = 9,  // one pad, 0 to 3
        OP_EXTRA10 = 10,
        OP_OLD_POINTER_MODE = 11,    // read as 9 with the pad in the controller value
        OP_POINTER_SPRITE = 12,      // one pad, 0 to 3
        OP_OLD_POINTER_SPRITE = 13,  // read as 12 with the pad in the controller value
        OP_ENABLE_POINTERS = 14,     // the global switch; no pad
    };

    explicit gcDoInputOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 0.0 in every case. Operations 9 and 12 on a pad outside 0..3 report "Input: Invalid
    // controller [%i]" and change nothing.
    float Execute() override;
#if !defined(KG_FINAL)
    // For every operation but 14 the pad ("<Default>", the entity's text or "Controller[%s]") and
    // "."; then "Input.???( ", the arguments and " )".
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_entity{this};
    int32_t m_nControllerSource = SOURCE_ENTITY;
    int32_t m_nOperation = OP_CAPTURE_REST;
    int32_t m_nArg1 = 0;
    int32_t m_nArg2 = 0;
    int32_t m_nArg3 = 0;
    int32_t m_nButtonCode = 14;
    gcValueRef m_controller{this};
    gcValueRef m_value1{this};
    gcValueRef m_value2{this};
    gcDesiredSprite m_sprite{this};

    struct Record;

private:
    // Older records kept the pad of the pointer operations in value 1 under codes of their own.
    void ConvertOldOperation();
    int Controller() const;
};

struct gcDoInputOp::Record
    : cRecord<gcDoInputOp, gcAction, gcDoInputOp::VERSION, 2, cField<&gcDoInputOp::m_entity>,
              cField<&gcDoInputOp::m_nControllerSource, 5>, cField<&gcDoInputOp::m_nOperation>,
              cField<&gcDoInputOp::m_nArg1>, cField<&gcDoInputOp::m_nArg2>, cField<&gcDoInputOp::m_nArg3>,
              cField<&gcDoInputOp::m_nButtonCode>, cField<&gcDoInputOp::m_controller, 5>,
              cField<&gcDoInputOp::m_value1, 3>, cField<&gcDoInputOp::m_value2, 3>,
              cField<&gcDoInputOp::m_sprite, 4>, cOnRead<&gcDoInputOp::ConvertOldOperation, 2, 4>> {};
