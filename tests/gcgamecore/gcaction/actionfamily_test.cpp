#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "common/testtypeids.h"
#include "gcgamecore/gcaction/actionfamily.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "support/typetablecheck.h"

namespace {

constexpr uint32_t TRAILER = 0x7A11E400;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t WordAt(const std::string& bytes, size_t at) {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<uint8_t>(bytes.at(at + i));
    return word;
}

// Each occurrence of a GUID's record bytes (first word first) in a record, as the other GUID's.
void ReplaceGuid(std::string& bytes, const cGUID& from, const cGUID& to) {
    auto record = [](const cGUID& guid) {
        const uint32_t words[2] = {guid.GetFirst(), guid.GetSecond()};
        return std::string(reinterpret_cast<const char*>(words), sizeof(words));
    };
    const std::string a = record(from), b = record(to);
    for (size_t at = bytes.find(a); at != std::string::npos; at = bytes.find(a, at + b.size()))
        bytes.replace(at, a.size(), b);
}

std::string Line(const gcExpression& node) {
    char buffer[256];
    cTextWriter text(buffer, sizeof(buffer));
    node.DescribeLine(text);
    return buffer;
}

bool IsAction(const cType* type) {
    for (; type; type = type->GetParent())
        if (type == gcAction::Type()) return true;
    return false;
}

// The blocks of the classes between the type and its family's base (gcAction or gcValue, whose
// parent is gcExpression) that its record holds.
size_t BlocksAboveBase(const cType* type) {
    size_t blocks = 0;
    for (const cType* parent = type->GetParent(); parent && parent->GetParent() != gcExpression::Type();
         parent = parent->GetParent())
        ++blocks;
    return blocks;
}

bool Collect(cBase*, cBase* node, uintptr_t user) {
    reinterpret_cast<std::vector<const cBase*>*>(user)->push_back(node);
    return true;
}

class ActionFamilyTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir / name; }

    gcExpression* Make(const tActionRow& row, cMemPool& pool) {
        return static_cast<gcExpression*>(row.m_pType()->New(&pool, nullptr));
    }
    gcExpression* Filled(const tActionRow& row, cMemPool& pool) {
        gcExpression* object = Make(row, pool);
        row.m_pFill(*object);
        return object;
    }
    std::string Bytes(const cBase& object, const std::string& name) {
        {
            cFile file;
            EXPECT_TRUE(file.Create(Path(name).c_str()));
            object.Write(file);
        }
        return Slurp(Path(name));
    }
    // The row's hand-laid record of the filled object in the version, then a trailer block.
    void Lay(const tActionRow& row, const cBase& filled, uint32_t version, const std::string& name) {
        cFile file;
        ASSERT_TRUE(file.Create(Path(name).c_str()));
        row.m_pLay(file, filled, version);
        cWriteBlock trailer(file, 1);
        trailer.WriteU32(TRAILER);
        trailer.End();
    }
    // Reads the record into object; the trailer after it must read.
    bool ReadLaid(cBase& object, const std::string& name) {
        cFile file;
        EXPECT_TRUE(file.Open(Path(name).c_str()));
        const bool ok = object.Read(file, &m_pool);
        cReadBlock trailer(file, 1, true);
        EXPECT_EQ(trailer.ReadU32(), TRAILER);
        trailer.End();
        return ok;
    }

    cScratchDir m_dir;
    cStaticMemPool m_pool{"ActionFamily", 0x40000, 0};
    cStaticMemPool m_copyPool{"ActionFamilyCopies", 0x40000, 0};
};

// Every creatable class registered under gcAction has a row of the table.
TEST_F(ActionFamilyTest, EveryActionClassHasARow) {
    std::set<std::string> named;
    for (const tActionRow& row : tActionRows()) named.insert(row.m_sName);
    for (const cType* type : cScanTypes().m_registered) {
        if (!IsAction(type) || !type->CanCreate() || !cFindTypeRow(type->GetTypeId())) continue;
        EXPECT_TRUE(named.count(type->GetTypeName())) << type->GetTypeName() << " has no row";
    }
}

TEST_F(ActionFamilyTest, TypeRecordsAndAlignment) {
    for (const tActionRow& row : tActionRows()) {
        SCOPED_TRACE(row.m_sName);
        const cType* type = row.m_pType();
        const cTypeTableRow* tableRow = cFindTypeRow(type->GetTypeId());
        ASSERT_NE(tableRow, nullptr);
        EXPECT_EQ(cCompareTypeRecord(*tableRow, type), "");
        gcExpression* object = Make(row, m_pool);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % row.m_nAlign, 0u);
        delete object;
    }
}

// Write, read and write again give the same bytes, which are the hand-laid record: the class's
// block of its version around the gcAction block of version 3 (the empty gcExpression block and the
// disabled byte 0).
TEST_F(ActionFamilyTest, RecordsRoundTripAsLaid) {
    for (const tActionRow& row : tActionRows()) {
        SCOPED_TRACE(row.m_sName);
        gcExpression* filled = Filled(row, m_pool);
        const std::string first = Bytes(*filled, "first");
        // Behind the file's header: the class's block, those of the action classes between it and
        // its family's base, the base's block, the gcExpression block.
        const size_t base = 12 * BlocksAboveBase(row.m_pType());
        EXPECT_EQ(WordAt(first, 16), row.m_nVersion);
        EXPECT_EQ(WordAt(first, base + 28), IsAction(row.m_pType()) ? 3u : 1u);
        EXPECT_EQ(WordAt(first, base + 40), 1u);
        if (IsAction(row.m_pType())) {
            EXPECT_EQ(first.at(base + 48), '\0');  // the disabled byte
        }
        gcExpression* again = Make(row, m_pool);
        {
            cFile file;
            ASSERT_TRUE(file.Open(Path("first").c_str()));
            ASSERT_TRUE(again->Read(file, &m_pool));
        }
        EXPECT_EQ(Bytes(*again, "second"), first);
        Lay(row, *filled, row.m_nVersion, "laid");
        // The same bytes up to the file's closing word.
        EXPECT_EQ(Slurp(Path("laid")).substr(0, first.size() - 4), first.substr(0, first.size() - 4));
        delete again;
        delete filled;
    }
}

// Each version in the read range reads from its record laid by hand.
TEST_F(ActionFamilyTest, EveryVersionReadReads) {
    for (const tActionRow& row : tActionRows()) {
        gcExpression* filled = Filled(row, m_pool);
        const std::string wanted = Bytes(*filled, "wanted");
        for (uint32_t version = row.m_nOldest; version <= row.m_nVersion; ++version) {
            SCOPED_TRACE(std::string(row.m_sName) + " version " + std::to_string(version));
            Lay(row, *filled, version, "old");
            gcExpression* read = Make(row, m_pool);
            EXPECT_TRUE(ReadLaid(*read, "old"));
            if (version == row.m_nVersion) {
                EXPECT_EQ(Bytes(*read, "back"), wanted);
            } else {
                ASSERT_NE(row.m_pCheckOld, nullptr);
                row.m_pCheckOld(*read, *filled, version);
            }
            delete read;
        }
        delete filled;
    }
}

// A stored version below the oldest read or above the current one is refused with the class's
// line; the file stands behind the block and the next record reads.
TEST_F(ActionFamilyTest, VersionsOutsideTheRangeAreRefused) {
    for (const tActionRow& row : tActionRows()) {
        gcExpression* filled = Filled(row, m_pool);
        const std::string wanted = Bytes(*filled, "wanted");
        for (uint32_t version : {row.m_nOldest - 1, row.m_nVersion + 1}) {
            SCOPED_TRACE(std::string(row.m_sName) + " version " + std::to_string(version));
            {
                cFile file;
                ASSERT_TRUE(file.Create(Path("refused").c_str()));
                row.m_pLay(file, *filled, version);
                filled->Write(file);
            }
            gcExpression* first = Make(row, m_pool);
            gcExpression* second = Make(row, m_pool);
            cLogCapture log;
            {
                cFile file;
                ASSERT_TRUE(file.Open(Path("refused").c_str()));
                EXPECT_FALSE(first->Read(file, &m_pool));
                EXPECT_TRUE(second->Read(file, &m_pool));
            }
            EXPECT_TRUE(log.Contains("Read failed for object of type: [" + std::string(row.m_sName) +
                                     "]. FileVersion: [" + std::to_string(version) + "/" +
                                     std::to_string(row.m_nOldest) + "]"));
            EXPECT_EQ(log.Count("Read failed"), 1);
            EXPECT_EQ(Bytes(*second, "second"), wanted);
            delete first;
            delete second;
        }
        delete filled;
    }
}

// A copy is deep, owned by the copy in its pool, outlives its source and keeps its own next link;
// a source of another class changes nothing.
TEST_F(ActionFamilyTest, CopiesAreDeep) {
    for (const tActionRow& row : tActionRows()) {
        SCOPED_TRACE(row.m_sName);
        gcExpression* source = Filled(row, m_pool);
        gcDoBreak sourceNext, copyNext;
        source->SetNext(&sourceNext);
        const std::string wanted = Bytes(*source, "source");
        gcExpression* copy = Make(row, m_copyPool);
        copy->SetNext(&copyNext);
        copy->CopyFrom(source);
        std::vector<std::pair<cGUID, cGUID>> ownGuids;
        if (row.m_pOwnGuids) {
            Bytes(*copy, "copy");  // the copy's own GUIDs are made as it is first written
            ownGuids = row.m_pOwnGuids(*copy, *source);
        }
        delete source;
        auto asSource = [&ownGuids](std::string bytes) {
            for (const auto& [mine, theirs] : ownGuids) ReplaceGuid(bytes, mine, theirs);
            return bytes;
        };
        EXPECT_EQ(asSource(Bytes(*copy, "copy")), wanted);
        const bool isAction = IsAction(row.m_pType());
        EXPECT_EQ(copy->GetNext(), isAction ? static_cast<gcExpression*>(&copyNext) : nullptr);
        for (const gcExpression* node : row.m_pParams(*copy)) {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->GetOwner(), copy);
            EXPECT_EQ(cMemPool::GetPool(node), &m_copyPool);
        }
        for (const gcExpressionList* list : row.m_pLists(*copy)) {
            EXPECT_EQ(list->GetCount(), 2);
            for (const gcExpression* node = list->GetFirst(); node; node = node->GetNext()) {
                EXPECT_EQ(node->GetOwner(), copy);
                EXPECT_EQ(cMemPool::GetPool(node), &m_copyPool);
            }
        }
        gcDoReturn stranger;
        stranger.m_pValue.Set(tConst(stranger, 8.0f));
        gcDoBreak otherStranger;
        copy->CopyFrom(row.m_pType() == gcDoReturn::Type() ? static_cast<cBase*>(&otherStranger) : &stranger);
        EXPECT_EQ(asSource(Bytes(*copy, "unchanged")), wanted);
        copy->SetNext(nullptr);
        delete copy;
    }
}

// A visit reaches the object, then what it owns or names in the class's order.
TEST_F(ActionFamilyTest, VisitsInTheClassesOrder) {
    for (const tActionRow& row : tActionRows()) {
        SCOPED_TRACE(row.m_sName);
        gcExpression* filled = Filled(row, m_pool);
        std::vector<const cBase*> visited;
        filled->ForEach(0x200, nullptr, &Collect, reinterpret_cast<uintptr_t>(&visited), 0);
        std::vector<const cBase*> wanted{filled};
        for (const cBase* node : row.m_pVisits(*filled)) wanted.push_back(node);
        EXPECT_EQ(visited, wanted);
        delete filled;
    }
}

// GetParam and SetParam address the operand slots; SetParam deletes nothing; another index asserts
// the class's text.
TEST_F(ActionFamilyTest, ParamsAddressTheSlots) {
    for (const tActionRow& row : tActionRows()) {
        SCOPED_TRACE(row.m_sName);
        gcExpression* object = Filled(row, m_pool);
        const std::vector<const gcExpression*> slots = row.m_pParams(*object);
        const int count = static_cast<int>(slots.size());
        ASSERT_EQ(object->GetNumParams(), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(object->GetParam(i), slots[i]);
            cBase* fresh = slots[i]->Clone(&m_pool, object);
            object->SetParam(i, static_cast<gcExpression*>(fresh));
            EXPECT_EQ(object->GetParam(i), fresh);
            object->SetParam(i, const_cast<gcExpression*>(slots[i]));
            delete fresh;
        }
        if (row.m_sSlotText) {
            cLogCapture log;
            tValConst* stranger = tConst(*object, 44.0f);
            object->SetParam(0, stranger);
            EXPECT_TRUE(log.Asserted(row.m_sSlotText));
            EXPECT_EQ(object->GetParam(0), slots[0]);
            delete stranger;
        }
        if (count > 0) {
            cLogCapture log;
            EXPECT_EQ(object->GetParam(count), nullptr);
            EXPECT_TRUE(log.Asserted(row.m_sBoundText));
            auto* fresh = static_cast<gcExpression*>(slots[0]->Clone(&m_pool, object));
            object->SetParam(count, fresh);
            const bool first = row.m_eOtherParam == tOtherIndex::FIRST;
            EXPECT_EQ(object->GetParam(0), first ? fresh : slots[0]);
            object->SetParam(0, const_cast<gcExpression*>(slots[0]));
            delete fresh;
        }
        EXPECT_EQ(row.m_pParams(*object), slots);
        delete object;
    }
}

// GetActionList and SetActionList address the child lists; SetActionList puts a chain in place as
// it is and deletes nothing.
TEST_F(ActionFamilyTest, ListsAddressTheChildLists) {
    for (const tActionRow& row : tActionRows()) {
        SCOPED_TRACE(row.m_sName);
        gcExpression* object = Filled(row, m_pool);
        const std::vector<const gcExpressionList*> lists = row.m_pLists(*object);
        const int count = static_cast<int>(lists.size());
        ASSERT_EQ(object->GetNumActionLists(), count);
        for (int i = 0; i < count; ++i) {
            gcExpression* old = lists[i]->GetFirst();
            EXPECT_EQ(object->GetActionList(i), old);
            tDoProbe* fresh = tProbe(*object, 'x');
            tDoProbe* second = tProbe(*object, 'y');
            fresh->SetNext(second);
            object->SetActionList(i, fresh);
            EXPECT_EQ(object->GetActionList(i), fresh);
            EXPECT_EQ(lists[i]->GetCount(), 2);
            EXPECT_EQ(fresh->GetNext(), second);
            object->SetActionList(i, old);
            delete fresh;
            delete second;
        }
        if (count > 0) {
            const bool first = row.m_eOtherList == tOtherIndex::FIRST;
            cLogCapture log;
            gcExpression* old = lists[0]->GetFirst();
            EXPECT_EQ(object->GetActionList(count), first ? old : nullptr);
            tDoProbe* fresh = tProbe(*object, 'z');
            object->SetActionList(count, fresh);
            EXPECT_EQ(object->GetActionList(0), first ? fresh : old);
            object->SetActionList(0, old);
            delete fresh;
            EXPECT_EQ(log.Asserted("nIndex == 0"), first);
        }
        delete object;
    }
}

TEST_F(ActionFamilyTest, LinesFilledAndEmpty) {
    for (const tActionRow& row : tActionRows()) {
        SCOPED_TRACE(row.m_sName);
        gcExpression* object = Filled(row, m_pool);
        EXPECT_EQ(Line(*object), row.m_sLine);
        const std::vector<const gcExpression*> slots = row.m_pParams(*object);
        for (int i = 0; i < static_cast<int>(slots.size()); ++i) object->SetParam(i, nullptr);
        EXPECT_EQ(Line(*object), row.m_sEmptyLine);
        for (int i = 0; i < static_cast<int>(slots.size()); ++i)
            object->SetParam(i, const_cast<gcExpression*>(slots[i]));
        delete object;
    }
}

// Outside any script an action that needs the frame or the event parameters answers 0.0 and runs
// nothing.
TEST_F(ActionFamilyTest, OutsideAScriptNothingRuns) {
    ASSERT_EQ(gcScriptContext::GetCurrent(), nullptr);
    for (const tActionRow& row : tActionRows()) {
        if (!IsAction(row.m_pType())) continue;
        SCOPED_TRACE(row.m_sName);
        ProbeRuns().clear();
        gcExpression* filled = Filled(row, m_pool);
        cLogCapture log;
        EXPECT_EQ(filled->Execute(), row.m_fOutside);
        EXPECT_TRUE(ProbeRuns().empty());
        delete filled;
    }
}

// The base's edge cases, on the simplest classes.

// A gcAction block of version 2 or 4 is refused naming gcAction; the next record reads.
TEST_F(ActionFamilyTest, ABaseBlockOfAnotherVersionIsRefused) {
    for (uint32_t version : {2u, 4u}) {
        SCOPED_TRACE(version);
        {
            cFile file;
            ASSERT_TRUE(file.Create(Path("base").c_str()));
            cWriteBlock own(file, 1);
            {
                cWriteBlock action(file, version);
                cWriteBlock(file, 1).End();
                action.WriteBool(false);
                action.End();
            }
            own.End();
            gcDoBreak().Write(file);
        }
        cLogCapture log;
        cFile file;
        ASSERT_TRUE(file.Open(Path("base").c_str()));
        gcDoBreak first, second;
        EXPECT_FALSE(first.Read(file, &m_pool));
        EXPECT_TRUE(second.Read(file, &m_pool));
        EXPECT_TRUE(log.Contains("Read failed for object of type: [gcAction]. FileVersion: [" +
                                 std::to_string(version) + "/3]"));
        EXPECT_TRUE(log.Contains("Read failed for object of type: [gcDoBreak]. FileVersion: [1/1]"));
    }
}

// A disabled byte of 1 reads, the action runs, and it is written back as 0.
TEST_F(ActionFamilyTest, ADisabledByteIsDropped) {
    {
        cFile file;
        ASSERT_TRUE(file.Create(Path("disabled").c_str()));
        cWriteBlock own(file, 1);
        tLayAction(file, true);
        own.End();
    }
    gcDoBreak action;
    {
        cFile file;
        ASSERT_TRUE(file.Open(Path("disabled").c_str()));
        ASSERT_TRUE(action.Read(file, &m_pool));
    }
    gcExpressionList list(nullptr);
    gcScriptFrame frame;
    gcEventParams params;
    {
        gcScriptContext context(&params, &frame, nullptr);
        EXPECT_EQ(action.Execute(), 1.0f);
    }
    EXPECT_TRUE(frame.IsBreak());
    EXPECT_EQ(Bytes(action, "back"), Bytes(gcDoBreak(), "plain"));
}

// An operand of an unknown type id, or of a class that cannot be made, leaves its slot empty and
// the rest of the record readable.
TEST_F(ActionFamilyTest, AnOperandThatCannotBeMadeLeavesItsSlotEmpty) {
    for (int typeId : {static_cast<int>(TESTTYPE_UNREGISTERED), gcValue::Type()->GetTypeId()}) {
        SCOPED_TRACE(typeId);
        {
            cFile file;
            ASSERT_TRUE(file.Create(Path("stranger").c_str()));
            cWriteBlock own(file, 1);
            tLayAction(file);
            own.WriteInt(typeId);
            tLayValue(file);
            gcDoBreak body;
            gcExpressionList list(nullptr);
            cWriteBlock listBlock(file, 1);
            listBlock.WriteU32(1);
            tLayNode(listBlock, &body);
            listBlock.End();
            own.End();
        }
        auto* loop = static_cast<gcDoWhile*>(cNewObject<gcDoWhile>(&m_pool, nullptr));
        {
            cLogCapture log;
            cFile file;
            ASSERT_TRUE(file.Open(Path("stranger").c_str()));
            loop->Read(file, &m_pool);
        }
        EXPECT_EQ(loop->m_pCondition.Get(), nullptr);
        EXPECT_EQ(loop->m_actions.GetCount(), 1);
        delete loop;
    }
}

// Reading into a slot that holds a node of the stored class keeps that node; another is replaced.
TEST_F(ActionFamilyTest, ReadingKeepsANodeOfTheStoredClass) {
    auto* stored = static_cast<gcDoReturn*>(cNewObject<gcDoReturn>(&m_pool, nullptr));
    stored->m_pValue.Set(tConst(*stored, 5.0f));
    Bytes(*stored, "stored");
    auto* target = static_cast<gcDoReturn*>(cNewObject<gcDoReturn>(&m_pool, nullptr));
    tValConst* kept = tConst(*target, 1.0f);
    target->m_pValue.Set(kept);
    {
        cFile file;
        ASSERT_TRUE(file.Open(Path("stored").c_str()));
        ASSERT_TRUE(target->Read(file, &m_pool));
    }
    EXPECT_EQ(target->m_pValue.Get(), kept);
    EXPECT_EQ(kept->m_fValue, 5.0f);
    target->m_pValue.Set(static_cast<gcValCaseRange*>(cNewObject<gcValCaseRange>(&m_pool, target)));
    {
        cFile file;
        ASSERT_TRUE(file.Open(Path("stored").c_str()));
        ASSERT_TRUE(target->Read(file, &m_pool));
    }
    auto* replaced = DynamicCast<tValConst>(target->m_pValue.Get());
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->m_fValue, 5.0f);
    delete target;
    delete stored;
}

// A counted array of fixed slots ends with exactly its slot count: extra nodes deleted, missing
// slots null.
TEST_F(ActionFamilyTest, FixedSlotsAfterReading) {
    for (int stored : {0, 2, 6}) {
        SCOPED_TRACE(stored);
        {
            cFile file;
            ASSERT_TRUE(file.Create(Path("slots").c_str()));
            cWriteBlock own(file, gcDoStateParentHandler::VERSION);
            tLayAction(file);
            own.WriteU32(static_cast<uint32_t>(stored));
            for (int i = 0; i < stored; ++i) {
                auto* value = static_cast<gcValCaseRange*>(cNewObject<gcValCaseRange>(&m_pool, nullptr));
                tLayNode(own, value);
                delete value;
            }
            own.WriteInt(-1);
            own.End();
        }
        auto* call =
            static_cast<gcDoStateParentHandler*>(cNewObject<gcDoStateParentHandler>(&m_pool, nullptr));
        {
            cFile file;
            ASSERT_TRUE(file.Open(Path("slots").c_str()));
            ASSERT_TRUE(call->Read(file, &m_pool));
        }
        EXPECT_EQ(call->m_params.GetSize(), gcDoStateParentHandler::MAX_PARAMS);
        for (int i = 0; i < gcDoStateParentHandler::MAX_PARAMS; ++i)
            EXPECT_EQ(call->m_params[i] != nullptr, i < stored) << i;
        delete call;
    }
}

// The line algorithm by display flags: 11 with empty slots, 0 infix, 24 and 3.
TEST_F(ActionFamilyTest, LinesByDisplayFlags) {
    gcDoWhile loop;
    EXPECT_EQ(Line(loop), "while( )");
    gcDoSwitchCase sc;
    sc.m_pCondition0.Set(tConst(sc, 1.0f));
    sc.m_pCondition1.Set(tConst(sc, 2.0f));
    EXPECT_EQ(Line(sc), "case 1, 2:");
    gcValCaseRange range;
    range.m_pLow.Set(tConst(range, 5.0f));
    range.m_pHigh.Set(tConst(range, 7.0f));
    EXPECT_EQ(Line(range), "( 5 - 7 )");
}

}  // namespace
