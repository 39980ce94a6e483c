#pragma once
// Type 4: a player's voice status. Body: the player in 4 bits (signed, short form; -1 is the
// sender itself), the kind in 2 bits, then the kind's fields: 0 talking (target in 4 bits signed,
// short form, and the flag), 1 headset (flags A and B), 2 channel (4 bits signed, short form),
// 3 the server's voice flag. Described as "From=%i To=%i (%s)".

#include <cstdint>

#include "nwnetwork/nwmsgkit.h"

class nwMsgVoiceUpdateStatus : public nwMsgKit<nwMsgVoiceUpdateStatus, 4> {
public:
    static constexpr const char* TYPE_NAME = "nwMsgVoiceUpdateStatus";
    enum Kind { K_TALKING = 0, K_HEADSET = 1, K_CHANNEL = 2, K_VOICE_FLAG = 3 };

    // The four kinds: a player talks to the server (target 0) or to a player; a player's headset
    // flags; the sender's channel (player -1); the voice flag (player -1).
    static nwMsgVoiceUpdateStatus Talking(int player, int target, bool talking);
    static nwMsgVoiceUpdateStatus Headset(int player, bool a, bool b);
    static nwMsgVoiceUpdateStatus Channel(int channel);
    static nwMsgVoiceUpdateStatus VoiceFlag(bool flag);

    template <class V>
    void Fields(V& v) {
        v.S("player", m_nPlayer, 4, true);
        v.U("kind", m_nKind, 2, false);
        if (m_nKind == K_TALKING) {
            v.S("target", m_nTarget, 4, true);
            v.Bool("talking", m_bTalking);
        } else if (m_nKind == K_HEADSET) {
            v.Bool("headset A", m_bHeadsetA);
            v.Bool("headset B", m_bHeadsetB);
        } else if (m_nKind == K_CHANNEL) {
            v.S("channel", m_nChannel, 4, true);
        } else {
            v.Bool("voice flag", m_bVoiceFlag);
        }
    }
    // Acts for the sender's player (its slot + 1); see the kinds above.
    void Handle(nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection);
    void Describe(char* text, int size) const override;

    int32_t m_nPlayer = 0;
    uint32_t m_nKind = 0;
    int32_t m_nTarget = 0;
    bool m_bTalking = false;
    bool m_bHeadsetA = false;
    bool m_bHeadsetB = false;
    int32_t m_nChannel = 0;
    bool m_bVoiceFlag = false;

private:
    void HandleTalking(nwSocket& socket, int sender);
    void HandleHeadset(nwSocket& socket, nwConnectionHandle connection, int sender);
};
