#pragma once
// Changes one setting of the physics engine: its substeps, its solver's iteration counts or the
// gravity, which the running map takes as its gravity vector too.

#include <cstdint>

#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoPhysicsOp : public gcExpressionT<gcDoPhysicsOp, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoPhysicsOp";
    static constexpr const char* DISPLAY_NAME = "Physics Op";
    static constexpr int TYPE_ID = 612;
    static constexpr uint32_t VERSION = 1;

    enum eOperation : int32_t {
        OP_SUBSTEPS = 0,
        OP_ITERATIONS = 1,
        OP_EXTRA_ITERATIONS = 2,
        OP_GRAVITY = 3,
    };

    explicit gcDoPhysicsOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The counts take the larger of 1 and the value's whole number; the gravity makes the map's
    // gravity vector (0, 0, v) and the engine's magnitude |v|. Without a physics world only the
    // map's gravity changes. The value runs once, whatever the code. Always 1.0, also for a code
    // without an operation.
    float Execute() override;
#if !defined(KG_FINAL)
    // "Physics.???( <value> )".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = OP_SUBSTEPS;
    gcValueRef m_value{this};

    struct Record;
};

struct gcDoPhysicsOp::Record
    : cRecord<gcDoPhysicsOp, gcAction, gcDoPhysicsOp::VERSION, 1, cField<&gcDoPhysicsOp::m_nOperation>,
              cField<&gcDoPhysicsOp::m_value>> {};
