#pragma once
// The list subscribers of the lobby's lists, one class per list kind of nwILobby: a subscriber
// links into the lobby's ring of its kind while a lobby exists, and maps rows to the items the
// lobby reports. Items are the lobby's 32-bit ids carried bit for bit in the float item, never
// converted as numbers. Each class's record is a version-1 block holding the cListSubscriber
// record; another version reports "Read failed for object of type: [%s]. FileVersion: [%i/1]".
//
// The classes (type name, display name, id; parent "List Subscriber" 391):
//   nwLobbyGameSubscriber           "Lobby Game Subscriber"            392   games
//   nwLobbyUserSubscriber           "Lobby User Subscriber"            395   users
//   nwLobbyAccountSubscriber        "Lobby Account Subscriber"         206   accounts
//   nwLobbyFriendSubscriber         "Lobby Friend Subscriber"          426   friends
//   nwLobbyMailSubscriber           "Lobby Mail Subscriber"            501   mail
//   nwLobbyScoreboardSubscriber     "Lobby Scoreboard Subscriber"        7   scoreboards
//   nwLobbyScoreboardRowSubscriber  "Lobby ScoreboardRow Subscriber"     6   the selected board's rows

#include <cstdint>

#include "ccore/clistsubscriber.h"
#include "nwnetwork/nwilobby.h"

template <int KIND>
class nwLobbySubscriber : public cListSubscriber {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr int LIST_KIND = KIND;
    static constexpr uint32_t TYPE_ALIGN = 4;

    // The record of the kind's class.
    static cType* Type();

    explicit nwLobbySubscriber(cBase* owner = nullptr) : cListSubscriber(owner) {}
    // Leaves the lobby's ring when still in it.
    ~nwLobbySubscriber() override;
    nwLobbySubscriber& operator=(const nwLobbySubscriber& other) {
        cListSubscriber::operator=(other);
        return *this;
    }

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Copies the view state from a subscriber of the same class; any other source copies nothing.
    void CopyFrom(const cBase* source) override;

    // Only while a lobby exists: subscribes, then joins the lobby's ring of the kind.
    void Subscribe() override;
    // Only while a lobby exists: leaves the ring, then unsubscribes.
    void Unsubscribe() override;
    // The lobby's find of the kind for the id the item carries.
    int GetListIndex(float item) const override;
    // The id of the row's record, as the item; 0 outside the list or without a lobby.
    float GetItem(int row) const override;

private:
    struct Record;
};

using nwLobbyGameSubscriber = nwLobbySubscriber<nwILobby::LK_GAMES>;
using nwLobbyUserSubscriber = nwLobbySubscriber<nwILobby::LK_USERS>;
using nwLobbyAccountSubscriber = nwLobbySubscriber<nwILobby::LK_ACCOUNTS>;
using nwLobbyFriendSubscriber = nwLobbySubscriber<nwILobby::LK_FRIENDS>;
using nwLobbyMailSubscriber = nwLobbySubscriber<nwILobby::LK_MAIL>;
using nwLobbyScoreboardSubscriber = nwLobbySubscriber<nwILobby::LK_SCOREBOARDS>;
using nwLobbyScoreboardRowSubscriber = nwLobbySubscriber<nwILobby::LK_SCOREBOARD_ROWS>;
