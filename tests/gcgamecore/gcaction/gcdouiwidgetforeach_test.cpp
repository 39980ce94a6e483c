// The widget loop over a group's cells: each widget once in row order, the break, the frame's
// iterator put back, bodies that reorder the ring or close the dialog, and a plain widget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/logcapture.h"
#include "gcgamecore/gcaction/actionfamily.h"
#include "gcgamecore/gcaction/gcdouieffect.h"
#include "gcgamecore/gcaction/gcdouiwidgetforeach.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcui/uitestkit.h"

namespace {

// The probe's hook is a plain function pointer that can't reach the fixture, so visited names
// gather in a static. It outlives a test, which is why SetUp clears it.
std::vector<std::string>& Visited() {
    static std::vector<std::string> s_visited;
    return s_visited;
}

// Runs inside the loop body and reads the iterator of the current frame. Without a frame or
// iterator it records "-", so a body run at the wrong moment shows up in the compared list.
void RecordIterator() {
    const gcScriptFrame* frame = gcScriptContext::GetFrame();
    const auto* widget = frame ? static_cast<const gcUIWidget*>(frame->pIterator) : nullptr;
    Visited().push_back(widget ? widget->GetName() : "-");
}

class WidgetLoopTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Visited().clear();
        ProbeRuns().clear();
        tDoProbe::s_pOnRun = &RecordIterator;
        m_pDialog = MakeDialog();
        m_pDialog->GetRoot().SetGridSize(1, 1);
        m_pGroup = AddGroup(m_pDialog->GetRoot(), 0, 0, 2, 2);
        // The cells hold one, three, no and two widgets, so the walk must follow a ring, cross the
        // empty cell (1, 0) and go on to the next row.
        const struct {
            int row, column;
            const char* name;
        } widgets[] = {{0, 0, "a"}, {0, 1, "b"}, {0, 1, "c"}, {0, 1, "d"}, {1, 1, "e"}, {1, 1, "f"}};
        for (const auto& w : widgets) AddWidget(*m_pGroup, w.row, w.column, w.name);
        m_pAction = Make<gcDoUIWidgetForEach>();
        m_pAction->m_widget.m_nKind = gcDesiredUIWidgetHelper::KIND_INITIATOR;
        m_params.pParticipants[gcEventParams::INITIATOR] = m_pGroup;
    }
    void TearDown() override {
        // The hook is static and would otherwise still call RecordIterator from the probes of
        // later tests.
        tDoProbe::s_pOnRun = nullptr;
        delete m_pAction;
        // Closed before the delete, so that m_ui no longer holds the dialog when its memory goes.
        m_ui.CloseAllDialogs();
        delete m_pDialog;
        UITest::TearDown();
    }
    // The context lives for this one call; calling Execute directly therefore runs the action
    // outside a script.
    float Run() {
        gcScriptContext context(&m_params, &m_frame, nullptr);
        return m_pAction->Execute();
    }

    gcUI m_ui;
    gcUIDialog* m_pDialog = nullptr;
    gcUIWidgetGroup* m_pGroup = nullptr;
    gcDoUIWidgetForEach* m_pAction = nullptr;
    gcEventParams m_params;
    gcScriptFrame m_frame;
};

TEST_F(WidgetLoopTest, EachWidgetOnceInRowOrder) {
    auto* probe = tProbe(*m_pAction, 'p');
    // A body answer other than zero shows that the loop does not pass it on.
    probe->m_fAnswer = 3.0f;
    m_pAction->m_body.Append(probe);
    // Stands for the iterator of an enclosing loop, which must be back in the frame afterwards.
    cBase* outer = m_pDialog;
    m_frame.pIterator = outer;
    EXPECT_EQ(Run(), 0.0f);  // the frame's return value after the last body
    EXPECT_EQ(Visited(), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    EXPECT_EQ(m_frame.pIterator, outer);
}

TEST_F(WidgetLoopTest, ABreakEndsTheWholeLoop) {
    m_pAction->m_body.Append(tProbe(*m_pAction, 'p'));
    // Placed behind the probe, so "a" is recorded before the break. The loop must also use up the
    // break, or it would end the enclosing script too.
    m_pAction->m_body.Append(Make<tDoBreak>(m_pAction));
    Run();
    EXPECT_EQ(Visited(), (std::vector<std::string>{"a"}));
    EXPECT_FALSE(m_frame.IsReturnOrBreak());
    EXPECT_EQ(m_frame.pIterator, nullptr);
}

// A body that moves each widget to the end of its ring still visits each widget once.
TEST_F(WidgetLoopTest, AReorderingBodyVisitsEachOnce) {
    // Moving b to the end turns the ring b, c, d into c, d, b; following the live links would meet
    // b again.
    auto* move = Make<gcDoUIEffect>(m_pAction);
    move->m_widget.m_nKind = gcDesiredUIWidgetHelper::KIND_ITERATOR;
    move->m_nOperation = gcDoUIEffect::OP_TO_END;
    m_pAction->m_body.Append(tProbe(*m_pAction, 'p'));
    m_pAction->m_body.Append(move);
    Run();
    EXPECT_EQ(Visited(), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
}

// A body that closes the open dialog ends the loop.
TEST_F(WidgetLoopTest, ClosingTheDialogEndsTheLoop) {
    m_ui.OpenDialog(m_pDialog);
    // Statics, because a lambda with captures does not convert to the hook's function pointer.
    static gcUI* s_pUI;
    static gcUIDialog* s_pDialog;
    s_pUI = &m_ui;
    s_pDialog = m_pDialog;
    tDoProbe::s_pOnRun = [] {
        RecordIterator();
        s_pUI->CloseDialog(s_pDialog);
    };
    m_pAction->m_body.Append(tProbe(*m_pAction, 'p'));
    Run();
    EXPECT_EQ(Visited(), (std::vector<std::string>{"a"}));
}

TEST_F(WidgetLoopTest, APlainWidgetIsRefused) {
    m_params.pParticipants[gcEventParams::INITIATOR] = m_pDialog->GetControl(1);
    m_pAction->m_body.Append(tProbe(*m_pAction, 'p'));
    cLogCapture log;
    EXPECT_EQ(Run(), 0.0f);
    EXPECT_TRUE(log.Contains("ForEachWidget: Selects invalid widget group"));
    EXPECT_TRUE(Visited().empty());
    // Outside a script nothing runs.
    m_params.pParticipants[gcEventParams::INITIATOR] = m_pGroup;
    // The group is valid again, so the missing context alone accounts for the zero.
    EXPECT_EQ(m_pAction->Execute(), 0.0f);
    EXPECT_TRUE(Visited().empty());
}

}  // namespace
