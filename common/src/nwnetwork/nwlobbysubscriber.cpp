/*
 * Ties the lobby's lists to the engine's generic list subscribers: one template is instantiated
 * for each list kind, and its kind number picks the lobby operations through Find and IdAt. Ids
 * cross the float item interface as raw bits, packed by GetItem and unpacked by GetListIndex, so
 * the two must change together. The lobby is looked up afresh in each call that needs it, so a
 * subscriber may outlive it. Reading, writing and copying go through the nested Record.
 */
#include "nwnetwork/nwlobbysubscriber.h"

#include <bit>

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "nwnetwork/nwgameinfo.h"
#include "nwnetwork/nwlobbyaccount.h"
#include "nwnetwork/nwlobbyfriend.h"
#include "nwnetwork/nwlobbylan.h"
#include "nwnetwork/nwlobbymail.h"
#include "nwnetwork/nwlobbyuser.h"
#include "nwnetwork/nwnetwork.h"

namespace {

// The lobby's find operation of a list kind.
int Find(nwILobby& lobby, int kind, uint32_t id) {
    switch (kind) {
        case nwILobby::LK_GAMES:
            return lobby.FindGame(id);
        case nwILobby::LK_USERS:
            return lobby.FindUser(id);
        case nwILobby::LK_ACCOUNTS:
            return lobby.FindAccount(id);
        case nwILobby::LK_FRIENDS:
            return lobby.FindFriend(id);
        case nwILobby::LK_MAIL:
            return lobby.FindMail(id);
        case nwILobby::LK_SCOREBOARDS:
            return lobby.FindScoreboard(id);
        case nwILobby::LK_SCOREBOARD_ROWS:
            return lobby.FindScoreboardRow(id);
        default:
            return -1;
    }
}

// The id (the record's first field) of a row through the get operation of its kind; the record
// stays empty, and the id 0, outside the list.
template <class R, class Get>
uint32_t IdOf(nwILobby& lobby, Get get, int row) {
    R record;
    (lobby.*get)(row, record);
    return record.m_nId;
}

// Reverse of Find: row to id. The two scoreboard kinds do not use the lobby argument but ask the
// LAN lobby instance, and give 0 when there is none.
uint32_t IdAt(nwILobby& lobby, int kind, int row) {
    // Scoreboards and rows are read by position: a scoreboard record is about 83 KB.
    nwLobbyLan* lan = nwLobbyLan::GetInstance();
    switch (kind) {
        case nwILobby::LK_GAMES:
            return IdOf<nwGameInfo>(lobby, &nwILobby::GetGame, row);
        case nwILobby::LK_USERS:
            return IdOf<nwLobbyUser>(lobby, &nwILobby::GetLobbyUser, row);
        case nwILobby::LK_ACCOUNTS:
            return IdOf<nwLobbyAccount>(lobby, &nwILobby::GetAccount, row);
        case nwILobby::LK_FRIENDS:
            return IdOf<nwLobbyFriend>(lobby, &nwILobby::GetFriend, row);
        case nwILobby::LK_MAIL:
            return IdOf<nwLobbyMail>(lobby, &nwILobby::GetMailMessage, row);
        case nwILobby::LK_SCOREBOARDS:
            return lan ? lan->GetScoreboardId(row) : 0;
        case nwILobby::LK_SCOREBOARD_ROWS:
            return lan ? lan->GetScoreboardRowId(row) : 0;
        default:
            return 0;
    }
}

}  // namespace

template <int KIND>
struct nwLobbySubscriber<KIND>::Record : cRecord<nwLobbySubscriber<KIND>, cListSubscriber, VERSION, VERSION,
                                                 cOnReadFailed<&cListSubscriber::ReadFailed>> {};

template <int KIND>
nwLobbySubscriber<KIND>::~nwLobbySubscriber() {
    // The lobby was given a raw pointer in Subscribe, so it must drop it before the object goes.
    // At shutdown the lobby may already be destroyed, hence the test.
    if (nwILobby* lobby = nwNetwork::GetLobby()) lobby->Unsubscribe(KIND, this);
}

template <int KIND>
cType* nwLobbySubscriber<KIND>::GetType() const {
    return Type();
}

#if !defined(KG_FINAL)
template <int KIND>
void nwLobbySubscriber<KIND>::Write(cFile& file) const {
    Record::Write(*this, file);
}
#endif

template <int KIND>
bool nwLobbySubscriber<KIND>::Read(cFile& file, cMemPool* pool) {
    return Record::Read(*this, file, pool);
}

template <int KIND>
void nwLobbySubscriber<KIND>::CopyFrom(const cBase* source) {
    Record::CopyFrom(*this, source);
}

template <int KIND>
void nwLobbySubscriber<KIND>::Subscribe() {
    nwILobby* lobby = nwNetwork::GetLobby();
    // Without a lobby the base class's Subscribe is skipped as well, so nothing is half
    // subscribed.
    if (!lobby) return;
    cListSubscriber::Subscribe();
    lobby->Subscribe(KIND, this);
}

template <int KIND>
void nwLobbySubscriber<KIND>::Unsubscribe() {
    nwILobby* lobby = nwNetwork::GetLobby();
    if (!lobby) return;
    // Undoes Subscribe in reverse order: the lobby lets go of the object first, then the base part
    // runs.
    lobby->Unsubscribe(KIND, this);
    cListSubscriber::Unsubscribe();
}

template <int KIND>
int nwLobbySubscriber<KIND>::GetListIndex(float item) const {
    nwILobby* lobby = nwNetwork::GetLobby();
    // The item's 32 bits are the id itself, not its numeric value. Id 1 arrives as the float with
    // bits 0x00000001, about 1.4e-45; a numeric conversion would turn it into 0.
    return lobby ? Find(*lobby, KIND, std::bit_cast<uint32_t>(item)) : -1;
}

template <int KIND>
float nwLobbySubscriber<KIND>::GetItem(int row) const {
    nwILobby* lobby = nwNetwork::GetLobby();
    // No lobby gives id 0, whose bits are 0.0f. Treat the result as bits: some ids form a NaN
    // pattern, which does not even compare equal to itself.
    return std::bit_cast<float>(lobby ? IdAt(*lobby, KIND, row) : 0u);
}

// One line per class: its kind, type name, display name and id.
#define nwLOBBY_SUBSCRIBER(Class, DisplayName, TypeId)                                               \
    template <>                                                                                      \
    cType* Class::Type() {                                                                           \
        static cType* s_pType = cRegisterClass<Class, cListSubscriber>(#Class, DisplayName, TypeId); \
        return s_pType;                                                                              \
    }                                                                                                \
    template class nwLobbySubscriber<Class::LIST_KIND>;                                              \
    cCLASS_STARTUP(Class)

// In the macro the specialisation of Type must stand before the explicit instantiation, because
// instantiating GetType uses Type. The static inside Type registers the class on the first call
// and gives the same pointer afterwards.
nwLOBBY_SUBSCRIBER(nwLobbyGameSubscriber, "Lobby Game Subscriber", 392);
nwLOBBY_SUBSCRIBER(nwLobbyUserSubscriber, "Lobby User Subscriber", 395);
nwLOBBY_SUBSCRIBER(nwLobbyAccountSubscriber, "Lobby Account Subscriber", 206);
nwLOBBY_SUBSCRIBER(nwLobbyFriendSubscriber, "Lobby Friend Subscriber", 426);
nwLOBBY_SUBSCRIBER(nwLobbyMailSubscriber, "Lobby Mail Subscriber", 501);
nwLOBBY_SUBSCRIBER(nwLobbyScoreboardSubscriber, "Lobby Scoreboard Subscriber", 7);
nwLOBBY_SUBSCRIBER(nwLobbyScoreboardRowSubscriber, "Lobby ScoreboardRow Subscriber", 6);
