// The seeds of the network module's fuzz targets: the network config, and the lobby's and the
// voice's messages, each written by its class's Write.
#include "fuzzseeds.h"

#include <cstring>

#include "ccore/cbitstream.h"
#include "gcgamecore/gcentity/gcmsgackentitystate.h"
#include "gcgamecore/gcentity/gcmsgassignentitycontrol.h"
#include "gcgamecore/gcentity/gcmsgattachentity.h"
#include "gcgamecore/gcentity/gcmsgentitydestroy.h"
#include "gcgamecore/gcentity/gcmsgentitymoveto.h"
#include "gcgamecore/gcentity/gcmsgentitysendmessage.h"
#include "gcgamecore/gcentity/gcmsgentityspawn.h"
#include "gcgamecore/gcentity/gcmsgupdateentitystate.h"
#include "gcgamecore/gcentity/gcmsgupdateentitystatesimulated.h"
#include "gcgamecore/gcgame/gcmsgackplayerstate.h"
#include "gcgamecore/gcgame/gcmsgassignplayerid.h"
#include "gcgamecore/gcgame/gcmsgcinematicended.h"
#include "gcgamecore/gcgame/gcmsgloadedstate.h"
#include "gcgamecore/gcgame/gcmsgloadmap.h"
#include "gcgamecore/gcgame/gcmsgloadregions.h"
#include "gcgamecore/gcgame/gcmsgplaycinematic.h"
#include "gcgamecore/gcgame/gcmsgplaymovie.h"
#include "gcgamecore/gcgame/gcmsgrequestloadedstate.h"
#include "gcgamecore/gcgame/gcmsgrequestplayerid.h"
#include "gcgamecore/gcgame/gcmsgskipcinematic.h"
#include "gcgamecore/gcgame/gcmsgupdategamestate.h"
#include "gcgamecore/gcgame/gcmsgupdatemapstate.h"
#include "gcgamecore/gcgame/gcmsgupdateplayerstate.h"
#include "gcgamecore/gcgame/gcmsgupdateregionstate.h"
#include "gcgamecore/gcnetgame/gcmsgchecksynchronization.h"
#include "gcgamecore/gcnetgame/gcmsgconnected.h"
#include "gcgamecore/gcnetgame/gcmsgsynchronize.h"
#include "nwnetwork/nwmsgdiscovergamereply.h"
#include "nwnetwork/nwmsgvoice.h"
#include "nwnetwork/nwmsgvoiceupdatestatus.h"

#if !defined(KG_FINAL)
#include "nwnetwork/nwconfigbase.h"

// The first byte: the version in the low three bits.
FUZZ_SEEDS(nwnetwork_config) {
    {
        // The inner scope ends this config before the second one is made, so the seed holds a
        // config no one has changed.
        nwConfigBase config;
        const cSeedBlock block = OuterBlock(config);
        seeds.Add("defaults", Join({uint8_t(block.version)}, block.content));
    }
    nwConfigBase config;
    config.m_nGameVersion = 7;
    config.m_nGamePort = 12000;
    config.m_bLockStep = true;
    // The length is the point of this text: 31 characters, or 32 bytes with the terminator. Keep
    // it when changing the words.
    config.m_sServiceGameName.Set("a name of exactly thirty-one ch");
    config.m_sServiceKey.Set("key");
    const cSeedBlock block = OuterBlock(config);
    seeds.Add("lockstep", Join({uint8_t(block.version)}, block.content));
}
#endif

namespace {

// The body a message's own Write makes.
cSeedBytes MessageBody(nwMsg& message) {
    // Zeroed so that bits the message leaves unwritten in its last byte are the same on each run.
    uint8_t buffer[1400] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    writer.SetUserFlag(true);
    // The socket, address and connection are default-made, since the message is written to memory
    // and not sent.
    message.Write(writer, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    // Copies only the bytes the writer counted, not the whole buffer, and does so before the local
    // buffer is gone.
    return cSeedBytes(buffer, buffer + writer.GetNumBytes());
}

// One record of the targets' inputs: the bytes given, then the body's length and the body.
cSeedBytes Record(std::initializer_list<uint8_t> head, const cSeedBytes& body) {
    // The length is a single byte, so a body must stay below 256 bytes. One of 300 would be
    // announced as 44 while all 300 followed, and the next record would be looked for in the wrong
    // place.
    return Join(Join(head, {static_cast<uint8_t>(body.size())}), body);
}

}  // namespace

// First byte: listing (0) or hosting (1); records of [length][source][type bit] and the body.
FUZZ_SEEDS(nwnetwork_lobby) {
    nwMsgDiscoverGameReply reply;
    // 19 characters and the terminator: strcpy checks nothing, so m_szName must have room for at
    // least 20 bytes.
    std::strcpy(reply.m_info.m_szName, "Kelgrin LAN test ga");
    reply.m_info.m_bOptionFlag = true;
    reply.m_info.m_nGameVersion = 101;
    reply.m_info.m_nSettingA = -1;
    reply.m_info.m_nMaxPlayers = 4;
    reply.m_info.m_nPlayers = 1;
    const cSeedBytes body = MessageBody(reply);
    // The length byte comes first, then source 1 and type bit 1, then the reply itself.
    const cSeedBytes one = Join({static_cast<uint8_t>(body.size()), 1, 1}, body);
    seeds.Add("listing-reply", Join({0}, one));
    // The same reply twice, differing only in the source byte, 1 and then 2, so that it counts as
    // coming from two hosts.
    seeds.Add("listing-two-hosts",
              Join(Join({0}, one), Join({static_cast<uint8_t>(body.size()), 2, 1}, body)));
    // A record with no body: length 0, source 1, type bit 0.
    seeds.Add("hosting-discovery", Join({1}, {0, 1, 0}));
}

// First byte: receiver and sending slot; records of [type bit][length] and the body.
FUZZ_SEEDS(nwnetwork_voice) {
    const uint8_t data[] = {1, 2, 3, 4};
    // This one voice message serves both the server and the client seed below; its size is that of
    // the data array.
    nwMsgVoice voice(0, data, sizeof(data));
    nwMsgVoiceUpdateStatus channel = nwMsgVoiceUpdateStatus::Channel(2);
    nwMsgVoiceUpdateStatus headset = nwMsgVoiceUpdateStatus::Headset(-1, true, false);
    nwMsgVoiceUpdateStatus talking = nwMsgVoiceUpdateStatus::Talking(-1, 2, true);
    nwMsgVoiceUpdateStatus flag = nwMsgVoiceUpdateStatus::VoiceFlag(false);
    // The inner byte is the type bit: 0 goes with the voice message and 1 with the status
    // messages, here and in the seeds below.
    seeds.Add("server-voice", Join({0}, Record({0}, MessageBody(voice))));
    // Three status records one after another behind a single first byte. Each carries its own
    // length, so they need no separator.
    seeds.Add("server-statuses",
              Join(Join(Join({2}, Record({1}, MessageBody(channel))), Record({1}, MessageBody(headset))),
                   Record({1}, MessageBody(talking))));
    seeds.Add("client-voice-and-flag",
              Join(Join({1}, Record({0}, MessageBody(voice))), Record({1}, MessageBody(flag))));
}

namespace {

// Messages as a connection's data carries them: the type (6 bits), the body's size (10 bits),
// then the body.
cSeedBytes Messages(std::initializer_list<nwMsg*> messages) {
    cSeedBytes out;
    for (nwMsg* message : messages) {
        // The body is made first because the header needs its size.
        const cSeedBytes body = MessageBody(*message);
        // 6 bits and 10 bits fill these two bytes exactly. That allows type numbers up to 63 and
        // bodies up to 1023 bytes, which is less than the buffer in MessageBody holds.
        uint8_t header[2] = {};
        cBitStreamWriter writer(header, sizeof(header));
        writer.TransferU(message->GetType()->GetTypeId(), 6);
        writer.TransferU(static_cast<uint32_t>(body.size()), 10);
        // Has to come before the header is copied, so that the bits still held by the writer are
        // in it.
        writer.Flush();
        out = Join(Join(out, cSeedBytes(header, header + 2)), body);
    }
    return out;
}

}  // namespace

// First byte: bit 0 the role (0 server, 1 client), bits 1-2 the map (none, loaded, ready, ready in
// lock-step); then the messages. The fuzz target's template is 0xF1D1 and its map F1D0:00000002.
FUZZ_SEEDS(gcnetgame_messages) {
    constexpr uint32_t CRATE = 0xF1D1;
    const cGUID map(0xF1D0, 2);
    gcMsgRequestPlayerId request(0, "Guest", 1.0f, 0);
    gcMsgAckPlayerState ackPlayer(1);
    // Used in both directions: it is in the list sent to the server and in the one sent to the
    // client, like spawn, state and destroy.
    gcMsgLoadedState loaded(true);
    loaded.m_map = map;
    gcMsgEntitySpawn spawn;
    spawn.m_nTemplate = CRATE;
    // The same number as in destroy below. As spawn comes earlier in each list that holds both,
    // the destroy message names an entity that was announced before it. The state and acknowledge
    // messages use other numbers.
    spawn.m_nEntity = 0x5001;
    gcMsgUpdateEntityState state;
    state.m_bFull = true;
    state.m_nEntity = 0x5002;
    state.m_bDynamic = true;
    state.m_nTemplate = CRATE;
    gcMsgUpdateEntityStateSimulated simulated;
    simulated.m_nEntity = 0x5003;
    gcMsgAckEntityState ackEntity;
    ackEntity.m_nEntity = 0x5004;
    gcMsgEntityDestroy destroy(0x5001);
    // Two forms of the same message: one with a matrix to go to at once, one with a time of 300
    // over which to move.
    gcMsgEntityMoveTo snap(nullptr, mMatrix4::Identity());
    gcMsgEntityMoveTo lerp(nullptr, nullptr, 2, cTime(300), true);
    gcMsgAttachEntity attach(nullptr, nullptr, -1, true);
    gcMsgEntitySendMessage message;
    gcMsgCinematicEnded ended;
    gcMsgSkipCinematic skip;
    // The first byte 4 is binary 100: bit 0 is 0 for the server, and bits 1-2 hold 2, the third
    // map state, ready.
    seeds.Add("server-from-client",
              Join({4}, Messages({&request, &ackPlayer, &loaded, &spawn, &state, &simulated, &ackEntity,
                                  &destroy, &snap, &lerp, &attach, &message, &ended, &skip})));
    gcMsgConnected connected(2);
    gcMsgUpdateGameState game(true);
    gcMsgLoadMap load(map, cGUID(), nullptr, 7);
    gcMsgUpdatePlayerState player(0, true);
    gcMsgAssignPlayerId assign(0, 1, nullptr, "Guest");
    gcMsgUpdateMapState mapState(1, map);
    // The same region GUID stands first in pair below, so the state message and the load message
    // speak of one region.
    gcMsgUpdateRegionState region(cGUID(0xF1D0, 3), true);
    gcMsgAssignEntityControl control(nullptr, 1);
    const cGUID pair[2] = {cGUID(0xF1D0, 3), cGUID()};
    gcMsgLoadRegions regions(pair, false);
    gcMsgPlayCinematic cinematic;
    gcMsgRequestLoadedState requestLoaded;
    gcMsgPlayMovie movie("intro", true);
    gcMsgSynchronize synchronize;
    // Built once and sent under three different first bytes below, so those seeds differ only in
    // who receives the messages and in what state.
    gcMsgCheckSynchronization check;
    const cSeedBytes fromServer =
        Messages({&connected, &game, &load, &player, &assign, &mapState, &region, &control, &regions,
                  &cinematic, &requestLoaded, &movie, &loaded, &spawn, &state, &destroy});
    seeds.Add("client-from-server", Join({5}, fromServer));
    // 3 is binary 011: a client whose map is loaded but not yet ready.
    seeds.Add("client-not-started", Join({3}, fromServer));
    // The list meant for a client goes to a server here, which must cope with messages that belong
    // to the other direction.
    seeds.Add("server-from-client-as-server", Join({4}, fromServer));
    // 7 and 6 both have map state 3, ready in lock-step; bit 0 makes the first a client and the
    // second a server. The client gets a second check after the first.
    seeds.Add("lockstep", Join({7}, Messages({&synchronize, &check, &check})));
    seeds.Add("lockstep-server", Join({6}, Messages({&synchronize, &check})));
    // First byte 0 is a server with no map, so the spawn, state and destroy messages arrive with
    // no world for them.
    seeds.Add("no-map", Join({0}, Messages({&request, &spawn, &state, &destroy})));
}
