#pragma once
// What the game asks of an interface layer and of the dialogs on it. The interface library
// derives its layer from this class and installs, at start-up, the factory of the cameras' layers
// and the global layer drawn over all viewports. This class alone is the neutral layer: it holds no
// dialog, opens none and answers null, false or nothing, so that the game runs without an
// interface. Dialogs and text controls stay declared only: the game handles their pointers and
// hands them back here.

#include <cstdint>

#include "ccore/ctime.h"

#include "ccore/chandle.h"

class cBitStreamReader;
class cBitStreamWriter;
class cMemPool;
class cObject;
class cType;
class eCamera;
class mMatrix4;
class mVector4;
class gcReplication;
class gcString;
class gcStringTable;
class gcUIDialog;
class gcUIShowSettings;
class gcUITextControl;
class gcUIWidget;
template <class TOwner, class TItem>
class cSubHandle;

// A widget of a dialog as the game keeps it: the dialog is named as an object of the dialog class.
using gcUILayerWidgetRef = cSubHandle<cObject, gcUIWidget>;

class gcUILayer {
public:
    // Makes the layer of a new camera.
    using Factory = gcUILayer* (*)();
    // The registered type id of gcUIDialog: the game names dialogs as objects of that class.
    static constexpr int DIALOG_TYPE_ID = 129;

    gcUILayer() = default;
    virtual ~gcUILayer() = default;
    gcUILayer(const gcUILayer&) = delete;
    gcUILayer& operator=(const gcUILayer&) = delete;

    // The interface's factory and global layer (not owned); null for either goes back to neutral.
    static void Install(Factory factory, gcUILayer* global);
    // A new layer from the installed factory, else a neutral one; the caller owns it.
    static gcUILayer* Create();
    // The installed global layer, else a neutral one; never null.
    static gcUILayer& GetGlobal();
    // The registered dialog class; null while no interface registered it.
    static cType* GetDialogType();
    // Clears the handle, with the handle's warning, when it names an object that is no dialog.
    static void KeepDialog(cHandle& handle);

    // -- The layer's dialogs --
    // The top-most open dialog that can take the focus, or that pauses the game; null when none.
    virtual gcUIDialog* GetFocusedDialog() const { return nullptr; }
    virtual gcUIDialog* GetPausingDialog() const { return nullptr; }
    // Shows the dialog with the show settings (null: none), the initiator, the participant and the
    // first three parameters, and answers what was shown; null when refused (always, for the
    // neutral layer).
    virtual gcUIDialog* OpenDialog(gcUIDialog*, const gcUIShowSettings* = nullptr, cHandle = cHandle(),
                                   cHandle = cHandle(), float = 0.0f, float = 0.0f, float = 0.0f) {
        return nullptr;
    }
    // Hides the dialog with the hide settings, the hide parameter and a transition when asked;
    // nothing when it is not open.
    virtual void CloseDialog(gcUIDialog*, const gcUIShowSettings* = nullptr, const float* = nullptr,
                             bool = false) {}
    virtual void CloseAllDialogs() {}
    virtual bool IsDialogOpen(const gcUIDialog*) const { return false; }
    virtual int GetNumOpenDialogs() const { return 0; }
    // Each open dialog's update, the top-most first.
    virtual void Update(cTime) {}
    // Draws the open dialogs and the overlays with the camera into the surface rectangle (x, y, w,
    // h), the sprites placed by the surface transform scaled by the scale; true when it drew.
    virtual bool Draw(eCamera*, const mMatrix4&, float, const mVector4&) { return false; }
    // Both overlays back to their defaults.
    virtual void ResetFades() {}
    // Destroys the dialog copies that wait to be destroyed.
    virtual void DestroyPendingDialogs() {}
    // Drops what the layer holds from a pool that is being reset.
    virtual void OnPoolReset(cMemPool*, uint32_t) {}
    // The open dialogs' replicated state, and the list of open dialogs for a peer.
    virtual void Replicate(gcReplication&) {}
    virtual void WriteOpenDialogs(cBitStreamWriter&) const {}
    virtual void ReadOpenDialogs(cBitStreamReader&) {}

    // -- The blocking screen --
    // While the main thread works without drawing frames: the dialog (null: none) alone on the
    // screen, presented twice at the start, once more on each redraw, and both buffers cleared at
    // the end. Nothing for the neutral layer.
    virtual void BeginBlockingScreen(gcUIDialog*) {}
    virtual void RedrawBlockingScreen() {}
    virtual void EndBlockingScreen() {}

    // -- One dialog --
    // The object as a dialog; null for null or another class.
    virtual gcUIDialog* AsDialog(cObject*) const { return nullptr; }
    // The dialog's own update and drawing.
    virtual void UpdateDialog(gcUIDialog*, cTime) const {}
    virtual void DrawDialog(gcUIDialog*, int) const {}
    virtual bool DialogPausesGame(const gcUIDialog*) const { return false; }
    virtual bool DialogHidesCursor(const gcUIDialog*) const { return false; }
    // The dialog's widget of the handle when it is a text control; null otherwise.
    virtual gcUITextControl* GetTextControl(gcUIDialog*, uint32_t) const { return nullptr; }
    // The text control's dialog; null when none.
    virtual gcUIDialog* GetControlDialog(const gcUITextControl*) const { return nullptr; }
    // Shows the text on the control; an empty reference clears it.
    virtual void SetControlText(gcUITextControl*, const cSubHandle<gcStringTable, gcString>&) const {}

private:
    static inline Factory s_pFactory = nullptr;
    static inline gcUILayer* s_pGlobal = nullptr;
};
