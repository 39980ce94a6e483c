// The LAN lobby's discovery over real UDP, always inside network namespaces of its own: run
// directly, the program runs itself under tests/net/netns-machines 2 (machine 0 hosts, machine 1
// runs the benchmarks), so no datagram can reach a real interface. A listing socket takes the game
// port that it broadcasts to, so a lister and a host cannot share one namespace: the two machines are
// namespaces joined by the script's bridge.
// - The round trip: BeginGameListing until the game is listed (the lister updated with the
//   interval's worth of ticks at once, then polled), beside a raw sendto/recvfrom ping-pong of the
//   same two datagrams (the lobby's request and the host's reply, captured once) between two plain
//   UDP sockets on the same two machines.
// - Report only: the wall-clock time from BeginGameListing to the game listed, the lister updated
//   in real time every millisecond; the median and 90th percentile of 50 listings, once without loss
//   and once in a second run of the script with --loss 10.

#include "winsock/winsock.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "benchwatch.h"
#include "ccore/clog.h"
#include "ccore/cstartup.h"
#include "nwnetwork/nwlobbylan.h"
#include "nwnetwork/nwmsgdiscovergame.h"
#include "nwnetwork/nwnetwork.h"
#include "nwnetwork/nwsocket.h"

namespace {

using Clock = std::chrono::steady_clock;

// The host's plain echo socket: any datagram gets the captured reply; STOP ends the host.
constexpr uint16_t ECHO_PORT = 9877;
constexpr char STOP[] = "kg-bench-stop";
constexpr int LISTINGS = 50;
// How long a timed round trip may take before the lister asks again, the interval's ticks at once.
constexpr double RETRY_SECONDS = 0.02;
// Round trips timed a run, each after a pause of 200 us outside the timing on both sides, spent
// spinning so that the core stays awake: the host answers an address once per 30 of its ticks and
// its clock moves once an update, so a request that reached it in the same update as the previous
// one (the host preempted on a busy machine) would go unanswered.
constexpr int ROUND_TRIPS = 2000;
void Gap(benchmark::State& state) {
    state.PauseTiming();
    const auto end = Clock::now() + std::chrono::microseconds(200);
    while (Clock::now() < end) {
    }
    state.ResumeTiming();
}

std::vector<std::string> Addresses() {
    std::vector<std::string> out;
    const char* list = std::getenv("KG_NET_ADDRESSES");
    std::stringstream in(list ? list : "");
    for (std::string a; std::getline(in, a, ',');) out.push_back(a);
    return out;
}

uint32_t Ipv4(const std::string& text) {
    in_addr a{};
    inet_pton(AF_INET, text.c_str(), &a);
    return a.s_addr;
}

// The lobby's datagrams, seen as sendto hands them to the system.
std::string s_request, s_reply;
bool s_bCaptureReply = false;
void OnSend(const winsock::sockaddr_in& to, const void* data, int length) {
    const std::string bytes(static_cast<const char*>(data), static_cast<size_t>(length));
    if (to.sin_addr.s_addr == 0xFFFFFFFFu) {
        if (s_request.empty()) s_request = bytes;
    } else if (s_bCaptureReply && s_reply.empty() && ntohs(to.sin_port) != nwNetwork::GetGamePort()) {
        s_reply = bytes;
    }
}

// The network up in LAN mode, sends only to the namespaces' own addresses (the guard on).
void StartNetwork() {
    cLogSetOutput(&BenchQuietLog, 0);
    // The message types, the lobby's among them.
    cStartup::Run(cStartup::GetCoreList());
    cStartup::Run(nwNetwork::GetNetworkList());
    PlatWinsockSetGuard(true);
    for (const std::string& a : Addresses()) PlatWinsockAllowAddress(Ipv4(a));
    PlatWinsockAllowAddress(Ipv4("127.0.0.1"));
    nwNetwork::Init();
    nwNetwork::SetGameMode(GM_LAN);
    PlatWinsockSetSendHook(&OnSend);
}

void Pump(cTime dt) {
    nwNetwork::Update(dt);
    for (int index = 0; index < 3; ++index)
        if (nwSocket* socket = nwSocket::FromIndex(index)) socket->FlushAll();
}

int PlainSocket(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        std::fprintf(stderr, "nwnetwork_lobby: no plain socket on port %u\n", port);
        std::exit(1);
    }
    return fd;
}

// Machine 0: hosts the game and serves the echo until told to stop (or after 20 minutes). Its clock
// runs 30 ticks an update, so that its once-per-30-ticks answer limit never holds back a listing.
[[noreturn]] void RunHost() {
    StartNetwork();
    nwLobby& lobby = *nwLobbyLan::GetInstance();
    lobby.SetPlayerName("Kelgrin LAN test game");
    nwSocket* server = nwSocket::FromHandle(nwNetwork::CreateSocket(3, 0xFFFF));
    if (!server) std::exit(1);
    server->Listen("", nullptr, nullptr, nullptr);
    lobby.StartGame(3);
    // The reply, captured once: the host answers a request sent to itself on loopback.
    {
        nwSocketHandle hAsker = nwSocket::Create(NWTT_UDP, 0, nwNetwork::GetGameVersion(), 0, 4096);
        nwSocket* asker = nwSocket::FromHandle(hAsker);
        nwAddress self;
        asker->TextToAddress("127.0.0.1:9876", self);
        nwMsgDiscoverGame request;
        s_bCaptureReply = true;
        asker->SendMessageTo(request, self);
        for (int i = 0; i < 1000 && s_reply.empty(); ++i) {
            Pump(cTime(30));
            usleep(1000);
        }
        s_bCaptureReply = false;
        nwSocket::Destroy(hAsker);
    }
    const int echo = PlainSocket(ECHO_PORT);
    const auto end = Clock::now() + std::chrono::minutes(20);
    char buffer[1500];
    while (Clock::now() < end) {
        Pump(cTime(30));
        pollfd p{echo, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) continue;
        sockaddr_in from{};
        socklen_t n = sizeof(from);
        const ssize_t got = recvfrom(echo, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &n);
        if (got == ssize_t(sizeof(STOP) - 1) && std::memcmp(buffer, STOP, sizeof(STOP) - 1) == 0) break;
        if (got >= 0) sendto(echo, s_reply.data(), s_reply.size(), 0, reinterpret_cast<sockaddr*>(&from), n);
    }
    close(echo);
    std::_Exit(0);
}

// Machine 1's side, made at the first benchmark.
struct bLister {
    std::string m_host;
    bool m_bOk = false;
    int m_nAskedAgain = 0;
    bLister() {
        const std::vector<std::string> hosts = Addresses();
        if (hosts.size() != 2) return;
        m_host = hosts[0];
        StartNetwork();
        // The host needs a moment to start: list until it answers (this also captures the request).
        for (int i = 0; i < 20 && !m_bOk; ++i) m_bOk = List(false) >= 0;
    }
    ~bLister() {
        if (m_host.empty()) return;
        // Tell the host to stop (a few times: under loss one may be dropped).
        const int fd = PlainSocket(0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(ECHO_PORT);
        to.sin_addr.s_addr = Ipv4(m_host);
        for (int i = 0; i < 20; ++i) {
            sendto(fd, STOP, sizeof(STOP) - 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
            usleep(2000);
        }
        close(fd);
    }
    // One listing from BeginGameListing to the game listed; its wall-clock seconds, or -1 when none
    // came (3 s fast, 10 s in real time). Fast: the interval's ticks at once, then polled without ticks (a
    // lost datagram is asked again after RETRY_SECONDS). Otherwise in real time, an update a millisecond.
    double List(bool realTime) {
        nwLobby& lobby = *nwLobbyLan::GetInstance();
        const auto start = Clock::now();
        auto asked = start;
        double ticksOwed = 0.0;
        auto last = start;
        lobby.BeginGameListing(false);
        if (!realTime) Pump(cTime(600));
        while (lobby.GetNumGames() == 0) {
            const auto now = Clock::now();
            if (now - start > std::chrono::seconds(realTime ? 10 : 3)) break;
            if (realTime) {
                usleep(1000);
                ticksOwed += std::chrono::duration<double>(Clock::now() - last).count() * 600.0;
                last = Clock::now();
                const int ticks = int(ticksOwed);
                ticksOwed -= ticks;
                Pump(cTime(ticks));
            } else if (now - asked > std::chrono::duration<double>(RETRY_SECONDS)) {
                asked = now;
                ++m_nAskedAgain;
                Pump(cTime(600));
            } else {
                Pump(cTime(0));
            }
        }
        const bool listed = lobby.GetNumGames() > 0;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        lobby.EndGameListing();
        return listed ? seconds : -1.0;
    }
};

bLister* Lister(benchmark::State& state) {
    if (!std::getenv("KG_NET_MACHINE")) {
        state.SkipWithError("runs only under tests/net/netns-machines 2");
        return nullptr;
    }
    static bLister s_lister;
    if (!s_lister.m_bOk) {
        state.SkipWithError("the host never answered");
        return nullptr;
    }
    return &s_lister;
}

void BM_DiscoveryRoundTrip_nwLobby(benchmark::State& state) {
    bLister* lister = Lister(state);
    if (!lister) return;
    int lost = 0;
    lister->m_nAskedAgain = 0;
    for (auto _ : state) {
        Gap(state);
        if (lister->List(false) < 0) ++lost;
    }
    state.counters["lost"] = lost;
    state.counters["asked_again"] = lister->m_nAskedAgain;
}
BENCHMARK(BM_DiscoveryRoundTrip_nwLobby)
    ->Iterations(ROUND_TRIPS)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_DiscoveryRoundTrip_Baseline_RawPingPong(benchmark::State& state) {
    bLister* lister = Lister(state);
    if (!lister) return;
    const int fd = PlainSocket(0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(ECHO_PORT);
    to.sin_addr.s_addr = Ipv4(lister->m_host);
    char buffer[1500];
    int lost = 0;
    for (auto _ : state) {
        Gap(state);
        sendto(fd, s_request.data(), s_request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        // Polled as the lobby's socket is (not blocking), a fifth of a second at most.
        const auto end = Clock::now() + std::chrono::milliseconds(200);
        while (recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT) <= 0)
            if (Clock::now() > end) {
                ++lost;
                break;
            }
    }
    close(fd);
    state.counters["lost"] = lost;
    state.counters["request_bytes"] = double(s_request.size());
}
BENCHMARK(BM_DiscoveryRoundTrip_Baseline_RawPingPong)
    ->Iterations(ROUND_TRIPS)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// For the profile: a listing started and ended with no update between (the listing socket made and
// destroyed, the list cleared), and one update of the lister with nothing to receive.
void BM_ListingStartAndEnd_nwLobby(benchmark::State& state) {
    if (!Lister(state)) return;
    nwLobby& lobby = *nwLobbyLan::GetInstance();
    for (auto _ : state) {
        lobby.BeginGameListing(false);
        lobby.EndGameListing();
    }
}
BENCHMARK(BM_ListingStartAndEnd_nwLobby)->Unit(benchmark::kMicrosecond);

void BM_IdleUpdate_nwLobby(benchmark::State& state) {
    if (!Lister(state)) return;
    nwLobby& lobby = *nwLobbyLan::GetInstance();
    lobby.BeginGameListing(false);
    Pump(cTime(600));
    for (auto _ : state) Pump(cTime(0));
    lobby.EndGameListing();
}
BENCHMARK(BM_IdleUpdate_nwLobby)->Unit(benchmark::kMicrosecond);

// Report only: one iteration of 50 real-time listings; the loss of the script's run in the name.
void BM_DiscoveryWallClock(benchmark::State& state) {
    bLister* lister = Lister(state);
    if (!lister) return;
    std::vector<double> ms;
    int failed = 0;
    for (auto _ : state) {
        for (int i = 0; i < LISTINGS; ++i) {
            const double seconds = lister->List(true);
            if (seconds < 0)
                ++failed;
            else
                ms.push_back(seconds * 1000.0);
        }
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&ms](double q) {
        return ms.empty() ? -1.0 : ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))];
    };
    state.counters["median_ms"] = at(0.5);
    state.counters["p90_ms"] = at(0.9);
    state.counters["failed"] = failed;
}
BENCHMARK(BM_DiscoveryWallClock)
    ->Name(std::string("BM_DiscoveryWallClock/loss:") +
           (std::getenv("KG_BENCH_LOSS") ? std::getenv("KG_BENCH_LOSS") : "0"))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- the launch ----

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Adds the second run's benchmarks to the first run's JSON.
void MergeJson(const std::string& into, const std::string& from) {
    std::string a = ReadFile(into), b = ReadFile(from);
    const size_t bStart = b.find('[', b.find("\"benchmarks\""));
    const size_t bEnd = b.rfind(']');
    const size_t aEnd = a.rfind(']');
    if (bStart == std::string::npos || bEnd == std::string::npos || aEnd == std::string::npos ||
        bEnd <= bStart + 1)
        return;
    const std::string entries = b.substr(bStart + 1, bEnd - bStart - 1);
    if (entries.find('{') == std::string::npos) return;
    const bool empty = a.find('{', a.find('[', a.find("\"benchmarks\""))) > aEnd;
    a.insert(aEnd, (empty ? "" : ",") + entries);
    std::ofstream(into) << a;
}

int RunScript(const std::vector<std::string>& args, const char* loss) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (loss) setenv("KG_BENCH_LOSS", loss, 1);
        execv(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Run directly: the benchmarks under the script, then the wall-clock listings again with 10 % loss,
// their results added to the same output file. Inside: machine 0 hosts; machine 1 goes on to the
// benchmarks' main.
struct bLaunch {
    bLaunch() {
        const char* machine = std::getenv("KG_NET_MACHINE");
        if (machine && std::string(machine) == "0") RunHost();
        if (machine || std::getenv("KG_NETNS")) return;
        std::vector<std::string> args;
        std::ifstream cmdline("/proc/self/cmdline");
        for (std::string a; std::getline(cmdline, a, '\0');) args.push_back(a);
        if (args.empty()) return;
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
        if (n <= 0) return;
        self[n] = 0;
        // Listing the benchmarks needs no network.
        for (const std::string& a : args)
            if (a.rfind("--benchmark_list_tests", 0) == 0) return;
        const std::string script = KG_NETNS_MACHINES;
        std::vector<std::string> plain = {"/bin/bash", script, "2", self};
        std::vector<std::string> lossy = {"/bin/bash", script, "--loss", "10", "2", self};
        std::string out, filter = ".";
        for (size_t i = 1; i < args.size(); ++i) {
            plain.push_back(args[i]);
            if (args[i].rfind("--benchmark_filter=", 0) == 0) filter = args[i].substr(19);
            if (args[i].rfind("--benchmark_out=", 0) == 0) {
                out = args[i].substr(16);
                lossy.push_back(args[i] + ".loss");
            } else if (args[i].rfind("--benchmark_filter=", 0) != 0 &&
                       args[i].rfind("--benchmark_repetitions=", 0) != 0) {
                lossy.push_back(args[i]);
            }
        }
        lossy.push_back("--benchmark_filter=WallClock");
        int code = RunScript(plain, nullptr);
        // The lossy run only when the filter (if any) takes its benchmark.
        if (code == 0 && std::regex_search("BM_DiscoveryWallClock/loss:10", std::regex(filter)))
            code = RunScript(lossy, "10");
        if (!out.empty()) {
            MergeJson(out, out + ".loss");
            std::remove((out + ".loss").c_str());
        }
        std::exit(code);
    }
};
const bLaunch s_launch;

}  // namespace
