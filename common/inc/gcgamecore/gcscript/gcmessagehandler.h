#pragma once
// Maps one message (an enumeration entry) to a reaction: the handler's own script, a function, or
// "handled". Dialogs, widgets and entities hold lists of them and run the one whose message
// matches.
//
// Type "gcMessageHandler", "Message Handler", id 278, parent cBase, made by id. Its record is a
// version-2 block (2 only): the cBase part, the message (the enumeration's reference and the item
// as a signed 32-bit value), the kind (u32), the function's reference and the script as an owned
// object, written as none when it is empty.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "ccore/chandle.h"
#include "gcgamecore/gcscript/gcenumerationentryref.h"

class gcEvent;
class gcEventParams;
class gcFunction;
class gcScriptFrame;

class gcMessageHandler : public cBase {
public:
    static constexpr uint32_t VERSION = 2;

    enum eKind : int32_t { KIND_SCRIPT = 0, KIND_FUNCTION = 1, KIND_HANDLED = 2 };

    static cType* Type();

    explicit gcMessageHandler(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
    // The message's text: the enumeration's name, ".", the entry's name.
    void GetName(char* out, int size) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The visitor on itself, the message's enumeration, the function, then the script.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Message, kind and function, and a deep copy of the script.
    void CopyFrom(const cBase* source) override;

    // Runs the handler on a copy of the frame: false while events are blocked; kind 0 raises its
    // script (when it has one) and answers params.bHandled; kind 1 raises the function's event and
    // answers bHandled; kind 2 sets bHandled and answers true. Anything else reports "[%s] has
    // invalid handler for message [%s]", sets result 0 and answers false. Only a script that ran
    // sets result.
    bool Handle(gcEventParams& params, gcScriptFrame& frame, float& result);
    // True when the handler does nothing: its message does not resolve, or by kind (0 without a
    // script or with an empty one, 1 with a function that does not resolve, 2 never, others
    // always); with deep, a script or function body holding only log actions counts as empty.
    bool IsEmpty(bool deep) const;

    // Runs the list's handlers of the message in order until one answers true, whose result it
    // gives; false when none does.
    static bool HandleFirst(const cBaseArray<gcMessageHandler>& handlers,
                            const gcEnumerationEntryRef& message, gcEventParams& params, gcScriptFrame& frame,
                            float& result);
    // True when a handler of the list for the message does something (IsEmpty(false) is false).
    static bool HasActive(const cBaseArray<gcMessageHandler>& handlers, const gcEnumerationEntryRef& message);

    gcEnumerationEntryRef m_Message;
    int32_t m_nKind = KIND_SCRIPT;
    cHandleT<gcFunction> m_hFunction;
    cBasePtr<gcEvent> m_pScript{this};

private:
    struct Record;
    // The script kind 0 runs, kind 1 the function's; null when there is none.
    gcEvent* GetHandlerEvent() const;
};
