#pragma once
// Texts of the network set-up: a local address, the sign-in state.

#include "gcgamecore/gcscript/gcstringvaluet.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcNetworkConfigStrings : public gcStringValueT<gcNetworkConfigStrings, gcStringValue> {
public:
    static constexpr const char* TYPE_NAME = "gcNetworkConfigStrings";
    static constexpr const char* DISPLAY_NAME = "Network Config Strings";
    static constexpr int TYPE_ID = 248;
    static constexpr uint32_t VERSION = 10;
    enum eOption : uint32_t { OPTION_ADDRESS = 0, OPTION_SIGN_IN = 1 };

    explicit gcNetworkConfigStrings(cBase* owner = nullptr) : gcStringValueT(owner) {}

    // Option 0 the text of local address index (empty outside the addresses), 1 the sign-in state;
    // any other the empty text.
    void GetText(char16_t* out, int size) const override;
#if !defined(KG_FINAL)
    // "NetworkConfig[index]." for option 0, then "???".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nOption = OPTION_ADDRESS;
    gcValueRef m_pIndex{this};

    struct Record;
};

struct gcNetworkConfigStrings::Record
    : cRecord<gcNetworkConfigStrings, gcStringValue, VERSION, VERSION,
              cField<&gcNetworkConfigStrings::m_nOption>, cField<&gcNetworkConfigStrings::m_pIndex>> {};
