/*
 * Changes one part of the viewport set-up, chosen by m_nOperation: the layout, the single view,
 * the render target, or the world display or orthographic view of one viewport. Paired on and off
 * operations share a case, where a comparison with the on value gives the switch. Execute returns
 * 1 even if PickViewport rejects the index.
 */
#include "gcgamecore/gcaction/gcdoviewportsetconfig.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "gcgamecore/gcgame/gcviewport.h"

cCLASS_STARTUP(gcDoViewportSetConfig);

// An index outside 0 to MAX_VIEWPORTS - 1 is reported and gives null, on which the callers skip
// their change.
gcViewport* gcDoViewportSetConfig::PickViewport() const {
    const int32_t index = gcValue::ToIndex(m_viewport.GetFloat());
    if (index < 0 || index >= gcViewport::MAX_VIEWPORTS) {
        char message[64];
        std::snprintf(message, sizeof(message), "ViewportSetConfig: Invalid viewport [%i]",
                      static_cast<int>(index));
        cREPORT(message);
        return nullptr;
    }
    return gcViewport::Get(index);
}

float gcDoViewportSetConfig::Execute() {
    // Without the table (before the game makes it) there is nothing to configure.
    if (!gcViewport::Get(0)) return 1.0f;
    switch (m_nOperation) {
        case OP_SET_LAYOUT:
            gcViewport::SetLayout(m_nLayout);
            break;
        case OP_SINGLE_VIEW_ON:
        case OP_SINGLE_VIEW_OFF:
            gcViewport::SetSingleView(m_nOperation == OP_SINGLE_VIEW_ON);
            break;
        case OP_RENDER_TARGET: {
            gcViewport* viewport = gcViewport::Get(gcViewport::RENDER_TARGET_VIEWPORT);
            // The viewport is active just when a target is set. An empty target is passed on too,
            // so that the view doesn't keep the old one.
            viewport->SetActive(m_hRenderTarget.Get() != nullptr);
            viewport->GetCamera()->GetView().SetRenderTarget(m_hRenderTarget);
            break;
        }
        case OP_WORLD_ON:
        case OP_WORLD_OFF:
            if (gcViewport* viewport = PickViewport()) viewport->SetWorldVisible(m_nOperation == OP_WORLD_ON);
            break;
        case OP_ORTHO_ON:
        case OP_ORTHO_OFF:
            if (gcViewport* viewport = PickViewport())
                viewport->GetCamera()->SetOrtho(m_nOperation == OP_ORTHO_ON);
            break;
        default:
            break;
    }
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoViewportSetConfig::Describe(cTextWriter& text) const {
    // Without the backslashes, the last two question marks and the parenthesis would form a
    // trigraph, which older language standards replace with a square bracket.
    text.Append("?\?\?( ");
    // The range tests rely on the order of the operation values: a new one placed inside a range
    // would be described with that range's operand.
    if (m_nOperation >= OP_SET_LAYOUT && m_nOperation <= OP_SINGLE_VIEW_OFF) {
        text.Append("?\?\? ");
    } else if (m_nOperation == OP_RENDER_TARGET) {
        text.Append(m_hRenderTarget.GetName());
        text.Append(" ");
    } else if (m_nOperation >= OP_WORLD_ON && m_nOperation <= OP_ORTHO_OFF) {
        m_viewport.Describe(text);
        text.Append(" ");
    }
    text.Append(")");
}
#endif
