#pragma once
// What the dialogs fuzz target shares with its seed writer: the widget its records hold (a fixed
// size, drawn as its hit test only), registered under its test id, and the template whose object id
// the state inputs name.

#include <cstdint>

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cguid.h"
#include "common/testtypeids.h"
#include "gcgamecore/gcui/gcuiwidget.h"

class cFuzzDialogWidget : public gcUIWidget {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<cFuzzDialogWidget, gcUIWidget>(
            "cFuzzDialogWidget", "Fuzz Dialog Widget", TESTTYPE_UIRECORDWIDGET);
        return s_pType;
    }
    explicit cFuzzDialogWidget(cBase* owner = nullptr) : gcUIWidget(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase* source) override {
        if (const auto* widget = DynamicCast<cFuzzDialogWidget>(source); widget && widget != this)
            CopyWidget(*widget);
    }
    void AccumulateSize(mVector2& outer, mVector2& content, uint32_t) override {
        outer += mVector2(8.0f, 8.0f);
        content += mVector2(8.0f, 8.0f);
    }
    void Draw(eCamera* camera, const mVector4& rect, const mVector4&, float, float, float,
              uint32_t) override {
        if (!HasFlags(UIWF_VISIBLEINTREE)) return;
        mVector2 position, outer, contentPosition, content;
        ComputeRects(camera, rect, 0, position, outer, contentPosition, content);
        HitTest(mVector4(position.x, position.y, outer.x, outer.y));
    }
};

// The template of the state inputs: a dialog of this GUID, whose object id is its halves' xor.
inline cGUID FuzzDialogTemplateGUID() { return cGUID(0xD1A10000u, 0x00000001u); }
