/*
 * Keeps the state of every key and translates keys to characters of the US layout. Update copies
 * the last frame, polls the platform, lets Combine fill the keys that stand for several physical
 * ones, then updates each key and records the last character typed. GetChar reads the modifiers
 * from the raw values in the shared s_state, so Combine has to run before it. A second table,
 * built at compile time, turns scan codes into key indices.
 */
#include "eengine/einput/einputkeyboard.h"

#include "ccore/cassert.h"
#include "eengine/einput/einput.h"
#include "eengine/einput/einputkeyboardplatform.h"

namespace {

const eInputButton s_restKey;

// Characters of the US layout, unshifted and shifted, by key; 0 for none.
struct KeyChars {
    char cPlain;
    char cShifted;
};

// The range tests need digits, letters and pad digits to have consecutive key indices in this
// order. KEY_0 + 2 gives '2' and, shifted, '@'.
constexpr KeyChars CharsOf(int key) {
    constexpr const char* DIGITS_SHIFTED = ")!@#$%^&*(";
    if (key >= KEY_0 && key <= KEY_0 + 9)
        return {static_cast<char>('0' + key - KEY_0), DIGITS_SHIFTED[key - KEY_0]};
    if (key >= KEY_A && key <= KEY_A + 25)
        return {static_cast<char>('a' + key - KEY_A), static_cast<char>('A' + key - KEY_A)};
    if (key >= KEY_PAD_0 && key <= KEY_PAD_0 + 9) {
        // Shift makes no difference on the pad, so both characters are the same.
        char c = static_cast<char>('0' + key - KEY_PAD_0);
        return {c, c};
    }
    switch (key) {
        case KEY_GRAVE:
            return {'`', '~'};
        case KEY_MINUS:
            return {'-', '_'};
        case KEY_EQUALS:
            return {'=', '+'};
        // Backspace and Tab yield their ASCII control codes, 8 and 9, so they reach m_nLastChar
        // like printable characters. Return has no case and yields 0.
        case KEY_BACKSPACE:
            return {8, 8};
        case KEY_TAB:
            return {9, 9};
        case KEY_LBRACKET:
            return {'[', '{'};
        case KEY_RBRACKET:
            return {']', '}'};
        case KEY_BACKSLASH:
            return {'\\', '|'};
        case KEY_SEMICOLON:
            return {';', ':'};
        case KEY_APOSTROPHE:
            return {'\'', '"'};
        case KEY_COMMA:
            return {',', '<'};
        case KEY_PERIOD:
            return {'.', '>'};
        case KEY_SLASH:
            return {'/', '?'};
        case KEY_SPACE:
            return {' ', ' '};
        case KEY_PAD_DIVIDE:
            return {'/', '/'};
        case KEY_PAD_MULTIPLY:
            return {'*', '*'};
        case KEY_PAD_MINUS:
            return {'-', '-'};
        case KEY_PAD_PERIOD:
            return {'.', '.'};
        case KEY_PAD_PLUS:
            return {'+', '+'};
        default:
            return {0, 0};
    }
}

// DirectInput scan codes by key index, from Escape on; the table is built from it.
// clang-format off
constexpr uint8_t SCAN_CODES[MAX_KEYS] = {
    0,
    0x01,                                                                    // Escape
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58,  // F1..F12
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,              // 0..9
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A..M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N..Z
    0x29, 0x0C, 0x0D, 0x0E, 0x0F, 0x1A, 0x1B, 0x2B,                          // ` - = Back Tab [ ] backslash
    0x3A, 0x27, 0x28, 0x1C,                                                  // Caps ; ' Return
    0,                                                                       // Shift (either)
    0x2A, 0x33, 0x34, 0x35, 0x36,                                            // LShift , . / RShift
    0, 0,                                                                    // Ctrl, Alt (either)
    0x1D, 0x38, 0x39, 0xB8, 0x9D,                                            // LCtrl LAlt Space RAlt RCtrl
    0xB7, 0x46, 0xC5,                                                        // Print Screen, Scroll Lock, Pause
    0xD2, 0xC7, 0xC9, 0xD3, 0xCF, 0xD1,                                      // Insert Home PgUp Delete End PgDn
    0xC8, 0xCB, 0xD0, 0xCD,                                                  // Up Left Down Right
    0x45,                                                                    // Num Lock
    0xB5, 0x37, 0x4A, 0x53, 0x4E, 0x9C,                                      // pad / * - . + Enter
    0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49,              // pad 0..9
    0, 0,
};
// clang-format on

struct ScanTable {
    // Inverse of SCAN_CODES: 0x1E gives the index of the A key. Codes without a key stay 0.
    uint8_t keys[256] = {};
    constexpr ScanTable() {
        // Keys with code 0, such as the either-side Shift, have no scan code and are skipped. Key
        // indices must fit in a byte.
        for (int key = 1; key < MAX_KEYS; ++key)
            if (SCAN_CODES[key]) keys[SCAN_CODES[key]] = static_cast<uint8_t>(key);
    }
};
constexpr ScanTable SCAN_TABLE;

// Navigation keys and their numeric-pad twins while Num Lock is off.
constexpr int NAV_TWINS[][2] = {{KEY_INSERT, KEY_PAD_0},     {KEY_HOME, KEY_PAD_0 + 7},
                                {KEY_PAGEUP, KEY_PAD_0 + 9}, {KEY_DELETE, KEY_PAD_PERIOD},
                                {KEY_END, KEY_PAD_0 + 1},    {KEY_PAGEDOWN, KEY_PAD_0 + 3},
                                {KEY_UP, KEY_PAD_0 + 8},     {KEY_LEFT, KEY_PAD_0 + 4},
                                {KEY_DOWN, KEY_PAD_0 + 2},   {KEY_RIGHT, KEY_PAD_0 + 6}};

uint8_t EitherKey(const eInputButton* k, int a, int b) { return (k[a].m_nRaw || k[b].m_nRaw) ? 255 : 0; }

}  // namespace

bool eInputKeyboard::Init() { return eInputKeyboardPlatform::Init(); }

// Clears the saved copy along with the live one.
void eInputKeyboard::ClearState() { s_state = s_saved = eInputKeyboardState(); }

// A byte cannot exceed the 256 entries, so no range check is needed. 0 means that no key has this
// code.
int eInputKeyboard::KeyOfScanCode(uint8_t scanCode) { return SCAN_TABLE.keys[scanCode]; }

// Gives a reference to the live key, or the resting key for a bad index.
const eInputButton& eInputKeyboard::GetKey(int key) {
    bool valid = key >= 0 && key < MAX_KEYS;
    cASSERTEXPR(valid, "( key >= 0 ) && ( key < MAX_KEYS )", nullptr);
    return valid ? s_state.m_keys[key] : s_restKey;
}

void eInputKeyboard::Shutdown() { eInputKeyboardPlatform::Shutdown(); }

// Uses the current modifiers and does not test whether the key itself is down; 0 means no
// character.
uint8_t eInputKeyboard::GetChar(int key) {
    if (key < 0 || key >= MAX_KEYS) return 0;
    const eInputButton* k = s_state.m_keys;
    // The raw value of Num Lock is read as the lock being on. While it is off, this whole index
    // range types nothing, the pad's operators included.
    if (key >= KEY_NUMLOCK && key <= KEY_PAD_0 + 9 && !k[KEY_NUMLOCK].m_nRaw) return 0;
    bool letter = key >= KEY_A && key <= KEY_A + 25;
    // Shift and Caps Lock cancel out for letters: both together give 'a'. Caps Lock leaves other
    // keys alone, so '1' stays '1'.
    bool shifted = (k[KEY_SHIFT].m_nRaw != 0) != (letter && k[KEY_CAPSLOCK].m_nRaw != 0);
    KeyChars c = CharsOf(key);
    return static_cast<uint8_t>(shifted ? c.cShifted : c.cPlain);
}

// Works on raw values only, so the derived keys get their presses and repeats from the same Update
// loop as the physical ones.
void eInputKeyboard::Combine(eInputKeyboardState& state) {
    eInputButton* k = state.m_keys;
    k[KEY_CTRL].m_nRaw = EitherKey(k, KEY_LCTRL, KEY_RCTRL);
    k[KEY_ALT].m_nRaw = EitherKey(k, KEY_LALT, KEY_RALT);
    k[KEY_SHIFT].m_nRaw = EitherKey(k, KEY_LSHIFT, KEY_RSHIFT);
    uint8_t confirm =
        (EitherKey(k, KEY_ESCAPE, KEY_RETURN) || EitherKey(k, KEY_PAD_ENTER, KEY_SPACE)) ? 255 : 0;
    // Escape counts as a confirm key here, along with Return, pad Enter and Space.
    k[KEY_CONFIRM].m_nRaw = k[KEY_CONFIRM2].m_nRaw = confirm;
    // With Num Lock on, the pad keys are digits and must not move anything.
    if (k[KEY_NUMLOCK].m_nRaw) return;
    // Pad 8 also presses Up, for instance. The navigation key's own press is kept, and the pad
    // key's raw value is unchanged.
    for (const auto& twin : NAV_TWINS) k[twin[0]].m_nRaw = EitherKey(k, twin[0], twin[1]);
}

void eInputKeyboard::Update(cTime dt, bool poll, bool countIdle) {
    // Taken before the poll, as presses and the presence change are found by comparing with it.
    const eInputKeyboardState previous = s_state;
    if (poll) {
        for (eInputButton& k : s_state.m_keys) k.m_nRaw = 0;
        s_state.m_bPresent = eInputKeyboardPlatform::Exists();
        s_state.m_bPresentChanged = s_state.m_bPresent != previous.m_bPresent;
        eInputKeyboardPlatform::Poll();
    } else {
        for (eInputButton& k : s_state.m_keys) k.m_pressTime = eInput::GetTime();
    }
    // Must come before the loop, which updates the combined keys and reads Shift through GetChar.
    Combine(s_state);
    s_state.m_nLastChar = 0;
    bool changed = false;
    for (int key = 0; key < MAX_KEYS; ++key) {
        eInputButton& k = s_state.m_keys[key];
        k.Update(previous.m_keys[key], true, false, 0);
        // Repeats type again while a key is held. If several keys type in one frame, the highest
        // index wins; keys without a character do not erase an earlier one.
        if (k.m_bPressed || k.m_bRepeat) {
            uint8_t c = GetChar(key);
            if (c) s_state.m_nLastChar = c;
        }
        changed = changed || !k.Equals(previous.m_keys[key]);
    }
    eInput::UpdateIdleTime(&s_state.m_idleTime, changed, dt, countIdle);
}
