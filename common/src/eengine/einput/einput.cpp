/*
 * Drives joystick, mouse and keyboard as one unit and keeps the clock that their buttons are timed
 * against. After Init, Update advances that clock and then the devices. SaveState and RestoreState
 * bracket a temporary change of input, and the remaining functions combine idle times or read
 * settings from the engine configuration and video slots.
 */
#include "eengine/einput/einput.h"

#include "ccore/cassert.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/ebase/evideoslots.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/einput/einputkeyboard.h"
#include "eengine/einput/einputmouse.h"

bool eInput::Init() {
    if (!eInputJoystick::Init() || !eInputMouse::Init() || !eInputKeyboard::Init()) return false;
    ResetState();
    return true;
}

void eInput::Shutdown() {
    eInputKeyboard::Shutdown();
    eInputMouse::Shutdown();
    eInputJoystick::Shutdown();
}

void eInput::ResetState() {
    eInputJoystick::ClearState();
    eInputMouse::ClearState();
    eInputKeyboard::ClearState();
    // A reset also gives up any saved state, so a RestoreState after it would assert.
    s_bStateSaved = false;
}

void eInput::Update(cTime dt, bool poll, bool countIdle) {
    // The clock moves first, so the devices see the new time when they stamp presses.
    s_time += dt.GetTicks();
    eInputJoystick::UpdateAll(dt, poll, countIdle);
    eInputMouse::Update(dt, poll, countIdle);
    eInputKeyboard::Update(dt, poll, countIdle);
}

void eInput::Reset() {
    eInputJoystick::Reset();
    eInputMouse::Reset();
    eInputKeyboard::Reset();
}

// The device used most recently decides: idle times of 500, 200 and 900 ticks give 200.
cTime eInput::GetIdleTime() {
    cTime idle = eInputJoystick::GetIdleTime(-1);
    if (eInputKeyboard::GetIdleTime().GetTicks() < idle.GetTicks()) idle = eInputKeyboard::GetIdleTime();
    if (eInputMouse::GetIdleTime().GetTicks() < idle.GetTicks()) idle = eInputMouse::GetIdleTime();
    return idle;
}

void eInput::ClearIdleTime() {
    eInputJoystick::ClearIdleTime(-1);
    eInputMouse::ClearIdleTime();
    eInputKeyboard::ClearIdleTime();
}

void eInput::SaveState() {
    // There is room for one saved state, so saves cannot be nested.
    cASSERT(!s_bStateSaved);
    eInputJoystick::SaveState();
    eInputMouse::SaveState();
    eInputKeyboard::SaveState();
    s_savedTime = s_time;
    s_bStateSaved = true;
}

void eInput::RestoreState() {
    cASSERT(s_bStateSaved);
    eInputKeyboard::RestoreState();
    eInputMouse::RestoreState();
    eInputJoystick::RestoreState();
    // The clock goes back along with the devices, because hold and repeat times are differences
    // between it and the stored press times.
    s_time = s_savedTime;
    s_bStateSaved = false;
}

// A change wins over counting. With no change and countIdle false, the idle time stands still.
void eInput::UpdateIdleTime(cTime* idle, bool changed, cTime dt, bool countIdle) {
    if (changed)
        *idle = cTime();
    else if (countIdle)
        *idle += dt.GetTicks();
}

uint8_t eInput::GetStickDeadZone() {
    const eConfigBase* config = eConfigBase::Instance();
    // The fallback of 25 applies while no configuration object exists.
    return config ? config->m_nStickDeadZone : 25;
}

uint8_t eInput::GetButtonDeadZone() {
    const eConfigBase* config = eConfigBase::Instance();
    return config ? config->m_nTriggerDeadZone : 10;
}

float eInput::GetCursorSpeed() {
    const eConfigBase* config = eConfigBase::Instance();
    return config ? config->m_fStickCursorSpeed : 0.12f;
}

void eInput::GetVirtualScreenSize(int* width, int* height) { eVideoSlots::GetVirtualScreenSize(width, height); }

void eInput::GetBackBufferSize(int* width, int* height) { eVideoSlots::GetScreenSize(width, height); }

bool eInput::IsFullScreen() { return eVideoSlots::IsFullScreen(); }
