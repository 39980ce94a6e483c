/*
 * Starts a fade on one of two faders, in the global UI or in that of a camera. Execute first
 * settles what can end the action, namely the material, the UI and the fader, and only then
 * evaluates the time, the parameter and the amount. Everything goes to the fader in one Start
 * call, along with m_completed.
 */
#include "gcgamecore/gcaction/gcdouifade.h"

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cobject.h"
#include "ccore/ctime.h"
#include "eengine/erender/espritemtl.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuifade.h"

cCLASS_STARTUP(gcDoUIFade);

float gcDoUIFade::Execute() {
    // The faders draw sprite materials only.
    eSpriteMtl* material = DynamicCast<eSpriteMtl>(m_hMaterial.Get());
    if (!material) {
        cREPORT("UIFade: Invalid material selected for fade.");
        return 0.0f;
    }
    gcUI* ui = nullptr;
    // The full screen flag comes first: when it is set, the camera is not resolved at all.
    if (m_nFlags & FLAG_FULLSCREEN)
        ui = &gcUI::GetGlobal();
    else if (gcCamera* camera = m_camera.Resolve(true))
        ui = dynamic_cast<gcUI*>(&camera->GetUI());  // a camera without the interface has no faders
    if (!ui) return 0.0f;
    // Fader 0 is the one the dialogs' fade transitions use.
    gcUIFade* fader = m_nFader == 0 ? &ui->GetScreenFade() : m_nFader == 1 ? &ui->GetLetterbox() : nullptr;
    if (!fader) return 0.0f;
    // The script gives the time in seconds, while cTime is built from ticks.
    const cTime duration(gcValue::ToTicks(m_time.GetFloat()));
    cHandle participant;
    if (const gcDesiredObject* selection = m_pParticipant.Get())
        participant.Set(DynamicCast<cObject>(selection->Resolve(true)));
    // Only the first parameter is evaluated, and an absent or empty one counts as 0.
    gcExpression* param = m_params.GetSize() > 0 ? m_params[0] : nullptr;
    const float parameter = param ? param->Execute() : 0.0f;
    const float amount = m_amount.GetFloat();
    fader->Start((m_nFlags & FLAG_IN) != 0, (m_nFlags & FLAG_RESTART) != 0, material, amount, duration,
                 &m_completed, participant, parameter);
    return 1.0f;
}

#if !defined(KG_FINAL)
void gcDoUIFade::Describe(cTextWriter& text) const {
    text.Append((m_nFlags & FLAG_IN) ? "FadeIn?\?\?( " : "FadeOut?\?\?( ");
    text.Append(m_hMaterial.GetName());
    if (m_time.Get()) {
        text.Append(", over ");
        m_time.Describe(text);
        text.Append(" seconds");
    }
    if (!m_completed.IsEmpty()) text.Append(", onCompleted");
    text.Append(m_params.GetSize() > 0 && m_params[0] ? ", " : " ");
}
#endif
