#pragma once
// The base of everything placed in a dialog: its handle in the dialog's control table, its flags
// and their effective values in the tree, four navigation neighbours, its place in its group cell's
// ring, anchor, offset and margins, rotation, opacity, scale and an animated effect, its script
// message handlers and the per-frame updates and command handlers that run them, the cached layout,
// the pointer hit test and the nine-part frame drawing that framed widgets and dialogs share.
// Drawing itself is the derived classes'.
//
// Type "gcUIWidget", "UI Widget", id 132, parent cNamed, not made by id. Its record is a version-6
// block (5 and 6 read): the cNamed part, the flags (32-bit), the handle (its 32-bit pair value), the
// four neighbours (count and pair values), the anchor (32-bit), offset x and y and the left, bottom,
// right and top margins (16-bit each), the rotation (float, version 6 on; 0 before) and the
// handlers. Rectangles are (x, y, width, height) in the sprite plane, y up, the position being the
// lower-left corner.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "ccore/chandle.h"
#include "ccore/chandlepair.h"
#include "ccore/cnamed.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcscript/gcmessagehandler.h"
#include "mmath/mvector2.h"
#include "mmath/mvector4.h"

class eCamera;
class cReadBlock;
class cWriteBlock;
class eSprite;
class eSpriteMtl;
class gcEventParams;
class gcScriptFrame;
class gcUIDialog;
class gcUIWidgetGroup;

using gcUISpriteArray = cArray<cHandleT<eSprite>>;
using gcUIHandlerArray = cBaseArray<gcMessageHandler>;

class gcUIWidget : public cNamed {
public:
    // Only the widget classes are made by id.
    using TypeWithoutCreator = gcUIWidget;
    using Pair = cHandlePair<gcUIWidget>;

    static constexpr uint32_t VERSION = 6;
    static constexpr uint32_t OLDEST = 5;
    static constexpr int MAX_NEIGHBORS = 4;
    enum eNeighbor { NEIGHBOR_LEFT, NEIGHBOR_RIGHT, NEIGHBOR_UP, NEIGHBOR_DOWN };

    // Widget flags.
    static constexpr uint32_t UIWF_ENABLED = 0x1;
    static constexpr uint32_t UIWF_VISIBLE = 0x2;
    static constexpr uint32_t UIWF_FOCUSED = 0x4;
    static constexpr uint32_t UIWF_FOCUSABLE = 0x8;
    static constexpr uint32_t UIWF_KEEPDIRECTIONS = 0x10;
    static constexpr uint32_t UIWF_KEEPSPACE = 0x20;
    static constexpr uint32_t UIWF_CONSUMECONFIRM = 0x40;
    static constexpr uint32_t UIWF_STEADY = 0x80;
    static constexpr uint32_t UIWF_FRAMED = 0x100;
    static constexpr uint32_t UIWF_TILEFRAME = 0x200;
    static constexpr uint32_t UIWF_FRAMEWHENFOCUSED = 0x400;
    static constexpr uint32_t UIWF_FRAMEWHENPOINTER = 0x800;
    static constexpr uint32_t UIWF_NOPOINTER = 0x1000;
    static constexpr uint32_t UIWF_REFRESHUPDATE = 0x800000;
    static constexpr uint32_t UIWF_REFRESHINPUT = 0x1000000;
    static constexpr uint32_t UIWF_LAYOUTDIRTY = 0x2000000;
    static constexpr uint32_t UIWF_POINTEROVER = 0x4000000;
    static constexpr uint32_t UIWF_EFFECTACTIVE = 0x8000000;
    static constexpr uint32_t UIWF_ENABLEDINTREE = 0x10000000;
    static constexpr uint32_t UIWF_VISIBLEINTREE = 0x20000000;
    static constexpr uint32_t UIWF_NOUPDATEHANDLER = 0x40000000;
    static constexpr uint32_t UIWF_NOINPUTHANDLER = 0x80000000;
    // Bits that only the running widget knows; a file never sets them.
    static constexpr uint32_t UIWF_RUNTIME = UIWF_FOCUSED | UIWF_POINTEROVER | UIWF_EFFECTACTIVE |
                                             UIWF_ENABLEDINTREE | UIWF_VISIBLEINTREE | UIWF_NOUPDATEHANDLER |
                                             UIWF_NOINPUTHANDLER;
    // Bits a record never holds: the run-time ones and the refresh requests set after reading.
    static constexpr uint32_t UIWF_TRANSIENT =
        UIWF_RUNTIME | UIWF_REFRESHUPDATE | UIWF_REFRESHINPUT | UIWF_LAYOUTDIRTY;
    static constexpr uint32_t DEFAULT_FLAGS = UIWF_ENABLED | UIWF_VISIBLE | UIWF_LAYOUTDIRTY;

    // Layout flags.
    static constexpr uint32_t LAYOUT_NOMARGINS = 0x1;
    static constexpr uint32_t LAYOUT_FORCE = 0x2;
    static constexpr uint32_t LAYOUT_REMEASURE = 0x4;
    static constexpr uint32_t LAYOUT_EMPTYCELL = 0x8;
    // Drawing flag: draw every widget, seen or not.
    static constexpr uint32_t DRAW_FORCE = 0x2;

    // Effect kinds.
    enum eEffect : uint8_t { EFFECT_SETTLE, EFFECT_PULSE, EFFECT_FOCUSPULSE, EFFECT_POPOUT, EFFECT_FADEOUT };
    static constexpr int EFFECT_PERIOD = 600;

    // System messages a widget runs its handlers for.
    static constexpr int MSG_CONFIRM = 20;
    static constexpr int MSG_SHOWN = 22;
    static constexpr int MSG_HIDDEN = 23;
    static constexpr int MSG_FOCUSED = 24;
    static constexpr int MSG_UNFOCUSED = 25;
    static constexpr int MSG_UPDATE = 26;
    static constexpr int MSG_INPUTUPDATE = 27;

    // "gcUIWidget", "UI Widget", id 132, parent cNamed, not made by id.
    static cType* Type();

    // Belongs to the owner when that is a dialog, else to the owner group's dialog.
    explicit gcUIWidget(cBase* owner = nullptr);
    // Leaves its dialog's table and pointer records.
    ~gcUIWidget() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cNamed visit, then the neighbour widgets and the handlers.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The widget part of a derived class's copy (gcUIWidget::CopyWidget); nothing for the base.
    void CopyFrom(const cBase* source) override;

    // -- Virtual operations --
    // Stores the dialog and takes a slot in its control table.
    virtual void SetDialog(gcUIDialog* dialog);
    // The dialog's widget frame sprites.
    virtual const gcUISpriteArray* GetFrameSprites() const;
    virtual bool IsEffectActive() const { return HasFlags(UIWF_EFFECTACTIVE); }
    // Resets the clock and starts the effect (kind 0 settles once at once).
    virtual void SetEffect(int kind);
    virtual void RefreshInputHandlerCache();
    virtual void RefreshUpdateHandlerCache();
    // The focused widget's message 27 handlers; every widget's message 26 handlers and effect.
    virtual void InputUpdate(cTime elapsed, gcScriptFrame& frame);
    virtual void Update(cTime elapsed, gcScriptFrame& frame);
    // The command handlers: messages 20, 21, 49..54 on the widget's handlers, with their result.
    virtual float OnConfirm(gcScriptFrame& frame);
    virtual float OnBack(gcScriptFrame& frame);
    virtual float OnAButton(gcScriptFrame& frame);
    virtual float OnBButton(gcScriptFrame& frame);
    virtual float OnXButton(gcScriptFrame& frame);
    virtual float OnYButton(gcScriptFrame& frame);
    virtual float OnLeftBumper(gcScriptFrame& frame);
    virtual float OnRightBumper(gcScriptFrame& frame);
    virtual void SetEnabled(bool on);
    // False when it cannot take focus; true when the bit changed.
    virtual bool SetFocused(bool on, bool notify);
    // Recompute the in-tree bits from the widget's own and its group's; true when they changed.
    virtual bool UpdateEnabled(bool notify);
    virtual bool UpdateVisible(bool notify);
    virtual void SetVisible(bool on);
    // Adds the widget's own size; nothing in the base.
    virtual void AccumulateSize(mVector2& outer, mVector2& content, uint32_t layoutFlags);
    // The outer box placed in the parent rectangle and the content box inside its margins and frame.
    virtual void ComputeRects(eCamera* camera, const mVector4& parent, uint32_t layoutFlags,
                              mVector2& position, mVector2& outerSize, mVector2& contentPosition,
                              mVector2& contentSize);
    virtual void Draw(eCamera* camera, const mVector4& rect, const mVector4& clip, float opacity, float scale,
                      float rotation, uint32_t drawFlags) = 0;
    // True when no handler does something for message 26 (which) or 27 (!which).
    virtual bool HasNoHandler(bool which);

    // -- State --
    gcUIDialog* GetDialog() const { return m_pDialog; }
    // The owner when it is a group; null for the root.
    gcUIWidgetGroup* GetGroup() const;
    // The handle in the dialog's table (index and serial); 0 before a dialog gives one.
    uint32_t GetHandle() const { return m_hHandle.GetValue(); }
    void SetHandle(uint32_t handle) { m_hHandle = Pair(handle); }
    uint32_t GetFlags() const { return m_nFlags; }
    bool HasFlags(uint32_t mask) const { return (m_nFlags & mask) == mask; }
    void SetFlag(uint32_t mask, bool on) { m_nFlags = on ? (m_nFlags | mask) : (m_nFlags & ~mask); }
    // Focusable, enabled and visible in the tree.
    bool CanTakeFocus() const;
    // Focusable and focused or (pointers allowed) under a pointer.
    bool IsHighlighted() const;
    // True when the widget or an owner group keeps its space while hidden.
    bool KeepsSpace() const;
    // Marks the widget and each owner group up to the dialog.
    void InvalidateLayout();
    void SetFocusable(bool on, bool notify);
    // Turning it on is refused unless the widget is focused.
    void SetKeepDirections(bool on);

    // -- Neighbours (direction 0..3) --
    uint32_t GetNeighbor(int direction) const;
    void SetNeighbor(int direction, uint32_t handle);
    gcUIWidget* GetNeighborWidget(int direction) const;
    // "Left", "Right", "Up", "Down"; "???" otherwise.
    static const char* NeighborName(int direction);
    void ClearNeighbor(int direction) { m_ahNeighbors[direction] = Pair(); }

    // -- Cell ring --
    gcUIWidget* GetNext() const { return m_pNext; }
    gcUIWidget* GetPrev() const { return m_pPrev; }
    // The row and column of the widget's cell; -1, -1 without a group.
    void GetCell(int& row, int& column) const;
    // One place toward the ring's start or end; false at that end or without a group.
    bool StepInCell(bool towardStart);
    // Out of its cell, and out of every neighbour link of the dialog's other controls.
    void Unlink();
    // The first focusable owner group below the stop widget, else the widget when focusable.
    gcUIWidget* GetFocusTarget(const gcUIWidget* stop);

    // -- Layout --
    // The cached sizes, recomputed when dirty or forced.
    void Layout(mVector2& outer, mVector2& content, uint32_t layoutFlags);
    const mVector2& GetOuterSize() const { return m_vOuterSize; }
    const mVector2& GetContentSize() const { return m_vContentSize; }
    // Stores the position and makes the widget the candidate of the pointers inside the rectangle.
    void HitTest(const mVector4& rect);
    // The lower-left corner of the rectangle the last draw tested.
    const mVector2& GetScreenPos() const { return m_vScreenPos; }

    // -- Effects --
    void RunEffect(cTime elapsed);
    int GetEffect() const { return m_nEffect; }
    // Clamped to 0..1, stored as a byte (truncated); the second factor alike.
    void SetOpacity(float opacity) { m_nOpacity = OpacityByte(opacity); }
    void SetOpacity2(float opacity) { m_nOpacity2 = OpacityByte(opacity); }
    uint8_t GetOpacityByte() const { return m_nOpacity; }
    void SetOpacityByte(uint8_t opacity) { m_nOpacity = opacity; }
    float GetOpacity() const { return m_nOpacity2 / 255.0f * (m_nOpacity / 255.0f); }
    // round(x × 2048), saturated to 0..65535 (a negative scale stores 0); invalidates the layout.
    void SetScale(float scale);
    uint16_t GetScaleWord() const { return m_nScale; }
    float GetScale() const { return m_nScale / 2048.0f; }
    float GetRotation() const { return m_fRotation; }
    void SetRotation(float degrees);
    int32_t GetAnchor() const { return m_nAnchor; }
    void SetAnchor(int32_t anchor) { m_nAnchor = anchor; }
    // round(x × 32) saturated to the 16-bit range.
    void SetOffset(const mVector2& offset);
    mVector2 GetOffset() const { return mVector2(m_nOffsetX * 0.03125f, m_nOffsetY * 0.03125f); }
    // Left, bottom, right, top, saturated to the 16-bit range.
    void SetMargins(int left, int bottom, int right, int top);

    // -- Frames --
    // Column widths and row heights of the nine sprites (row 0 the top row), the middle ones the
    // inner size; missing sprites count 0.
    static void FrameMetrics(const gcUISpriteArray* sprites, const mVector2& inner, float widths[3],
                             float heights[3]);
    // The nine pieces between the outer and the inner rectangle.
    static void DrawFrame(eCamera* camera, const mVector4& outer, const mVector4& inner,
                          const gcUISpriteArray* sprites, float opacity, float scale, float rotation,
                          bool tileEdges);
    // One quad of the material over the rectangle (x, y, w, h, y up) at the opacity; nothing at
    // opacity 0 or without the material.
    static void DrawMaterial(eCamera* camera, cHandleT<eSpriteMtl> material, const mVector4& rect,
                             float opacity);
    // The sprite of the array at the index; null when absent.
    static eSprite* GetSprite(const gcUISpriteArray* sprites, int index);
    // The rectangle projected into viewport pixels (y down), clamped into the viewport.
    static void ProjectClipRect(eCamera* camera, const mVector4& rect, mVector4& out);
    // Anchored placement of a box in a rectangle (y up): anchor 1 top-left .. 9 bottom-right, 0 the
    // offset alone; the offset is added.
    static mVector2 Place(const mVector4& rect, int anchor, const mVector2& offset, const mVector2& box);

    // -- Messages --
    // The first handler of the message that runs decides the result; 0 without one.
    float HandleMessage(int message, gcEventParams& params, gcScriptFrame& frame);
    // Bubbles up the owner groups to the dialog until a handler stops it.
    float SendMessage(int message, gcScriptFrame& frame);
    // Initiator the widget, participants the dialog's initiator and participant.
    void MakeParams(gcEventParams& params) const;
    // The message name of the handler at the index, or "<none>".
    void HandlerName(int index, char* out, int size) const;
    gcUIHandlerArray& GetHandlers() { return m_Handlers; }
    const gcUIHandlerArray* GetActiveHandlers() const { return m_pHandlers; }
    // True when a handler for the message does something.
    bool HasHandler(int message) const;

protected:
    // The widget part of a copy: flags, placement, rotation, opacity, handlers and the handle rules.
    void CopyWidget(const gcUIWidget& source);
    // A command's handlers with the widget's params and a copy of the frame.
    float RunCommand(int message, const gcScriptFrame& frame);
    // Tells the dialog of a state change.
    void NotifyDialog(uint32_t oldFlags);
    static uint8_t OpacityByte(float opacity);

private:
    friend class gcUIDialog;
    friend class gcUIWidgetGroup;
    struct Record;

    void FixUpAfterRead();
    void ReadFlags(cReadBlock& block);
    void ClearRotation();
#if !defined(KG_FINAL)
    void WriteFlags(cWriteBlock& block) const;
    void WriteNeighbors(cWriteBlock& block) const;
#endif
    void ReadNeighbors(cReadBlock& block);
    // The size of the box around the rectangle turned by the rotation.
    void RotateSize(mVector2& size) const;
    void RunPulse(cTime elapsed);

    gcUIDialog* m_pDialog = nullptr;
    uint32_t m_nFlags = DEFAULT_FLAGS;
    Pair m_hHandle;
    Pair m_ahNeighbors[MAX_NEIGHBORS];
    int32_t m_nAnchor = 5;
    int16_t m_nOffsetX = 0;
    int16_t m_nOffsetY = 0;
    int16_t m_nMarginLeft = 0;
    int16_t m_nMarginBottom = 0;
    int16_t m_nMarginRight = 0;
    int16_t m_nMarginTop = 0;
    gcUIWidget* m_pNext = nullptr;
    gcUIWidget* m_pPrev = nullptr;
    gcUIHandlerArray m_Handlers{this};
    const gcUIHandlerArray* m_pHandlers = &m_Handlers;
    float m_fRotation = 0.0f;
    uint8_t m_nOpacity = 255;
    uint8_t m_nEffect = EFFECT_SETTLE;
    uint8_t m_nOpacity2 = 255;
    uint16_t m_nScale = 2048;
    uint16_t m_nEffectClock = 0;
    mVector2 m_vOuterSize{0.0f, 0.0f};
    mVector2 m_vContentSize{0.0f, 0.0f};
    mVector2 m_vScreenPos{0.0f, 0.0f};
};
