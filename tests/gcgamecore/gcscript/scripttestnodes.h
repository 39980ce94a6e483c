#pragma once
// Script nodes that exist only in the tests of the script runtime: return, break, a counted loop
// with a body, a probe that logs its runs, a constant value, a node holding a body, an entry
// reference and an optional value, one that raises another event from inside a script, a probe
// that resolves a desired object, a constant string value and a relationship that holds what it
// is given.

#include <string>
#include <vector>

#include "ccore/crecord.h"
#include "common/testtypeids.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcexpressionlist.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcobjectrelationship.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcscript/gcstateinfo.h"
#include "gcgamecore/gcscript/gcstateref.h"
#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

// Every probe run appends its tag here.
inline std::vector<std::string>& ProbeRuns() {
    static std::vector<std::string> s_runs;
    return s_runs;
}

// Stores its value (0.0 without one) as the result and sets RETURN.
class tDoReturn : public gcExpressionT<tDoReturn, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoReturn";
    static constexpr const char* DISPLAY_NAME = "Return";
    static constexpr int TYPE_ID = TESTTYPE_SCRIPTRUN_FIRST;

    explicit tDoReturn(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        gcScriptFrame* frame = gcScriptContext::GetFrame();
        const float value = m_value.GetFloat();
        frame->fReturn = value;
        frame->nFlags |= gcScriptFrame::RETURN;
        return value;
    }

    gcValueRef m_value{this};
    struct Record;
};
struct tDoReturn::Record : cRecord<tDoReturn, gcAction, 1, 1, cField<&tDoReturn::m_value>> {};

class tDoBreak : public gcExpressionT<tDoBreak, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoBreak";
    static constexpr const char* DISPLAY_NAME = "Break";
    static constexpr int TYPE_ID = TESTTYPE_SCRIPTRUN_FIRST + 1;

    explicit tDoBreak(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        gcScriptContext::GetFrame()->nFlags |= gcScriptFrame::BREAK;
        return 1.0f;
    }
    struct Record;
};
struct tDoBreak::Record : cRecord<tDoBreak, gcAction, 1, 1> {};

// Runs its body m_nCount times while neither flag is set; clears BREAK when it ends.
class tDoLoop : public gcExpressionT<tDoLoop, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoLoop";
    static constexpr const char* DISPLAY_NAME = "Loop";
    static constexpr int TYPE_ID = TESTTYPE_SCRIPTRUN_FIRST + 2;

    explicit tDoLoop(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        gcScriptFrame* frame = gcScriptContext::GetFrame();
        for (int i = 0; i < m_nCount && !frame->IsReturnOrBreak(); ++i) m_body.Execute();
        frame->nFlags &= ~gcScriptFrame::BREAK;
        return 1.0f;
    }
    int GetNumActionLists() const override { return 1; }
    gcExpression* GetActionList(int) const override { return m_body.GetFirst(); }

    gcExpressionList m_body{this};
    int32_t m_nCount = 1;
    struct Record;
};
struct tDoLoop::Record
    : cRecord<tDoLoop, gcAction, 1, 1, cField<&tDoLoop::m_body>, cField<&tDoLoop::m_nCount>> {};

// Logs its tag in ProbeRuns and answers m_fAnswer.
class tDoProbe : public gcExpressionT<tDoProbe, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoProbe";
    static constexpr const char* DISPLAY_NAME = "Probe";
    static constexpr int TYPE_ID = TESTTYPE_SCRIPTRUN_FIRST + 3;

    explicit tDoProbe(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        ProbeRuns().push_back(std::string(1, static_cast<char>(m_nTag)));
        if (s_pOnRun) s_pOnRun();
        return m_fAnswer;
    }
    void Describe(cTextWriter& text) const override {
        gcExpressionT::Describe(text);
        text.Append(' ');
        text.Append(static_cast<char>(m_nTag));
    }

    int32_t m_nTag = 'A';
    float m_fAnswer = 1.0f;
    // Called after each run of any probe, when set: what a test's script does besides logging.
    static inline void (*s_pOnRun)() = nullptr;
    struct Record;
};
struct tDoProbe::Record
    : cRecord<tDoProbe, gcAction, 1, 1, cField<&tDoProbe::m_nTag>, cField<&tDoProbe::m_fAnswer>> {};

// A constant; its text is the value as an integer.
class tValConst : public gcExpressionT<tValConst, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "tValConst";
    static constexpr const char* DISPLAY_NAME = "Const";
    static constexpr int TYPE_ID = TESTTYPE_SCRIPTRUN_FIRST + 4;

    explicit tValConst(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override { return m_fValue; }
    void Describe(cTextWriter& text) const override {
        text.Append(std::to_string(static_cast<int>(m_fValue)).c_str());
    }

    float m_fValue = 0.0f;
    struct Record;
};
struct tValConst::Record : cRecord<tValConst, gcValue, 1, 1, cField<&tValConst::m_fValue>> {};

// A body, an entry reference and an optional value, each a plain field.
class tDoHolder : public gcExpressionT<tDoHolder, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoHolder";
    static constexpr const char* DISPLAY_NAME = "Holder";
    static constexpr int TYPE_ID = TESTTYPE_SCRIPTRUN_FIRST + 5;

    explicit tDoHolder(cBase* owner = nullptr) : gcExpressionT(owner) {}
    int GetNumActionLists() const override { return 1; }
    gcExpression* GetActionList(int) const override { return m_body.GetFirst(); }

    gcExpressionList m_body{this};
    gcEnumerationEntryRef m_entry;
    gcValueRef m_value{this};
    struct Record;
};
struct tDoHolder::Record : cRecord<tDoHolder, gcAction, 1, 1, cField<&tDoHolder::m_body>,
                                   cField<&tDoHolder::m_entry>, cField<&tDoHolder::m_value>> {};

// Raises m_pEvent with the running script's params on a frame of its own (or the running frame
// with m_bShareFrame); answers the result.
class tDoRaise : public gcExpressionT<tDoRaise, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoRaise";
    static constexpr const char* DISPLAY_NAME = "Raise";
    static constexpr int TYPE_ID = TESTTYPE_SCRIPTRUN_FIRST + 6;

    explicit tDoRaise(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        if (!m_pEvent) return 0.0f;
        gcScriptFrame own;
        gcScriptFrame& frame = m_bShareFrame ? *gcScriptContext::GetFrame() : own;
        m_fSeen = m_pEvent->Raise(*gcScriptContext::GetEventParams(), frame);
        m_pAfter = gcScriptContext::GetCurrentExpression();
        return m_fSeen;
    }

    gcEvent* m_pEvent = nullptr;
    bool m_bShareFrame = false;
    float m_fSeen = 0.0f;
    gcExpression* m_pAfter = nullptr;
    struct Record;
};
struct tDoRaise::Record : cRecord<tDoRaise, gcAction, 1, 1> {};

// Logs "P" and the frame's first parameter as an integer.
class tDoParamProbe : public gcExpressionT<tDoParamProbe, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoParamProbe";
    static constexpr const char* DISPLAY_NAME = "Param Probe";
    static constexpr int TYPE_ID = TESTTYPE_PARAMPROBE;

    explicit tDoParamProbe(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        ProbeRuns().push_back("P" +
                              std::to_string(static_cast<int>(gcScriptContext::GetFrame()->fParams[0])));
        return 1.0f;
    }
    struct Record;
};
struct tDoParamProbe::Record : cRecord<tDoParamProbe, gcAction, 1, 1> {};

// Logs its tag and declines the message: the params' handled flag is cleared.
class tDoDecline : public gcExpressionT<tDoDecline, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoDecline";
    static constexpr const char* DISPLAY_NAME = "Decline";
    static constexpr int TYPE_ID = TESTTYPE_DECLINE;

    explicit tDoDecline(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        ProbeRuns().push_back(std::string(1, static_cast<char>(m_nTag)));
        gcScriptContext::GetEventParams()->bHandled = false;
        return 0.0f;
    }
    int32_t m_nTag = 'd';
    struct Record;
};
struct tDoDecline::Record : cRecord<tDoDecline, gcAction, 1, 1, cField<&tDoDecline::m_nTag>> {};

// Requests a change of the state info being dispatched to m_target (forced with m_bForce).
class tDoChangeState : public gcExpressionT<tDoChangeState, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoChangeState";
    static constexpr const char* DISPLAY_NAME = "Change State";
    static constexpr int TYPE_ID = TESTTYPE_CHANGESTATE;

    explicit tDoChangeState(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        gcStateInfo* info = gcStateInfo::GetDispatchingInfo();
        if (!info) return 0.0f;
        ProbeRuns().push_back(">");
        info->ChangeState(m_target, *gcScriptContext::GetEventParams(), *gcScriptContext::GetFrame(),
                          cTime(-1), m_bForce);
        return 1.0f;
    }
    gcStateRef m_target;
    bool m_bForce = false;
    struct Record;
};
struct tDoChangeState::Record : cRecord<tDoChangeState, gcAction, 1, 1> {};

// Sends the message being dispatched again to the state info being dispatched.
class tDoSendAgain : public gcExpressionT<tDoSendAgain, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoSendAgain";
    static constexpr const char* DISPLAY_NAME = "Send Again";
    static constexpr int TYPE_ID = TESTTYPE_SENDAGAIN;

    explicit tDoSendAgain(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        gcStateInfo* info = gcStateInfo::GetDispatchingInfo();
        if (!info) return 0.0f;
        const gcEnumerationEntryRef message = gcStateInfo::GetDispatchMessage();
        return info->SendMessage(message, *gcScriptContext::GetEventParams(), *gcScriptContext::GetFrame());
    }
    struct Record;
};
struct tDoSendAgain::Record : cRecord<tDoSendAgain, gcAction, 1, 1> {};

// Resolves the desired object it is pointed at (not owned) and keeps what it got.
class tDoResolveProbe : public gcExpressionT<tDoResolveProbe, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "tDoResolveProbe";
    static constexpr const char* DISPLAY_NAME = "Resolve Probe";
    static constexpr int TYPE_ID = TESTTYPE_RESOLVEPROBE;

    explicit tDoResolveProbe(cBase* owner = nullptr) : gcExpressionT(owner) {}
    float Execute() override {
        m_pResult = m_pDesired ? m_pDesired->Resolve(m_bReport) : nullptr;
        ++m_nRuns;
        return m_pResult ? 1.0f : 0.0f;
    }

    const gcDesiredObject* m_pDesired = nullptr;
    bool m_bReport = false;
    cBase* m_pResult = nullptr;
    int m_nRuns = 0;
    struct Record;
};
struct tDoResolveProbe::Record : cRecord<tDoResolveProbe, gcAction, 1, 1> {};

// A string value with a constant text; its name is the text narrowed.
class tStringConst : public gcStringValue {
public:
    static cType* Type() {
        static cType* s_pType =
            cRegisterClass<tStringConst, gcStringValue>("tStringConst", "String Const", TESTTYPE_STRINGCONST);
        return s_pType;
    }
    explicit tStringConst(cBase* owner = nullptr) : gcStringValue(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase* source) override {
        if (const auto* other = DynamicCast<tStringConst>(source)) m_text = other->m_text;
    }
    void GetText(char16_t* out, int size) const override {
        int i = 0;
        for (; i + 1 < size && i < static_cast<int>(m_text.size()); ++i) out[i] = m_text[i];
        if (size > 0) out[i] = 0;
    }
#if !defined(KG_FINAL)
    void GetName(char* out, int size) const override {
        int i = 0;
        for (; i + 1 < size && i < static_cast<int>(m_text.size()); ++i)
            out[i] = static_cast<char>(m_text[i]);
        if (size > 0) out[i] = 0;
    }
#endif

    std::u16string m_text;
};

// Answers the object it was given when it is of the type asked for; describes itself as "Rel".
class tRelationship : public gcObjectRelationship {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<tRelationship, gcObjectRelationship>(
            "tRelationship", "Relationship", TESTTYPE_RELATIONSHIP);
        return s_pType;
    }
    explicit tRelationship(cBase* owner = nullptr) : gcObjectRelationship(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase* source) override {
        if (const auto* other = DynamicCast<tRelationship>(source)) {
            CopyRelation(*other);
            m_pHeld = other->m_pHeld;
        }
    }
    cBase* Resolve(bool, cType* type) const override {
        return m_pHeld && m_pHeld->IsA(type) ? m_pHeld : nullptr;
    }
    void SetObject(cBase* object) override { m_pHeld = object; }
    void Describe(cTextWriter& text) const override { text.Append("Rel"); }

    cBase* m_pHeld = nullptr;
};
