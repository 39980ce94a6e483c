#include "nwnetwork/nwvoice.h"

// The PC has no headset: it captures and plays nothing, unless a test stands in for one.
namespace {

bool s_bPresentForTest = false;
nwNetwork::PlayVoiceFunc s_pPlayForTest = nullptr;

}  // namespace

bool nwNetwork::IsHeadsetPresent() { return s_bPresentForTest; }

void nwNetwork::PlayVoice(int player, const uint8_t* data, int size) {
    if (s_pPlayForTest) s_pPlayForTest(player, data, size);
}

void nwNetwork::SetVoicePlatformForTest(bool present, PlayVoiceFunc play) {
    s_bPresentForTest = present;
    s_pPlayForTest = play;
}
