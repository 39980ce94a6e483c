/*
 * Builds a dialog with a button above a grid of test cells, drives it frame by frame and collects
 * what its handlers receive. A test calls ListDialog first, because CellWidget and Focused read
 * the dialog, list and cells it stores. OnWidget can then attach logging handlers, Step or Press
 * runs the input and then the interface manager, and Runs returns the handler log and empties it.
 * The probe hook and the cells' command order are static and outlive a test, so TearDown resets
 * the first and SetUp the second.
 */
#pragma once
// Widget-list tests: a dialog of a button above a list of test cells, driven by keys, the mouse
// and pads through the input stand-in.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ccore/cclass.h"
#include "ccore/clistsubscriber.h"
#include "ccore/cnewobject.h"
#include "common/testtypeids.h"
#include "eengine/einput/inputfixture.h"
#include "gcgamecore/gcgame/gamefixture.h"
#include "gcgamecore/gcscript/gcmessagehandler.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuibutton.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"
#include "gcgamecore/gcui/gcuiwidgetlist.h"
#include "uilistnodes.h"

// The input system over the stand-in, as its own tests start it.
class tListInputRig : public InputTest {
public:
    // The rig is used as a plain member and not as a registered test, so it needs a body for the
    // pure virtual TestBody before it can be instantiated.
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    using InputTest::Attach;
    using InputTest::Frame;
};

class UIListTest : public GameTest {
protected:
    static constexpr int FRAME = 20;
    static constexpr int MSG_SELECTION = gcUIWidgetList::MSG_SELECTIONCHANGED;

    void SetUp() override {
        GameTest::SetUp();
        tListSubscriber::Type();
        tListCell::Type();
        tListCell::s_Order().clear();
        // One enumeration serves both sides: the game gets it as its system messages, and OnWidget
        // takes its handlers' message entries from the same object.
        Game().m_hSystemMessages = m_pMessages = AddEnumeration(cGUID(0xE, 55), 55);
        m_input.Start();
        m_ui = std::make_unique<gcUI>();
    }
    void TearDown() override {
        // Dialogs are closed and the pending ones destroyed while the manager still exists; the
        // dialogs in m_made are deleted only after it is gone.
        m_ui->CloseAllDialogs();
        m_ui->DestroyPendingDialogs();
        m_ui.reset();
        tDoProbe::s_pOnRun = nullptr;
        // Deletes in reverse order of creation. ListDialog lists only its dialog here, not the
        // button, list or cells made under it.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) delete *it;
        m_input.Stop();
        GameTest::TearDown();
    }
    template <class T>
    T* Make(cBase* owner = nullptr) {
        return static_cast<T*>(cNewObject<T>(&m_gamePool, owner));
    }
    // A dialog of a button "Above" over a list of rows × columns cells "C<row><column>", linked
    // up and down; the list has the flags and, unless null, the subscriber.
    gcUIWidgetList* ListDialog(int rows, int columns, uint32_t flags, cListSubscriber* subscriber) {
        m_pDialog = Make<gcUIDialog>();
        m_made.push_back(m_pDialog);
        m_pDialog->SetName("Lists");
        m_pDialog->SetDialogFlags(0);
        gcUIWidgetGroup& root = m_pDialog->GetRoot();
        root.SetGridSize(2, 1);
        m_pAbove = Make<gcUIButton>(&root);
        m_pAbove->SetName("Above");
        m_pAbove->SetFlag(gcUIWidget::UIWF_FOCUSABLE, true);
        m_pDialog->AddControl(m_pAbove);
        root.AddWidget(gcUIWidgetGroup::Cell{0, 0}, m_pAbove);
        auto* list = Make<gcUIWidgetList>(&root);
        list->SetName("List");
        list->SetFlag(gcUIWidget::UIWF_FOCUSABLE, true);
        m_pDialog->AddControl(list);
        root.AddWidget(gcUIWidgetGroup::Cell{1, 0}, list);
        list->SetGridSize(rows, columns);
        // Cells are stored row by row at r * columns + c: in a grid of 3 rows and 2 columns, cell
        // "C21" lands at 2 * 2 + 1 = 5. CellWidget repeats this sum with the list's own column
        // count, so the grid must keep its width.
        m_cells.assign(size_t(rows) * size_t(columns), nullptr);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                auto* cell = Make<tListCell>(list);
                cell->SetName(("C" + std::to_string(r) + std::to_string(c)).c_str());
                m_pDialog->AddControl(cell);
                list->AddWidget(gcUIWidgetGroup::Cell{r, c}, cell);
                m_cells[size_t(r * columns + c)] = cell;
            }
        // Flags, full cells and subscriber are applied only once the grid holds its cells.
        list->SetListFlags(flags);
        list->UpdateFullCells();
        if (subscriber) list->SetSubscriber(subscriber);
        m_pAbove->SetNeighbor(gcUIWidget::NEIGHBOR_DOWN, list->GetHandle());
        list->SetNeighbor(gcUIWidget::NEIGHBOR_UP, m_pAbove->GetHandle());
        // Down from the list leads back to the button, as up does, so focus can circle between the
        // two.
        list->SetNeighbor(gcUIWidget::NEIGHBOR_DOWN, m_pAbove->GetHandle());
        m_pDialog->SetInitialFocusHandle(list->GetHandle());
        m_pList = list;
        return list;
    }
    tListCell* CellWidget(int row, int column) const {
        return m_cells[size_t(row * m_pList->GetNumCols() + column)];
    }
    // A handler of the message on the widget that logs the tag and the frame's first parameter.
    void OnWidget(gcUIWidget* widget, int message, char tag) {
        auto* handler = Make<gcMessageHandler>(widget);
        handler->m_Message = m_pMessages->GetEntry(message);
        auto* script = static_cast<gcEvent*>(cNewObject<gcEvent>(&m_gamePool, handler));
        Probe(*script, tag);
        handler->m_pScript.Set(script);
        widget->GetHandlers().Add(handler);
        widget->SetFlag(gcUIWidget::UIWF_REFRESHINPUT | gcUIWidget::UIWF_REFRESHUPDATE, true);
        tDoProbe::s_pOnRun = [] {
            const gcScriptFrame* frame = gcScriptContext::GetFrame();
            // Appends to the newest log entry, so the probe must have pushed its tag before the
            // hook runs. Tag 'a' with parameter 2.0 gives "a2"; -99 marks a run without a frame.
            ProbeRuns().back() += std::to_string(frame ? int(frame->fParams[0]) : -99);
        };
    }
    static std::string Runs() {
        std::string runs;
        for (const std::string& run : ProbeRuns()) runs += run + " ";
        // Emptying the log makes each call report only the runs since the last one.
        ProbeRuns().clear();
        return runs;
    }
    gcUIWidget* Focused() const { return m_pDialog->Get(m_pDialog->GetFocusHandle()); }
    // One frame: the input, then the manager.
    void Step() {
        tListInputRig::Frame(FRAME);
        m_ui->Update(cTime(FRAME));
    }
    // A key pressed for one frame, then released for one.
    void Press(BYTE key) {
        // The release needs a frame of its own for the input system to see the key go up before
        // the next press.
        PlatSetKeyState(key, true);
        Step();
        PlatSetKeyState(key, false);
        Step();
    }

    gcEnumeration* m_pMessages = nullptr;
    tListInputRig m_input;
    std::unique_ptr<gcUI> m_ui;
    std::vector<cBase*> m_made;
    std::vector<tListCell*> m_cells;
    gcUIDialog* m_pDialog = nullptr;
    gcUIButton* m_pAbove = nullptr;
    gcUIWidgetList* m_pList = nullptr;
};
