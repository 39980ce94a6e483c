/*
 * Prepares the frame, event parameters and text for a message to an entity; without a running
 * event and frame, Prepare returns false.
 */
#include "gcgamecore/gcaction/gcentitymessagecall.h"

#include "gcgamecore/gcentity/gcdesiredeventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"

bool gcEntityMessageCall::Prepare(const cBaseArray<gcValue>& params, const gcDesiredEventParams* block,
                                  eParticipants participants) {
    const gcEventParams* running = gcScriptContext::GetEventParams();
    if (!running || !gcScriptContext::GetFrame()) return false;
    // Entries past MAX_PARAMS aren't evaluated, and an empty entry counts as 0.
    for (int i = 0, n = params.GetSize(); i < n && i < gcScriptFrame::MAX_PARAMS; ++i)
        m_frame.fParams[i] = params[i] ? params[i]->Execute() : 0.0f;
    // A struct copy: the handler's changes stay with the message.
    m_params = *running;
    // Set before the block is applied, so that the block works on the participants as the message
    // will have them.
    if (participants == INITIATOR_AS_PARTICIPANT1)
        m_params.pParticipants[1] = running->pParticipants[gcEventParams::INITIATOR];
    m_text[0] = 0;
    if (block) block->Apply(m_params, m_frame, m_text, TEXT_CAPACITY);
    return true;
}
