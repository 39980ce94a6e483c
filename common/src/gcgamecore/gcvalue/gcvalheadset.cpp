/*
 * Exposes the headset's presence, the local voice channel and a voice flag to scripts. Reads and
 * writes share one table of queries: Execute calls the row's reader, SetValue its writer, and an
 * unlisted query reads as 0 and ignores writes.
 */
#include "gcgamecore/gcvalue/gcvalheadset.h"

#include "gcgamecore/gcvalue/gcvaluecodes.h"
#include "nwnetwork/nwvoice.h"

cCLASS_STARTUP(gcValHeadset);

namespace {
namespace gcHeadsetQueries {

float Present() { return nwNetwork::IsHeadsetPresent() ? 1.0f : 0.0f; }
float Channel() { return float(nwNetwork::GetLocalChannel()); }
// Scripts hold floats, so the channel goes through the common index conversion before it is set.
void SetChannel(float x) { nwNetwork::SetLocalChannel(gcValue::ToIndex(x)); }
float VoiceFlag() { return nwNetwork::GetVoiceFlag() ? 1.0f : 0.0f; }
void SetVoiceFlag(float x) { nwNetwork::SetVoiceFlag(x != 0.0f); }

using Code = gcValueCode<float (*)(), void (*)(float)>;
// Presence is read-only and leaves its writer out; SetValue must therefore test the writer as well
// as the row.
constexpr Code ENTRIES[] = {
    {gcValHeadset::QUERY_PRESENT, &Present},
    {gcValHeadset::QUERY_CHANNEL, &Channel, &SetChannel},
    {gcValHeadset::QUERY_VOICE_FLAG, &VoiceFlag, &SetVoiceFlag},
};
constexpr gcValueCodeTable CODES(ENTRIES);

}  // namespace gcHeadsetQueries
}  // namespace

float gcValHeadset::Execute() {
    const gcHeadsetQueries::Code* entry = gcHeadsetQueries::CODES.Find(m_nQuery);
    return entry ? entry->m_pRead() : 0.0f;
}

void gcValHeadset::SetValue(float value) {
    const gcHeadsetQueries::Code* entry = gcHeadsetQueries::CODES.Find(m_nQuery);
    if (entry && entry->m_pAssign) entry->m_pAssign(value);
}

#if !defined(KG_FINAL)
void gcValHeadset::Describe(cTextWriter& text) const { text.Append("Headset[???]"); }
#endif
