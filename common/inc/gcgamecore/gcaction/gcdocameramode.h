#pragma once
// The base of the actions that start a new state on a game camera and blend into it. It names the
// camera, the blend time and the hold condition: an action acts only on a camera whose script lock
// equals its hold condition (camera operations 6 and 7 set and clear the lock), so by default only
// on a camera that no script holds.

#include <cstdint>

#include "ccore/ctime.h"
#include "gcgamecore/gcentity/gcdesiredcamera.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcCamera;
class gcDesiredEntity;
class gcEntity;

class gcDoCameraMode : public gcExpressionT<gcDoCameraMode, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoCameraMode";
    static constexpr const char* DISPLAY_NAME = "Camera Mode";
    static constexpr int TYPE_ID = 591;
    static constexpr uint32_t VERSION = 1;
    // Only the derived classes are made from data.
    using TypeWithoutCreator = gcDoCameraMode;

    explicit gcDoCameraMode(cBase* owner = nullptr) : gcExpressionT(owner) {}

    gcDesiredCamera m_camera{this};
    // Seconds; empty: at once.
    gcValueRef m_blendTime{this};
    bool m_bHoldCondition = false;

    struct Record;

protected:
    // The camera, resolved with reporting on, when its script lock equals the hold condition; null
    // otherwise. With an entity selection it is resolved (reporting on) into entity after the camera
    // and before the hold test, and a missing entity gives null too.
    gcCamera* BeginCamera(const gcDesiredEntity* selection = nullptr, gcEntity** entity = nullptr) const;
    // The blend time in ticks; 0 or less replaces the camera's stack at once.
    cTime BlendTicks() const;
};

struct gcDoCameraMode::Record
    : cRecord<gcDoCameraMode, gcAction, gcDoCameraMode::VERSION, 1, cField<&gcDoCameraMode::m_camera>,
              cField<&gcDoCameraMode::m_blendTime>, cField<&gcDoCameraMode::m_bHoldCondition>> {};
