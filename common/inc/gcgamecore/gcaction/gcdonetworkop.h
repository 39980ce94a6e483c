#pragma once
// The front end's control of the network: starting and stopping network games, the network mode,
// signing in and out, lock-step synchronisation and web addresses.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoNetworkOp : public gcExpressionT<gcDoNetworkOp, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoNetworkOp";
    static constexpr const char* DISPLAY_NAME = "Network Operation";
    static constexpr int TYPE_ID = 424;
    static constexpr uint32_t VERSION = 3;

    explicit gcDoNetworkOp(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The operation: 0.0 always. A connection count outside 0..NWCFG_MAX_CONNECTIONS is reported
    // and changes nothing; a web address goes only through nwNetwork::OpenUrl, and one that needed
    // characters replaced reaches it as a refused text.
    float Execute() override;
#if !defined(KG_FINAL)
    // "Network.???( ", the value for 2 and 6 or the text for 14, " )".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = 0;
    gcValueRef m_value{this};
    // The web address of operation 14; from version 3.
    cBasePtr<gcStringValue> m_pText{this};

    struct Record;
};

struct gcDoNetworkOp::Record
    : cRecord<gcDoNetworkOp, gcAction, gcDoNetworkOp::VERSION, 2, cField<&gcDoNetworkOp::m_nOperation>,
              cField<&gcDoNetworkOp::m_value>, cField<&gcDoNetworkOp::m_pText, 3>> {};
