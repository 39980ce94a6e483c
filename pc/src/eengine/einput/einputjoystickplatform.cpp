/*
 * Reads game controllers through DirectInput and turns their state into virtual buttons by a
 * mapping kept for each pad. Init creates the interface and enumerates; a device change releases
 * all pads and enumerates again, so a pad's index can change. Poll maps sticks, hat and slots to
 * raw values from 0 to 255, then derives the combined buttons from them. A mapping starts as the
 * product's default layout, gives way to a valid one stored in the registry, and is saved again by
 * the learn and reset calls.
 */
#include "eengine/einput/einputjoystickplatform.h"

#include <cstdlib>
#include <cstring>

#include "ccore/cassert.h"
#include "ccore/ccore.h"
#include "ccore/clog.h"
#include "ccore/cregistrykey.h"
#include "ccore/cstrutil.h"
#include "dinput/dinput.h"
#include "eengine/einput/einputjoystick.h"
#include "win32/winmodule.h"

// Holds one reference each on the device and the effect; ReleasePad gives them back, so a used
// entry must not simply be overwritten. The rest state is zero until CaptureRest fills it, and
// LearnAxis measures movement against it.
struct eInputJoystickPlatform::Pad {
    IDirectInputDevice8* pDevice = nullptr;
    IDirectInputEffect* pEffect = nullptr;
    DIJOYSTATE2 rest = {};
    eInputJoystickMapping mapping;
    GUID product = {};
};

IDirectInput8* eInputJoystickPlatform::s_pDirectInput = nullptr;
int eInputJoystickPlatform::s_nPadCount = 0;
eInputJoystickPlatform::Pad eInputJoystickPlatform::s_pads[eInputJoystickPlatform::MAX_PADS];

namespace {

using Mapping = eInputJoystickMapping;

constexpr const char* REGISTRY_SECTION = "Gamepads";
constexpr int VALUE_NAME_LENGTH = 40;  // a braced GUID and its terminator

// Virtual buttons fed by mapping slots 0..13.
constexpr int SLOT_BUTTONS[Mapping::NUM_SLOTS] = {4, 5, 14, 15, 16, 17, 18, 19, 10, 11, 12, 13, 20, 21};

struct Layout {
    uint16_t nVendor;
    uint16_t nProduct;
    // The right stick's axes, numbered as in AxisOf: 3 is lZ, 6 is lRz.
    int32_t nRightX;
    int32_t nRightY;
    // The device button for each slot; with -1 the slot falls back on its axis, if it has one.
    int32_t nButtons[Mapping::NUM_SLOTS];
    // Slots 9 and 11 read from an axis (A, centre, B, source); source 0 for none.
    Mapping::Axis slot9;
    Mapping::Axis slot11;
};

// clang-format off
constexpr Layout LAYOUTS[] = {
    {0x05FD, 0x262A, 3, 6, {2, 5, 3, 0, 4, 1, -1, -1, 6, 8, 7, 9, 11, 10}, {}, {}},
    {0x05FD, 0x262F, 3, 6, {2, 5, 3, 0, 4, 1, -1, -1, 6, 8, 7, 9, 11, 10}, {}, {}},
    {0x6666, 0x0667, 3, 6, {9, 10, 2, 3, 1, 0, -1, -1, 6, 4, 7, 5, 11, 8}, {}, {}},
    {0x06A3, 0x1509, 6, 7, {-1, -1, 2, 0, 3, 1, -1, -1, 6, 4, 7, 5, 8, 9}, {}, {}},
    {0x0E8F, 0x0003, 6, 3, {10, 11, 2, 3, 1, 0, -1, -1, 6, 4, 7, 5, 9, 8}, {}, {}},
    {0x8631, 0x1128, 6, 3, {10, 11, 2, 3, 1, 0, -1, -1, 6, 4, 7, 5, 9, 8}, {}, {}},
    {0x045E, 0x028E, 4, 5, {8, 9, 0, 1, 2, 3, -1, -1, 4, -1, 5, -1, 7, 6},
     {0x7FFF, 0xBFBF, 0xFF7F, 3}, {0x7FFF, 0x403F, 0x7F, 3}},
    {0x0738, 0x4516, 4, 5, {8, 9, 0, 1, 2, 3, -1, -1, 4, -1, 5, -1, 7, 6},
     {0x7FFF, 0xBFBF, 0xFFFF, 3}, {0x7FFF, 0xBFBF, 0xFFFF, 6}},
};
constexpr Layout DEFAULT_LAYOUT = {0, 0, 3, 6, {10, 11, 0, 1, 2, 3, -1, -1, 4, 5, 6, 7, 8, 9}, {}, {}};
// clang-format on

const Layout& LayoutOf(const GUID& product) {
    // For these products the GUID's first field carries the vendor in its low word and the product
    // in its high word: 0x028E045E gives vendor 0x045E and product 0x028E.
    uint16_t vendor = static_cast<uint16_t>(product.Data1 & 0xFFFF);
    uint16_t id = static_cast<uint16_t>(product.Data1 >> 16);
    for (const Layout& l : LAYOUTS)
        if (l.nVendor == vendor && l.nProduct == id) return l;
    return DEFAULT_LAYOUT;
}

// Source 1..8 of the state; 0 for another.
LONG AxisOf(const DIJOYSTATE2& s, int source) {
    switch (source) {
        case 1:
            return s.lX;
        case 2:
            return s.lY;
        case 3:
            return s.lZ;
        case 4:
            return s.lRx;
        case 5:
            return s.lRy;
        case 6:
            return s.lRz;
        case 7:
            return s.rglSlider[0];
        case 8:
            return s.rglSlider[1];
        default:
            return 0;
    }
}

// A mapped button wins over the slot's axis and gives 0 or 255, bit 0x80 being DirectInput's
// pressed flag. Otherwise the axis gives a graded value, or 0 when it has no source.
uint8_t SlotRaw(const DIJOYSTATE2& state, const Mapping& m, int slot) {
    int32_t source = m.m_nButtons[slot];
    if (source >= 0 && source < Mapping::NUM_BUTTONS) return (state.rgbButtons[source] & 0x80) ? 255 : 0;
    return eInputJoystickPlatform::MapAxis(state, m.m_buttonAxes[slot]);
}

// Hat ranges in hundredths of a degree, both ends included; a centred hat is none of them.
void ReadHat(DWORD pov, eInputButton* b) {
    if (pov > 36000) return;
    // The ranges share their ends, so 4500 presses up and right together. Up is the range that
    // runs through zero, hence the "or".
    b[JOYBTN_DPAD_UP].m_nRaw = (pov <= 4500 || pov >= 31500) ? 255 : 0;
    b[JOYBTN_DPAD_DOWN].m_nRaw = (pov >= 13500 && pov <= 22500) ? 255 : 0;
    b[JOYBTN_DPAD_LEFT].m_nRaw = (pov >= 22500 && pov <= 31500) ? 255 : 0;
    b[JOYBTN_DPAD_RIGHT].m_nRaw = (pov >= 4500 && pov <= 13500) ? 255 : 0;
}

uint8_t Either(const eInputButton* b, int x, int y) { return (b[x].m_nRaw || b[y].m_nRaw) ? 255 : 0; }

// Works from raw values already in the record, so sticks, hat and slots must be filled first.
void ReadCombined(const DIJOYSTATE2& state, eInputButton* b) {
    b[30].m_nRaw = Either(b, 14, 20);
    b[31].m_nRaw = Either(b, 15, 21);
    // From here to the third copy the whole button entry is taken over, not only its raw value.
    b[34] = b[10];
    b[35] = b[12];
    b[32] = b[33] = b[20];
    // A stick rests at 127, so values from 96 to 160 are a dead zone for the menu directions. High
    // Y is up, because the default layout reverses that axis.
    b[JOYBTN_MENU_LEFT].m_nRaw = (b[JOYBTN_DPAD_LEFT].m_nRaw || b[JOYBTN_LSTICK_X].m_nRaw < 96) ? 255 : 0;
    b[JOYBTN_MENU_RIGHT].m_nRaw = (b[JOYBTN_DPAD_RIGHT].m_nRaw || b[JOYBTN_LSTICK_X].m_nRaw > 160) ? 255 : 0;
    b[JOYBTN_MENU_UP].m_nRaw = (b[JOYBTN_DPAD_UP].m_nRaw || b[JOYBTN_LSTICK_Y].m_nRaw > 160) ? 255 : 0;
    b[JOYBTN_MENU_DOWN].m_nRaw = (b[JOYBTN_DPAD_DOWN].m_nRaw || b[JOYBTN_LSTICK_Y].m_nRaw < 96) ? 255 : 0;
    b[40].m_nRaw = Either(b, 14, 20);
    // Looks at the device's own buttons rather than the mapped ones, so a hat, a stick or an axis
    // alone does not count.
    b[JOYBTN_ANY].m_nRaw = eInputJoystickPlatform::FirstPressedButton(state) >= 0 ? 255 : 0;
    for (int i = 0; i < 6; ++i) b[42 + i] = b[14 + i];
}

}  // namespace

// Succeeds even when no controller is attached. The callback is set last, once the interface that
// Enumerate needs exists.
bool eInputJoystickPlatform::Init() {
    void* out = nullptr;
    HRESULT hr =
        DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8, &out, nullptr);
    if (FAILED(hr) || !out) {
        cREPORT("Failed to create DirectInput interface.");
        return false;
    }
    s_pDirectInput = static_cast<IDirectInput8*>(out);
    Enumerate();
    cCore::SetDeviceChangeCallback(&OnDeviceChange, 0);
    return true;
}

// The callback is removed first so that a device change cannot enumerate during the teardown; the
// pads go before the interface that made their devices.
void eInputJoystickPlatform::Shutdown() {
    cCore::SetDeviceChangeCallback(nullptr, 0);
    for (Pad& pad : s_pads) ReleasePad(pad);
    s_nPadCount = 0;
    if (s_pDirectInput) s_pDirectInput->Release();
    s_pDirectInput = nullptr;
}

void eInputJoystickPlatform::OnDeviceChange(uint32_t) { Enumerate(); }

// The effect goes before the device it was created on. Resetting the entry nulls both pointers, so
// IsValidPad turns false and a second call releases nothing.
void eInputJoystickPlatform::ReleasePad(Pad& pad) {
    if (pad.pEffect) pad.pEffect->Release();
    if (pad.pDevice) {
        pad.pDevice->Unacquire();
        pad.pDevice->Release();
    }
    pad = Pad();
}

// Rebuilds the whole list instead of comparing it with the old one. Captured rest states are lost,
// while mappings come back through LoadMapping.
void eInputJoystickPlatform::Enumerate() {
    if (!s_pDirectInput) return;
    for (int i = 0; i < MAX_PADS; ++i) ReleasePad(s_pads[i]);
    s_nPadCount = 0;
    // The lambda supplies the callback signature EnumDevices expects and passes the call on.
    HRESULT hr = s_pDirectInput->EnumDevices(
        DI8DEVCLASS_GAMECTRL,
        [](LPCDIDEVICEINSTANCE instance, LPVOID ref) -> BOOL { return OnEnumDevice(instance, ref); }, nullptr,
        DIEDFL_ATTACHEDONLY);
    if (FAILED(hr)) cLogWarning("Failed to enumerate DirectInput devices.");
}

// A device that cannot be created or set up is passed over without using an index, so the pads
// fill the array without gaps.
int eInputJoystickPlatform::OnEnumDevice(const DIDEVICEINSTANCE* instance, void*) {
    if (s_nPadCount >= MAX_PADS) return DIENUM_STOP;
    IDirectInputDevice8* device = nullptr;
    if (FAILED(s_pDirectInput->CreateDevice(instance->guidInstance, &device, nullptr)) || !device)
        return DIENUM_CONTINUE;
    // DirectInput wants the data format before Acquire, and the cooperative level while the device
    // is not acquired. Force feedback needs exclusive access; background access keeps input coming
    // while the window is not in front.
    if (FAILED(device->SetDataFormat(&c_dfDIJoystick2)) ||
        FAILED(device->SetCooperativeLevel(cCore::GetWindow(), DISCL_EXCLUSIVE | DISCL_BACKGROUND)) ||
        FAILED(device->Acquire())) {
        device->Release();
        return DIENUM_CONTINUE;
    }
    const int index = s_nPadCount;
    cLogInfo("eInputJoystick: Acquired joystick #%d [%s].", index, instance->tszProductName);
    Pad& pad = s_pads[index];
    pad.pDevice = device;
    pad.product = instance->guidProduct;
    SetupRumble(index);
    // The default comes first because LoadMapping replaces it only when a valid stored mapping
    // exists. LoadMapping also needs pDevice set, or IsValidPad turns it away.
    ApplyDefaultLayout(pad.product, &pad.mapping);
    s_nPadCount = index + 1;
    LoadMapping(index);
    return s_nPadCount < MAX_PADS ? DIENUM_CONTINUE : DIENUM_STOP;
}

// Without force feedback, or when the effect cannot be created, pEffect stays null and the rumble
// calls skip this pad.
void eInputJoystickPlatform::SetupRumble(int index) {
    Pad& pad = s_pads[index];
    DIDEVCAPS caps = {};
    caps.dwSize = sizeof(caps);
    if (FAILED(pad.pDevice->GetCapabilities(&caps)) || !(caps.dwFlags & DIDC_FORCEFEEDBACK)) return;
    cLogInfo("eInputJoystick: Joystick [%i] supports rumble.", index);
    // The axes are given as offsets into the joystick state, matching DIEFF_OBJECTOFFSETS, and the
    // direction is a vector along negative Y. These locals need to live only until CreateEffect
    // returns.
    DWORD axes[2] = {DIJOFS_X, DIJOFS_Y};
    LONG direction[2] = {0, -1};
    DICONSTANTFORCE force = {DI_FFNOMINALMAX};
    DIEFFECT effect = {};
    effect.dwSize = sizeof(effect);
    effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
    effect.dwDuration = DI_INFINITE;
    effect.dwGain = DI_FFNOMINALMAX;
    effect.dwTriggerButton = DIEB_NOTRIGGER;
    effect.cAxes = 2;
    effect.rgdwAxes = axes;
    effect.rglDirection = direction;
    effect.cbTypeSpecificParams = sizeof(force);
    effect.lpvTypeSpecificParams = &force;
    if (SUCCEEDED(pad.pDevice->CreateEffect(GUID_ConstantForce, &effect, &pad.pEffect, nullptr)) &&
        pad.pEffect)
        pad.pEffect->Stop();
    else
        pad.pEffect = nullptr;
}

// Accepts any number, so callers need no range check of their own. Presence is judged by the
// device pointer, not by s_nPadCount.
bool eInputJoystickPlatform::IsValidPad(int pad) { return pad >= 0 && pad < MAX_PADS && s_pads[pad].pDevice; }

// A negative pad means all of them. An absent or out-of-range pad simply results in no call.
template <class F>
void eInputJoystickPlatform::ForPads(int pad, F f) {
    for (int i = 0; i < MAX_PADS; ++i)
        if ((pad < 0 || pad == i) && IsValidPad(i)) f(i, s_pads[i]);
}

bool eInputJoystickPlatform::IsPresent(int pad) { return IsValidPad(pad); }

// Points into s_pads, so what it shows changes with learning, a reset or a new enumeration.
const eInputJoystickMapping* eInputJoystickPlatform::GetMapping(int pad) {
    return IsValidPad(pad) ? &s_pads[pad].mapping : nullptr;
}

// The state is zeroed on every failure, which callers that ignore the result, such as CaptureRest
// and LearnAxis, depend on for defined values.
bool eInputJoystickPlatform::GetState(int pad, DIJOYSTATE2* state) {
    std::memset(state, 0, sizeof(*state));
    if (!IsValidPad(pad)) return false;
    IDirectInputDevice8* device = s_pads[pad].pDevice;
    if (SUCCEEDED(device->Poll()) && SUCCEEDED(device->GetDeviceState(sizeof(DIJOYSTATE2), state)))
        return true;
    std::memset(state, 0, sizeof(*state));
    // One attempt a frame to take the controller back; the next read tries again.
    device->Acquire();
    return false;
}

// With several buttons down the lowest index wins, and that is the one LearnButton stores.
int eInputJoystickPlatform::FirstPressedButton(const DIJOYSTATE2& state) {
    for (int i = 0; i < Mapping::NUM_BUTTONS; ++i)
        if (state.rgbButtons[i] & 0x80) return i;
    return -1;
}

// Takes end A to 0, the centre to 127 and end B to 255 along two straight halves, so the centre
// need not lie midway and A may be the larger end. With A 0, centre 32767 and B 65535, a reading
// of 16383 gives 16383 * 127 / 32767 = 63, and 49151 gives 16384 * 127 / 32768 + 128 = 191.
uint8_t eInputJoystickPlatform::MapAxis(const DIJOYSTATE2& state, const eInputJoystickMapping::Axis& axis) {
    if (!axis.HasSource()) return 0;
    // 64-bit throughout: entries may hold any 32-bit values.
    const int64_t a = axis.nEndA, c = axis.nCentre, b = axis.nEndB;
    // Readings beyond an end count as that end. This lets two slots share an axis: in the 0x045E
    // layout slot 9 runs from 0x7FFF up and slot 11 from 0x7FFF down, so each stays at 0 while the
    // axis moves the other way.
    const int64_t lo = a < b ? a : b, hi = a < b ? b : a;
    int64_t h = AxisOf(state, axis.nSource);
    h = h < lo ? lo : (h > hi ? hi : h);
    if (h == c) return 127;
    const bool lower = a < c ? (h >= a && h < c) : (h <= a && h > c);
    // When A is above the centre, the span and the distance are both negative and their quotient
    // is still positive.
    const int64_t span = lower ? c - a : b - c;
    // IsValid keeps such entries from being loaded, but LearnAxis can put the centre on the end it
    // did not set, so the division still needs this guard.
    if (span == 0) return 127;
    int64_t raw = lower ? (h - a) * 127 / span : (h - c) * 127 / span + 128;
    return static_cast<uint8_t>(raw < 0 ? 0 : (raw > 255 ? 255 : raw));
}

// On false the record is untouched. ReadCombined has to stay last, since it uses what the earlier
// steps stored.
bool eInputJoystickPlatform::Poll(int pad, eInputJoystickState& record) {
    DIJOYSTATE2 state;
    if (!GetState(pad, &state)) return false;
    const Mapping& m = s_pads[pad].mapping;
    eInputButton* b = record.m_buttons;
    b[JOYBTN_LSTICK_X].m_nRaw = MapAxis(state, m.m_sticks[0]);
    // m_sticks is ordered left X, left Y, right X, right Y, hence index 2 here and 1 for left Y.
    b[JOYBTN_RSTICK_X].m_nRaw = MapAxis(state, m.m_sticks[2]);
    b[JOYBTN_LSTICK_Y].m_nRaw = MapAxis(state, m.m_sticks[1]);
    b[JOYBTN_RSTICK_Y].m_nRaw = MapAxis(state, m.m_sticks[3]);
    ReadHat(state.rgdwPOV[0], b);
    for (int slot = 0; slot < Mapping::NUM_SLOTS; ++slot)
        b[SLOT_BUTTONS[slot]].m_nRaw = SlotRaw(state, m, slot);
    ReadCombined(state, b);
    return true;
}

// The strength is used up by each call: unless it is set again before the next one, that call
// stops the effect.
void eInputJoystickPlatform::ApplyRumble(int pad) {
    if (!IsValidPad(pad) || !s_pads[pad].pEffect) return;
    IDirectInputEffect* effect = s_pads[pad].pEffect;
    eInputJoystickState& state = eInputJoystick::GetState(pad);
    if (state.m_fRumbleStrength > 0.0f) {
        // Any strength above zero starts at 1000, so 0.5 gives 5500. The cap at DI_FFNOMINALMAX,
        // 10000, is reached at 1.0.
        float magnitude = 1000.0f + 9000.0f * state.m_fRumbleStrength;
        DICONSTANTFORCE force = {magnitude > DI_FFNOMINALMAX ? DI_FFNOMINALMAX
                                                             : static_cast<LONG>(magnitude)};
        DIEFFECT params = {};
        params.dwSize = sizeof(params);
        params.cbTypeSpecificParams = sizeof(force);
        params.lpvTypeSpecificParams = &force;
        // The flag limits the update to the force itself, so the zeroed duration, gain and axes in
        // params are ignored.
        HRESULT hr = effect->SetParameters(&params, DIEP_TYPESPECIFICPARAMS);
        if (hr == DI_OK || hr == DI_NOEFFECT) effect->Start(DI_INFINITE, DIES_SOLO);
    } else {
        effect->Stop();
    }
    state.m_fRumbleStrength = 0.0f;
}

void eInputJoystickPlatform::StopRumble(int pad) {
    ForPads(pad, [](int, Pad& p) {
        if (p.pEffect) p.pEffect->Stop();
    });
}

// To be called with the controls at rest before LearnAxis, which takes the centre from this state.
// A failed read stores zeros.
void eInputJoystickPlatform::CaptureRest(int pad) {
    ForPads(pad, [](int i, Pad& p) { GetState(i, &p.rest); });
}

// Picks the axis that has moved farthest from the rest state and makes its present reading one end
// of the stick's range: end 0 sets A, end 2 sets B. The other end keeps its value, so a full range
// takes two calls.
void eInputJoystickPlatform::LearnAxis(int pad, int stick, int half, int end) {
    if ((stick != 0 && stick != 1) || (half != 0 && half != 1) || (end != 0 && end != 2)) {
        cREPORT("eInputJoystick: LearnAxis takes stick 0 or 1, half 0 or 1 and end 0 or 2.");
        return;
    }
    ForPads(pad, [=](int i, Pad& p) {
        DIJOYSTATE2 state;
        GetState(i, &state);
        int best = 0;
        int64_t bestMove = 0;
        for (int source = 1; source <= Mapping::NUM_AXES; ++source) {
            // The difference of two 32-bit readings can exceed 32 bits, so it is taken in 64. On
            // equal movement the lower source stays.
            int64_t move = std::llabs(static_cast<int64_t>(AxisOf(state, source)) - AxisOf(p.rest, source));
            if (move > bestMove) {
                best = source;
                bestMove = move;
            }
        }
        // Without any movement the mapping is left as it is, though still saved below.
        if (best) {
            // Stick 1 with half 1 gives index 3, the right stick's Y.
            Mapping::Axis& axis = p.mapping.m_sticks[stick * 2 + half];
            axis.nSource = best;
            axis.nCentre = AxisOf(p.rest, best);
            (end == 0 ? axis.nEndA : axis.nEndB) = AxisOf(state, best);
        }
        SaveMapping(i);
    });
}

// Clearing stores -1, which hands the slot to its axis if it has one. With no button pressed the
// old assignment stays. A virtual button that has no slot is ignored.
void eInputJoystickPlatform::LearnButton(int pad, int button, bool clear) {
    const int slot = GetMappingSlot(button);
    if (slot < 0) return;
    ForPads(pad, [=](int i, Pad& p) {
        if (clear) {
            p.mapping.m_nButtons[slot] = -1;
        } else {
            DIJOYSTATE2 state;
            GetState(i, &state);
            int first = FirstPressedButton(state);
            if (first >= 0) p.mapping.m_nButtons[slot] = first;
        }
        SaveMapping(i);
    });
}

// Saving overwrites the stored mapping too, or the old one would return at the next enumeration.
void eInputJoystickPlatform::ResetMapping(int pad) {
    ForPads(pad, [](int i, Pad& p) {
        ApplyDefaultLayout(p.product, &p.mapping);
        SaveMapping(i);
    });
}

// The inverse of SLOT_BUTTONS: virtual button 14 gives slot 2, a button that is not listed -1.
int eInputJoystickPlatform::GetMappingSlot(int button) {
    for (int slot = 0; slot < Mapping::NUM_SLOTS; ++slot)
        if (SLOT_BUTTONS[slot] == button) return slot;
    return -1;
}

// -1 covers an absent pad, a button without a slot and a slot without a device button alike.
int eInputJoystickPlatform::GetMappedButton(int pad, int button) {
    const int slot = GetMappingSlot(button);
    if (!IsValidPad(pad) || slot < 0) return -1;
    return s_pads[pad].mapping.m_nButtons[slot];
}

// The name is the product GUID, not the single device's, so controllers of the same model share
// one stored mapping. The braced text takes 38 characters and a terminator, which fits the 40.
void eInputJoystickPlatform::GetValueName(const GUID& product, char* name, int length) {
    WCHAR text[VALUE_NAME_LENGTH] = {};
    StringFromGUID2(product, text, VALUE_NAME_LENGTH);
    cStrCopyNA(name, text, length);
}

void eInputJoystickPlatform::SaveMapping(int pad) {
    if (!IsValidPad(pad)) return;
    char name[VALUE_NAME_LENGTH];
    GetValueName(s_pads[pad].product, name, sizeof(name));
    uint8_t bytes[Mapping::SIZE];
    s_pads[pad].mapping.Write(bytes);
    cRegistryKey key(REGISTRY_SECTION);
    key.WriteBinary(name, bytes, Mapping::SIZE);
}

// Reads into a temporary, so the pad's mapping changes only after the stored one has passed the
// check.
void eInputJoystickPlatform::LoadMapping(int pad) {
    if (!IsValidPad(pad)) return;
    char name[VALUE_NAME_LENGTH];
    GetValueName(s_pads[pad].product, name, sizeof(name));
    uint8_t bytes[Mapping::SIZE];
    cRegistryKey key(REGISTRY_SECTION);
    if (!key.ReadBinary(name, bytes, Mapping::SIZE)) return;
    Mapping stored;
    stored.Read(bytes, Mapping::SIZE);
    // The value is the user's to edit: one that could index past the buttons or divide by zero
    // leaves the layout as it is.
    if (!stored.IsValid()) {
        cLogWarning("eInputJoystick: Ignoring the invalid mapping [%s] in \"%s\".", name, REGISTRY_SECTION);
        return;
    }
    s_pads[pad].mapping = stored;
}

// Asks the device itself rather than the copy kept in the pad. The GUID is written only on
// success, and dwSize has to be set before the call.
bool eInputJoystickPlatform::GetProductGuid(int pad, GUID* guid) {
    if (!IsValidPad(pad)) return false;
    DIDEVICEINSTANCE instance = {};
    instance.dwSize = sizeof(instance);
    if (FAILED(s_pads[pad].pDevice->GetDeviceInfo(&instance))) return false;
    *guid = instance.guidProduct;
    return true;
}

void eInputJoystickPlatform::ApplyDefaultLayout(const GUID& product, eInputJoystickMapping* mapping) {
    const Layout& layout = LayoutOf(product);
    *mapping = Mapping();
    // No axis range is set on the device, so these are the limits of DirectInput's default, 0 to
    // 65535. The Y entries have their ends swapped, so a stick pushed up, which reads 0, maps to
    // 255.
    mapping->m_sticks[0] = {0, 0x7FFF, 0xFFFF, 1};
    mapping->m_sticks[1] = {0xFFFF, 0x7FFF, 0, 2};
    mapping->m_sticks[2] = {0, 0x7FFF, 0xFFFF, layout.nRightX};
    mapping->m_sticks[3] = {0xFFFF, 0x7FFF, 0, layout.nRightY};
    std::memcpy(mapping->m_nButtons, layout.nButtons, sizeof(layout.nButtons));
    // Only these two slots get an axis by default, and for most layouts the entry is empty.
    mapping->m_buttonAxes[9] = layout.slot9;
    mapping->m_buttonAxes[11] = layout.slot11;
}
