/*
 * Answers a message by running a script, by running a shared function's event, or by just marking
 * it handled. HandleFirst walks a list and passes matching handlers to Handle, which finds the
 * event through GetHandlerEvent and raises it. Whether the message is dealt with travels in
 * params.bHandled, which the raised event shares with the caller. HasActive asks the same kind of
 * list whether a match has work to do, without running it.
 */
#include "gcgamecore/gcscript/gcmessagehandler.h"

#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcfunction.h"
#include "gcgamecore/gcscript/gcscriptfield.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

cCLASS(gcMessageHandler, "Message Handler", 278,
       cRecord<gcMessageHandler, cBase, gcMessageHandler::VERSION, gcMessageHandler::VERSION,
               cField<&gcMessageHandler::m_Message>, cField<&gcMessageHandler::m_nKind>,
               cField<&gcMessageHandler::m_hFunction>, gcScriptField<&gcMessageHandler::m_pScript>>);
cCLASS_FOREACH(gcMessageHandler);

#if !defined(KG_FINAL)
void gcMessageHandler::GetName(char* out, int size) const { m_Message.Describe(out, size, false); }
#endif

// Null means either that the kind raises no event or that its script or function is absent;
// callers tell these apart by m_nKind.
gcEvent* gcMessageHandler::GetHandlerEvent() const {
    if (m_nKind == KIND_SCRIPT) return m_pScript.Get();
    if (m_nKind != KIND_FUNCTION) return nullptr;
    gcFunction* function = m_hFunction.Get();
    return function ? &function->GetEvent() : nullptr;
}

bool gcMessageHandler::Handle(gcEventParams& params, gcScriptFrame& frame, float& result) {
    if (!gcEvent::AreEventsEnabled()) return false;
    if (m_nKind == KIND_HANDLED) {
        params.bHandled = true;
        return true;
    }
    gcEvent* event = GetHandlerEvent();
    // A script kind without an event passes quietly, while a function that does not resolve falls
    // through to the warning.
    if (m_nKind == KIND_SCRIPT || event) {
        if (event && !event->IsEmpty()) {
            // The event runs on a copy, so its changes to the frame do not reach later handlers;
            // params is passed on as it is, so bHandled comes back.
            gcScriptFrame copy(frame);
            result = event->Raise(params, copy);
        }
        return params.bHandled;
    }
    char owner[256];
    char message[256];
    cBase::GetOwnerPathName(GetOwner(), owner, sizeof(owner));
    m_Message.Describe(message, sizeof(message), false);
    cLogWarning("[%s] has invalid handler for message [%s]", owner, message);
    result = 0.0f;
    return false;
}

bool gcMessageHandler::IsEmpty(bool deep) const {
    if (!m_Message.HasItem(0)) return true;
    if (m_nKind == KIND_HANDLED) return false;
    if (m_nKind != KIND_SCRIPT && m_nKind != KIND_FUNCTION) return true;
    const gcEvent* event = GetHandlerEvent();
    // A function with an empty event still counts as active here; it is empty only when deep is
    // set and its list is inert.
    if (!event || (m_nKind == KIND_SCRIPT && event->IsEmpty())) return true;
    return deep && event->GetList().IsInert();
}

bool gcMessageHandler::HandleFirst(const cBaseArray<gcMessageHandler>& handlers,
                                   const gcEnumerationEntryRef& message, gcEventParams& params,
                                   gcScriptFrame& frame, float& result) {
    for (int i = 0; i < handlers.GetSize(); ++i) {
        gcMessageHandler* handler = handlers[i];
        float answer = 0.0f;
        // A matching handler that declines does not end the search, and its answer is dropped, so
        // result changes only when a handler accepts.
        if (handler && handler->m_Message == message && handler->Handle(params, frame, answer)) {
            result = answer;
            return true;
        }
    }
    return false;
}

bool gcMessageHandler::HasActive(const cBaseArray<gcMessageHandler>& handlers,
                                 const gcEnumerationEntryRef& message) {
    for (int i = 0; i < handlers.GetSize(); ++i) {
        const gcMessageHandler* handler = handlers[i];
        if (handler && handler->m_Message == message && !handler->IsEmpty(false)) return true;
    }
    return false;
}
