/*
 * Plays a movie by name, with an optional cinematic, on the server or where the net game counts as
 * cinematic. Execute settles the cinematic first and gives up on a bad selection, then fills a
 * MovieRequest. For a movie name, a server also broadcasts the movie and a streamed cinematic is
 * started; the request goes to gcGame either way. Plain and external cinematics travel in it as a
 * pointer, streamed ones as the CURRENT_CINEMATIC marker.
 */
#include "gcgamecore/gcaction/gcdoplaymovie.h"

#include "ccore/cassert.h"
#include "ccore/cstrutil.h"
#include "gcgamecore/gcaction/gcdoplaycinematic.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmsgplaymovie.h"
#include "gcgamecore/gcgame/gcstreamedcinematic.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfig.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "nwnetwork/nwconnection.h"

cCLASS_STARTUP(gcDoPlayMovie);

// Writes the name as a terminated string that fits in size bytes. A name value takes precedence
// over the fixed name even when its text is empty. Its 16-bit units are narrowed one by one: ASCII
// passes through and anything else becomes 0x7F, so "a", "é", "1" comes out as a, 0x7F, 1.
void gcDoPlayMovie::GetPlayedName(char* out, int size) const {
    if (!out || size <= 0) return;
    const gcStringValue* value = m_pMovieNameValue.Get();
    if (!value) {
        cStrCopyN(out, m_movieName.GetString(), size);
        return;
    }
    // Zeroed, so the loop below meets a terminator even if nothing is written.
    char16_t wide[NAME_VALUE_SIZE] = {};
    value->GetText(wide, NAME_VALUE_SIZE);
    int i = 0;
    // One byte is kept for the terminator: with size 4, at most three characters are copied. The
    // second bound stops the read at the end of the wide buffer.
    for (; i + 1 < size && i < NAME_VALUE_SIZE && wide[i]; ++i)
        out[i] = wide[i] < 0x80 ? char(wide[i]) : '\x7F';
    out[i] = '\0';
}

float gcDoPlayMovie::Execute() {
    if (!gcNetGame::IsServerOrCinematic()) return 0.0f;
    const cHandle participant = gcDoPlayCinematic::ResolveParticipant(m_pParticipant.Get());

    // The selection is checked before anything is sent or started: a client told to play a movie
    // that the server then refuses would wait in it while the server runs on.
    gcCinematic* cinematic = nullptr;
    // Stays invalid unless one of the streamed kinds fills it, which is what the IsValid test
    // further down relies on.
    cGUID streamed;
    switch (m_nCinematicKind) {
        case KIND_CINEMATIC:
            cinematic = m_hCinematic.Get();
            if (!cinematic) {
                cREPORT("Action/Evaluation: Selects invalid cinematic");
                return 0.0f;
            }
            break;
        case KIND_EXTERNAL:
            if (gcExternalCinematic* external = m_hExternalCinematic.Get()) {
                cinematic = &external->GetCinematic();
            } else {
                cREPORT("Action/Evaluation: Selects invalid external cinematic");
                return 0.0f;
            }
            break;
        case KIND_STREAMED:
            if (!m_streamedCinematic.IsValid()) {
                cREPORT("Action/Evaluation: Selects invalid streamed cinematic");
                return 0.0f;
            }
            streamed = m_streamedCinematic;
            break;
        case KIND_STREAMED_BY_INDEX: {
            const gcStreamedCinematicConfig* config = gcDoPlayCinematic::FindStreamedConfig(
                this, m_group, m_index,
                "Cannot play movie with streamed cinematic with no map or regions loaded",
                "PlayMovie: Selects invalid Streamed Cinematic Group/Index [%i/%i] from [%s]");
            // The lookup has already reported why.
            if (!config) return 0.0f;
            streamed = config->m_cinematic;
            break;
        }
        // Any other kind means a movie without a cinematic: the pointer stays null and the GUID
        // invalid.
        default:
            break;
    }

    char name[NAME_VALUE_SIZE];
    GetPlayedName(name, sizeof(name));
    gcGame::MovieRequest request;
    // Points into the local buffer, so the request is good only until Execute returns.
    request.pName = name;
    request.bSkippable = m_bSkippable;
    request.pCinematic = cinematic;
    request.hInitiator = participant;
    request.afSpawnValues[0] = m_cinematicValue.GetFloat();
    request.fMinSeconds = m_skipDelay.GetFloat();
    // Any other name skips the broadcast and the streamed start but still reaches PlayMovie; for a
    // streamed kind the request then carries a null cinematic.
    if (gcGame::IsMovieName(name)) {
        // The test at the top also lets a cinematic run through that is not a server, so the role
        // is checked again before sending.
        if (gcNetGame::IsServer()) {
            // The clients hear the fixed name, whatever the name value gives here.
            gcMsgPlayMovie message(m_movieName.GetString(), m_bSkippable);
            gcNetGame::Broadcast(nwConnection::RELIABLE_CHANNEL, message, gcNetGame::SM_HAS_LOADED_MAP);
            // Comes ahead of PlayMovie, so the message is not left waiting while the movie starts
            // here.
            gcNetGame::Flush();
        }
        if (streamed.IsValid()) {
            gcStreamedCinematic::Play(streamed);
            // Set after Play, so that the marker stands for the cinematic just started.
            request.pCinematic = gcGame::CURRENT_CINEMATIC;
        }
    }
    gcGame::PlayMovie(request);
    return 0.0f;
}

#if !defined(KG_FINAL)
void gcDoPlayMovie::Describe(cTextWriter& text) const {
    text.Append("PlayMovie( ");
    if (const gcStringValue* value = m_pMovieNameValue.Get())
        value->Describe(text);
    else
        text.Append(m_movieName.GetString());
    char guid[CGUID_TEXT_SIZE];
    switch (m_nCinematicKind) {
        case KIND_CINEMATIC:
            text.Append(", Cinematic=");
            text.Append(m_hCinematic.GetName());
            break;
        case KIND_EXTERNAL:
            text.Append(", ExternalCinematic=");
            text.Append(m_hExternalCinematic.GetName());
            break;
        case KIND_STREAMED:
            text.Append(", StreamedCinematic=");
            text.Append(m_streamedCinematic.Format(guid));
            break;
        case KIND_STREAMED_BY_INDEX:
            text.Append(", StreamedCinematic=");
            m_group.Describe(text);
            text.Append(", ");
            m_index.Describe(text);
            break;
        default:
            break;
    }
    text.Append(" )");
}
#endif
