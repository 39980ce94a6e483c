// The effect action: the effect number, and the moves within the ring of a group's cell, bounded
// by the ring at both ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gcgamecore/gcaction/actionfamily.h"
#include "gcgamecore/gcaction/gcdouieffect.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "gcgamecore/gcui/uitestkit.h"

namespace {

// Three widgets share the single cell of a 1x1 grid, so their ring starts in the order they were
// added: A, B, C. Each test drives a fresh action through Run and, for the moves, reads the order
// back through Ring.
class EffectActionTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        m_pDialog = MakeDialog();
        m_pDialog->GetRoot().SetGridSize(1, 1);
        for (const char* name : {"A", "B", "C"})
            m_widgets.push_back(AddWidget(m_pDialog->GetRoot(), 0, 0, name));
    }
    void TearDown() override {
        delete m_pDialog;
        UITest::TearDown();
    }
    // The names of the cell's ring from its first widget.
    std::string Ring() const {
        std::string names;
        const gcUIWidgetGroup& root = m_pDialog->GetRoot();
        // The walk stops at null, so GetNextInCell has to answer null after the last widget; if it
        // wrapped to the first, this loop would not end.
        for (const gcUIWidget* w = root.GetFirstInCell(gcUIWidgetGroup::Cell{0, 0}); w;
             w = root.GetNextInCell(w))
            names += w->GetName();
        return names;
    }
    // Executes a new action with the widget as the event's initiator, which is how the action's
    // widget selector finds it.
    float Run(gcUIWidget& widget, int32_t operation, int32_t effect = 0) {
        auto* action = Make<gcDoUIEffect>();
        action->m_widget.m_nKind = gcDesiredUIWidgetHelper::KIND_INITIATOR;
        action->m_nOperation = operation;
        action->m_nEffect = effect;
        m_params.pParticipants[gcEventParams::INITIATOR] = &widget;
        // Execute takes no arguments: the parameters and frame reach it through this context,
        // which must therefore be alive during the call.
        gcScriptContext context(&m_params, &m_frame, nullptr);
        const float result = action->Execute();
        delete action;
        return result;
    }

    gcUIDialog* m_pDialog = nullptr;
    std::vector<tSpriteWidget*> m_widgets;
    gcEventParams m_params;
    gcScriptFrame m_frame;
};

// Each step starts from the order the last one left, so the steps can't be reordered. The indices
// name widgets, not places: 0 is A, 1 is B and 2 is C throughout.
TEST_F(EffectActionTest, WidgetsMoveWithinTheirRing) {
    ASSERT_EQ(Ring(), "ABC");
    // C is already last and A already first, so both moves leave the order alone and still return
    // 1.0.
    EXPECT_EQ(Run(*m_widgets[2], gcDoUIEffect::OP_TO_END), 1.0f);
    EXPECT_EQ(Ring(), "ABC");
    EXPECT_EQ(Run(*m_widgets[0], gcDoUIEffect::OP_TO_START), 1.0f);
    EXPECT_EQ(Ring(), "ABC");
    // A swaps with its next neighbour, B; then C swaps with its previous one, A: ABC, BAC, BCA.
    EXPECT_EQ(Run(*m_widgets[0], gcDoUIEffect::OP_LATER), 1.0f);
    EXPECT_EQ(Ring(), "BAC");
    EXPECT_EQ(Run(*m_widgets[2], gcDoUIEffect::OP_EARLIER), 1.0f);
    EXPECT_EQ(Ring(), "BCA");
    EXPECT_EQ(Run(*m_widgets[1], gcDoUIEffect::OP_TO_END), 1.0f);
    EXPECT_EQ(Ring(), "CAB");
    EXPECT_EQ(Run(*m_widgets[1], gcDoUIEffect::OP_TO_START), 1.0f);
    EXPECT_EQ(Ring(), "BCA");
    // An operation number with no matching case changes nothing, yet still returns 1.0.
    EXPECT_EQ(Run(*m_widgets[1], 9), 1.0f);
    EXPECT_EQ(Ring(), "BCA");
}

TEST_F(EffectActionTest, TheEffectNumberAndAWidgetWithoutAGroup) {
    EXPECT_EQ(Run(*m_widgets[1], gcDoUIEffect::OP_SET_EFFECT, 2), 1.0f);
    EXPECT_EQ(m_widgets[1]->GetEffect(), 2);
    // Never added to a group, so the test deletes it itself.
    auto* loose = Make<tSpriteWidget>();
    for (int32_t operation : {1, 2, 3, 4}) EXPECT_EQ(Run(*loose, operation), 1.0f);
    EXPECT_EQ(loose->GetGroup(), nullptr);
    delete loose;
    // No widget: 0.0.
    auto* action = Make<gcDoUIEffect>();
    // Built by hand because Run always selects the initiator.
    action->m_widget.m_nKind = gcDesiredUIWidgetHelper::KIND_NONE;
    gcScriptContext context(&m_params, &m_frame, nullptr);
    EXPECT_EQ(action->Execute(), 0.0f);
    delete action;
}

}  // namespace
