#pragma once
// The network game's mode, role, connections, local addresses, sign-in and the server connection.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValNetworkState : public gcExpressionT<gcValNetworkState, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValNetworkState";
    static constexpr const char* DISPLAY_NAME = "Network State";
    static constexpr int TYPE_ID = 330;
    static constexpr uint32_t VERSION = 2;
    enum eQuery : uint32_t {
        QUERY_NETWORKED = 0,
        QUERY_CLIENT = 1,
        QUERY_SERVER = 2,
        QUERY_CONNECTING = 3,
        QUERY_CONNECTED = 4,
        QUERY_SERVER_LOADED_MAP = 5,
        QUERY_ADDRESSES = 6,
        QUERY_DEFAULT_ADDRESS = 7,
        QUERY_ADDRESS_VALID = 8,
        QUERY_CONNECTIONS = 9,
        QUERY_ALL_CONNECTIONS = 10,
        QUERY_MAX_CONNECTIONS = 11,
        QUERY_LAST_ERROR = 12,
        QUERY_SIGNED_IN = 15,
        QUERY_ACCOUNT = 18,
        QUERY_ALWAYS = 19,
        QUERY_SIGNED_OUT = 20,
        QUERY_ADHOC = 21,
        QUERY_LAN = 22,
        QUERY_INTERNET = 23,
        QUERY_RTT = 24,
        QUERY_QUALITY = 25,
        QUERY_OFFLINE = 26,
    };

    explicit gcValNetworkState(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The query's answer; without a connection to the server, 3 and 4 read 0, 24 reads 1 and 25
    // reads 0. 0.0 for another query.
    float Execute() override;
#if !defined(KG_FINAL)
    // "NetworkState.???( ", the argument for query 8 ("0" when empty), " )".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nQuery = QUERY_NETWORKED;
    gcValueRef m_pArgument{this};

    struct Record;
};

struct gcValNetworkState::Record
    : cRecord<gcValNetworkState, gcValue, VERSION, VERSION, cField<&gcValNetworkState::m_nQuery>,
              cField<&gcValNetworkState::m_pArgument>> {};
