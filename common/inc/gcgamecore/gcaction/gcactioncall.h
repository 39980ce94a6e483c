#pragma once
// The call frame and event parameters of an action that runs another script (a function, a state
// function, a parent state's handler or a state change), on the action's stack. The frame is a
// fresh one, or a copy of the running script's; each parameter slot that holds a value sets the
// frame's parameter of its position. Without an override the running script's event parameters
// are passed on as they are; with one, a copy of them is filled by the override, with the
// override's string in the call's own text buffer when the call has one, and the copy's handled
// flag goes back to the running script's parameters when the call is done.
//
// Per call level this holds a frame, a copy of the event parameters and a text buffer of
// TEXT_CAPACITY 16-bit characters on the stack, over the frames of the list runner and the raise.

#include "ccore/cbasearray.h"
#include "ccore/ctextwriter.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcDesiredEventParams;
class gcEvent;

class gcActionCall {
public:
    // 512 bytes: at most 255 characters and the terminator.
    static constexpr int TEXT_CAPACITY = 256;

    enum eFrame { FRESH_FRAME, COPY_OF_RUNNING_FRAME };
    enum eText { WITH_TEXT, WITHOUT_TEXT };

    gcActionCall() = default;
    gcActionCall(const gcActionCall&) = delete;
    gcActionCall& operator=(const gcActionCall&) = delete;

    // Builds the frame and chooses the event parameters; false, with nothing evaluated, outside a
    // script.
    bool Prepare(const cBaseArray<gcValue>& params, const gcDesiredEventParams* override, eFrame frame,
                 eText text);
    // Writes the handled flag back after the call (only for an override with a text buffer).
    void Finish();
    // A whole call of a function's event: a fresh frame with the parameters, the override with the
    // call's own text, the raise and Finish; 0.0, with nothing evaluated, outside a script.
    static float RaiseFunction(gcEvent& event, const cBaseArray<gcValue>& params,
                               const gcDesiredEventParams* override);

#if !defined(KG_FINAL)
    // The text after a call's name: the override's text (led by ", " with leading), then ", " when
    // parameter slot 0 holds a value, else " "; without an override that separator only with always.
    static void DescribeOverride(cTextWriter& text, const gcDesiredEventParams* override, bool leading,
                                 const cBaseArray<gcValue>& params, bool always);
#endif

    gcEventParams& GetEventParams() { return *m_pUsed; }
    gcScriptFrame& GetFrame() { return m_frame; }

private:
    gcScriptFrame m_frame;
    gcEventParams m_copy;
    gcEventParams* m_pRunning = nullptr;
    gcEventParams* m_pUsed = nullptr;
    bool m_bWriteBack = false;
    char16_t m_text[TEXT_CAPACITY];
};
