#pragma once
// A slot of the running script: one of its frame's four parameters or sixteen temporaries, or the
// handled flag of its event. With no script running it reads 0.0 and ignores assignment.

#include <cstdint>

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"

class gcValEventVar : public gcExpressionT<gcValEventVar, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValEventVar";
    static constexpr const char* DISPLAY_NAME = "Event Variable";
    static constexpr int TYPE_ID = 159;
    static constexpr uint32_t VERSION = 1;

    // m_nKind: a parameter (Param1..Param4), a temporary (Temp1..Temp16), the handled flag.
    enum eKind : uint32_t { KIND_PARAM, KIND_TEMP, KIND_HANDLED };

    explicit gcValEventVar(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The slot's value; the handled flag reads 1.0 or 0.0; another kind 0.0.
    float Execute() override;
    // Stores the number in the slot; the handled flag becomes (value != 0); another kind: nothing.
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    // "[Param%i]" and "[Temp%i]" with index + 1, "[EventHandled]", else the display name.
    void Describe(cTextWriter& text) const override;
#endif

    // The index within its kind's range (also for one set by code: the frame is never read
    // outside it).
    uint32_t GetSlot() const;

    uint32_t m_nKind = KIND_TEMP;
    uint32_t m_nIndex = 0;

    struct Record;

private:
    // Stored indices beyond the kind's range are clamped when read.
    void ClampIndex() { m_nIndex = GetSlot(); }
    // The slot the kind and index name; null without a running script or for another kind.
    float* FindSlot() const;
};

struct gcValEventVar::Record
    : cRecord<gcValEventVar, gcLValue, VERSION, 1, cField<&gcValEventVar::m_nKind>,
              cField<&gcValEventVar::m_nIndex>, cOnRead<&gcValEventVar::ClampIndex>> {};
