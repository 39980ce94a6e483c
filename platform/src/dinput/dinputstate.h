#pragma once
// What the DirectInput stand-in's devices share: SDL start-up, the injected keyboard and mouse,
// the scripted input, failure injection and call counts, and the window that hears of controllers
// coming and going.

#include <SDL.h>

#include "dinput/dinput.h"

// Counts the call and answers the injected failure for it, DI_OK when none is pending.
HRESULT PlatInputCall(const char* name);
// SDL's joystick subsystem; false (logged once) when it cannot start.
bool PlatInputStartSdl();
// Drains SDL's device events and posts WM_DEVICECHANGE to the input window for any.
void PlatInputPumpDevices();
// The window of the last cooperative level set; device changes are posted to it.
void PlatInputSetWindow(HWND window);
// The injected keyboard, merged with SDL's when a display exists.
void PlatInputReadKeyboard(BYTE keys[256]);
// The injected mouse, merged with SDL's when a display exists; motion is consumed.
void PlatInputReadMouse(DIMOUSESTATE2* state);
// The injected mouse's state, which the next read takes.
DIMOUSESTATE2& PlatInjectedMouse();
// The DIK_ code of an SDL scancode, 0 when it has none.
BYTE PlatDikFromScancode(int scancode);
// The DIK_ code of a key's name (its DIK_ name without the prefix, in any case), 0 when none.
BYTE PlatDikFromName(const char* name);
// Plays the steps of the scripted input that are due, before a device is read.
void PlatInputPlayScript();
// Plugs in the script's pad when the script names pad inputs and it is not plugged in yet.
void PlatInputAttachScriptPad();
// Drops the script and its pad's id (PlatResetInput releases the pad itself).
void PlatInputClearScript();
// The SDL joystick open for an instance GUID made by the enumeration; null when none.
SDL_Joystick* PlatOpenJoystick(REFGUID instance);
// The product GUID of the vendor/product form.
GUID PlatProductGuid(WORD vendor, WORD product);
