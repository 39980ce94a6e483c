#pragma once
// Type 5 "gcMsgPlayMovie", server to every client on channel 2 with SM_HAS_LOADED_MAP: play a
// full-screen movie. Body: the movie name (text, 19 characters kept), skippable (bool), the object
// whose cinematic plays alongside (id, or none), the initiator (id, or none) and the cinematic's
// parameter (float).

#include <cstdint>

#include "ccore/chandle.h"
#include "gcgamecore/gcnet/gcmsgt.h"

class gcMsgPlayMovie : public gcMsgT<gcMsgPlayMovie> {
public:
    static constexpr int TYPE_ID = 5;
    static constexpr uint8_t TYPE_FLAGS = 0;
    static constexpr const char* TYPE_NAME = "gcMsgPlayMovie";
    static constexpr int SENDER = gcMsgKit::FROM_SERVER;
    static constexpr int WRITER = gcMsgKit::WRITER_SERVER;
    static constexpr int NAME_SIZE = 20;

    gcMsgPlayMovie() = default;
    // The name is cut to NAME_SIZE - 1 characters.
    gcMsgPlayMovie(const char* name, bool skippable, cObject* cinematic = nullptr,
                   cObject* initiator = nullptr, float parameter = 0.0f);

    template <class V>
    void Fields(V& v) {
        v.Text("movie", m_szName, NAME_SIZE);
        if constexpr (V::IS_READER) m_bNameCut = v.WasTextCut();
        v.Bool("skippable", m_bSkippable);
        v.Id("cinematic", m_hCinematic);
        v.Id("initiator", m_hInitiator);
        v.Float("parameter", m_fParameter);
    }
    // Plays the movie when its name is a plain file name of the movie folder; returns when it is over.
    void Handle(cBitStreamReader& stream, nwConnectionHandle sender);
    // "Movie=[%s] Skipable=[%i] Cinematic=[%s] Initiator=[%s] Param=[%5.2f]".
    void Describe(char* text, int size) const override;
    // A name of at most 19 characters without "/", "\", ":" or "..": no peer names a file
    // outside the movie folder.
    static bool IsPlainName(const char* name);

    char m_szName[NAME_SIZE] = {};
    bool m_bSkippable = false;
    cHandle m_hCinematic;
    cHandle m_hInitiator;
    float m_fParameter = 0.0f;
    // The name on the wire was longer than the buffer.
    bool m_bNameCut = false;
};
