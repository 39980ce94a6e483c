// The network module's answers on the PC: one local address (the machine's name), a sign-in state
// that only the game changes, fixed platform values, and web addresses through the desktop.
#include <cstdio>
#include <cstring>

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "ccore/cstrutil.h"
#include "nwnetwork/nwnetwork.h"
#include "win32/winshell.h"
#include "winsock/winsock.h"

namespace {

bool s_bSignedIn = false;
// The local address, read when the network starts (or at the first question before): resolving the
// host name can take long, and interface texts ask every frame.
bool s_bAddressesRead = false;
int s_nAddresses = 0;
char s_szAddress[256 + 2 + 16 + 1] = {};
bool s_bAccountFlag = false;

constexpr int MAX_URL = 2048;

void Empty(char* text, int size) {
    if (text && size > 0) text[0] = 0;
}

// An absolute http:// or https:// address with a host, in printable ASCII without blanks or
// quotes: nothing the handler could take for a file, an option or a second argument.
bool IsSafeUrl(const char* url) {
    if (!url) return false;
    int scheme = std::strncmp(url, "http://", 7) == 0 ? 7 : std::strncmp(url, "https://", 8) == 0 ? 8 : 0;
    if (scheme == 0 || url[scheme] == 0 || url[scheme] == '/') return false;
    int n = 0;
    for (const char* c = url; *c; ++c, ++n)
        if (n >= MAX_URL || *c <= ' ' || *c > '~' || *c == '"' || *c == '\'' || *c == '`') return false;
    return true;
}

void ReadAddressesOnce() {
    if (!s_bAddressesRead) nwNetwork::RefreshAddresses();
}

}  // namespace

void nwNetwork::RefreshAddresses() {
    s_bAddressesRead = true;
    s_nAddresses = 0;
    s_szAddress[0] = 0;
    char name[256];
    if (winsock::gethostname(name, sizeof(name)) != 0) return;
    const winsock::hostent* host = winsock::gethostbyname(name);
    const char* address = "127.0.0.1";
    if (host && host->h_addr_list && host->h_addr_list[0]) {
        winsock::in_addr in;
        std::memcpy(&in, host->h_addr_list[0], sizeof(in));
        address = winsock::inet_ntoa(in);
    }
    std::snprintf(s_szAddress, sizeof(s_szAddress), "%s (%s)", name, address);
    s_nAddresses = 1;
}

int nwNetwork::GetAddressCount() {
    ReadAddressesOnce();
    return s_nAddresses;
}

int nwNetwork::GetDefaultAddressIndex() { return GetAddressCount() == 0 ? -1 : 0; }

bool nwNetwork::IsAddressIndexValid(int index) { return index >= 0 && index < GetAddressCount(); }

void nwNetwork::GetAddressText(int index, char* text, int size) {
    cASSERT(size > 0);
    if (!text || size <= 0) return;
    text[0] = 0;
    if (!IsAddressIndexValid(index)) return;
    cStrCopyN(text, s_szAddress, size);
}

bool nwNetwork::IsSignedIn() { return s_bSignedIn; }
bool nwNetwork::IsSignedOut() { return !s_bSignedIn; }

void nwNetwork::SignIn() {
    ClearLastError();
    s_bSignedIn = true;
    s_bAccountFlag = false;
}

void nwNetwork::SignOut() {
    ClearLastError();
    s_bSignedIn = false;
    s_bAccountFlag = false;
}

void nwNetwork::GetSignInStatusText(char* text, int size) {
    if (text && size > 0) cStrCopyN(text, s_bSignedIn ? "Connected" : "Disconnected", size);
}

void nwNetwork::SetAccountFlag() {
    ClearLastError();
    s_bAccountFlag = true;
}

bool nwNetwork::GetAccountFlag() { return s_bAccountFlag; }
int nwNetwork::GetPlatformNumberA() { return 0; }
int nwNetwork::GetPlatformNumberB() { return 0; }
bool nwNetwork::IsPlatformFlagA() { return false; }
bool nwNetwork::IsPlatformFlagB() { return false; }
bool nwNetwork::IsPlatformFlagC() { return true; }
void nwNetwork::GetPlatformTextA(char* text, int size) { Empty(text, size); }
void nwNetwork::GetPlatformTextB(char* text, int size) { Empty(text, size); }
void nwNetwork::PlatformHook0() {}
void nwNetwork::PlatformHook1(int) {}
nwIStatsService* nwNetwork::GetStatsService() { return nullptr; }
void nwNetwork::OnNetGameStarted() {}
void nwNetwork::OnNetGameEnded() {}

bool nwNetwork::OpenUrl(const char* url) {
    // The text comes from the game's data: it is never echoed into a command.
    if (!IsSafeUrl(url)) {
        cLogWarning("nwNetwork: OpenUrl refused an address that is not an absolute http:// or https:// URL");
        return false;
    }
    HINSTANCE result = ShellExecuteA(nullptr, nullptr, url, nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<intptr_t>(result) > 32;
}
