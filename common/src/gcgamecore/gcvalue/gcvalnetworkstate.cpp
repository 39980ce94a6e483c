/*
 * Answers one question about the network session as a float. Execute looks m_nQuery up in a
 * constant table that pairs query codes with small reader functions, then calls the reader with
 * the value itself, so that a reader can get at the argument. The readers keep no state and ask
 * the network game, the network layer or the server connection at the moment of the call. Yes or
 * no answers come back as 1 or 0.
 */
#include "gcgamecore/gcvalue/gcvalnetworkstate.h"

#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwnetwork.h"

cCLASS_STARTUP(gcValNetworkState);

namespace {
namespace gcNetworkQueries {

float Truth(bool b) { return b ? 1.0f : 0.0f; }
// The pointer is looked up again from the handle on each call, and it can be null, so callers test
// it before use.
const nwConnection* Server() { return nwConnection::FromHandle(gcNetGame::GetServerConnection()); }
// A missing server connection counts as disconnected, so Connecting and Connected both answer 0
// then without a null test of their own.
int ServerStatus() {
    const nwConnection* server = Server();
    return server ? server->GetStatus() : nwConnection::CS_DISCONNECTED;
}

float Networked(const gcValNetworkState&) { return Truth(nwNetwork::GetGameMode() != GM_NONE); }
float Client(const gcValNetworkState&) { return Truth(gcNetGame::IsClient()); }
float ServerRole(const gcValNetworkState&) { return Truth(gcNetGame::IsServer()); }
float Connecting(const gcValNetworkState&) {
    // The status is read once, so both comparisons see the same value.
    const int status = ServerStatus();
    return Truth(status == nwConnection::CS_CONNECTING || status == nwConnection::CS_NEGOTIATING);
}
float Connected(const gcValNetworkState&) { return Truth(ServerStatus() == nwConnection::CS_CONNECTED); }
float ServerLoadedMap(const gcValNetworkState&) { return Truth(gcNetGame::HasServerLoadedMap()); }
float Addresses(const gcValNetworkState&) { return float(nwNetwork::GetAddressCount()); }
float DefaultAddress(const gcValNetworkState&) { return float(nwNetwork::GetDefaultAddressIndex()); }
// The one reader that uses the argument: its float is turned into an index first, and the network
// layer then judges the range.
float AddressValid(const gcValNetworkState& v) {
    return Truth(nwNetwork::IsAddressIndexValid(gcValue::ToIndex(v.m_pArgument.GetFloat())));
}
// The network game counts its live connections one way only.
float Connections(const gcValNetworkState&) { return float(gcNetGame::GetNumConnections()); }
float MaxConnections(const gcValNetworkState&) { return float(gcNetGame::GetMaxConnections()); }
float LastError(const gcValNetworkState&) { return float(nwNetwork::GetLastError()); }
float SignedIn(const gcValNetworkState&) { return Truth(nwNetwork::IsSignedIn()); }
float Account(const gcValNetworkState&) { return Truth(nwNetwork::GetAccountFlag()); }
float Always(const gcValNetworkState&) { return 1.0f; }
float SignedOut(const gcValNetworkState&) { return Truth(nwNetwork::IsSignedOut()); }
float AdHoc(const gcValNetworkState&) { return Truth(nwNetwork::GetGameMode() == GM_ADHOC); }
float Lan(const gcValNetworkState&) { return Truth(nwNetwork::GetGameMode() == GM_LAN); }
float Internet(const gcValNetworkState&) { return Truth(nwNetwork::GetGameMode() == GM_INTERNET); }
// Without a server connection the answer is 1 rather than 0, so a missing link does not read as an
// instant one.
float Rtt(const gcValNetworkState&) {
    const nwConnection* server = Server();
    return server ? server->GetRtt() : 1.0f;
}
// Tests the connection itself instead of calling Rtt, whose fallback of 1 would be rated like a
// real measurement; no server gives quality 0.
float Quality(const gcValNetworkState&) {
    const nwConnection* server = Server();
    return server ? nwConnection::QualityOf(server->GetRtt()) : 0.0f;
}
float Offline(const gcValNetworkState&) { return Truth(nwNetwork::GetGameMode() == GM_NONE); }

using Q = gcValNetworkState;
using Code = gcValueCode<float (*)(const gcValNetworkState&)>;
// Codes 13, 14, 16 and 17 are listed without a reader, so Execute finds them but answers 0. Two
// connection queries share one reader.
constexpr Code ENTRIES[] = {
    {Q::QUERY_NETWORKED, &Networked},
    {Q::QUERY_CLIENT, &Client},
    {Q::QUERY_SERVER, &ServerRole},
    {Q::QUERY_CONNECTING, &Connecting},
    {Q::QUERY_CONNECTED, &Connected},
    {Q::QUERY_SERVER_LOADED_MAP, &ServerLoadedMap},
    {Q::QUERY_ADDRESSES, &Addresses},
    {Q::QUERY_DEFAULT_ADDRESS, &DefaultAddress},
    {Q::QUERY_ADDRESS_VALID, &AddressValid},
    {Q::QUERY_CONNECTIONS, &Connections},
    {Q::QUERY_ALL_CONNECTIONS, &Connections},
    {Q::QUERY_MAX_CONNECTIONS, &MaxConnections},
    {Q::QUERY_LAST_ERROR, &LastError},
    {13},
    {14},
    {Q::QUERY_SIGNED_IN, &SignedIn},
    {16},
    {17},
    {Q::QUERY_ACCOUNT, &Account},
    {Q::QUERY_ALWAYS, &Always},
    {Q::QUERY_SIGNED_OUT, &SignedOut},
    {Q::QUERY_ADHOC, &AdHoc},
    {Q::QUERY_LAN, &Lan},
    {Q::QUERY_INTERNET, &Internet},
    {Q::QUERY_RTT, &Rtt},
    {Q::QUERY_QUALITY, &Quality},
    {Q::QUERY_OFFLINE, &Offline},
};
constexpr gcValueCodeTable CODES(ENTRIES);

}  // namespace gcNetworkQueries
}  // namespace

float gcValNetworkState::Execute() {
    const gcNetworkQueries::Code* entry = gcNetworkQueries::CODES.Find(m_nQuery);
    // Both tests are needed: Find can return null for a code, and a found entry can have no
    // reader.
    return entry && entry->m_pRead ? entry->m_pRead(*this) : 0.0f;
}

#if !defined(KG_FINAL)
void gcValNetworkState::Describe(cTextWriter& text) const {
    text.Append(
        "NetworkState.???"
        "( ");
    // Only this query reads the argument, so only here is it written out, with 0 in place of an
    // unset one.
    if (m_nQuery == QUERY_ADDRESS_VALID) {
        if (m_pArgument.Get())
            m_pArgument.Describe(text);
        else
            text.Append("0");
    }
    text.Append(" )");
}
#endif
