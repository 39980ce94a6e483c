#pragma once
// A dialog of the user interface: the one loaded from data (a template when it has DLGF_TEMPLATE),
// or a copy spawned from a template. It owns a root widget group whose tree holds every widget, and
// the control table that names each widget by its handle (index in the low 16 bits, a serial in the
// high 16 bits); its dialog flags say how it pauses, takes the focus, draws and is placed.
//
// Type "gcUIDialog", "Dialog", id 129, parent cObject, in "Dialogs" with extension "dlg", flags 5.
// Its record is a version-11 block (7 to 11 read): the cObject part, the flags, the instance limit
// (10 on), the control count, the initial focus (pair value), the root group, tile rows and columns
// (8-bit each), the tile sprites, the frame sprites (only with DLGF_FRAME), the widget frame sprites,
// the anchor, offset and size, the background and its opacity, the handlers, the transition kind,
// duration expression and slide offsets (8 on), the transition material (9 on) and the spawn size.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbaseptr.h"
#include "ccore/cgroupt.h"
#include "ccore/cguid.h"
#include "ccore/chandle.h"
#include "ccore/chandlepair.h"
#include "ccore/cobject.h"
#include "ccore/csubhandle.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcui/gcuipointer.h"
#include "gcgamecore/gcui/gcuiwidgetgroup.h"

class cBitStreamReader;
class cBitStreamWriter;
class eCamera;
class eSpriteMtl;
class gcUI;
class gcEvent;
class gcUIShowSettings;
class gcValue;
class gcUIDialog;
using gcUIWidgetRef = cSubHandle<gcUIDialog, gcUIWidget>;

class gcUIDialog : public cObject {
public:
    static constexpr const char* TYPE_DIRECTORY = "Dialogs";
    static constexpr const char* TYPE_EXTENSION = "dlg";
    static constexpr uint32_t TYPE_FLAGS = 0x5;
    static constexpr uint32_t VERSION = 11;
    static constexpr uint32_t OLDEST = 7;
    static constexpr int MAX_PADS = 4;
    static constexpr int NUM_PARAMS = 9;
    // Control counts above the handle's 16-bit index are refused.
    static constexpr int32_t MAX_CONTROLS = 0xFFFF;
    // The system message of a newly shown dialog, before its shown message.
    static constexpr int MSG_START = 12;

    // Dialog flags.
    static constexpr uint32_t DLGF_POINTERFOCUSONLY = 0x1;
    static constexpr uint32_t DLGF_PAUSEGAME = 0x2;
    static constexpr uint32_t DLGF_COVERBELOW = 0x4;
    static constexpr uint32_t DLGF_BACKGROUND = 0x8;
    static constexpr uint32_t DLGF_HIDDEN = 0x10;
    static constexpr uint32_t DLGF_LOCALCONFIRM = 0x20;
    static constexpr uint32_t DLGF_LOCALBUTTONS = 0x40;
    static constexpr uint32_t DLGF_LOCALFOCUS = 0x80;
    static constexpr uint32_t DLGF_ABOVEFADE = 0x100;
    static constexpr uint32_t DLGF_TEMPLATE = 0x200;
    static constexpr uint32_t DLGF_FULLSURFACE = 0x400;
    static constexpr uint32_t DLGF_FRAME = 0x800;
    static constexpr uint32_t DLGF_NOSAFEAREA = 0x1000;
    static constexpr uint32_t DLGF_TILEFRAME = 0x2000;
    static constexpr uint32_t DLGF_NETNOPAUSE = 0x4000;
    static constexpr uint32_t DLGF_ALWAYSDRAWN = 0x8000;
    static constexpr uint32_t DLGF_NEVERFOCUS = 0x10000;
    static constexpr uint32_t DLGF_TOPMOST = 0x20000;
    static constexpr uint32_t DLGF_NOPOINTER = 0x40000;
    static constexpr uint32_t DLGF_OWNTRANSITION = 0x80000;
    static constexpr uint32_t DLGF_EASE = 0x100000;
    static constexpr uint32_t DLGF_USERFROMINITIATOR = 0x200000;
    static constexpr uint32_t DEFAULT_FLAGS = DLGF_PAUSEGAME | DLGF_FULLSURFACE;

    // State bits. DLGS_FIRSTINPUT: shown and not yet through its first input handling.
    static constexpr uint32_t DLGS_FIRSTINPUT = 0x1;
    static constexpr uint32_t DLGS_SPAWNED = 0x4;
    static constexpr uint32_t DLGS_DESTROYPENDING = 0x8;
    static constexpr uint32_t DLGS_HIDING = 0x10;
    static constexpr uint32_t DLGS_UPDATING = 0x100;
    static constexpr uint32_t DLGS_NOFOCUS = 0x200;
    static constexpr uint32_t DLGS_SHOWING = 0x400;
    static constexpr uint32_t DLGS_EASE = 0x800;

    // Transition kinds.
    enum eTransition : uint8_t {
        TRANSITION_NONE,
        TRANSITION_SCREENFADE,
        TRANSITION_OPACITY,
        TRANSITION_SCALE,
        TRANSITION_SLIDE
    };

    // "gcUIDialog", "Dialog", id 129, parent cObject, in "Dialogs" with extension "dlg", flags 5.
    static cType* Type();

    explicit gcUIDialog(cBase* owner = nullptr);
    // Releases the root's children and the control table; widgets held elsewhere forget the dialog.
    ~gcUIDialog() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject visit, the sprite arrays, the handlers, the root, the background, the duration
    // expression and the transition material.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;
    // Drops the show and hide actions and the stored events that lie in the pool, each with its
    // log line.
    void OnPoolReset(cMemPool* pool, uint32_t mask) override;

    using WidgetPair = cHandlePair<gcUIWidget>;

    // -- Control table --
    // The widget of the handle; null for an empty handle, an index outside the table or a widget
    // there that bears another handle.
    gcUIWidget* Get(uint32_t handle) const;
    int GetNumControls() const { return m_nControls; }
    // Keeps the first entries and deletes the widgets beyond n; asserts "nControls >= 0".
    void SetNumControls(int n);
    // The first free slot (or a new one) and its new handle; the widget must have none yet.
    uint32_t AddControl(gcUIWidget* widget);
    // Stores the widget at its handle's slot, deleting a different one there. A handle outside the
    // table, or a slot holding a widget still linked in a group, reports "Invalid UI control index
    // while replacing/copying." and answers false.
    bool ReplaceControl(gcUIWidget* widget);
    // Unlinks, unfocuses, deletes the widget and shrinks the table past its last used slot.
    void RemoveControl(uint32_t handle);
    // A new widget of the type in the dialog's pool, added; 0 when the type makes no widget.
    uint32_t CreateControl(const cType* type);
    // The widget in the slot; asserts "( nControl >= 0 ) && ( nControl < m_nControls )".
    gcUIWidget* GetControl(int index) const;
    // The handles of the controls of the type (or derived), into out (up to max); their count.
    int GetControlsOfType(const cType* type, uint32_t* out, int max) const;
    // The first control whose widget flags hold the whole mask; null when none.
    gcUIWidget* FindControl(uint32_t mask) const;
    // True when the handle names a control of the open copy (this dialog when no template).
    bool IsControlHandle(uint32_t handle) const;
    // Clears every neighbour link that names the handle.
    void ClearNeighborLinks(uint32_t handle);
    // A widget going away leaves the table and the pointer records.
    void ForgetControl(const gcUIWidget* widget);

    // The owner operations of widget references (ccore/csubhandle.h); offsets move the index.
    bool HasSubItem(WidgetPair widget, int offset) const { return GetSubItem(widget, offset) != nullptr; }
    gcUIWidget* GetSubItem(WidgetPair widget, int offset) const;
    gcUIWidgetRef GetSubHandle(WidgetPair widget, int offset) const;

    // -- Widgets and pointers --
    gcUIWidgetGroup& GetRoot() { return m_Root; }
    const gcUISpriteArray& GetWidgetFrameSprites() const { return m_WidgetFrameSprites; }
    gcUISpriteArray& GetWidgetFrameSprites() { return m_WidgetFrameSprites; }
    gcUISpriteArray& GetFrameSprites() { return m_FrameSprites; }
    gcUISpriteArray& GetTileSprites() { return m_TileSprites; }
    gcUIPointer& GetMousePointer() { return m_MousePointer; }
    // Asserts the pad's range.
    gcUIPointer& GetPadPointer(int pad);
    // The focused widget and the one under the mouse, in the open copy of a template.
    gcUIWidget* GetFocusedWidget() const;
    gcUIWidget* GetMouseOverWidget() const;
    uint32_t GetFocusHandle() const { return m_hFocus.GetValue(); }
    uint32_t GetInitialFocusHandle() const { return m_hInitialFocus.GetValue(); }
    void SetInitialFocusHandle(uint32_t handle) { m_hInitialFocus = WidgetPair(handle); }

    // -- Focus --
    // Focuses the widget of the handle (an empty or stale one clears the focus), with message 28
    // and "OnUIFocusedChanged"; false for a widget that cannot take focus (nothing changes) and
    // when the focus was only cleared.
    bool SetFocus(uint32_t handle);
    // Follows the neighbour links from the start (else the focused widget) in the direction to
    // the first widget that can take focus; false at an empty link or a ring.
    bool MoveFocus(int direction, gcUIWidget* start = nullptr);
    // Message 28 and "OnUIFocusedChanged", then the effects of both widgets.
    void FocusChanged(gcUIWidget* focused, gcUIWidget* old);
    // MoveFocus down, up, right and left, until one succeeds.
    bool MoveFocusAnywhere(gcUIWidget* start = nullptr);
    // The focused widget (m_hInitialFocus with reset or without one), else a neighbour of it.
    bool SetInitialFocus(bool reset);
    // The first control of the table that can take focus; the focus is cleared without one.
    bool FocusFirst();
    // A widget's focusable, enabled or visible state changed: the focus leaves a widget that lost
    // it, and a dialog without focus takes its initial focus.
    void OnWidgetStateChanged(gcUIWidget* control, uint32_t oldFlags, uint32_t newFlags);

    // -- Input --
    // Commands, in the order they run when several come in one frame.
    enum eCommand {
        COMMAND_CONFIRM,
        COMMAND_BACK,
        COMMAND_A,
        COMMAND_B,
        COMMAND_X,
        COMMAND_Y,
        COMMAND_LEFTBUMPER,
        COMMAND_RIGHTBUMPER,
        NUM_COMMANDS
    };
    // The system message of a focus change and of the pointer's enter and leave.
    static constexpr int MSG_FOCUSCHANGED = 28;
    static constexpr int MSG_POINTERENTER = 47;
    static constexpr int MSG_POINTERLEAVE = 48;

    // The pad the dialog reads (-1: every pad), as the last update found it.
    int GetUser() const { return m_nUser; }
    // The pad of the initiator's player (with DLGF_USERFROMINITIATOR), else the local player's.
    int ComputeUser() const;
    // 0 left, 1 right, 2 up, 3 down from the pad and the keys; -1 for none.
    int GetDirection() const;
    // The input of the dialog that takes input: pointers, message 27, the focused widget's input
    // update, the commands and the direction.
    void HandleInput(cTime elapsed);
    // From the focused widget through its group and the dialog's handlers to the game's event.
    void DoCommand(int command);
    void OnConfirm() { DoCommand(COMMAND_CONFIRM); }
    void OnBack() { DoCommand(COMMAND_BACK); }
    void OnAButton() { DoCommand(COMMAND_A); }
    void OnBButton() { DoCommand(COMMAND_B); }
    void OnXButton() { DoCommand(COMMAND_X); }
    void OnYButton() { DoCommand(COMMAND_Y); }
    void OnLeftBumper() { DoCommand(COMMAND_LEFTBUMPER); }
    void OnRightBumper() { DoCommand(COMMAND_RIGHTBUMPER); }
    // Lacks DLGF_NOPOINTER and is focused or lacks DLGF_POINTERFOCUSONLY.
    bool PointerEnabled() const;
    // The mouse and the pad pointers; true for a click that confirms. Hovering alone for a dialog
    // that does not take input.
    bool ProcessPointers(bool hoverOnly = false);
    // One pointer (-1 the mouse, 0..3 a pad): hover, then (unless hovering alone) focus, press and
    // its messages.
    bool ProcessPointer(int pointer, bool hoverOnly = false);
    // The pointer message on the widget (bubbling or its own handlers) or the dialog's handlers,
    // with (x, y, pointer, 0) as the frame's parameters.
    void SendPointerMessage(int pointer, int message, gcUIWidget* widget, bool bubble);

    // -- Messages --
    // The first handler of the message that runs decides the result; 0 without one.
    float HandleMessage(int message, gcEventParams& params, gcScriptFrame& frame);
    // The message on the dialog's handlers with the dialog's params.
    float SendDialogMessage(int message, gcScriptFrame& frame);
    // True when some handler for the message does something.
    bool HasHandler(int message) const;
    // Initiator the dialog, participants the initiator's and participant's objects.
    void MakeParams(gcEventParams& params) const;
    cBaseArray<gcMessageHandler>& GetHandlers() { return m_Handlers; }
    cBase* GetInitiator() const;
    cBase* GetParticipant() const;

    // -- State --
    gcUI* GetUI() const { return m_pUI; }
    void SetUI(gcUI* ui) { m_pUI = ui; }
    uint32_t GetDialogFlags() const { return m_nFlags; }
    void SetDialogFlags(uint32_t flags) { m_nFlags = flags; }
    bool HasFlags(uint32_t mask) const { return (m_nFlags & mask) != 0; }
    uint32_t GetState() const { return m_nState; }
    bool HasState(uint32_t mask) const { return (m_nState & mask) != 0; }
    bool IsSpawned() const { return HasState(DLGS_SPAWNED); }
    bool IsDataDialog() const { return HasFlags(DLGF_TEMPLATE); }
    int32_t GetMaxInstances() const { return m_nMaxInstances; }
    void SetMaxInstances(int32_t n) { m_nMaxInstances = n; }
    // True when this is its manager's focused dialog.
    bool IsFocusedDialog() const;
    // DLGF_PAUSEGAME, unless DLGF_NETNOPAUSE and a network game with connections runs.
    bool PausesGame() const;
    // Neither DLGF_NEVERFOCUS nor DLGS_NOFOCUS.
    bool TakesFocus() const { return !HasFlags(DLGF_NEVERFOCUS) && !HasState(DLGS_NOFOCUS); }
    bool HidesCursor() const { return HasFlags(DLGF_NOPOINTER); }
    uint8_t GetTransition() const { return m_nTransition; }
    uint8_t GetTileRows() const { return m_nTileRows; }
    uint8_t GetTileCols() const { return m_nTileCols; }
    void SetTiles(uint8_t rows, uint8_t columns) {
        m_nTileRows = rows;
        m_nTileCols = columns;
    }
    void SetTransition(uint8_t kind) { m_nTransition = kind; }
    cHandleT<eSpriteMtl>& GetTransitionMaterial() { return m_hTransitionMaterial; }
    cBasePtr<gcValue>& GetTransitionTime() { return m_TransitionTime; }
    uint32_t GetSpawnSize() const { return m_nSpawnSize; }
    void SetSpawnSize(uint32_t size) { m_nSpawnSize = size; }
    int32_t GetAnchor() const { return m_nAnchor; }
    void SetAnchor(int32_t anchor) { m_nAnchor = anchor; }
    mVector2& GetOffset() { return m_vOffset; }
    mVector2& GetSize() { return m_vSize; }
    void SetBackground(cHandleT<eSpriteMtl> material) { m_hBackground = material; }
    void SetSlide(const mVector2& from, const mVector2& to) {
        m_vSlideFrom = from;
        m_vSlideTo = to;
    }

    // -- Showing and hiding (through the manager) --
    // A copy of this template in the "Dynamic Instances" pool, under the GUID (a new one when
    // invalid); null for a dialog that is no template or a pool without room.
    gcUIDialog* Spawn(const cGUID& guid);
    // Deletes a spawned copy; asserts "pDialog->IsSpawned( )".
    static void Destroy(gcUIDialog* dialog);
    // Shows the dialog with the settings (null: none), handles and first three parameters.
    bool Show(const gcUIShowSettings* action, cHandle initiator, cHandle participant, float p1, float p2,
              float p3);
    // Hides it; true while a hide transition runs.
    bool Hide(const gcUIShowSettings* action, const float* parameter, bool withTransition);
    // The manager's calls: the hidden processing, the focus messages, and forgetting the actions.
    void OnHidden();
    void OnFocusGained();
    void OnFocusLost();
    void ForgetActions();
    void SetState(uint32_t mask, bool on) { m_nState = on ? (m_nState | mask) : (m_nState & ~mask); }
    float GetTransitionLevel() const { return m_fTransition; }
    uint8_t GetActiveTransition() const { return m_nActiveTransition; }
    float GetParam(int index) const { return index >= 0 && index < NUM_PARAMS ? m_fParams[index] : 0.0f; }
    void SetParam(int index, float value) {
        if (index >= 0 && index < NUM_PARAMS) m_fParams[index] = value;
    }
    float GetVar(int index) const { return index >= 0 && index < NUM_PARAMS ? m_fVars[index] : 0.0f; }
    void SetVar(int index, float value) {
        if (index >= 0 && index < NUM_PARAMS) m_fVars[index] = value;
    }
    float GetHideParam() const { return m_fHideParam; }
    void SetHideParam(float value) { m_fHideParam = value; }
    float GetOpacity() const { return m_fOpacity; }
    void SetOpacity(float opacity) { m_fOpacity = opacity; }
    cTime GetTimeShown() const { return m_tShown; }
    // Moves the dialog to the top of its manager's focus order.
    void BringToFront();
    // Drops the show and hide records that are the settings and the events the settings name.
    void ForgetShowSettings(const gcUIShowSettings* settings);

    // -- Run-time state, for save games and peers --
    // The initiator and participant (object ids), the flags, the opacity, the nine parameters,
    // the hide parameter, the nine variables and the time since shown.
    void WriteState(cBitStreamWriter& stream) const;
    // Reads it back and shows the root; a short stream changes nothing. Whether the dialog is a
    // template stays as it is.
    void ReadState(cBitStreamReader& stream);
    // Reads one state record and drops it, for an entry whose dialog is missing.
    static void SkipState(cBitStreamReader& stream);

    // The box and content rectangles (x, y, w, h, y up) in the surface rectangle: the root laid out,
    // the frame around it, or the box placed in the safe area; moved by a running slide.
    void Layout(eCamera* camera, const mVector4& surface, uint32_t layoutFlags, mVector4& box,
                mVector4& content);

    // Not hidden, with a visible widget, a background, tiles or a frame.
    bool IsDrawn() const;
    // Draws the dialog into the surface rectangle: its background over the whole surface, its
    // tiles, its frame and its widgets, with the opacity and scale of the running transition.
    void DrawInto(eCamera* camera, const mVector4& surface, uint32_t drawFlags);
    // Draws it alone over the full screen with a screen camera and the identity base transform.
    void Draw(uint32_t drawFlags);
    // The pointer position the last draw saw (the user's pad pointer, else the mouse).
    const mVector2& GetPointer() const { return m_vPointer; }

    // Each frame: the transition, then the widgets.
    void Update(cTime dt);
    int GetUpdateCount() const { return m_nUpdates; }

    // -- Editing --
    // 9 frame sprites with DLGF_FRAME, none without; no background without DLGF_BACKGROUND.
    void SyncFrameSprites();
    // rows × columns tile sprites.
    void SyncTileSprites();
    // The material only for a screen fade, the duration only with a transition.
    void SyncTransition();

private:
    struct Record;

    // Starts a transition phase; false when none runs.
    bool StartTransition(int phase, bool showing);
    void UpdateTransition(cTime elapsed);
    // The hide's end: out of the manager's focus order.
    void CompleteHide(bool notify);
    void OnShown();
    // Messages 26 and the root group's update, guarded against re-entry.
    void UpdateWidgets(cTime elapsed);
    // The event on the dialog's params, with the dialog current.
    void RaiseEvent(gcEvent* event);
    // The game's event of the index with the params, with the dialog current.
    void RaiseGameEvent(int index, gcEventParams& params);
    // The pointer's record; the pad's accessor asserts its range.
    gcUIPointer& PointerRecord(int pointer);
    // True when a pointer other than this one hovers the widget.
    bool HoveredByOther(int pointer, const gcUIWidget* widget) const;
    // Message 48 up from the old widget to the common ancestor with the new one, which it answers.
    gcUIWidget* Leave(int pointer, gcUIWidget* old, gcUIWidget* widget);
    // Message 47 from below the ancestor down to the widget.
    void Enter(int pointer, gcUIWidget* widget, gcUIWidget* ancestor);
    // Sends the enter or leave message unless the widget is pointer-free or hovered by another.
    void PointerCrossing(int pointer, gcUIWidget* widget, int message);

    void DrawBackground(eCamera* camera, const mVector4& surface) const;
    void DrawTiles(eCamera* camera, const mVector4& box, float opacity, float scale) const;
    gcUIWidget* FindWidget(uint32_t handle, int offset) const;
    // The copy that is open for a template, else the dialog itself.
    const gcUIDialog* GetInstance() const;
    void FreeControls();
    void ShrinkControls();
    void ForgetPointers(const gcUIWidget* widget);
    void ReadBegin();
    void ReadRoot(cReadBlock& block);
    void ReadRootDone();
    void ReadControlCount(cReadBlock& block);
    void ReadFrameSprites(cReadBlock& block);
    void ReadDone();
#if !defined(KG_FINAL)
    void WriteControlCount(cWriteBlock& block) const;
    void WriteRoot(cFile& file) const;
    void WriteFrameSprites(cWriteBlock& block) const;
#endif

    gcUI* m_pUI = nullptr;
    cHandle m_hInitiator;
    cHandle m_hParticipant;
    uint32_t m_nFlags = DEFAULT_FLAGS;
    uint32_t m_nState = 0;
    int32_t m_nMaxInstances = 1;
    float m_fOpacity = 1.0f;
    int32_t m_nAnchor = 5;
    mVector2 m_vOffset{0.0f, 0.0f};
    mVector2 m_vSize{640.0f, 480.0f};
    uint8_t m_nTileRows = 0;
    uint8_t m_nTileCols = 0;
    gcUISpriteArray m_TileSprites;
    gcUISpriteArray m_FrameSprites;
    gcUISpriteArray m_WidgetFrameSprites;
    cBaseArray<gcMessageHandler> m_Handlers{this};
    const cBaseArray<gcMessageHandler>* m_pHandlers = &m_Handlers;
    int32_t m_nControls = 0;
    gcUIWidget** m_pControls = nullptr;
    gcUIWidgetGroup m_Root{this};
    WidgetPair m_hInitialFocus;
    WidgetPair m_hFocus;
    gcUIPointer m_MousePointer;
    gcUIPointer m_PadPointers[MAX_PADS];
    mVector2 m_vPointer{0.0f, 0.0f};
    int32_t m_nUser = -1;
    cHandleT<eSpriteMtl> m_hBackground;
    float m_fBackgroundOpacity = 0.5f;
    uint32_t m_nSpawnSize = 0;
    float m_fParams[NUM_PARAMS] = {};
    float m_fHideParam = 0.0f;
    float m_fVars[NUM_PARAMS] = {};
    cTime m_tShown;
    mVector2 m_vSlideFrom{0.0f, 0.0f};
    mVector2 m_vSlideTo{0.0f, 0.0f};
    uint8_t m_nTransitionPhase = 0;
    uint8_t m_nTransition = TRANSITION_NONE;
    uint8_t m_nActiveTransition = TRANSITION_NONE;
    float m_fTransition = 0.0f;
    cTime m_tTransitionLeft;
    cTime m_tTransitionTime;
    cBasePtr<gcValue> m_TransitionTime{this};
    cHandleT<eSpriteMtl> m_hTransitionMaterial;
    const gcUIShowSettings* m_pShowAction = nullptr;
    const gcUIShowSettings* m_pHideAction = nullptr;
    gcEvent* m_pOnShown = nullptr;
    gcEvent* m_pOnHiddenShow = nullptr;
    gcEvent* m_pOnHiddenHide = nullptr;
    int m_nUpdates = 0;
};

cGROUP_CLASS(gcUIDialogGroup, gcUIDialog, 139);
