#pragma once
// Voice routing and headsets. Players are numbered as the server sees them: 0 the server, 1 to 3
// the connections in slots 0 to 2 of its socket. Clients send voice to the server (the machine
// whose default socket listens), which relays it to the players with a headset on the talker's
// channel, two talkers per channel at a time. Status messages keep headsets, channels and the
// server's voice flag in step. Main thread only.

#include <cstdint>

#include "nwnetwork/nwconnectionhandle.h"
#include "nwnetwork/nwsockethandle.h"

class nwMsgVoice;

namespace nwNetwork {

constexpr int MAX_CHANNELS = 4;
constexpr int MAX_VOICE_PLAYERS = 4;
constexpr int TALKERS_PER_CHANNEL = 2;
// Network updates a talker keeps its slot after its last voice message.
constexpr int TALKER_HOLD = 15;

// Stores this machine's channel; the server takes it as player 0's, a client tells the server.
void SetLocalChannel(int channel);
int GetLocalChannel();
// Stores the flag; the server sends it to every connection.
void SetVoiceFlag(bool flag);
bool GetVoiceFlag();
// Sends the current voice flag to the connection, when it resolves.
void SendVoiceFlagTo(nwConnectionHandle connection);
// A channel outside 0..3 asserts and is stored as 0; a player outside 0..3 is ignored.
void SetPlayerChannel(int player, int channel);
// The player's channel; 0 for a player outside 0..3.
int GetPlayerChannel(int player);
void SetPlayerHeadset(int player, bool headset);
bool GetPlayerHeadset(int player);
bool IsSameChannel(int a, int b);
// Takes or renews a talker slot of the player's channel for TALKER_HOLD updates; false when
// both slots are held by others.
bool AcquireTalker(int player);
// One update of every talker's hold; a slot whose hold runs out is freed.
void ReleaseTalkers();
// Frees every talker slot.
void ResetTalkers();
// A client sends the voice to the server; the server relays it to the players that share the
// talker's channel and have a headset, never back to the source. False when the socket is gone or
// the server has no talker place for the voice's player.
bool RouteVoice(nwMsgVoice& voice, nwSocketHandle socket, nwConnectionHandle source);

// Platform: whether a headset is present, and playing a player's voice data (PC: none, nothing).
bool IsHeadsetPresent();
void PlayVoice(int player, const uint8_t* data, int size);
// Test runs only: the platform answers present and hands each PlayVoice to play (null: none).
using PlayVoiceFunc = void (*)(int player, const uint8_t* data, int size);
void SetVoicePlatformForTest(bool present, PlayVoiceFunc play);

}  // namespace nwNetwork
