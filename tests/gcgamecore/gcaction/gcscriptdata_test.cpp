/*
 * Tests the data that scripts work on: enumerations and references to their entries, desired
 * entries resolved in a running script, variables and constants, message handlers, and the records
 * these are stored in. The fixture makes objects in one static pool, keeps those derived from
 * cObject for deletion and registers the enumerations it builds. Record tests write a file in a
 * scratch directory, by hand-built blocks or through Write, and read it back in the same order.
 * Selections that depend on the script need a live gcScriptContext, while handlers are given their
 * parameters and frame directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ccore/carray.h"
#include "ccore/cfile.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"
#include "gcgamecore/gcaction/gcdolog.h"
#include "gcgamecore/gcscript/gcconstant.h"
#include "gcgamecore/gcscript/gcdesiredenumerationentry.h"
#include "gcgamecore/gcscript/gceventblocker.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcexternalvariable.h"
#include "gcgamecore/gcscript/gcfunction.h"
#include "gcgamecore/gcscript/gcmessagehandler.h"
#include "gcgamecore/gcscript/gcvariable.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "support/typetablecheck.h"

namespace {

class ScriptDataTest : public ::testing::Test {
protected:
    // The probe record is shared between tests, and the handler test expects exactly one run in
    // it.
    void SetUp() override { ProbeRuns().clear(); }
    void TearDown() override {
        // Deletes in reverse order of creation, so an object that refers to an earlier one, such
        // as a view to its base, goes first.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) delete *it;
    }
    template <class T>
    T* Make(cBase* owner = nullptr) {
        T* object = static_cast<T*>(cNewObject<T>(&m_pool, owner));
        // Objects not derived from cObject are not tracked. They belong to what they are set into,
        // or the test deletes them itself, as it does with the holders and the message handler.
        if constexpr (std::is_base_of_v<cObject, T>) m_objects.push_back(object);
        return object;
    }
    // A registered enumeration with the named entries ("" for an empty slot).
    gcEnumeration* Enumeration(const char* name, std::vector<const char*> entries,
                               std::vector<gcEnumerationEntryRef>* refs = nullptr) {
        auto* enumeration = Make<gcEnumeration>();
        enumeration->SetName(name);
        // The counter gives each enumeration of a test its own GUID, so registering it does not
        // collide with an earlier one.
        enumeration->SetGUID(cGUID(0x500, ++m_nGuid));
        EXPECT_TRUE(cManager::Add(enumeration));
        for (const char* entryName : entries) {
            gcEnumerationEntryRef ref;
            if (*entryName) {
                auto* entry = Make<gcEnumerationEntry>(enumeration);
                entry->SetName(entryName);
                enumeration->AddEntry(entry, ref);
            } else {
                // An empty slot still counts as an entry, and an empty reference is recorded for
                // it, so positions in refs match slots when the vector starts empty. Refs are
                // appended, never replaced.
                enumeration->m_Entries.Add(nullptr);
            }
            if (refs) refs->push_back(ref);
        }
        return enumeration;
    }
    static std::string Text(const gcEnumerationEntryRef& ref, bool any = false) {
        char buffer[128];
        return ref.Describe(buffer, sizeof(buffer), any);
    }
    template <class F>
    void WriteFile(const std::string& path, F&& fields) {
        cFile file;
        // A failed assertion returns from this helper alone: the callback is not run, but the
        // calling test goes on.
        ASSERT_TRUE(file.Create(path.c_str()));
        fields(file);
    }
    template <class F>
    void ReadFile(const std::string& path, F&& fields) {
        cFile file;
        // As when writing, a failure skips the callback and leaves just this helper.
        ASSERT_TRUE(file.Open(path.c_str()));
        fields(file);
    }

    cScratchDir m_dir;
    // Must outlive what is made in it. TearDown deletes the tracked objects while the fixture's
    // members still exist.
    cStaticMemPool m_pool{"ScriptData", 0x40000, 0};
    std::vector<cObject*> m_objects;
    uint32_t m_nGuid = 0;
};

TEST_F(ScriptDataTest, StartupRegistersTheRows) {
    std::set<int> registered;
    for (const cType* type : cScanTypes().m_registered) registered.insert(type->GetTypeId());
    for (int id : {105, 116, 117, 121, 122, 123, 124, 170, 171, 172, 278, 357, 359, 421}) {
        SCOPED_TRACE(id);
        // Fatal, so that a type that was never registered is not looked up in the next line. An
        // empty comparison text means that row and registered type agree.
        ASSERT_TRUE(registered.count(id));
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

// A numeric enumeration of 5 names its entries by number, is valid up to entry 4 and has no
// replicated entries once initialised.
TEST_F(ScriptDataTest, NumericEnumerations) {
    gcEnumeration* numbers = Enumeration("Numbers", {});
    numbers->SetNumeric(true);
    numbers->m_nNumericCount = 5;
    // The replicated flag is set on purpose before Initialize, to show that it is cleared there
    // for a numeric enumeration.
    numbers->m_nFlags |= gcEnumeration::ENUMF_REPLICATED;
    numbers->Initialize(&m_pool, true);
    EXPECT_FALSE(numbers->HasReplicatedEntries());
    EXPECT_EQ(numbers->GetNumEntries(), 5);
    char name[16] = {};
    numbers->GetEntryName(3, name, sizeof(name));
    EXPECT_STREQ(name, "3");
    gcEnumerationEntryRef first = numbers->GetEntry(0);
    EXPECT_EQ(first.GetItemPair().GetValue(), 0x10000u);
    // Counting from entry 0 with 5 entries, offsets 0 to 4 are valid and 5 is the first one past
    // the end.
    for (int offset = 0; offset < 6; ++offset)
        EXPECT_EQ(numbers->IsValidEntry(first.GetItemPair(), offset), offset <= 4);
    // A numeric entry has no entry object even when its reference is valid, so the lookup gives
    // null and the text falls back to the number in brackets.
    EXPECT_EQ(numbers->FindEntry(first.GetItemPair(), 1), nullptr);
    EXPECT_EQ(Text(numbers->GetEntry(3)), "Numbers.<3>");
}

// Lookups, offsets and texts of a list enumeration; a replaced entry's old reference resolves to
// nothing; a view answers from its base and its references name the view; a base chain that
// loops is reported once and answered without a base.
TEST_F(ScriptDataTest, ListEnumerationsViewsAndTexts) {
    std::vector<gcEnumerationEntryRef> refs;
    // The middle slot is empty but still counts, which gives 3 entries and puts Large at index 2.
    gcEnumeration* sizes = Enumeration("Sizes", {"Small", "", "Large"}, &refs);
    EXPECT_EQ(sizes->GetNumEntries(), 3);
    EXPECT_EQ(Text(refs[2]), "Sizes.Large");
    EXPECT_EQ(Text(sizes->GetEntry(1)), "Sizes.<none>");
    EXPECT_EQ(Text(sizes->GetEntry(1), true), "Sizes.<any>");
    EXPECT_EQ(Text(gcEnumerationEntryRef(sizes, gcEnumeration::EntryPair(0x7FFF0002))), "Sizes.???");
    EXPECT_EQ(Text(gcEnumerationEntryRef()), "<none>");
    EXPECT_EQ(refs[0].GetItem(2)->GetName(), std::string("Large"));
    // From Small an offset of 2 reaches Large, while 1 lands on the empty slot and finds no item.
    EXPECT_FALSE(refs[0].HasItem(1));

    cLogCapture log;
    EXPECT_TRUE(sizes->OffsetEntry(refs[0].GetItemPair(), -1) == gcEnumerationEntryRef(sizes, {}));
    // Stepping before the first entry gives an empty reference silently. Stepping past the end
    // gives the same result but logs a warning, as the next lines show.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(sizes->OffsetEntry(refs[0].GetItemPair(), 2) == refs[2]);
    EXPECT_TRUE(sizes->OffsetEntry(refs[0].GetItemPair(), 3) == gcEnumerationEntryRef(sizes, {}));
    EXPECT_TRUE(log.Contains("Invalid enumeration offset [3] for enumeration [Sizes]", LOG_WARNING));
    EXPECT_TRUE(sizes->OffsetEntry(refs[0].GetItemPair(), 0x7FFFFFFF) == gcEnumerationEntryRef(sizes, {}));

    // Replacing an entry gives the slot a new serial.
    auto* again = Make<gcEnumerationEntry>(sizes);
    // The new entry has the old name, which shows that references follow the serial and not the
    // name.
    again->SetName("Small");
    sizes->m_Entries.SetAt(0, again);
    sizes->AssignEntryHandles();
    EXPECT_EQ(refs[0].GetItem(), nullptr);
    EXPECT_EQ(Text(refs[0]), "Sizes.???");

    gcEnumeration* view = Enumeration("View", {});
    // The view has no entries of its own, so the count of 3 comes from the base. A reference taken
    // from it keeps the view as owner but resolves to the base's entry object.
    view->m_hBase = sizes;
    EXPECT_EQ(view->GetNumEntries(), 3);
    gcEnumerationEntryRef large = view->GetEntry(2);
    EXPECT_EQ(large.GetOwner(), view);
    EXPECT_EQ(large.GetItem(), sizes->m_Entries[2]);
    EXPECT_EQ(Text(large), "View.Large");
    char name[16] = {};
    view->GetEntryName(2, name, sizeof(name));
    EXPECT_STREQ(name, "Large");

    gcEnumeration* loop = Enumeration("Loop", {"Only"});
    loop->m_hBase = view;
    // Closes the circle: View rests on Sizes, Sizes on Loop and Loop on View.
    sizes->m_hBase = loop;
    log.Clear();
    // Inside the loop each enumeration answers from its own entries, so View has 0 and Loop has 1.
    // View is asked twice to show that its warning is not repeated.
    EXPECT_EQ(view->GetNumEntries(), 0);
    EXPECT_EQ(loop->GetNumEntries(), 1);
    EXPECT_EQ(view->GetNumEntries(), 0);
    EXPECT_EQ(log.Count("Enumeration [View] has a cyclic base"), 1);
    EXPECT_EQ(log.Count("Enumeration [Loop] has a cyclic base"), 1);
    // Breaks the circle, so the rest of the test and the deletions do not meet it.
    sizes->m_hBase.Clear();

    // The vector already holds the references of Sizes, and new ones go to its end, so back() is
    // the entry One.
    Enumeration("", {"One"}, &refs);
    EXPECT_EQ(Text(refs.back()), "( Unnamed ).One");
}

// Selections: bounds, frame entries, script objects, offsets and the parameter text.
TEST_F(ScriptDataTest, DesiredEntriesResolveInTheRunningScript) {
    std::vector<gcEnumerationEntryRef> refs;
    gcEnumeration* sizes = Enumeration("Sizes", {"Small", "Medium", "Large"}, &refs);
    gcEnumeration* empty = Enumeration("Empty", {});
    gcDesiredEnumerationEntry desired;
    gcEnumerationEntryRef out;

    // An empty enumeration has no last entry, so the bound leaves the enumeration without an
    // entry. With Medium selected the same bound takes just the enumeration from it and gives
    // Large.
    desired.m_Selection.m_Fixed = gcEnumerationEntryRef(empty, {});
    desired.m_Selection.m_nBound = gcDesiredEnumerationEntry::BOUND_LAST;
    desired.Resolve(out);
    EXPECT_TRUE(out == gcEnumerationEntryRef(empty, {}));
    desired.m_Selection.m_Fixed = refs[1];
    desired.Resolve(out);
    EXPECT_TRUE(out == refs[2]);

    // Allocated from a pool of its own and not through Make, so the fixture does not track it and
    // the test deletes it at the end.
    cStaticMemPool other{"Entity", 0x1000, 0};
    cNamed* entity = static_cast<cNamed*>(cNewObject<gcEnumerationEntry>(&other, nullptr));
    gcEventParams params(entity, sizes);
    gcScriptFrame frame;
    // Frame entries are numbered from 1 in the selection and from 0 in the array, so
    // ENUMSEL_FRAMEENTRY2 reads index 1.
    frame.EnumEntries[1] = refs[1];
    {
        // Resolve finds parameters and frame through this context. Once the block ends, the same
        // frame selection gives an empty reference.
        gcScriptContext context(&params, &frame, nullptr);
        desired.m_Selection.m_nBound = gcDesiredEnumerationEntry::BOUND_NONE;
        desired.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_INITIATOR;
        desired.Resolve(out);
        // The initiator is not an enumeration, so nothing is selected. Participant 1 is the
        // enumeration Sizes itself, which gives a reference to it without an entry.
        EXPECT_TRUE(out == gcEnumerationEntryRef());
        desired.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_PARTICIPANT1;
        desired.Resolve(out);
        EXPECT_TRUE(out == gcEnumerationEntryRef(sizes, {}));
        desired.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY2;
        auto* offset = Make<tValConst>(&desired);
        // Offsets are cut toward zero: -0.9 becomes 0 and stays on Medium, and 1.75 becomes 1 and
        // reaches Large. Rounding would give -1 and 2 instead, which are Small and past the end.
        offset->m_fValue = -0.9f;
        desired.m_pOffset.Set(offset);
        desired.Resolve(out);
        EXPECT_TRUE(out == refs[1]);
        offset->m_fValue = 1.75f;
        desired.Resolve(out);
        EXPECT_TRUE(out == refs[2]);
        // NaN and out-of-range offsets are not undefined: NaN is 0, a huge one past the end.
        offset->m_fValue = std::nanf("");
        desired.Resolve(out);
        EXPECT_TRUE(out == refs[1]);
        offset->m_fValue = 1e30f;
        cLogCapture log;
        desired.Resolve(out);
        EXPECT_TRUE(out == gcEnumerationEntryRef(sizes, {}));
    }
    desired.Resolve(out);
    EXPECT_TRUE(out == gcEnumerationEntryRef());

    desired.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FIXED;
    desired.m_Selection.m_Fixed = refs[2];
    // The cast holds because the reference still contains the tValConst set above. The text prints
    // the selection and the offset side by side without resolving them, so it shows Large + 2
    // although that lies past the end.
    static_cast<tValConst*>(desired.m_pOffset.Get())->m_fValue = 2.0f;
    char buffer[128];
    cTextWriter text(buffer, sizeof(buffer));
    EXPECT_TRUE(desired.DescribeParam(text, true, true));
    EXPECT_STREQ(buffer, ", Enum=Sizes.Large + 2");
    desired.m_Selection.m_Fixed = gcEnumerationEntryRef(sizes, {});
    // Clears the earlier text, so the empty string checked below is not a leftover. Without a
    // selected entry nothing is written and the answer is false, even though an offset is set.
    buffer[0] = 0;
    cTextWriter none(buffer, sizeof(buffer));
    EXPECT_FALSE(desired.DescribeParam(none, true, true));
    EXPECT_STREQ(buffer, "");
    desired.m_Selection.m_nBound = gcDesiredEnumerationEntry::BOUND_FIRST;
    cTextWriter bound(buffer, sizeof(buffer));
    desired.DescribeSelection(bound);
    EXPECT_STREQ(buffer, "Sizes.???");
    // Has to happen before its pool, a local of this test, goes out of scope.
    delete entity;
}

// Records: the three enumeration versions, the entry's single version, the three desired-entry
// layouts, and the record kinds of a body, an entry reference and an optional value.
TEST_F(ScriptDataTest, RecordsOfEveryVersion) {
    const std::string path = m_dir / "enums";
    // Builds an entry record by hand, so that its version, handle and replicated byte can be
    // chosen freely. The block lasts as long as own, which ends with the lambda.
    auto entryBlock = [](cFile& file, const char* name, uint32_t handle, uint8_t replicated,
                         uint32_t version) {
        gcEnumerationEntry entry;
        entry.SetName(name);
        cWriteBlock own(file, version);
        entry.cNamed::Write(file);
        own.WriteInt(static_cast<int32_t>(handle));
        own.WriteU8(replicated);
    };
    gcEnumeration source;
    source.SetName("Source");
    WriteFile(path, [&](cFile& file) {
        // Version 1 holds the object part and the entry list, version 2 adds the flag byte and the
        // numeric count, and version 3 one more 32-bit field.
        for (uint32_t version : {1u, 2u, 3u}) {
            cWriteBlock own(file, version);
            source.cObject::Write(file);
            own.WriteU32(1);
            own.WriteInt(gcEnumerationEntry::Type()->GetTypeId());
            entryBlock(file, "One", 0x30000, version == 3 ? 1 : 0, 2);
            if (version >= 2) {
                // The replicated flag is stored in versions 2 and 3, but the entry itself is
                // replicated in version 3 alone. Reading version 2 back as not replicated shows
                // that the stored flag is not trusted.
                own.WriteU8(gcEnumeration::ENUMF_NUMERIC | gcEnumeration::ENUMF_REPLICATED);
                own.WriteU32(7);
            }
            if (version >= 3) own.WriteU32(0xFFFFFFFF);
        }
        entryBlock(file, "Old", 0x30000, 1, 1);
        for (uint32_t version : {3u, 4u, 5u}) {
            cWriteBlock own(file, version);
            if (version < 5) {
                own.WriteU32(2);
            } else {
                // The inner braces end the selection block before the outer record goes on.
                // Versions 3 and 4 have no such block: they store a 32-bit kind and put the two
                // selection fields directly into the record.
                cWriteBlock selection(file, 1);
                selection.WriteU8(3);
                selection.WriteU8(2);
                selection.WriteU32(0xFFFFFFFF);
                selection.WriteInt(0);
            }
            if (version < 5) own.WriteU32(0xFFFFFFFF), own.WriteInt(0);
            own.WriteInt(-1);
        }
    });
    // Starts before the reading, so it catches the message about the refused entry.
    cLogCapture log;
    ReadFile(path, [&](cFile& file) {
        for (uint32_t version : {1u, 2u, 3u}) {
            SCOPED_TRACE(version);
            gcEnumeration* read = Make<gcEnumeration>();
            ASSERT_TRUE(read->Read(file, &m_pool));
            EXPECT_EQ(read->m_Entries.GetSize(), 1);
            EXPECT_EQ(read->m_nNumericCount, version >= 2 ? 7u : 0u);
            EXPECT_EQ(read->IsNumeric(), version >= 2);
            // Recomputed from the entries: only version 3's entry is replicated.
            EXPECT_EQ(read->HasReplicatedEntries(), version == 3);
        }
        gcEnumerationEntry old;
        // Version 1 of an entry is refused, yet the file must then stand at the next record,
        // because the desired entries read below follow it.
        EXPECT_FALSE(old.Read(file, &m_pool));
        for (uint32_t version : {3u, 4u, 5u}) {
            gcDesiredEnumerationEntry desired;
            EXPECT_TRUE(desired.Read(file, &m_pool)) << version;
            // The older layouts store kind 2 and no bound, so the bound reads 0. Version 5 stores
            // kind 3 and bound 2.
            EXPECT_EQ(desired.m_Selection.m_nKind, version < 5 ? 2 : 3) << version;
            EXPECT_EQ(desired.m_Selection.m_nBound, version < 5 ? 0 : 2) << version;
        }
    });
    EXPECT_TRUE(log.Contains("Read failed for object of type: [gcEnumerationEntry]. FileVersion: [1/2]"));

    // A holder of a body, an entry and a value writes, reads, copies and visits them as fields.
    const std::string holderPath = m_dir / "holder";
    std::vector<gcEnumerationEntryRef> refs;
    gcEnumeration* sizes = Enumeration("Sizes", {"Small"}, &refs);
    auto* holder = Make<tDoHolder>();
    holder->m_body.Append(Make<tDoProbe>());
    holder->m_entry = refs[0];
    auto* value = Make<tValConst>(holder);
    value->m_fValue = 4.0f;
    holder->m_value.Set(value);
    WriteFile(holderPath, [&](cFile& file) { holder->Write(file); });
    auto* read = Make<tDoHolder>();
    ReadFile(holderPath, [&](cFile& file) { EXPECT_TRUE(read->Read(file, &m_pool)); });
    EXPECT_EQ(read->m_body.GetCount(), 1);
    // Nodes that were read belong to the object they were read into.
    EXPECT_EQ(read->m_body.GetAt(0)->GetOwner(), read);
    EXPECT_EQ(read->m_value.GetFloat(), 4.0f);

    auto* copy = Make<tDoHolder>();
    copy->CopyFrom(holder);
    EXPECT_TRUE(copy->m_entry == refs[0]);
    // Copying clones the body's node and the value, so each holder can be deleted on its own. The
    // entry is a reference and still names the same one.
    EXPECT_NE(copy->m_body.GetAt(0), holder->m_body.GetAt(0));
    EXPECT_NE(copy->m_value.Get(), value);
    EXPECT_EQ(copy->m_value.GetFloat(), 4.0f);
    std::vector<cBase*> seen;
    // The address of the vector travels through the integer argument, and the callback casts it
    // back.
    copy->ForEach(
        0, nullptr,
        [](cBase*, cBase* object, uintptr_t user) {
            reinterpret_cast<std::vector<cBase*>*>(user)->push_back(object);
            return true;
        },
        reinterpret_cast<uintptr_t>(&seen), 0);
    // The visit follows field order, starting with the holder itself: body node, then the
    // enumeration and the entry behind the reference, then the value.
    EXPECT_EQ(seen, (std::vector<cBase*>{copy, copy->m_body.GetAt(0), sizes, sizes->m_Entries[0],
                                         copy->m_value.Get()}));
    delete holder;
    delete read;
    delete copy;
}

// Constants and variables hold 0.0 at first and copy their cObject part and value; only the
// variable group always keeps its objects.
TEST_F(ScriptDataTest, VariablesConstantsAndTheirGroups) {
    gcConstant constant;
    gcVariable variable;
    gcExternalVariable external;
    EXPECT_EQ(constant.m_fValue, 0.0f);
    EXPECT_EQ(variable.m_fValue, 0.0f);
    EXPECT_EQ(external.m_fValue, 0.0f);
    variable.SetName("Lives");
    variable.SetValue(3.5f);
    gcVariable copy;
    copy.CopyFrom(&variable);
    EXPECT_STREQ(copy.GetName(), "Lives");
    EXPECT_EQ(copy.GetValue(), 3.5f);
    // A constant is a different type, so its 0.0 does not replace the variable's 3.5.
    copy.CopyFrom(&constant);
    EXPECT_EQ(copy.GetValue(), 3.5f);

    const std::string path = m_dir / "vars";
    WriteFile(path, [&](cFile& file) { variable.Write(file); });
    // A record written by a variable is read by an external variable, so both must keep the same
    // layout.
    ReadFile(path, [&](cFile& file) { EXPECT_TRUE(external.Read(file, &m_pool)); });
    EXPECT_STREQ(external.GetName(), "Lives");
    EXPECT_EQ(external.GetValue(), 3.5f);

    for (bool keep : {false, true}) {
        // The variable group ignores the argument: asked not to keep, it still does. The other two
        // take it as given.
        EXPECT_TRUE(gcVariableGroup(nullptr, keep).GetKeep());
        EXPECT_EQ(gcConstantGroup(nullptr, keep).GetKeep(), keep);
        EXPECT_EQ(gcExternalVariableGroup(nullptr, keep).GetKeep(), keep);
    }
    EXPECT_EQ(gcVariableGroup().GetObjectType(), gcVariable::Type());
    EXPECT_STREQ(gcConstantGroup().GetExtension(), "k");
}

// Message handlers by kind, blocked events, empty and inert scripts, and the empty script that is
// written as none.
TEST_F(ScriptDataTest, MessageHandlers) {
    std::vector<gcEnumerationEntryRef> refs;
    Enumeration("Messages", {"Use"}, &refs);
    auto* dialog = Make<gcEnumeration>();
    // Not registered, unlike the enumerations from the helper. It serves as the handler's owner,
    // and its name appears in the warning about the invalid handler.
    dialog->SetName("Dialog");
    auto* handler = Make<gcMessageHandler>(dialog);
    handler->m_Message = refs[0];
    handler->m_pScript.Set(Make<gcEvent>(handler));
    gcEventParams params;
    gcScriptFrame frame;
    float result = 8.0f;

    EXPECT_TRUE(handler->Handle(params, frame, result));
    EXPECT_EQ(result, 8.0f);
    // An empty script leaves the result alone, and Handle answers what bHandled holds: true at
    // first, false after this line.
    params.bHandled = false;
    EXPECT_FALSE(handler->Handle(params, frame, result));

    gcExpressionList& script = handler->m_pScript.Get()->GetList();
    script.Append(Make<gcDoLog>());
    // The argument tells whether log actions are overlooked: a script with nothing but a log
    // counts as empty with true and not with false.
    EXPECT_TRUE(handler->IsEmpty(true));
    EXPECT_FALSE(handler->IsEmpty(false));
    auto* give = Make<tDoReturn>();
    auto* value = Make<tValConst>(give);
    value->m_fValue = 6.0f;
    give->m_value.Set(value);
    script.Append(give);
    EXPECT_FALSE(handler->IsEmpty(true));
    frame.fTemps[0] = 1.0f;
    EXPECT_FALSE(handler->Handle(params, frame, result));
    // The returned 6 arrives as the result, while the answer of Handle is still false because
    // bHandled is.
    EXPECT_EQ(result, 6.0f);
    EXPECT_FALSE(frame.IsReturn());  // the script ran on a copy
    {
        // While a blocker is alive the script does not run, so the result keeps its 1 and is not
        // replaced by 6.
        gcEventBlocker blocker;
        result = 1.0f;
        EXPECT_FALSE(handler->Handle(params, frame, result));
        EXPECT_EQ(result, 1.0f);
    }

    auto* function = Make<gcFunction>();
    function->SetGUID(cGUID(0x600, 1));
    ASSERT_TRUE(cManager::Add(function));
    function->GetEvent().GetList().Append(Make<tDoProbe>());
    handler->m_nKind = gcMessageHandler::KIND_FUNCTION;
    handler->m_hFunction = function;
    params.bHandled = true;
    EXPECT_TRUE(handler->Handle(params, frame, result));
    // The script is still there and still returns 6, but the kind decides: the function's probe
    // ran once.
    EXPECT_EQ(ProbeRuns().size(), 1u);
    // The function is taken off the list before it is deleted here, as TearDown would otherwise
    // delete it a second time.
    m_objects.erase(std::find(m_objects.begin(), m_objects.end(), function));
    delete function;
    // The handle no longer finds the function, so the handler counts as empty. Handling then logs
    // a warning and sets the result to 0, unlike an empty script, which leaves it alone.
    EXPECT_TRUE(handler->IsEmpty(false));
    cLogCapture log;
    result = 5.0f;
    EXPECT_FALSE(handler->Handle(params, frame, result));
    EXPECT_EQ(result, 0.0f);
    EXPECT_TRUE(log.Contains("[Dialog] has invalid handler for message [Messages.Use]", LOG_WARNING));

    handler->m_nKind = gcMessageHandler::KIND_HANDLED;
    params.bHandled = false;
    EXPECT_TRUE(handler->Handle(params, frame, result));
    // This kind runs nothing and sets bHandled itself, from false to true. For the same reason it
    // never counts as empty here.
    EXPECT_TRUE(params.bHandled);
    EXPECT_FALSE(handler->IsEmpty(true));

    // An empty script is stored as none.
    handler->m_nKind = gcMessageHandler::KIND_SCRIPT;
    // The event object stays in the handler and just its list is emptied, which is the case the
    // record has to turn into no script.
    script.Clear();
    const std::string path = m_dir / "handler";
    WriteFile(path, [&](cFile& file) { handler->Write(file); });
    auto* read = Make<gcMessageHandler>();
    ReadFile(path, [&](cFile& file) { EXPECT_TRUE(read->Read(file, &m_pool)); });
    EXPECT_TRUE(read->m_pScript.IsEmpty());
    delete read;
    delete handler;
}

}  // namespace
