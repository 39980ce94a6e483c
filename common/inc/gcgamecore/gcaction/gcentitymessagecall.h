#pragma once
// The frame and event parameters of a message that an action delivers to an entity, on the
// action's stack: a fresh frame whose four parameters are the action's values (0.0 for an empty
// slot), a copy of the running script's event parameters, and the event-parameter block's
// overrides with the event string in a buffer of TEXT_CAPACITY 16-bit characters.
//
// Per nested send this holds a frame, a copy of the event parameters and the buffer (about 1.2 KB
// with the buffer's 1,020 bytes); the state run states refuse dispatches nested beyond their limit.

#include "ccore/cbasearray.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcvalue.h"

class gcDesiredEventParams;

class gcEntityMessageCall {
public:
    static constexpr int TEXT_CAPACITY = 510;

    // What the copy of the running script's event parameters keeps.
    enum eParticipants {
        AS_RUNNING,                 // every participant as it is
        INITIATOR_AS_PARTICIPANT1,  // participant 1 becomes the running script's initiator
    };

    gcEntityMessageCall() = default;
    gcEntityMessageCall(const gcEntityMessageCall&) = delete;
    gcEntityMessageCall& operator=(const gcEntityMessageCall&) = delete;

    // Evaluates the values in order and applies the block; false, with nothing evaluated, outside
    // a script.
    bool Prepare(const cBaseArray<gcValue>& params, const gcDesiredEventParams* block,
                 eParticipants participants);

    gcEventParams& GetEventParams() { return m_params; }
    gcScriptFrame& GetFrame() { return m_frame; }

private:
    gcScriptFrame m_frame;
    gcEventParams m_params;
    char16_t m_text[TEXT_CAPACITY];
};
