#pragma once
// Switches on or off every partial controller of an entity whose template entry matches a name.
// Only an entity this machine controls is changed.

#include <cstdint>

#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gcexpressiont.h"

class gcDoEntityActivatePartialController
    : public gcExpressionT<gcDoEntityActivatePartialController, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoEntityActivatePartialController";
    static constexpr const char* DISPLAY_NAME = "Entity Activate Partial Controller";
    static constexpr int TYPE_ID = 266;
    static constexpr uint32_t VERSION = 2;

    // Operation 0 switches on; any other switches off.
    static constexpr int32_t OP_ACTIVATE = 0;

    explicit gcDoEntityActivatePartialController(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Each matching partial controller switched: 1.0 (a name that matches none is reported by the
    // entity). 0.0 when no entity resolves or another machine controls it.
    float Execute() override;
#if !defined(KG_FINAL)
    // "<entity>.???PartialController( <name> )".
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredEntity m_entity{this};
    int32_t m_nOperation = OP_ACTIVATE;
    gcDesiredEnumerationEntry m_controllerName{this};

    struct Record;
};

struct gcDoEntityActivatePartialController::Record
    : cRecord<gcDoEntityActivatePartialController, gcAction, gcDoEntityActivatePartialController::VERSION, 2,
              cField<&gcDoEntityActivatePartialController::m_entity>,
              cField<&gcDoEntityActivatePartialController::m_nOperation>,
              cField<&gcDoEntityActivatePartialController::m_controllerName>> {};
