// Fuzz target: one record of a script value class, read through the object-file path. The input's
// first byte picks the class (fuzzvalues.h, the value family's order); the rest, behind a valid
// header, is read as its record in a pool. The value is then evaluated, assigned (l-values) and
// described, with no lobby and with a lobby of hostile records, once outside any script and once
// inside a dispatching state machine's handler script (a script context with a frame and event params); a
// string value gives its text into small and large buffers (guarded), its string reference, takes a text
// (l-values) and describes itself. It is then copied into a fresh object, and both objects are deleted.
// Invariants: no read outside the file, no crash or hang, and once both objects are gone the pool holds what
// it held before.
//
// Runs in CI: 2000

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cstaticmempool.h"
#include "ccore/ctextwriter.h"
#include "fuzzinput.h"
#include "fuzzvalues.h"
#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcscript/gcstringlvalue.h"
#include "nwnetwork/nwgameinfo.h"
#include "nwnetwork/nwilobby.h"
#include "nwnetwork/nwlobbyaccount.h"
#include "nwnetwork/nwlobbyfriend.h"
#include "nwnetwork/nwlobbymail.h"
#include "nwnetwork/nwlobbyscoreboard.h"
#include "nwnetwork/nwlobbyuser.h"
#include "nwnetwork/nwnetwork.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("values");
    return s_path;
}

// The text into buffers of 1, 2 and 256 characters, each followed by a guard word that must stay.
void ExerciseText(const gcStringValue& value) {
    constexpr char16_t GUARD = 0xFDFD;
    for (int size : {1, 2, 256}) {
        char16_t buffer[257];
        buffer[size] = GUARD;
        value.GetText(buffer, size);
        if (buffer[size] != GUARD) std::abort();
    }
}

// A lobby whose records are hostile: counts of 0xFFFFFFFF and above the record's, rows and texts
// with every byte set and no terminator. The lobby values run once without a lobby and once with it.
class cHostileLobby : public nwILobby {
public:
    cHostileLobby() : m_board(std::make_unique<nwLobbyScoreboard>()) {
        std::memset(static_cast<void*>(m_board.get()), 0xFF, sizeof(nwLobbyScoreboard));
        m_board->m_nRowColumns = 1000;
        m_board->m_nValueColumns = -1;
        m_board->m_nRows = 0x7FFFFFFF;
    }
    void GetPlayerName(char* out, int size) override { Fill(out, size); }
    int GetConnectionStatus() override { return -1; }
    int GetNumGames() override { return -1; }
    int GetNumFriends() override { return int(0xFFFFFFFFu >> 1); }
    int GetNumMail() override { return -1; }
    void GetAccount(int, nwLobbyAccount& out) override { Fill(out); }
    void GetCurrentAccount(nwLobbyAccount& out) override { Fill(out); }
    void GetFriend(int, nwLobbyFriend& out) override { Fill(out); }
    void GetGame(int, nwGameInfo& out) override { FillGame(out); }
    void GetLocalGameInfo(nwGameInfo& out) override { FillGame(out); }
    void GetScoreboardById(uint32_t, nwLobbyScoreboard& out) override { Copy(out); }
    void GetSelectedScoreboardCopy(nwLobbyScoreboard& out) override { Copy(out); }
    void GetScoreboardRow(int, nwLobbyScoreboardRow& out) override { Fill(out); }
    void GetLobbyUser(int, nwLobbyUser& out) override { Fill(out); }
    void GetMailMessage(int, nwLobbyMail& out) override { Fill(out); }
    uint16_t UserInfo9(int) override { return 0xFFFF; }
    uint32_t LobbyInfo14() override { return 0xFFFFFFFFu; }

private:
    static void Fill(char* out, int size) {
        if (size > 0) std::memset(out, 0xFF, size_t(size));
    }
    template <class T>
    static void Fill(T& out) {
        std::memset(static_cast<void*>(&out), 0xFF, sizeof(T));
    }
    static void FillGame(nwGameInfo& out) {
        std::memset(out.m_szName, 0xFF, sizeof(out.m_szName));
        std::memset(out.m_szPassword, 0xFF, sizeof(out.m_szPassword));
        out.m_nSettingA = out.m_nMaxPlayers = out.m_nPlayers = out.m_nMapIndex = -1;
        out.m_nGameVersion = -1;
    }
    void Copy(nwLobbyScoreboard& out) const {
        std::memcpy(static_cast<void*>(&out), m_board.get(), sizeof(out));
    }
    std::unique_ptr<nwLobbyScoreboard> m_board;
};

// Installs the hostile lobby for its lifetime.
class cHostileLobbyScope {
public:
    cHostileLobbyScope() { nwNetwork::SetLobbyForTest(&Lobby()); }
    ~cHostileLobbyScope() { nwNetwork::SetLobbyForTest(nullptr); }

private:
    static cHostileLobby& Lobby() {
        static cHostileLobby s_lobby;
        return s_lobby;
    }
};

template <class T>
void ExerciseOnce(T& value) {
    if constexpr (std::is_base_of_v<gcStringValue, T>) {
        ExerciseText(value);
        gcStringRef ref;
        value.GetStringRef(ref);
        if constexpr (std::is_base_of_v<gcStringLValue, T>) {
            value.SetText(u"fuzz");
            value.Assign(value);
        }
#if !defined(KG_FINAL)
        char line[512];
        cTextWriter text(line, sizeof(line));
        value.Describe(text);
#endif
    } else {
        value.Execute();
        if constexpr (std::is_base_of_v<gcLValue, T>) value.SetValue(1.5f);
#if !defined(KG_FINAL)
        char line[512];
        cTextWriter text(line, sizeof(line));
        value.DescribeLine(text);
#endif
    }
}

template <class T>
void Exercise(T& value) {
    ExerciseOnce(value);
    const cHostileLobbyScope hostile;
    ExerciseOnce(value);
}

cFuzzDispatch& Dispatcher() {
    static cFuzzDispatch s_dispatch;
    return s_dispatch;
}

// The core's types and every value class, so that operands read by type id.
bool Ready() {
    cLogSetOutput(Quiet);
    cCoreRegisterTypes();
    FuzzForEachKind<cFuzzValueKinds>([]<class T>(size_t) {
        if (!T::Type()) std::abort();
    });
    Dispatcher();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = Ready();
    static cStaticMemPool s_pool("FuzzValues", 0x100000, 0);
    (void)s_bReady;
    if (size < 1 || size > 0x10000) return 0;
    if (!WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    FuzzVisitKind<cFuzzValueKinds>(data[0], [&]<class T>() {
        FuzzReadAndCopy<T>(s_pool, ScratchPath(), [](T& value) {
            Exercise(value);
            Dispatcher().Dispatch([](void* user) { Exercise(*static_cast<T*>(user)); }, &value);
        });
    });
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
