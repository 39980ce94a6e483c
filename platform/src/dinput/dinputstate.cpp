/*
 * Holds the input state shared by the DirectInput devices and the test hooks, and is where SDL is
 * started, pumped and read. Keyboard and mouse reads merge injected state with SDL's, while
 * virtual pads are fed into SDL and come back through the same path as real controllers.
 * PlatInputStartSdl must succeed before the pump does anything, and changes to a pad set
 * bPumpPending so that the next pump is not held back by the time limit.
 */
#include "dinputstate.h"

#include <time.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "win32/windebug.h"
#include "win32/winerror.h"
#include "win32/winwindow.h"

namespace {

constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;

// One pad attached by a test or script. joystick is null if attaching failed or the pad was
// detached; such an entry stays in the list until PlatResetInput, so its last rumble can still be
// read.
struct VirtualPad {
    int nId;
    SDL_JoystickID instance;
    SDL_Joystick* joystick;
    LONG nRumble;
};

// Devices report at most once a millisecond (the fastest USB poll): reading SDL more often finds
// nothing new and costs system calls on every device's poll of every frame.
constexpr int64_t PUMP_INTERVAL_NS = 1000000;

struct InputState {
    // Looked up by the call's name without making a string on every call.
    std::map<std::string, int, std::less<>> failures;
    std::map<std::string, int, std::less<>> calls;
    // The pump tests bPumpPending first, which must start true: it keeps the first pass from
    // subtracting INT64_MIN, which would overflow.
    int64_t nLastPump = INT64_MIN;
    // A test hook changed a pad: the next poll reads it, however soon.
    bool bPumpPending = true;
    BYTE keys[256] = {};
    DIMOUSESTATE2 mouse = {};
    HWND window = nullptr;
    PLATKEYBOARDREADHOOK pKeyboardHook = nullptr;
    void* pKeyboardHookUser = nullptr;
    // Remembers a failed start, so that it is not tried and logged again on later calls.
    bool bSdlFailed = false;
    // A deque keeps each pad where SDL's rumble callback points.
    std::deque<VirtualPad> pads;
    int nNextId = 0;
};

InputState& State() {
    static InputState s_state;
    return s_state;
}

VirtualPad* FindPad(int id) {
    for (VirtualPad& p : State().pads)
        if (p.nId == id && p.joystick) return &p;
    return nullptr;
}

int OnVirtualRumble(void* user, Uint16 low, Uint16) {
    // Scales 0 to 65535 back to DirectInput's 0 to 10000, rounded to the nearest. A force of 5000
    // was sent as 32767 and returns as 5000; without the added half it would be 4999.
    static_cast<VirtualPad*>(user)->nRumble = static_cast<LONG>((low * 10000 + 32767) / 65535);
    return 0;
}

// SDL's device indexes shift as devices come and go, while instance ids do not, so the index is
// looked up just before use.
int DeviceIndexOf(SDL_JoystickID instance) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance) return i;
    return -1;
}

Uint8 HatFromPov(DWORD pov) {
    if (pov == 0xFFFFFFFFu) return SDL_HAT_CENTERED;
    static const Uint8 hats[8] = {SDL_HAT_UP,   SDL_HAT_RIGHTUP,  SDL_HAT_RIGHT, SDL_HAT_RIGHTDOWN,
                                  SDL_HAT_DOWN, SDL_HAT_LEFTDOWN, SDL_HAT_LEFT,  SDL_HAT_LEFTUP};
    // Rounds to the nearest of eight directions. 4000 gives 6250 / 4500 = 1, up and right; 35000
    // gives 37250 / 4500 = 8, which the last remainder wraps to 0, up.
    return hats[((pov % 36000) + 2250) / 4500 % 8];
}

Sint16 SdlAxis(LONG value) {
    // In 64 bits: a hostile or test-set value near the range's ends must not overflow.
    const int64_t v = static_cast<int64_t>(value) - 32768;
    // Undoes the shift made by ReadJoystick: 0 becomes -32768, 32768 becomes 0, and values beyond
    // 65535 stop at 32767.
    return static_cast<Sint16>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

}  // namespace

// Counts the call, then uses up one planned failure for that name if there is any. A count of 2
// makes the next two calls fail and the third pass.
HRESULT PlatInputCall(const char* name) {
    InputState& s = State();
    auto call = s.calls.find(std::string_view(name));
    if (call == s.calls.end()) call = s.calls.emplace(name, 0).first;
    ++call->second;
    if (s.failures.empty()) return DI_OK;
    auto it = s.failures.find(std::string_view(name));
    if (it == s.failures.end() || it->second <= 0) return DI_OK;
    --it->second;
    // These two calls report a lost device, as a real unplugging would; the others give a general
    // error.
    bool lost = std::strcmp(name, "GetDeviceState") == 0 || std::strcmp(name, "Acquire") == 0;
    return lost ? DIERR_INPUTLOST : DIERR_GENERIC;
}

bool PlatInputStartSdl() {
    if (SDL_WasInit(SDL_INIT_JOYSTICK)) return true;
    InputState& s = State();
    if (s.bSdlFailed) return false;
    // Pads keep reporting while the window is in the background, as the game opens them.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // SIGINT and SIGTERM are the program's to turn into its quit, not SDL's to queue unread.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        s.bSdlFailed = true;
        std::string text = std::string("DirectInput: SDL joysticks unavailable: ") + SDL_GetError() + "\n";
        OutputDebugStringA(text.c_str());
        return false;
    }
    // States are read, never queued: only the arrivals and removals are events.
    for (Uint32 type :
         {SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP})
        SDL_EventState(type, SDL_IGNORE);
    return true;
}

void PlatInputPumpDevices() {
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
    InputState& s = State();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t ns = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    // A poll inside the interval keeps SDL's present state.
    if (!s.bPumpPending && ns - s.nLastPump < PUMP_INTERVAL_NS) return;
    s.bPumpPending = false;
    s.nLastPump = ns;
    SDL_JoystickUpdate();
    SDL_PumpEvents();
    SDL_Event events[16];
    bool changed = false;
    int n;
    // Takes the arrivals and removals out of SDL's queue, 16 at a time until none is left. However
    // many there were, one message is posted.
    while ((n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED)) > 0)
        changed = true;
    HWND window = State().window;
    if (changed && window && IsWindow(window)) PostMessageA(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
}

void PlatInputSetWindow(HWND window) { State().window = window; }

void PlatInputReadKeyboard(BYTE keys[256]) {
    InputState& s = State();
    // Runs before the copy, so keys the hook sets through PlatSetKeyState are part of this very
    // read.
    if (s.pKeyboardHook) s.pKeyboardHook(s.pKeyboardHookUser);
    std::memcpy(keys, s.keys, 256);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    int count = 0;
    const Uint8* sdl = SDL_GetKeyboardState(&count);
    for (int i = 0; i < count; ++i)
        if (sdl[i]) {
            BYTE dik = PlatDikFromScancode(i);
            // SDL can only add pressed keys: an injected key stays down whatever the real keyboard
            // says.
            if (dik) keys[dik] = 0x80;
        }
}

void PlatInputReadMouse(DIMOUSESTATE2* state) {
    InputState& s = State();
    *state = s.mouse;
    // Movement is handed out once, while injected buttons stay held until they are changed.
    s.mouse.lX = s.mouse.lY = s.mouse.lZ = 0;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    int dx = 0, dy = 0;
    Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
    state->lX += dx;
    state->lY += dy;
    if (buttons & SDL_BUTTON_LMASK) state->rgbButtons[0] = 0x80;
    if (buttons & SDL_BUTTON_RMASK) state->rgbButtons[1] = 0x80;
    if (buttons & SDL_BUTTON_MMASK) state->rgbButtons[2] = 0x80;
}

SDL_Joystick* PlatOpenJoystick(REFGUID instance) {
    if (!PlatInputStartSdl()) return nullptr;
    // Turns away GUIDs that InstanceGuid did not make, whose Data1 is no instance id.
    if (instance.Data4[0] != 'S' || instance.Data4[1] != 'D' || instance.Data4[2] != 'L') return nullptr;
    int index = DeviceIndexOf(static_cast<SDL_JoystickID>(instance.Data1));
    return index < 0 ? nullptr : SDL_JoystickOpen(index);
}

GUID PlatProductGuid(WORD vendor, WORD product) {
    // Product in the high half and vendor in the low: vendor 0x1209 with product 0x4B47 gives
    // 0x4B471209.
    return GUID{static_cast<DWORD>(product) << 16 | vendor, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'}};
}

int PlatAttachJoystick(WORD vendor, WORD product, const char* name, bool rumble) {
    if (!PlatInputStartSdl()) return -1;
    InputState& s = State();
    s.pads.push_back({s.nNextId++, 0, nullptr, 0});
    VirtualPad& pad = s.pads.back();
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 8;
    desc.nbuttons = 128;
    desc.nhats = 1;
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.name = name;
    // SDL keeps this pointer for the rumble callback, so the entry must stay in place while the
    // pad is attached.
    desc.userdata = &pad;
    if (rumble) desc.Rumble = OnVirtualRumble;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return -1;
    pad.instance = SDL_JoystickGetDeviceInstanceID(index);
    pad.joystick = SDL_JoystickOpen(index);
    // Zeros would mean axes at their low end and a hat held up, so the pad is set to rest before
    // the pump makes it visible to readers.
    DIJOYSTATE2 rest = {};
    for (LONG* axis : {&rest.lX, &rest.lY, &rest.lZ, &rest.lRx, &rest.lRy, &rest.lRz}) *axis = 32768;
    rest.rglSlider[0] = rest.rglSlider[1] = 32768;
    rest.rgdwPOV[0] = 0xFFFFFFFFu;
    PlatSetJoystickState(pad.nId, rest);
    PlatInputPumpDevices();
    return pad.nId;
}

// Replaces the whole state, so callers must pass what is still held too. An id that is unknown or
// detached is ignored.
void PlatSetJoystickState(int id, const DIJOYSTATE2& state) {
    VirtualPad* pad = FindPad(id);
    if (!pad) return;
    const LONG axes[8] = {state.lX,  state.lY,  state.lZ,           state.lRx,
                          state.lRy, state.lRz, state.rglSlider[0], state.rglSlider[1]};
    for (int i = 0; i < 8; ++i) SDL_JoystickSetVirtualAxis(pad->joystick, i, SdlAxis(axes[i]));
    for (int i = 0; i < 128; ++i)
        SDL_JoystickSetVirtualButton(pad->joystick, i, (state.rgbButtons[i] & 0x80) ? 1 : 0);
    SDL_JoystickSetVirtualHat(pad->joystick, 0, HatFromPov(state.rgdwPOV[0]));
    // SDL shows values set on a virtual pad only after its next update, which this asks for
    // without waiting out the interval.
    State().bPumpPending = true;
}

void PlatDetachJoystick(int id) {
    VirtualPad* pad = FindPad(id);
    if (!pad) return;
    SDL_JoystickClose(pad->joystick);
    // From here FindPad no longer finds the pad, so a second detach does nothing.
    pad->joystick = nullptr;
    int index = DeviceIndexOf(pad->instance);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    State().bPumpPending = true;
    PlatInputPumpDevices();
}

LONG PlatGetRumble(int id) {
    for (const VirtualPad& p : State().pads)
        if (p.nId == id) return p.nRumble;
    return 0;
}

void PlatSetKeyState(BYTE dik, bool down) { State().keys[dik] = down ? 0x80 : 0; }

void PlatSetKeyboardReadHook(PLATKEYBOARDREADHOOK hook, void* user) {
    State().pKeyboardHook = hook;
    // The user pointer is dropped with the hook.
    State().pKeyboardHookUser = hook ? user : nullptr;
}

void PlatSetMouseState(const DIMOUSESTATE2& state) { State().mouse = state; }

DIMOUSESTATE2& PlatInjectedMouse() { return State().mouse; }

// Replaces a count already planned for the name; 0 cancels it.
void PlatFailNextInputCall(const char* name, int count) { State().failures[name] = count; }

int PlatInputCallCount(const char* name) {
    auto it = State().calls.find(name);
    return it == State().calls.end() ? 0 : it->second;
}

// Returns to a clean start between tests. The script goes first, so that it holds no id of a
// detached pad, and pads are detached before the list that SDL's pointers lead into is cleared.
// Ids are not started again, so an old id never names a new pad.
void PlatResetInput() {
    PlatInputClearScript();
    InputState& s = State();
    for (VirtualPad& p : s.pads) PlatDetachJoystick(p.nId);
    s.pads.clear();
    s.failures.clear();
    s.calls.clear();
    std::memset(s.keys, 0, sizeof(s.keys));
    s.mouse = {};
    s.pKeyboardHook = nullptr;
    s.pKeyboardHookUser = nullptr;
    s.bPumpPending = true;
    PlatInputPumpDevices();
    // Cleared after the last pump, which may still have a removal to post to it.
    s.window = nullptr;
}
