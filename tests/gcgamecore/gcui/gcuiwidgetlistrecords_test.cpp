// The widget list's record: version 3 round trips with its subscriber, other versions fail, and
// what reading reports about the cells and the subscriber.
#include <gtest/gtest.h>

#include "gcgamecore/gcui/gcuiwidgetlist.h"
#include "support/typetablecheck.h"
#include "uilistnodes.h"
#include "uitestkit.h"

namespace {

// An empty string from the comparison means that the registered type matches its row in the table.
TEST(UIListTypes, StartupRegistersTheRow) {
    ASSERT_NE(cType::Get(134), nullptr);
    EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(134), cType::Get(134)), "");
}

// Fixture that builds lists without opening a dialog. Lists made through NewList belong to it:
// they are deleted newest first, before the base fixture is torn down, so a test must not delete
// one itself.
class UIListRecords : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        tListSubscriber::Type();
        tListCell::Type();
    }
    void TearDown() override {
        for (auto it = m_lists.rbegin(); it != m_lists.rend(); ++it) delete *it;
        UITest::TearDown();
    }
    gcUIWidgetList* NewList() { return m_lists.emplace_back(Make<gcUIWidgetList>()); }
    std::vector<gcUIWidgetList*> m_lists;
    // A list of rows × 1 cells, all filled unless one is left empty, with a subscriber unless not.
    gcUIWidgetList* MakeList(int rows, bool fill, bool subscriber) {
        gcUIWidgetList* list = NewList();
        list->SetName("Saves");
        list->SetGridSize(rows, 1);
        // Without fill the last row stays empty: of 3 rows, only 0 and 1 get a cell.
        for (int r = 0; r < rows - (fill ? 0 : 1); ++r) {
            auto* cell = Make<tListCell>(list);
            cell->SetName("Cell");
            cell->SetHandle(0x10001u + uint32_t(r));  // a cell read without a handle is dropped
            list->AddWidget(gcUIWidgetGroup::Cell{r, 0}, cell);
        }
        list->SetListFlags(gcUIWidgetList::UILF_NAVIGATION | gcUIWidgetList::UILF_WRAP);
        if (subscriber) list->SetSubscriber(Make<tListSubscriber>(list));
        return list;
    }
};

// MakeList never asks for UILF_FULLCELLS, yet the list that was read has it, as each of its cells
// is filled. The visible count of 4 likewise comes from the 4 by 1 grid. Saving again must still
// give the same bytes.
TEST_F(UIListRecords, Version3RoundTripsWithItsSubscriberSizedToTheCells) {
    gcUIWidgetList* list = MakeList(4, true, true);
    const std::string first = Save(*list, "first");
    cLogCapture log;
    gcUIWidgetList* read = NewList();
    ASSERT_TRUE(Load(*read, first));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(read->GetListFlags(),
              gcUIWidgetList::UILF_NAVIGATION | gcUIWidgetList::UILF_WRAP | gcUIWidgetList::UILF_FULLCELLS);
    ASSERT_NE(read->GetSubscriber(), nullptr);
    EXPECT_EQ(read->GetSubscriber()->GetType(), tListSubscriber::Type());
    EXPECT_EQ(read->GetSubscriber()->GetNumVisible(), 4);
    EXPECT_EQ(Bytes(Save(*read, "second")), Bytes(first));

    gcUIWidgetList* copy = NewList();
    copy->CopyFrom(read);
    ASSERT_NE(copy->GetSubscriber(), nullptr);
    // The copy needs a subscriber of its own, because both lists are deleted separately at the
    // end.
    EXPECT_NE(copy->GetSubscriber(), read->GetSubscriber());
    EXPECT_EQ(copy->GetSubscriber()->GetNumVisible(), 4);
    EXPECT_EQ(copy->GetListFlags(), read->GetListFlags());
}

// Both defects are reported without failing the read. UILF_FULLCELLS follows the cells alone, so a
// list that lacks just its subscriber still gets it.
TEST_F(UIListRecords, ReadReportsEmptyCellsAndAMissingSubscriber) {
    struct {
        bool fill, subscriber;
        const char* text;
    } const cases[] = {
        {false, true, "WidgetList [Saves] does not have a proper UI control in each cell of the group."},
        {true, false, "WidgetList [Saves] does not have a list subscriber."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = Save(*MakeList(3, c.fill, c.subscriber), "list");
        // Capturing starts after the save, so the text must come from reading.
        cLogCapture log;
        gcUIWidgetList* read = NewList();
        EXPECT_TRUE(Load(*read, path));
        EXPECT_TRUE(log.Contains(c.text));
        EXPECT_EQ((read->GetListFlags() & gcUIWidgetList::UILF_FULLCELLS) != 0, c.fill);
    }
}

// Tries the versions on either side of 3, so a newer record is refused just like an older one.
TEST_F(UIListRecords, OtherVersionsFail) {
    gcUIWidgetList* list = MakeList(2, true, true);
    for (uint32_t version : {2u, 4u}) {
        SCOPED_TRACE(version);
        const std::string path = SaveRaw([&](cFile& file) {
            cWriteBlock block(file, version);
            // The qualified call writes the group's part alone. The list's own part follows by
            // hand, as zero flags and no subscriber, inside a block that carries the wrong
            // version.
            list->gcUIWidgetGroup::Write(file);
            block.WriteU32(0);
            block.WriteObjectRef(nullptr);
            block.End();
        });
        cLogCapture log;
        gcUIWidgetList* read = NewList();
        EXPECT_FALSE(Load(*read, path));
        EXPECT_TRUE(log.Contains(("Read failed for object of type: [gcUIWidgetList]. FileVersion: [" +
                                  std::to_string(version) + "/3]")
                                     .c_str()));
    }
}

// 0x8000 is 32768, one more than a signed 16-bit number can hold. Setting and saving such a grid
// goes through; it is the read that refuses it.
TEST_F(UIListRecords, AGridPastTheFocusCellsRangeFailsItsRead) {
    gcUIWidgetList* list = MakeList(1, true, false);
    list->SetGridSize(1, 0x8000);
    const std::string path = Save(*list, "wide");
    cLogCapture log;
    gcUIWidgetList* read = NewList();
    EXPECT_FALSE(Load(*read, path));
    EXPECT_TRUE(log.Contains("too large for a list"));
}

}  // namespace
