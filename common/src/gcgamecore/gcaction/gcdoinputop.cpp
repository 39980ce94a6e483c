/*
 * Runs one joystick or pointer operation picked by an operation code. Execute works out which
 * controller is meant, from an entity, a value or the local player, then switches on the code and
 * hands the stored arguments to the input layer. ConvertOldOperation rewrites two older pointer
 * codes into their current forms, which keep the controller in a field of its own. It has to run
 * before Execute, which has no case for the old codes and would do nothing for them. The result is
 * 0 whatever the operation.
 */
#include "gcgamecore/gcaction/gcdoinputop.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/einput/einputjoystickplatform.h"
#include "gcgamecore/gcaction/gcentitycontroller.h"
#include "gcgamecore/gcgame/gcgame.h"

cCLASS_STARTUP(gcDoInputOp);

namespace {

// The owned value of from moves to to (which must be empty); from is left empty.
void MoveValue(gcValueRef& from, gcValueRef& to) {
    // The pointer is read first because Release empties the reference, and Release precedes Set so
    // that two references never own the value at once.
    gcValue* value = from.Get();
    from.Release();
    to.Set(value);
}

// One pad for the pointer operations; false after reporting another.
bool IsSinglePad(int pad) {
    // Pads run from 0 to MAX_JOYSTICKS - 1, so MAX_JOYSTICKS itself and -1 are both reported.
    if (pad >= 0 && pad < eInputJoystick::MAX_JOYSTICKS) return true;
    char message[64];
    std::snprintf(message, sizeof(message), "Input: Invalid controller [%i]", pad);
    cREPORT(message);
    return false;
}

}  // namespace

void gcDoInputOp::ConvertOldOperation() {
    if (m_nOperation == OP_OLD_POINTER_MODE) {
        m_nOperation = OP_POINTER_MODE;
        m_nControllerSource = SOURCE_VALUE;
        // MoveValue needs an empty target, so a value already held here is dropped first.
        m_controller.Clear();
        // The old form kept the controller in m_value1 and the mode in m_value2. The controller
        // has to move out first, because m_value1 must be empty before the mode moves in.
        MoveValue(m_value1, m_controller);
        MoveValue(m_value2, m_value1);
    } else if (m_nOperation == OP_OLD_POINTER_SPRITE) {
        m_nOperation = OP_POINTER_SPRITE;
        m_nControllerSource = SOURCE_VALUE;
        m_controller.Clear();
        MoveValue(m_value1, m_controller);
    }
}

int gcDoInputOp::Controller() const {
    switch (m_nControllerSource) {
        case SOURCE_ENTITY:
            return GetEntityControllerId(m_entity.ResolveAs(true));
        case SOURCE_VALUE:
            return gcValue::ToIndex(m_controller.GetFloat());
        // Any other source code falls back to the local player.
        default:
            return gcGame::GetLocalPlayerId();
    }
}

float gcDoInputOp::Execute() {
    // This operation concerns no single controller, so it returns before Controller() can evaluate
    // an entity or a value for nothing.
    if (m_nOperation == OP_ENABLE_POINTERS) {
        eInputJoystick::SetCursorFeature(m_value1.GetFloat() != 0.0f);
        return 0.0f;
    }
    const int pad = Controller();
    switch (m_nOperation) {
        case OP_CAPTURE_REST:
            eInputJoystickPlatform::CaptureRest(pad);
            break;
        case OP_MAP_AXIS:
            eInputJoystickPlatform::LearnAxis(pad, m_nArg1, m_nArg2, m_nArg3);
            break;
        case OP_MAP_BUTTON:
        case OP_UNMAP_BUTTON:
            eInputJoystickPlatform::LearnButton(pad, m_nButtonCode, m_nOperation == OP_UNMAP_BUTTON);
            break;
        case OP_RESET_MAPPING:
            eInputJoystickPlatform::ResetMapping(pad);
            break;
        case OP_EXTRA5:
            eInputJoystick::ExtraOp5(pad, m_value1.GetFloat(), m_value2.GetFloat());
            break;
        case OP_EXTRA6:
            eInputJoystick::ExtraOp6(pad, m_value1.GetFloat(), m_value2.GetFloat());
            break;
        case OP_EXTRA7:
            eInputJoystick::ExtraOp7(pad);
            break;
        case OP_EXTRA8:
            eInputJoystick::ExtraOp8(pad);
            break;
        case OP_POINTER_MODE:
            // The mode value is evaluated only once the pad has passed the check; anything but 0
            // turns the mode on.
            if (IsSinglePad(pad)) eInputJoystick::SetCursorMode(pad, m_value1.GetFloat() != 0.0f);
            break;
        case OP_EXTRA10:
            eInputJoystick::ExtraOp10(pad, m_value1.GetFloat() != 0.0f);
            break;
        case OP_POINTER_SPRITE:
            if (IsSinglePad(pad)) {
                cHandle sprite;
                sprite.Set(m_sprite.ResolveAs(false));
                eInputJoystick::SetCursorSprite(pad, sprite);
            }
            break;
        default:
            break;
    }
    return 0.0f;
}

#if !defined(KG_FINAL)
void gcDoInputOp::Describe(cTextWriter& text) const {
    if (m_nOperation != OP_ENABLE_POINTERS) {
        if (m_nControllerSource == SOURCE_ENTITY &&
            m_entity.m_Helper.m_nKind != gcDesiredEntityHelper::KIND_NONE) {
            m_entity.Describe(text);
        } else if (m_nControllerSource == SOURCE_VALUE) {
            text.Append("Controller[");
            m_controller.Describe(text);
            text.Append("]");
        } else {
            text.Append("<Default>");
        }
        text.Append(".");
    }
    // The escapes keep the question marks and the bracket from being read as a trigraph, which
    // would turn them into a square bracket.
    text.Append("Input.?\?\?( ");
    // Picks the closing text: with arguments a space goes before the bracket, while without them
    // the space already written after the opening bracket is enough.
    bool any = true;
    switch (m_nOperation) {
        case OP_MAP_AXIS:
            text.Append("?\?\?, ?\?\?, ?\?\?");
            break;
        case OP_MAP_BUTTON:
        case OP_UNMAP_BUTTON:
            text.Append("?\?\?");
            break;
        case OP_POINTER_MODE:
        case OP_EXTRA10:
        case OP_ENABLE_POINTERS:
            m_value1.Describe(text);
            break;
        case OP_EXTRA5:
        case OP_EXTRA6:
            m_value1.Describe(text);
            text.Append(", ");
            m_value2.Describe(text);
            break;
        case OP_POINTER_SPRITE:
            m_sprite.Describe(text);
            break;
        default:
            any = false;
            break;
    }
    text.Append(any ? " )" : ")");
}
#endif
