#pragma once
// Shows or hides an interface dialog, or hides every dialog of a layer. The dialog keeps the
// action's settings record while its transitions run; an action that goes (or replaces its events)
// first makes every layer forget it.

#include <cstdint>

#include "ccore/cbaseptr.h"
#include "ccore/chandle.h"
#include "eengine/erender/ematerial.h"
#include "gcgamecore/gcentity/gcdesiredcamera.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcdesiredobject.h"
#include "gcgamecore/gcscript/gcevent.h"
#include "gcgamecore/gcscript/gcexpressiont.h"
#include "gcgamecore/gcscript/gcvalueref.h"
#include "gcgamecore/gcui/gcdesireduidialog.h"
#include "gcgamecore/gcui/gcuishowsettings.h"
#include "mmath/mvector2.h"

class gcUILayer;

// An owned event that is written as the empty reference while it has no script.
class gcScriptEventPtr : public cBasePtr<gcEvent> {
public:
    explicit gcScriptEventPtr(cBase* owner) : cBasePtr<gcEvent>(owner) {}
    gcScriptEventPtr& operator=(const gcScriptEventPtr& source) {
        Assign(source);
        return *this;
    }
    // Present with a script.
    gcEvent* GetScript() const {
        gcEvent* event = Get();
        return event && !event->IsEmpty() ? event : nullptr;
    }
#if !defined(KG_FINAL)
    void Write(cWriteBlock& block) const;
#endif
};

class gcDoUIShowDialog : public gcExpressionT<gcDoUIShowDialog, gcAction> {
public:
    static constexpr const char* TYPE_NAME = "gcDoUIShowDialog";
    static constexpr const char* DISPLAY_NAME = "UI Show Dialog";
    static constexpr int TYPE_ID = 138;
    static constexpr uint32_t VERSION = 12;

    enum eFlags : int32_t {
        FLAG_SHOW = 0x1,
        FLAG_EASE = 0x4,         // the scale and move transitions' timing
        FLAG_NOFOCUS = 0x8,      // on show, the dialog's no-focus state
        FLAG_FOCUS = 0x10,       // on show, the dialog takes its layer's focus
        FLAG_FULLSCREEN = 0x20,  // the global layer
        FLAG_CURRENT = 0x40,     // the current layer, else the global one
        FLAG_HIDEALL = 0x80,
        FLAG_TRANSITION = 0x100,  // the transition fields apply
        FLAG_KEEPPARAMS = 0x200,  // set by Execute for a show without parameters or participants
    };
    enum eTransition : uint32_t {
        TRANSITION_NONE = 0,
        TRANSITION_FADE = 1,  // through the fade material, which it needs
        TRANSITION_OPACITY = 2,
        TRANSITION_SCALE = 3,
        TRANSITION_MOVE = 4,
    };

    explicit gcDoUIShowDialog(cBase* owner = nullptr) : gcExpressionT(owner) {}
    ~gcDoUIShowDialog() override;

    // 1.0 when done or when there was nothing to do; 0.0 with "ShowDialog: Invalid dialog
    // selected." or "ShowDialog: Invalid material selected for fade." (a show that stores its
    // result then stores null).
    float Execute() override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
    // The dialog selection's text.
    void GetName(char* out, int size) const override;
#endif
    // The editor's clean-up of the fields the flags leave without effect.
    void Normalise();

    gcDesiredCamera m_camera{this};
    gcDesiredUIDialog m_dialog{this};
    int32_t m_nFlags = FLAG_SHOW | FLAG_FOCUS | FLAG_CURRENT;
    uint32_t m_nTransition = TRANSITION_NONE;
    // Seconds.
    gcValueRef m_transitionTime{this};
    cHandleT<eMaterial> m_hFadeMaterial;
    mVector2 m_vStartOffset{0.0f, 0.0f};
    mVector2 m_vEndOffset{0.0f, 0.0f};
    // Show: the dialog's parameters; hide: parameter 1 is its return value.
    gcValueRef m_param1{this};
    gcValueRef m_param2{this};
    gcValueRef m_param3{this};
    cBasePtr<gcDesiredObject> m_pParticipantA{this};
    cBasePtr<gcDesiredObject> m_pParticipantB{this};
    bool m_bStoreResult = false;
    // The temporary-object slot 0 to 5 of the running script.
    int32_t m_nResultSlot = 0;
    gcScriptEventPtr m_pOnShown{this};
    gcScriptEventPtr m_pOnHidden{this};

    const gcUIShowSettings& GetSettings() const { return m_settings; }

    struct Record;
    struct VisitOrder;

private:
    bool Has(int32_t flag) const { return (m_nFlags & flag) != 0; }
    // Older records had no transition flag: a kind meant a transition.
    void TransitionFlagFromKind();
    void NameEvents();
    // The dialogs let go of the settings before the events they name are replaced.
    void ForgetBeforeCopy(const gcDoUIShowDialog& source);
    gcUILayer& ChooseLayer() const;
    void FillSettings();
    float Fail(const char* text);
    float HideAll();

    // Passed to the layer: lives in the action's pool.
    gcUIShowSettings m_settings;
};

struct gcDoUIShowDialog::Record
    : cRecord<gcDoUIShowDialog, gcAction, gcDoUIShowDialog::VERSION, 9,
              cOnCopy<&gcDoUIShowDialog::ForgetBeforeCopy>, cField<&gcDoUIShowDialog::m_camera>,
              cField<&gcDoUIShowDialog::m_dialog>, cField<&gcDoUIShowDialog::m_nFlags>,
              cField<&gcDoUIShowDialog::m_nTransition>, cField<&gcDoUIShowDialog::m_transitionTime>,
              cField<&gcDoUIShowDialog::m_hFadeMaterial>, cField<&gcDoUIShowDialog::m_vStartOffset>,
              cField<&gcDoUIShowDialog::m_vEndOffset>, cField<&gcDoUIShowDialog::m_param1>,
              cField<&gcDoUIShowDialog::m_param2>, cField<&gcDoUIShowDialog::m_param3>,
              cField<&gcDoUIShowDialog::m_pOnShown>, cField<&gcDoUIShowDialog::m_pOnHidden>,
              cField<&gcDoUIShowDialog::m_pParticipantA>, cField<&gcDoUIShowDialog::m_pParticipantB, 12>,
              cField<&gcDoUIShowDialog::m_bStoreResult, 10>, cField<&gcDoUIShowDialog::m_nResultSlot, 10>,
              cOnRead<&gcDoUIShowDialog::TransitionFlagFromKind, 9, 10>,
              cOnRead<&gcDoUIShowDialog::NameEvents>> {};

struct gcDoUIShowDialog::VisitOrder
    : cVisitOrder<gcDoUIShowDialog::Record, cField<&gcDoUIShowDialog::m_camera>,
                  cField<&gcDoUIShowDialog::m_dialog>, cField<&gcDoUIShowDialog::m_transitionTime>,
                  cField<&gcDoUIShowDialog::m_hFadeMaterial>, cField<&gcDoUIShowDialog::m_param1>,
                  cField<&gcDoUIShowDialog::m_param2>, cField<&gcDoUIShowDialog::m_param3>,
                  cField<&gcDoUIShowDialog::m_pParticipantA>, cField<&gcDoUIShowDialog::m_pParticipantB>,
                  cField<&gcDoUIShowDialog::m_pOnShown>, cField<&gcDoUIShowDialog::m_pOnHidden>> {};
