#pragma once
// The text of the running script's event.

#include "gcgamecore/gcscript/gcstringvaluet.h"

class gcEventString : public gcStringValueT<gcEventString, gcStringValue> {
public:
    static constexpr const char* TYPE_NAME = "gcEventString";
    static constexpr const char* DISPLAY_NAME = "Event String";
    static constexpr int TYPE_ID = 587;
    static constexpr uint32_t VERSION = 1;

    explicit gcEventString(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // The event's text; the empty text outside a running script or for an event without one.
    void GetText(char16_t* out, int size) const override;
#if !defined(KG_FINAL)
    // "EventString".
    void Describe(cTextWriter& text) const override;
#endif

    struct Record;
};

struct gcEventString::Record : cRecord<gcEventString, gcStringValue, VERSION, 1> {};
