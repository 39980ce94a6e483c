#pragma once
// The voice headset's presence, and the local voice channel and flag, read and assigned.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gclvalue.h"

class gcValHeadset : public gcExpressionT<gcValHeadset, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValHeadset";
    static constexpr const char* DISPLAY_NAME = "Headset";
    static constexpr int TYPE_ID = 510;
    static constexpr uint32_t VERSION = 1;
    enum eQuery : uint32_t { QUERY_PRESENT = 0, QUERY_CHANNEL = 1, QUERY_VOICE_FLAG = 2 };

    explicit gcValHeadset(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 0 the headset's presence, 1 the local channel, 2 the voice flag; 0.0 for another query.
    float Execute() override;
    // 1 sets the local channel to x truncated, 2 the voice flag to x != 0; nothing otherwise.
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    // "Headset[???]".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nQuery = QUERY_PRESENT;

    struct Record;
};

struct gcValHeadset::Record
    : cRecord<gcValHeadset, gcLValue, VERSION, VERSION, cField<&gcValHeadset::m_nQuery>> {};
