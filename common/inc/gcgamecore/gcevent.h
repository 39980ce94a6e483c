#pragma once
// A named script: the action list that runs when the event is raised, with the parameters of the
// raise (who, where, a text) and the call frame (four float parameters and the result).
// TODO(script): the script runtime replaces this with the expression list, the execution context
// and the frames' full fields; until then every event is empty and raising one runs nothing.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/cguid.h"

class mMatrix4;

// The parameters of a raised event.
struct gcEventParams {
    static constexpr int INITIATOR = 0;
    cBase* pParticipants[4] = {};
    mMatrix4* pTransform = nullptr;
    char16_t* pString = nullptr;
    bool bHandled = true;
};

// The call frame of one script run.
struct gcScriptFrame {
    explicit gcScriptFrame(float p1 = 0.0f, float p2 = 0.0f, float p3 = 0.0f, float p4 = 0.0f)
        : fParams{p1, p2, p3, p4} {}
    uint32_t nFlags = 0;
    float fReturn = 0.0f;
    float fParams[4];
};

class gcEvent : public cBase {
public:
    static constexpr uint32_t VERSION = 2;

    // "gcEvent", "Event", id 105, parent cBase.
    static cType* Type();

    explicit gcEvent(cBase* owner = nullptr, const char* name = nullptr) : cBase(owner), m_sName(name) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // A version-2 block: an empty expression list and the GUID.
    void Write(cFile& file) const override;
#endif
    // Version 2 only; the list is skipped.
    bool Read(cFile& file, cMemPool* pool) override;
    // The name pointer; the list stays empty.
    void CopyFrom(const cBase* source) override;

    // True: the list has no node.
    bool IsEmpty() const { return true; }
    // Runs the list with the params and frame; an empty event runs nothing and answers 0.
    float Raise(gcEventParams& params, gcScriptFrame& frame);

private:
    const char* m_sName;
    cGUID m_guid;
};

namespace gcScriptContext {

// The running script's params; null while no script runs.
inline gcEventParams* GetEventParams() { return nullptr; }

}  // namespace gcScriptContext
