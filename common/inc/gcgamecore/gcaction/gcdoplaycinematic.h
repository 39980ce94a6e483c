#pragma once
// Starts a cinematic of the game data, the cinematic an external-cinematic object holds, or a
// streamed cinematic (by GUID, or by configuration group and index), or stops the current
// streamed cinematic. Only the server, or a client while a full-screen streamed cinematic plays
// there, does anything.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "ccore/chandle.h"
#include "ccore/ctypedguid.h"
#include "gcgamecore/gcgame/gccinematic.h"
#include "gcgamecore/gcgame/gcexternalcinematic.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcStreamedCinematic;
class gcStreamedCinematicConfig;

class gcDoPlayCinematic : public gcExpressionT<gcDoPlayCinematic, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoPlayCinematic";
    static constexpr const char* DISPLAY_NAME = "Play Cinematic";
    static constexpr int TYPE_ID = 362;
    static constexpr uint32_t VERSION = 5;
    static constexpr int MAX_PARAMS = 1;

    enum eOperation : int32_t {
        OP_PLAY = 0,
        OP_PLAY_STREAMED = 1,
        OP_STOP_CURRENT = 2,
        OP_PLAY_EXTERNAL = 3,
        OP_PLAY_STREAMED_BY_INDEX = 4,
    };

    explicit gcDoPlayCinematic(cBase* owner = nullptr) : gcExpressionT(owner) {
        m_params.SetSize(MAX_PARAMS);
    }

    // Always 0.0; a selection that finds nothing is reported and starts nothing.
    float Execute() override;
#if !defined(KG_FINAL)
    int GetFlags() const override { return DF_CLOSE | DF_FUNCTION; }
    // "PlayCinematic( %s", "PlayStreamedCinematic( %s", "StopCurrentCinematic(",
    // "PlayExternalCinematic( %s" or "PlayStreamedCinematic( group, index"; then ", " before a
    // parameter, else " ".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = OP_PLAY;
    cHandleT<gcCinematic> m_hCinematic;
    cHandleT<gcExternalCinematic> m_hExternalCinematic;
    cTypedGUID<gcStreamedCinematic> m_streamedCinematic;
    // The initiator of the cinematic's event scripts.
    cBasePtr<gcDesiredObject> m_pParticipant{this};
    // Parameter 0: Param1 of the cinematic's event scripts.
    cBaseArray<gcValue> m_params{this};
    gcValueRef m_group{this};
    gcValueRef m_index{this};

    using Params =
        gcParams<&gcDoPlayCinematic::m_params>::Bound<"( nIndex >= 0 ) && ( nIndex < MAX_PARAMS )">;
    struct Record;

    // The participant resolved with reports, as a handle (null for none or for what is no object).
    static cHandle ResolveParticipant(const gcDesiredObject* participant);
    // The streamed cinematic configuration of the group and index: of the region or map that runs
    // the action, else of the current map. Reported with noOwner (no map or region) or with
    // badPair (its two indexes and the owner's name) when there is none; null then.
    static const gcStreamedCinematicConfig* FindStreamedConfig(const cBase* action, const gcValueRef& group,
                                                               const gcValueRef& index, const char* noOwner,
                                                               const char* badPair);
};

struct gcDoPlayCinematic::Record
    : cRecord<gcDoPlayCinematic, gcAction, gcDoPlayCinematic::VERSION, 2,
              cField<&gcDoPlayCinematic::m_nOperation>, cField<&gcDoPlayCinematic::m_hCinematic>,
              cField<&gcDoPlayCinematic::m_hExternalCinematic, 3>,
              cField<&gcDoPlayCinematic::m_streamedCinematic>, cField<&gcDoPlayCinematic::m_pParticipant>,
              cField<&gcDoPlayCinematic::m_params>,
              cFixedSlots<&gcDoPlayCinematic::m_params, gcDoPlayCinematic::MAX_PARAMS>,
              cField<&gcDoPlayCinematic::m_group, 5>, cField<&gcDoPlayCinematic::m_index, 4>> {};
