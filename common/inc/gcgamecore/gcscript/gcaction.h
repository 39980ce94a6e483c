#pragma once
// The base of script actions: a node that does something when its list runs. The list that holds
// an action owns it and links it through m_pNextAction; no action is ever disabled.

#include "gcgamecore/gcscript/gcexpression.h"

class gcAction : public gcExpression {
public:
    // "gcAction", "Action", id 107, parent gcExpression, not creatable.
    static cType* Type();

    explicit gcAction(cBase* owner = nullptr) : gcExpression(owner) {}
    // The base part of a copy copies nothing: the next link stays, the list relinks its copies.
    gcAction& operator=(const gcAction&) { return *this; }

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // A block of version 3: the gcExpression block, then the disabled byte, written 0.
    void Write(cFile& file) const override;
#endif
    // Version 3 only; the disabled byte is read and dropped.
    bool Read(cFile& file, cMemPool* pool) override;

    // 1.0: done.
    float Execute() override { return 1.0f; }
    gcExpression* GetNext() const override { return m_pNextAction; }
    void SetNext(gcExpression* next) override { m_pNextAction = next; }
#if !defined(KG_FINAL)
    // Function style with parens: 1 + 2 + 8.
    int GetFlags() const override { return DF_OPEN | DF_CLOSE | DF_FUNCTION; }
#endif
    // False: every action in a list runs.
    bool IsDisabled() const { return false; }
    // True for an action that only reports (the log action): a list of such actions alone is inert.
    virtual bool OnlyReports() const { return false; }

    // The next action of the list; the list, not the action, owns the chain.
    gcExpression* m_pNextAction = nullptr;

private:
    struct Record;
};
