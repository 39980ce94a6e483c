#pragma once
// Changes the split-screen layout, the single-view mode, the render-target view and the world
// drawing and projection of one viewport.

#include <cstdint>

#include "ccore/chandle.h"
#include "eengine/erender/erendertarget.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"

class gcViewport;

class gcDoViewportSetConfig : public gcExpressionT<gcDoViewportSetConfig, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoViewportSetConfig";
    static constexpr const char* DISPLAY_NAME = "Viewport Set Config";
    static constexpr int TYPE_ID = 169;
    static constexpr uint32_t VERSION = 3;

    enum eOperation : int32_t {
        OP_SET_LAYOUT = 0,
        OP_SINGLE_VIEW_ON = 1,   // remembers the layout and shows layout 0
        OP_SINGLE_VIEW_OFF = 2,  // the remembered layout again
        OP_RENDER_TARGET = 3,    // viewport 4 draws into the render target, inactive without one
        OP_WORLD_ON = 4,         // 4 to 7 act on the viewport value's viewport
        OP_WORLD_OFF = 5,
        OP_ORTHO_ON = 6,
        OP_ORTHO_OFF = 7,
    };

    explicit gcDoViewportSetConfig(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // 1.0 in every case. Nothing changes before the viewports are made; a viewport value outside
    // 0..4 reports "ViewportSetConfig: Invalid viewport [%i]".
    float Execute() override;
#if !defined(KG_FINAL)
    // "???( " and "???" (0 to 2), the render target's name (3) or the viewport value's text (4 to
    // 7), then " )".
    void Describe(cTextWriter& text) const override;
#endif

    int32_t m_nOperation = OP_SET_LAYOUT;
    int32_t m_nLayout = 0;
    cHandleT<eRenderTarget> m_hRenderTarget;
    gcValueRef m_viewport{this};

    struct Record;

private:
    // The viewport of the value; null after reporting one outside the table.
    gcViewport* PickViewport() const;
};

struct gcDoViewportSetConfig::Record
    : cRecord<gcDoViewportSetConfig, gcAction, gcDoViewportSetConfig::VERSION, 3,
              cField<&gcDoViewportSetConfig::m_nOperation>, cField<&gcDoViewportSetConfig::m_nLayout>,
              cField<&gcDoViewportSetConfig::m_hRenderTarget>, cField<&gcDoViewportSetConfig::m_viewport>> {};
