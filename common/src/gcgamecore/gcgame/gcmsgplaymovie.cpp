/*
 * Asks a peer to play a movie file, with an optional cinematic, its initiator and one parameter.
 * The constructor packs the values, and Handle checks the name before it turns them into a
 * gcGame::MovieRequest.
 */
#include "gcgamecore/gcgame/gcmsgplaymovie.h"

#include <cstdio>
#include <cstring>

#include "ccore/cdynamiccast.h"
#include "ccore/clog.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gcgame.h"

namespace {

// An empty handle or a nameless object gives an empty string, because Describe prints the result
// with %s, which must not get null.
const char* NameOf(const cHandle& handle) {
    const cObject* object = handle.Get();
    return object && object->GetName() ? object->GetName() : "";
}

}  // namespace

gcMsgPlayMovie::gcMsgPlayMovie(const char* name, bool skippable, cObject* cinematic, cObject* initiator,
                               float parameter)
    : m_bSkippable(skippable), m_fParameter(parameter) {
    std::snprintf(m_szName, sizeof(m_szName), "%s", name ? name : "");
    m_hCinematic.Set(cinematic);
    m_hInitiator.Set(initiator);
}

// The length must leave room for the terminator: NAME_SIZE - 1 characters pass, NAME_SIZE do not.
bool gcMsgPlayMovie::IsPlainName(const char* name) {
    return gcGame::IsMovieName(name) && std::strlen(name) < static_cast<size_t>(NAME_SIZE);
}

void gcMsgPlayMovie::Handle(cBitStreamReader&, nwConnectionHandle sender) {
    // The name arrives from a peer, so it is checked before it can reach PlayMovie.
    if (m_bNameCut || !IsPlainName(m_szName)) {
        cLogWarning("NetMsg: [%s] from connection %i refused: the movie name is not a file name.", TYPE_NAME,
                    gcMsgKit::GetConnectionNumber(sender));
        return;
    }
    gcGame::MovieRequest request;
    request.pName = m_szName;
    request.bSkippable = m_bSkippable;
    // An object of another type casts to null, so the request then carries no cinematic.
    request.pCinematic = DynamicCast<gcCinematic>(m_hCinematic.Get());
    request.hInitiator = m_hInitiator;
    request.afSpawnValues[0] = m_fParameter;
    request.fMinSeconds = 1.5f;
    gcGame::PlayMovie(request);
}

void gcMsgPlayMovie::Describe(char* text, int size) const {
    if (!text || size <= 0) return;
    std::snprintf(text, static_cast<size_t>(size),
                  "Movie=[%s] Skipable=[%i] Cinematic=[%s] Initiator=[%s] Param=[%5.2f]", m_szName,
                  m_bSkippable ? 1 : 0, NameOf(m_hCinematic), NameOf(m_hInitiator),
                  static_cast<double>(m_fParameter));
}
