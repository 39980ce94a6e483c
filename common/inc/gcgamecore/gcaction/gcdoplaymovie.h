#pragma once
// Plays a full-screen movie, optionally with a cinematic in step with it, and holds the script
// (and the game) until the movie ends or is skipped. The server tells its clients to play the
// movie too; a client plays one only while a full-screen streamed cinematic plays there.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "ccore/chandle.h"
#include "ccore/cname.h"
#include "ccore/crecord.h"
#include "ccore/ctypedguid.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gcexternalcinematic.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcstringvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcStreamedCinematic;

class gcDoPlayMovie : public gcExpressionT<gcDoPlayMovie, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoPlayMovie";
    static constexpr const char* DISPLAY_NAME = "Play Movie";
    static constexpr int TYPE_ID = 338;
    static constexpr uint32_t VERSION = 7;
    // The 16-bit characters a movie name value is read into (255 and the end).
    static constexpr int NAME_VALUE_SIZE = 256;

    enum eCinematicKind : int32_t {
        KIND_NONE = 0,
        KIND_CINEMATIC = 1,
        KIND_EXTERNAL = 2,
        KIND_STREAMED = 3,
        KIND_STREAMED_BY_INDEX = 4,
    };

    explicit gcDoPlayMovie(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Plays the movie once its cinematic is found: 0.0 always. A selection that finds nothing is
    // reported, plays nothing and tells no client.
    float Execute() override;
#if !defined(KG_FINAL)
    // "PlayMovie( ", the name (the name value's own text when there is one), the cinematic by
    // kind, " )".
    void Describe(cTextWriter& text) const override;
#endif

    cName m_movieName;
    bool m_bSkippable = true;
    // Seconds before a skip; the player lets every movie be skipped from its first frame.
    gcValueRef m_skipDelay{this};
    int32_t m_nCinematicKind = KIND_NONE;
    cHandleT<gcCinematic> m_hCinematic;
    cHandleT<gcExternalCinematic> m_hExternalCinematic;
    cTypedGUID<gcStreamedCinematic> m_streamedCinematic;
    cBasePtr<gcDesiredObject> m_pParticipant{this};
    // Param1 of the cinematic's event scripts.
    gcValueRef m_cinematicValue{this};
    gcValueRef m_group{this};
    gcValueRef m_index{this};
    // When present, its text is the movie's name in place of the fixed one.
    cBasePtr<gcStringValue> m_pMovieNameValue{this};

    struct Record;

    // The name the movie plays under: the name value's text (non-ASCII characters made
    // unprintable, so that the game refuses the name), else the fixed name.
    void GetPlayedName(char* out, int size) const;
};

struct gcDoPlayMovie::Record
    : cRecord<gcDoPlayMovie, gcAction, gcDoPlayMovie::VERSION, 1, cField<&gcDoPlayMovie::m_movieName>,
              cField<&gcDoPlayMovie::m_bSkippable>, cField<&gcDoPlayMovie::m_nCinematicKind, 2>,
              cField<&gcDoPlayMovie::m_hCinematic, 2>, cField<&gcDoPlayMovie::m_hExternalCinematic, 2>,
              cField<&gcDoPlayMovie::m_streamedCinematic, 2>, cField<&gcDoPlayMovie::m_pParticipant, 2>,
              cField<&gcDoPlayMovie::m_cinematicValue, 2>, cField<&gcDoPlayMovie::m_group, 4>,
              cField<&gcDoPlayMovie::m_index, 3>, cField<&gcDoPlayMovie::m_pMovieNameValue, 3>,
              cDropped<float, 5, 5>, cField<&gcDoPlayMovie::m_skipDelay, 7>> {};
