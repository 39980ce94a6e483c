/*
 * Answers numbered questions about a joystick's inputs and state, each as a float. Sample looks
 * the query code up in a table of small functions and calls the match for one pad, or for all pads
 * in turn when the pad is negative. Out-of-range codes, inputs and pads are sorted out there, so
 * the small functions do no checks of their own.
 */
#include "gcgamecore/gcgame/gccontrollerinput.h"

#include <iterator>

#include "eengine/einput/einputbutton.h"
#include "eengine/einput/einputjoystick.h"

namespace {

using Query = float (*)(int input, int pad);

// The pad layer takes the pad first, whereas the functions here take the input first.
const eInputButton& Input(int input, int pad) { return eInputJoystick::GetButton(pad, input); }
float Truth(bool on) { return on ? 1.0f : 0.0f; }

float Pressed(int i, int p) { return Truth(Input(i, p).IsPressed()); }
float Value(int i, int p) { return Input(i, p).GetValue(); }
float Released(int i, int p) { return Truth(Input(i, p).IsReleased()); }
float Double(int i, int p) { return Truth(Input(i, p).IsDouble()); }
float Last(int i, int p) { return Truth(eInputJoystick::GetLastButton(p) == i); }
float HeldSeconds(int i, int p) {
    const eInputButton& button = Input(i, p);
    return button.IsHeld() ? button.GetHeldTime().GetSeconds() : 0.0f;
}
float IdleSeconds(int, int p) { return eInputJoystick::GetIdleTime(p).GetSeconds(); }
float Connected(int, int p) { return Truth(eInputJoystick::IsConnected(p)); }
float ConnectionChanged(int, int p) { return Truth(eInputJoystick::HasConnectionChanged(p)); }
float PadNumber(int, int p) { return float(p); }
// Not a pure question: it starts the pad's countdown and answers 0. With a negative pad it does so
// on each pad.
float Countdown(int, int p) {
    eInputJoystick::StartCountdown(p);
    return 0.0f;
}
float Binding(int i, int p) { return float(eInputJoystick::GetBinding(p, i)); }
float BatteryLow(int, int p) { return Truth(eInputJoystick::IsBatteryLow(p)); }
float BatteryNotice(int, int p) { return Truth(eInputJoystick::IsBatteryNoticeDue(p)); }

// One entry per query, at the index of its code; query 15 answers 0.
constexpr Query QUERIES[] = {
    &Pressed,       &Value,     &Released,          &Double,    &Last,      &Value,   &HeldSeconds,
    &IdleSeconds,   &Connected, &ConnectionChanged, &PadNumber, &Countdown, &Binding, &BatteryLow,
    &BatteryNotice, nullptr,
};

// These two codes must match the positions of IdleSeconds and Binding in the table above.
constexpr int QUERY_IDLE = 7;
constexpr int QUERY_BINDING = 12;
// Inclusive, so 91 inputs are valid. Queries that ignore the input are held to it too: Connected
// on pad 0 with input 91 answers 0.
constexpr int MAX_INPUT = 90;

}  // namespace

float gcControllerInput::Sample(int query, int input, int pad) {
    const Query read = query >= 0 && query < int(std::size(QUERIES)) ? QUERIES[query] : nullptr;
    if (!read) return 0.0f;
    // Settled before the input is checked. The idle time of all pads is left to the pad layer, as
    // a sum would mean nothing, and a binding has no common answer.
    if (pad < 0) {
        if (query == QUERY_IDLE) return read(input, -1);
        if (query == QUERY_BINDING) return -1.0f;
    }
    // An input outside the pad's table answers 0 (the binding: unbound).
    if (input < 0 || input > MAX_INPUT) return query == QUERY_BINDING ? -1.0f : 0.0f;
    if (pad < 0) {
        float sum = 0.0f;
        // Adds up instead of answering yes or no: a button pressed on two pads gives 2.
        for (int p = 0; p < eInputJoystick::MAX_JOYSTICKS; ++p) sum += read(input, p);
        return sum;
    }
    if (pad >= eInputJoystick::MAX_JOYSTICKS) {
        // The pad layer reports the number; it is never used as an index.
        eInputJoystick::IsConnected(pad);
        return query == QUERY_BINDING ? -1.0f : 0.0f;
    }
    return read(input, pad);
}
