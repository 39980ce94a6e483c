#pragma once
// Fades an interface layer in or out through a material with one of its two faders, and runs the
// completed event when the fade ends.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cbaseptr.h"
#include "ccore/chandle.h"
#include "eengine/erender/ematerial.h"
#include "gcgamecore/gcentity/gcdesiredcamera.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcDoUIFade : public gcExpressionT<gcDoUIFade, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoUIFade";
    static constexpr const char* DISPLAY_NAME = "UI Fade";
    static constexpr int TYPE_ID = 353;
    static constexpr uint32_t VERSION = 4;
    static constexpr int MAX_PARAMS = 1;

    enum eFlags : int32_t {
        FLAG_FULLSCREEN = 0x1,  // the global layer, else the camera's
        FLAG_IN = 0x2,          // fade in, else out
        FLAG_RESTART = 0x4,     // from the far end
    };

    explicit gcDoUIFade(cBase* owner = nullptr) : gcExpressionT(owner) { m_params.SetSize(MAX_PARAMS); }

    // 0.0 without a sprite material, the layer or fader 0 or 1; else the fade starts and 1.0.
    float Execute() override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif

    // 0 or 1.
    uint32_t m_nFader = 0;
    int32_t m_nFlags = FLAG_FULLSCREEN | FLAG_IN;
    gcDesiredCamera m_camera{this};
    cHandleT<eMaterial> m_hMaterial;
    // Seconds.
    gcValueRef m_time{this};
    // Handed to the fader as it is.
    gcValueRef m_amount{this};
    gcEvent m_completed{this, "OnCompleted"};
    cBasePtr<gcDesiredObject> m_pParticipant{this};
    cBaseArray<gcExpression> m_params{this};

    struct Record;
    using Params = gcParams<&gcDoUIFade::m_params>;
};

struct gcDoUIFade::Record
    : cRecord<gcDoUIFade, gcAction, gcDoUIFade::VERSION, 3, cField<&gcDoUIFade::m_nFader>,
              cField<&gcDoUIFade::m_nFlags>, cField<&gcDoUIFade::m_camera>, cField<&gcDoUIFade::m_hMaterial>,
              cField<&gcDoUIFade::m_time>, cField<&gcDoUIFade::m_amount, 4>, cField<&gcDoUIFade::m_completed>,
              cField<&gcDoUIFade::m_pParticipant>, cField<&gcDoUIFade::m_params>,
              cFixedSlots<&gcDoUIFade::m_params, gcDoUIFade::MAX_PARAMS>> {};
