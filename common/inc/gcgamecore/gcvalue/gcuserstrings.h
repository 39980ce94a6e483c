#pragma once
// The name of a local user.

#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcUserStrings : public gcStringValueT<gcUserStrings, gcStringValue> {
public:
    static constexpr const char* TYPE_NAME = "gcUserStrings";
    static constexpr const char* DISPLAY_NAME = "Users";
    static constexpr int TYPE_ID = 163;
    static constexpr uint32_t VERSION = 2;
    // Characters of a user's name, the terminator included.
    static constexpr int NAME_SIZE = 20;

    explicit gcUserStrings(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // Option 0: the user's name (at most 19 characters), the empty text for an inactive user or a
    // number outside 0..65535; another option leaves the buffer.
    void GetText(char16_t* out, int size) const override;
#if !defined(KG_FINAL)
    // "User[index].???".
    void Describe(cTextWriter& text) const override;
#endif

    gcValueRef m_pUser{this};
    uint32_t m_nOption = 0;

    struct Record;
};

struct gcUserStrings::Record : cRecord<gcUserStrings, gcStringValue, VERSION, VERSION,
                                       cField<&gcUserStrings::m_pUser>, cField<&gcUserStrings::m_nOption>> {};
