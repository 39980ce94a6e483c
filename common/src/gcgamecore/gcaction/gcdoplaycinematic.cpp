/*
 * Starts and stops cinematics from script, on the server or where the net game counts as
 * cinematic; elsewhere Execute returns at once. Plain and external cinematics are reduced to one
 * gcCinematic pointer and spawned with a participant and a number. Streamed ones are played by
 * GUID, either given directly or found by group and index in a region or the map. The two static
 * helpers also serve gcDoPlayMovie, so a change to them reaches both actions.
 */
#include "gcgamecore/gcaction/gcdoplaycinematic.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "gcgamecore/gcgame/gccinematicinstance.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcmsgskipcinematic.h"
#include "gcgamecore/gcgame/gcregionbase.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfig.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcstatemachine.h"
#include "nwnetwork/nwconnection.h"

cCLASS_STARTUP(gcDoPlayCinematic);

// With no participant the handle keeps its default state, so callers can pass an optional member
// straight in.
cHandle gcDoPlayCinematic::ResolveParticipant(const gcDesiredObject* participant) {
    cHandle handle;
    if (participant) handle.Set(cObject::Cast(participant->Resolve(true)));
    return handle;
}

// Asks the region found for the action first and falls back to the current map, which is a
// gcRegionBase as well. The caller supplies both reports: noOwner is plain text, while badPair is
// a printf format that must take two ints and a string, in the order group, index, owner name. A
// null result has already been reported.
const gcStreamedCinematicConfig* gcDoPlayCinematic::FindStreamedConfig(const cBase* action,
                                                                       const gcValueRef& group,
                                                                       const gcValueRef& index,
                                                                       const char* noOwner,
                                                                       const char* badPair) {
    // The cast relies on FindOfType returning only an object of the type asked for, or null.
    auto* owner = static_cast<gcRegionBase*>(gcStateMachine::FindOfType(action, gcRegionBase::Type()));
    if (!owner) owner = gcMap::Get();
    if (!owner) {
        (void)noOwner;  // reports are compiled out of the final build
        cREPORT(noOwner);
        return nullptr;
    }
    const int groupIndex = gcValue::ToIndex(group.GetFloat());
    const int entryIndex = gcValue::ToIndex(index.GetFloat());
    const gcStreamedCinematicConfig* config = owner->GetStreamedCinematicConfig(groupIndex, entryIndex);
    if (!config) {
        char text[256];
        // A long owner name is cut so that the report fits in 255 characters and the terminator.
        std::snprintf(text, sizeof(text), badPair, groupIndex, entryIndex, owner->GetName());
        cREPORT(text);
    }
    return config;
}

float gcDoPlayCinematic::Execute() {
    if (!gcNetGame::IsServerOrCinematic()) return 0.0f;
    switch (m_nOperation) {
        case OP_PLAY:
        case OP_PLAY_EXTERNAL: {
            gcCinematic* cinematic = nullptr;
            if (m_nOperation == OP_PLAY) {
                cinematic = m_hCinematic.Get();
                if (!cinematic) cREPORT("Action/Evaluation: Selects invalid cinematic");
            } else if (gcExternalCinematic* external = m_hExternalCinematic.Get()) {
                // The external cinematic is a wrapper; from here on its inner cinematic is treated
                // like a plain one.
                cinematic = &external->GetCinematic();
            } else {
                cREPORT("Action/Evaluation: Selects invalid external cinematic");
            }
            // Both kinds of bad selection have been reported by now.
            if (!cinematic) break;
            const cHandle participant = ResolveParticipant(m_pParticipant.Get());
            // Only the first parameter is used; an empty list or an empty first entry gives 0.
            const float param = m_params.GetSize() > 0 && m_params[0] ? m_params[0]->Execute() : 0.0f;
            gcStreamedCinematic::Spawn(cinematic, participant.Get(), param, false);
            break;
        }
        case OP_PLAY_STREAMED:
            if (m_streamedCinematic.IsValid())
                gcStreamedCinematic::Play(m_streamedCinematic);
            else
                cREPORT("Action/Evaluation: Selects invalid streamed cinematic");
            break;
        case OP_STOP_CURRENT: {
            gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent();
            // Having nothing to stop is a normal case and is not reported.
            if (!current) break;
            // Leaving here keeps both the local end and the broadcast from happening, so an
            // uncancelable cinematic runs on everywhere.
            if (!current->GetCinematic().m_bCancelable) {
                char text[256];
                std::snprintf(text, sizeof(text),
                              "Only cancelable cinematics can be stopped. [%s] is not cancellable",
                              current->GetName());
                cREPORT(text);
                break;
            }
            // There may be no instance at this moment; the skip message is broadcast all the same.
            if (gcCinematicInstance* instance = current->GetCurrentInstance()) instance->End(true);
            gcMsgSkipCinematic message;
            // The message is sent just once, hence the reliable channel.
            gcNetGame::Broadcast(nwConnection::RELIABLE_CHANNEL, message, 0);
            break;
        }
        case OP_PLAY_STREAMED_BY_INDEX:
            // A null config needs no report here, as the lookup has made it.
            if (const gcStreamedCinematicConfig* config = FindStreamedConfig(
                    this, m_group, m_index, "Cannot play streamed cinematic with no map or regions loaded",
                    "Action/Evaluation: Selects invalid Streamed Cinematic Group/Index [%i/%i] from [%s]"))
                gcStreamedCinematic::Play(config->m_cinematic);
            break;
        default:
            break;
    }
    return 0.0f;
}

#if !defined(KG_FINAL)
void gcDoPlayCinematic::Describe(cTextWriter& text) const {
    char guid[CGUID_TEXT_SIZE];
    switch (m_nOperation) {
        case OP_PLAY:
            text.Append("PlayCinematic( ");
            text.Append(m_hCinematic.GetName());
            break;
        case OP_PLAY_STREAMED:
            text.Append("PlayStreamedCinematic( ");
            text.Append(m_streamedCinematic.Format(guid));
            break;
        case OP_STOP_CURRENT:
            text.Append("StopCurrentCinematic(");
            break;
        case OP_PLAY_EXTERNAL:
            text.Append("PlayExternalCinematic( ");
            text.Append(m_hExternalCinematic.GetName());
            break;
        case OP_PLAY_STREAMED_BY_INDEX:
            text.Append("PlayStreamedCinematic( ");
            m_group.Describe(text);
            text.Append(", ");
            m_index.Describe(text);
            break;
        default:
            text.Append("?\?\?(");
            break;
    }
    // The text ends without a closing parenthesis: a comma leads on to the first parameter if
    // there is one, otherwise a space.
    text.Append(m_params.GetSize() > 0 && m_params[0] ? ", " : " ");
}
#endif
