// The seeds of the network module's fuzz targets: the network config, and the lobby's and the
// voice's messages, each written by its class's Write.
#include "fuzzseeds.h"

#include <cstring>

#include "ccore/cbitstream.h"
#include "nwnetwork/nwmsgdiscovergamereply.h"
#include "nwnetwork/nwmsgvoice.h"
#include "nwnetwork/nwmsgvoiceupdatestatus.h"

#if !defined(KG_FINAL)
#include "nwnetwork/nwconfigbase.h"

// The first byte: the version in the low three bits.
FUZZ_SEEDS(nwnetwork_config) {
    {
        nwConfigBase config;
        const cSeedBlock block = OuterBlock(config);
        seeds.Add("defaults", Join({uint8_t(block.version)}, block.content));
    }
    nwConfigBase config;
    config.m_nGameVersion = 7;
    config.m_nGamePort = 12000;
    config.m_bLockStep = true;
    config.m_sServiceGameName.Set("a name of exactly thirty-one ch");
    config.m_sServiceKey.Set("key");
    const cSeedBlock block = OuterBlock(config);
    seeds.Add("lockstep", Join({uint8_t(block.version)}, block.content));
}
#endif

namespace {

// The body a message's own Write makes.
cSeedBytes MessageBody(nwMsg& message) {
    uint8_t buffer[1400] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    writer.SetUserFlag(true);
    message.Write(writer, nwSocketHandle(), nwAddress(), nwConnectionHandle());
    return cSeedBytes(buffer, buffer + writer.GetNumBytes());
}

// One record of the targets' inputs: the bytes given, then the body's length and the body.
cSeedBytes Record(std::initializer_list<uint8_t> head, const cSeedBytes& body) {
    return Join(Join(head, {static_cast<uint8_t>(body.size())}), body);
}

}  // namespace

// First byte: listing (0) or hosting (1); records of [length][source][type bit] and the body.
FUZZ_SEEDS(nwnetwork_lobby) {
    nwMsgDiscoverGameReply reply;
    std::strcpy(reply.m_info.m_szName, "Kelgrin LAN test ga");
    reply.m_info.m_bOptionFlag = true;
    reply.m_info.m_nGameVersion = 101;
    reply.m_info.m_nSettingA = -1;
    reply.m_info.m_nMaxPlayers = 4;
    reply.m_info.m_nPlayers = 1;
    const cSeedBytes body = MessageBody(reply);
    const cSeedBytes one = Join({static_cast<uint8_t>(body.size()), 1, 1}, body);
    seeds.Add("listing-reply", Join({0}, one));
    seeds.Add("listing-two-hosts",
              Join(Join({0}, one), Join({static_cast<uint8_t>(body.size()), 2, 1}, body)));
    seeds.Add("hosting-discovery", Join({1}, {0, 1, 0}));
}

// First byte: receiver and sending slot; records of [type bit][length] and the body.
FUZZ_SEEDS(nwnetwork_voice) {
    const uint8_t data[] = {1, 2, 3, 4};
    nwMsgVoice voice(0, data, sizeof(data));
    nwMsgVoiceUpdateStatus channel = nwMsgVoiceUpdateStatus::Channel(2);
    nwMsgVoiceUpdateStatus headset = nwMsgVoiceUpdateStatus::Headset(-1, true, false);
    nwMsgVoiceUpdateStatus talking = nwMsgVoiceUpdateStatus::Talking(-1, 2, true);
    nwMsgVoiceUpdateStatus flag = nwMsgVoiceUpdateStatus::VoiceFlag(false);
    seeds.Add("server-voice", Join({0}, Record({0}, MessageBody(voice))));
    seeds.Add("server-statuses",
              Join(Join(Join({2}, Record({1}, MessageBody(channel))), Record({1}, MessageBody(headset))),
                   Record({1}, MessageBody(talking))));
    seeds.Add("client-voice-and-flag",
              Join(Join({1}, Record({0}, MessageBody(voice))), Record({1}, MessageBody(flag))));
}
