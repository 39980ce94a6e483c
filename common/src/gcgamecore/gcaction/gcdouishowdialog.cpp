/*
 * Opens a dialog, closes one, or closes all dialogs of a layer, as the action's flags choose.
 * Execute deals with the hide-all case first, then resolves the dialog, checks the fade material
 * and hands m_settings to the layer. Those settings are part of the action: FillSettings rewrites
 * them before each open or close, and the destructor and ForgetBeforeCopy make gcUI forget their
 * address. Normalise resets the fields that the flags leave without a use.
 */
#include "gcgamecore/gcaction/gcdouishowdialog.h"

#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cobject.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcaction/gcactiontemps.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gcuilayer.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"

cCLASS_STARTUP(gcDoUIShowDialog);

#if !defined(KG_FINAL)
// Without a script, the integer -1 is written in place of what the base pointer would write.
void gcScriptEventPtr::Write(cWriteBlock& block) const {
    if (GetScript())
        cBasePtr<gcEvent>::Write(block);
    else
        block.WriteInt(-1);
}
#endif

namespace {

constexpr const char* SHOWN_NAME = "OnShown";
constexpr const char* HIDDEN_NAME = "OnHidden";

// The handle of a participant's object; null when it selects nothing or no cObject.
cHandle ParticipantHandle(const cBasePtr<gcDesiredObject>& participant) {
    cHandle handle;
    if (const gcDesiredObject* selection = participant.Get())
        handle.Set(DynamicCast<cObject>(selection->Resolve(false)));
    return handle;
}

}  // namespace

// The layer gets m_settings by address, and the settings lie inside this action, so gcUI has to
// forget them before the memory goes.
gcDoUIShowDialog::~gcDoUIShowDialog() { gcUI::ForgetShowSettings(&m_settings); }

// Sets the flag but doesn't clear it. Normalise works the other way and resets the kind when the
// flag is missing, so a kind stored without its flag survives only if this runs first.
void gcDoUIShowDialog::TransitionFlagFromKind() {
    if (m_nTransition != TRANSITION_NONE) m_nFlags |= FLAG_TRANSITION;
}

// Both names are string literals and live as long as the program, so an event can keep the bare
// pointer.
void gcDoUIShowDialog::NameEvents() {
    if (gcEvent* event = m_pOnShown.Get()) event->SetNamePointer(SHOWN_NAME);
    if (gcEvent* event = m_pOnHidden.Get()) event->SetNamePointer(HIDDEN_NAME);
}

// The source of the copy isn't needed: it is this object's own settings that gcUI has to let go
// of.
void gcDoUIShowDialog::ForgetBeforeCopy(const gcDoUIShowDialog&) { gcUI::ForgetShowSettings(&m_settings); }

// The order decides when flags are combined: CURRENT wins over FULLSCREEN, and both win over the
// camera. Without a current layer or a camera the global layer steps in, so there is a layer to
// return in each case.
gcUILayer& gcDoUIShowDialog::ChooseLayer() const {
    if (Has(FLAG_CURRENT)) {
        gcUI* current = gcUI::GetCurrent();
        return current ? *current : gcUI::GetGlobal();
    }
    if (Has(FLAG_FULLSCREEN)) return gcUI::GetGlobal();
    if (gcCamera* camera = m_camera.Resolve(true)) return camera->GetUI();
    return gcUI::GetGlobal();
}

void gcDoUIShowDialog::FillSettings() {
    m_settings.m_nFlags = static_cast<uint32_t>(m_nFlags);
    m_settings.m_nTransition = static_cast<uint8_t>(m_nTransition);
    // The duration goes along as a pointer to its value and isn't evaluated here.
    m_settings.m_pDuration = m_transitionTime.Get();
    static_cast<cHandle&>(m_settings.m_hMaterial) = m_hFadeMaterial;
    m_settings.m_vSlideFrom = m_vStartOffset;
    m_settings.m_vSlideTo = m_vEndOffset;
    m_settings.m_pOnShown = m_pOnShown.GetScript();
    m_settings.m_pOnHidden = m_pOnHidden.GetScript();
    m_settings.m_pAction = this;
}

// A failed show stores null in the result slot, so that a dialog stored there earlier isn't taken
// for the new one. A failed hide leaves the slot alone.
float gcDoUIShowDialog::Fail(const char* text) {
    (void)text;  // without reports in Final
    cREPORT(text);
    if (m_bStoreResult && Has(FLAG_SHOW)) gcActionTemps::Store(*this, m_nResultSlot, nullptr);
    return 0.0f;
}

float gcDoUIShowDialog::HideAll() {
    // FULLSCREEN reaches further here than for a show: the camera layers of the active viewports
    // are emptied as well as the global one.
    if (Has(FLAG_FULLSCREEN)) {
        for (int i = 0; i < gcViewport::MAX_VIEWPORTS; ++i) {
            gcViewport* viewport = gcViewport::Get(i);
            if (viewport && viewport->IsActive()) viewport->GetCamera()->GetUI().CloseAllDialogs();
        }
        gcUI::GetGlobal().CloseAllDialogs();
    } else {
        ChooseLayer().CloseAllDialogs();
    }
    return 1.0f;
}

float gcDoUIShowDialog::Execute() {
    if (Has(FLAG_HIDEALL)) return HideAll();
    gcUIDialog* dialog = m_dialog.ResolveAs(true);
    if (!dialog) return Fail("ShowDialog: Invalid dialog selected.");
    // Whatever the transition flag says: a fade needs its material.
    if (m_nTransition == TRANSITION_FADE && !m_hFadeMaterial.Get())
        return Fail("ShowDialog: Invalid material selected for fade.");

    if (Has(FLAG_SHOW)) {
        gcUILayer& layer = ChooseLayer();
        const cHandle a = ParticipantHandle(m_pParticipantA);
        const cHandle b = ParticipantHandle(m_pParticipantB);
        // A show with no parameter and no participant is marked to keep the dialog's parameters.
        // The flag stays set in the action afterwards, and it has to be set before FillSettings
        // copies m_nFlags.
        if (!m_param1.Get() && !m_param2.Get() && !m_param3.Get() && !m_pParticipantA.Get() &&
            !m_pParticipantB.Get())
            m_nFlags |= FLAG_KEEPPARAMS;
        // Evaluated from third to first in separate statements, which fixes the order; as
        // arguments of one call their order would be left open by the language.
        const float p3 = m_param3.GetFloat();
        const float p2 = m_param2.GetFloat();
        const float p1 = m_param1.GetFloat();
        FillSettings();
        gcUIDialog* opened = layer.OpenDialog(dialog, &m_settings, a, b, p1, p2, p3);
        if (m_bStoreResult) gcActionTemps::Store(*this, m_nResultSlot, opened);
        return 1.0f;
    }

    // A data dialog is closed through the current layer, another one through the layer it belongs
    // to. Without a layer there is nothing to close, which counts as success.
    gcUILayer* layer = dialog->IsDataDialog() ? gcUI::GetCurrent() : dialog->GetUI();
    if (!layer) return 1.0f;
    FillSettings();
    // The layer copies the value during the call.
    float value = 0.0f;
    // Stays null without a first parameter, so that the layer can tell a missing return value from
    // a returned 0.
    const float* returned = nullptr;
    if (m_param1.Get()) {
        value = m_param1.GetFloat();
        returned = &value;
    }
    layer->CloseDialog(dialog, &m_settings, returned, true);
    return 1.0f;
}

void gcDoUIShowDialog::Normalise() {
    // Has to come first: with SHOW cleared here, the tests below treat hide-all as a hide and
    // reset the camera, participants and parameters too.
    if (Has(FLAG_HIDEALL)) {
        m_nFlags &= ~FLAG_SHOW;
        m_transitionTime.Clear();
        m_hFadeMaterial = nullptr;
    }
    // The camera choice is kept just for a show on a camera's layer. Elsewhere it becomes the
    // initiator, which a hide-all without CURRENT or FULLSCREEN then uses in ChooseLayer.
    if (!Has(FLAG_SHOW) || Has(FLAG_FULLSCREEN) || Has(FLAG_CURRENT)) {
        m_camera.m_nCamera = gcDesiredCamera::CAMERA_ENTITY;
        m_camera.m_Entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_INITIATOR;
    }
    if (Has(FLAG_KEEPPARAMS)) {
        m_pParticipantA.Clear();
        m_pParticipantB.Clear();
        m_param1.Clear();
        m_param2.Clear();
        m_param3.Clear();
    }
    // m_param1 isn't cleared here, because a hide passes it to CloseDialog as the return value.
    if (!Has(FLAG_SHOW)) {
        m_pParticipantA.Clear();
        m_pParticipantB.Clear();
        m_param2.Clear();
        m_param3.Clear();
    }
    // The kind is reset before the tests that read it. A FADE without FLAG_TRANSITION becomes NONE
    // here, and then loses its material, its time and FLAG_EASE below.
    if (!Has(FLAG_TRANSITION)) m_nTransition = TRANSITION_NONE;
    if (!Has(FLAG_TRANSITION) || m_nTransition != TRANSITION_FADE) m_hFadeMaterial = nullptr;
    if (!Has(FLAG_TRANSITION) || m_nTransition == TRANSITION_NONE) m_transitionTime.Clear();
    if (m_nTransition != TRANSITION_SCALE && m_nTransition != TRANSITION_MOVE) m_nFlags &= ~FLAG_EASE;
}

#if !defined(KG_FINAL)
void gcDoUIShowDialog::Describe(cTextWriter& text) const {
    // Built apart in its own buffer, because HideAll and Show put the layer in front while Hide
    // leaves it out.
    char layerText[256];
    cTextWriter layer(layerText, sizeof(layerText));
    if (Has(FLAG_FULLSCREEN))
        layer.Append("FullscreenUI");
    else if (Has(FLAG_CURRENT))
        layer.Append("CurrentUI");
    else
        m_camera.Describe(layer);

    if (Has(FLAG_HIDEALL)) {
        text.Append(layerText);
        text.Append(".HideAll(");
    } else {
        if (m_bStoreResult) text.Append("?\?\? = ");
        if (Has(FLAG_SHOW)) {
            text.Append(layerText);
            text.Append(".Show( ");
        } else {
            text.Append("Hide( ");
        }
        m_dialog.Describe(text);
        if (Has(FLAG_TRANSITION)) text.Append(", Trans=?\?\?");
        for (const cBasePtr<gcDesiredObject>* participant : {&m_pParticipantA, &m_pParticipantB}) {
            if (!participant->Get()) continue;
            text.Append(", ");
            participant->Get()->Describe(text);
        }
        // The first parameter is labelled as a return value for a hide, in line with its use in
        // Execute.
        const struct {
            const gcValueRef& value;
            const char* label;
        } params[] = {{m_param1, Has(FLAG_SHOW) ? ", Param1=" : ", Return="},
                      {m_param2, ", Param2="},
                      {m_param3, ", Param3="}};
        for (const auto& p : params) {
            if (!p.value.Get()) continue;
            text.Append(p.label);
            p.value.Describe(text);
        }
    }
    if (m_pOnShown.GetScript()) text.Append(", onShown");
    if (m_pOnHidden.GetScript()) text.Append(", onHidden");
    text.Append(" )");
}

void gcDoUIShowDialog::GetName(char* out, int size) const {
    if (!out || size <= 0) return;
    out[0] = '\0';
    cTextWriter text(out, size);
    m_dialog.Describe(text);
}
#endif
