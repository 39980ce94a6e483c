#pragma once
// The widget lists' test classes: a subscriber of the test's own (items are positions 1..n, as a
// script list without item storage) and a cell widget that shows the item index it is handed.

#include <string>
#include <vector>

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/clistsubscriber.h"
#include "common/testtypeids.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"

// Items are 1-based positions; subscribing reports m_nSource items, as a source's ring does.
class tListSubscriber : public cListSubscriber {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<tListSubscriber, cListSubscriber>(
            "tListSubscriber", "Test List Subscriber", TESTTYPE_UILISTSUBSCRIBER);
        return s_pType;
    }
    explicit tListSubscriber(cBase* owner = nullptr) : cListSubscriber(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase* source) override {
        if (const auto* other = DynamicCast<tListSubscriber>(source)) {
            cListSubscriber::operator=(*other);
            m_nSource = other->m_nSource;
        }
    }
    int GetListIndex(float item) const override { return int(item) - 1; }
    float GetItem(int row) const override { return float(row + 1); }
    void Subscribe() override {
        if (IsSubscribed()) return;
        cListSubscriber::Subscribe();
        Add(m_nSource);
    }
    void Add(int n) {
        for (int i = 0; i < n; ++i) OnItemAdded(float(GetNumItems() + 1));
    }
    int m_nSource = 0;
};

// A focusable text control that keeps the first parameter of its last update, input update and
// command, and shows the item index as its numeric text parameter.
class tListCell : public gcUITextControl {
public:
    static cType* Type() {
        static cType* s_pType =
            cRegisterClass<tListCell, gcUITextControl>("tListCell", "Test List Cell", TESTTYPE_UILISTCELL);
        return s_pType;
    }
    explicit tListCell(cBase* owner = nullptr) : gcUITextControl(owner) {
        SetFlag(UIWF_FOCUSABLE, true);
        SetNumericParamCount(1);
    }
    cType* GetType() const override { return Type(); }
    void Update(cTime elapsed, gcScriptFrame& frame) override {
        m_fShown = frame.fParams[0];
        SetNumericParam(0, m_fShown);
        ++m_nUpdates;
        gcUITextControl::Update(elapsed, frame);
    }
    void InputUpdate(cTime elapsed, gcScriptFrame& frame) override {
        m_fInput = frame.fParams[0];
        gcUITextControl::InputUpdate(elapsed, frame);
    }
    float OnConfirm(gcScriptFrame& frame) override {
        m_fCommand = frame.fParams[0];
        s_Order().push_back(GetName());
        return gcUITextControl::OnConfirm(frame);
    }
    static std::vector<std::string>& s_Order() {
        static std::vector<std::string> s_order;
        return s_order;
    }
    float m_fShown = -2.0f;
    float m_fInput = -2.0f;
    float m_fCommand = -2.0f;
    int m_nUpdates = 0;
};
