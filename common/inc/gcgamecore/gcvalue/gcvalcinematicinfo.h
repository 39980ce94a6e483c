#pragma once
// Facts of cinematics: whether a streamed one plays, whether a configuration exists.

#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcValCinematicInfo : public gcExpressionT<gcValCinematicInfo, gcValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValCinematicInfo";
    static constexpr const char* DISPLAY_NAME = "Cinematic Info";
    static constexpr int TYPE_ID = 477;
    static constexpr uint32_t VERSION = 2;
    enum eQuery : uint32_t { QUERY_PLAYING = 0, QUERY_HAS_CINEMATIC = 1 };

    explicit gcValCinematicInfo(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // Query 0: a streamed cinematic plays. Query 1: the owning region's (else the current map's)
    // cinematic group i has an entry j with a valid GUID. Another query 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // "???( ", then "i, j " for query 1, then ")".
    void Describe(cTextWriter& text) const override;
#endif

    uint32_t m_nQuery = QUERY_PLAYING;
    gcValueRef m_pFirst{this};
    gcValueRef m_pSecond{this};

    struct Record;
};

// A version-1 record holds no fields.
struct gcValCinematicInfo::Record
    : cRecord<gcValCinematicInfo, gcValue, VERSION, 1, cField<&gcValCinematicInfo::m_nQuery, 2>,
              cField<&gcValCinematicInfo::m_pFirst, 2>, cField<&gcValCinematicInfo::m_pSecond, 2>> {};
