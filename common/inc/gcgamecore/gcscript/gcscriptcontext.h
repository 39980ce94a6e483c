#pragma once
// One entry of the stack of running scripts, on the machine stack of the code that runs the script:
// constructing one pushes it (and clears the frame's flow flags), destroying it pops it. Values and
// actions find the running script's event, params, frame and current node through the innermost
// context. Contexts are also pushed directly to evaluate values outside an event. Main thread only.

#include <cstdint>

class gcEvent;
class gcEventParams;
class gcExpression;
class gcScriptFrame;

class gcScriptContext {
public:
    // Pushes the context; event may be null.
    gcScriptContext(gcEventParams* params, gcScriptFrame* frame, gcEvent* event);
    // Pops it; observers are told that the event's script finished.
    ~gcScriptContext();
    gcScriptContext(const gcScriptContext&) = delete;
    gcScriptContext& operator=(const gcScriptContext&) = delete;

    // The innermost context, null when no script runs.
    static gcScriptContext* GetCurrent() { return s_pCurrent; }
    // The number of open contexts.
    static int GetDepth() { return s_nDepth; }
    // The innermost context's params, frame, event and node; null when no script runs.
    static gcEventParams* GetEventParams() { return s_pCurrent ? s_pCurrent->m_pParams : nullptr; }
    static gcScriptFrame* GetFrame() { return s_pCurrent ? s_pCurrent->m_pFrame : nullptr; }
    static gcEvent* GetCurrentEvent() { return s_pCurrent ? s_pCurrent->m_pEvent : nullptr; }
    static gcExpression* GetCurrentExpression() {
        return s_pCurrent ? s_pCurrent->m_pCurrentExpression : nullptr;
    }

    // A report into out (size characters, always terminated): empty for null text; else the text
    // and, while a script runs, a line of twenty "-", "Event: [ %s ]", "Script: [ %s ]" with the
    // current node's line, and "???: %s <%s>" per participant; each line ends "\r\n".
    static void Dump(const char* text, char* out, int size);
    // False when no script runs; true at once with testOnly; otherwise tells the observers and
    // answers true.
    static bool Break(bool testOnly);

    gcScriptContext* GetPrevious() const { return m_pPrevious; }
    gcEvent* GetEvent() const { return m_pEvent; }
    gcEventParams* GetParams() const { return m_pParams; }
    gcScriptFrame* GetScriptFrame() const { return m_pFrame; }
    gcExpression* GetExpression() const { return m_pCurrentExpression; }
    void SetExpression(gcExpression* node) { m_pCurrentExpression = node; }

private:
    gcScriptContext* m_pPrevious;
    gcExpression* m_pCurrentExpression = nullptr;
    gcEvent* m_pEvent;
    gcEventParams* m_pParams;
    gcScriptFrame* m_pFrame;

    static inline gcScriptContext* s_pCurrent = nullptr;
    static inline int s_nDepth = 0;
};
