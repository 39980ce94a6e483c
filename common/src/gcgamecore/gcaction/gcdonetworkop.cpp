#include "gcgamecore/gcaction/gcdonetworkop.h"

#include <iterator>

#include "gcgamecore/gcaction/gcoperationaction.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "nwnetwork/nwconfig.h"
#include "nwnetwork/nwnetwork.h"

cCLASS_STARTUP(gcDoNetworkOp);

namespace networkOp {
namespace {

// The count is a script value: checked here, since the network game asserts on a bad one.
void SetMaxConnections(gcDoNetworkOp& action) {
    const int32_t count = gcOperation::Int(action.m_value);
    if (count < 0 || count > NWCFG_MAX_CONNECTIONS) {
        gcOperation::Report("NetworkOp: Invalid max connections [%i]", count);
        return;
    }
    gcNetGame::SetMaxConnections(count);
}

// The address goes to the one safe opener; a text that needed replacements goes as the empty text,
// which it refuses with its warning.
void OpenUrl(gcDoNetworkOp& action) {
    char url[2048];
    if (!gcOperation::Text(action.m_pText.Get(), url, sizeof(url))) url[0] = 0;
    nwNetwork::OpenUrl(url);
}

// clang-format off
constexpr gcOperationRow<gcDoNetworkOp> ROWS[] = {
    {0, [](gcDoNetworkOp&) { gcNetGame::Stop(); }},
    {1, [](gcDoNetworkOp&) { nwNetwork::PlatformHook0(); }},
    {2, [](gcDoNetworkOp& a) { nwNetwork::PlatformHook1(gcOperation::Int(a.m_value)); }},
    {3, [](gcDoNetworkOp&) { nwNetwork::ClearLastError(); }},
    {4, [](gcDoNetworkOp&) { nwNetwork::SignIn(); }},
    {5, [](gcDoNetworkOp&) { nwNetwork::SignOut(); }},
    {6, &SetMaxConnections},
    {7, [](gcDoNetworkOp&) { nwNetwork::SetAccountFlag(); }},
    {8, [](gcDoNetworkOp&) { nwNetwork::SetGameMode(GM_NONE); }},
    {9, [](gcDoNetworkOp&) { nwNetwork::SetGameMode(GM_ADHOC); }},
    {10, [](gcDoNetworkOp&) { nwNetwork::SetGameMode(GM_LAN); }},
    {11, [](gcDoNetworkOp&) { nwNetwork::SetGameMode(GM_INTERNET); }},
    {12, [](gcDoNetworkOp&) { gcNetGame::Synchronize(); }},
    {13, [](gcDoNetworkOp&) { gcNetGame::CheckSynchronization(); }},
    {14, &OpenUrl},
};
// clang-format on
constexpr gcOperationTable<gcDoNetworkOp, std::size(ROWS)> OPERATIONS(ROWS);

}  // namespace
}  // namespace networkOp

float gcDoNetworkOp::Execute() { return networkOp::OPERATIONS.Run(m_nOperation, *this, 0.0f); }

#if !defined(KG_FINAL)
void gcDoNetworkOp::Describe(cTextWriter& text) const {
    gcOperation::Line line(text, "Network.%s( ");
    if (m_nOperation == 2 || m_nOperation == 6) line.Value(m_value);
    if (m_nOperation == 14) line.String(m_pText.Get());
}
#endif
