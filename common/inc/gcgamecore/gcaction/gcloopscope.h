#pragma once
// The bookkeeping of one execution of a loop action, on the action's stack: the loop keeps the
// frame's iterator object as it found it, runs its body once per pass with the pass's object as
// the iterator, and clears the break flag when it ends (a return flag stays set). Every loop
// action calls Enter once, RunBody while it answers true, and Leave on every way out.

class cBase;
class gcExpressionList;
class gcScriptFrame;

class gcLoopScope {
public:
    gcLoopScope() = default;
    gcLoopScope(const gcLoopScope&) = delete;
    gcLoopScope& operator=(const gcLoopScope&) = delete;

    // Takes the running script's frame and its iterator object; false, with nothing taken, outside
    // a script. The result starts at 0.0.
    bool Enter();
    // Sets the frame's iterator object to object, runs the body and keeps its result; true when
    // neither the return flag nor the break flag is set afterwards.
    bool RunBody(cBase* object, gcExpressionList& body);
    // Puts the iterator object back and clears the break flag.
    void Leave();
    // The result of the last body run: the frame's return value then; 0.0 before any.
    float GetResult() const { return m_fResult; }

private:
    gcScriptFrame* m_pFrame = nullptr;
    cBase* m_pSavedIterator = nullptr;
    float m_fResult = 0.0f;
};
