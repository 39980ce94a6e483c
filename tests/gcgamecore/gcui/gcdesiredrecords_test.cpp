// The records of the desired entities, templates, cameras, strings, dialogs, widgets and event
// parameter blocks: their type rows, round trips, and refused versions that leave the file
// readable after the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ccore/cwriteblock.h"
#include "desiredtestkit.h"
#include "gcgamecore/gcentity/gcdesiredcamera.h"
#include "gcgamecore/gcentity/gcdesiredentitytemplate.h"
#include "gcgamecore/gcentity/gcdesiredeventparams.h"
#include "gcgamecore/gcscript/gcdesiredstring.h"
#include "gcgamecore/gcui/gcdesireduidialog.h"
#include "gcgamecore/gcui/gcdesireduiwidget.h"
#include "support/typetablecheck.h"

namespace {

using DesiredRecordsTest = DesiredTest;

// Checks the saved records of seven selection classes through one table that pairs each type with
// its current version and refusal report. For each row an object is made by its type, filled by
// Populate, saved, loaded into a second object and compared by ExpectPopulated. Records with a
// wrong version are then written by hand and must be refused without disturbing the block that
// follows. Two further tests cover the entity helper's nested block and the walk over owned and
// named objects. A class added to the table also needs a branch in Populate and in
// ExpectPopulated, or its contents go unchecked.
struct tRecordCase {
    cType* type;
    uint32_t version;
    const char* refused;  // the report for version + 1
};

// The row with a null type ends the table, and callers loop until they meet it. The second number
// in a report is the oldest version the class reads: gcDesiredEventParams writes 5 but still reads
// 1, so its row says 6/1.
const tRecordCase* Cases() {
    // Being local, the table is built on the first call, so the Type() calls run inside a test and
    // not during static initialisation.
    static const tRecordCase s_cases[] = {
        {gcDesiredEntity::Type(), 3, "[gcDesiredEntity]. FileVersion: [4/3]"},
        {gcDesiredEntityTemplate::Type(), 2, "[gcDesiredEntityTemplate]. FileVersion: [3/2]"},
        {gcDesiredCamera::Type(), 1, "[gcDesiredCamera]. FileVersion: [2/1]"},
        {gcDesiredString::Type(), 1, "[gcDesiredString]. FileVersion: [2/1]"},
        {gcDesiredUIDialog::Type(), 1, "[gcDesiredUIDialog]. FileVersion: [2/1]"},
        {gcDesiredUIWidget::Type(), 1, "[gcDesiredUIWidget]. FileVersion: [2/1]"},
        {gcDesiredEventParams::Type(), 5, "[gcDesiredEventParams]. FileVersion: [6/1]"},
        {nullptr, 0, nullptr},
    };
    return s_cases;
}

TEST(DesiredRecordTypes, StartupRegistersTheRows) {
    for (int id : {166, 301, 339, 365, 422, 489, 533}) {
        SCOPED_TRACE(id);
        ASSERT_NE(cType::Get(id), nullptr);
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

// Fills each class with something of every part its record holds.
void Populate(cBase* object, cMemPool* pool) {
    // Callers hold only a cBase, so the class is found by trying each cast. An object that matches
    // no branch stays as it was made.
    if (auto* entity = DynamicCast<gcDesiredEntity>(object)) {
        // The values are the kind, the two relations and the fixed handle, in that order. The
        // negative relation shows that the sign survives the record's narrow integers.
        entity->m_Helper = {gcDesiredEntityHelper::KIND_PLAYERTEMP4, -3, 2, {}};
        entity->m_Relation.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY2;
    } else if (auto* entityTemplate = DynamicCast<gcDesiredEntityTemplate>(object)) {
        entityTemplate->m_Helper.m_nKind = 11;
        // The nested entity is owned by the object being filled. ExpectPopulated later checks that
        // the loaded one belongs to the loaded object.
        entityTemplate->m_pEntity.Set(
            static_cast<gcDesiredEntity*>(cNewObject<gcDesiredEntity>(pool, object)));
    } else if (auto* camera = DynamicCast<gcDesiredCamera>(object)) {
        camera->m_nCamera = -5;
        camera->m_Entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_MAP;
    } else if (auto* string = DynamicCast<gcDesiredString>(object)) {
        string->m_Helper.m_nKind = 9;
        string->m_pOffset.Set(static_cast<gcValue*>(cNewObject<tValConst>(pool, object)));
    } else if (auto* dialog = DynamicCast<gcDesiredUIDialog>(object)) {
        dialog->m_Helper.m_nKind = gcDesiredObjectHelper::KIND_INITIATOR;
    } else if (auto* widget = DynamicCast<gcDesiredUIWidget>(object)) {
        widget->m_Helper.m_nKind = gcDesiredUIWidgetHelper::KIND_MOUSEOVER;
    } else if (auto* params = DynamicCast<gcDesiredEventParams>(object)) {
        // Slots other than the first are used, so a reader that packed the filled slots together
        // would be noticed.
        params->m_apParticipants[2].Set(
            static_cast<gcDesiredEntity*>(cNewObject<gcDesiredEntity>(pool, object)));
        params->m_apParams[3].Set(static_cast<gcValue*>(cNewObject<tValConst>(pool, object)));
    }
}

// What a round trip must keep of Populate's values.
void ExpectPopulated(const cBase* object) {
    if (auto* entity = DynamicCast<gcDesiredEntity>(object)) {
        EXPECT_EQ(entity->m_Helper.m_nKind, gcDesiredEntityHelper::KIND_PLAYERTEMP4);
        EXPECT_EQ(entity->m_Helper.m_nRelation1, -3);
        EXPECT_EQ(entity->m_Helper.m_nRelation2, 2);
        EXPECT_EQ(entity->m_Relation.m_Selection.m_nKind, gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY2);
    } else if (auto* entityTemplate = DynamicCast<gcDesiredEntityTemplate>(object)) {
        EXPECT_EQ(entityTemplate->m_Helper.m_nKind, 11);
        // A failed assertion leaves only this function; the calling test goes on with its next
        // step.
        ASSERT_NE(entityTemplate->m_pEntity.Get(), nullptr);
        // The owner has to be the object that was read, not the one that was saved.
        EXPECT_EQ(entityTemplate->m_pEntity.Get()->GetOwner(), object);
    } else if (auto* camera = DynamicCast<gcDesiredCamera>(object)) {
        EXPECT_EQ(camera->m_nCamera, -5);
        EXPECT_EQ(camera->m_Entity.m_Helper.m_nKind, gcDesiredEntityHelper::KIND_MAP);
    } else if (auto* string = DynamicCast<gcDesiredString>(object)) {
        EXPECT_EQ(string->m_Helper.m_nKind, 9);
        EXPECT_NE(string->m_pOffset.Get(), nullptr);
    } else if (auto* dialog = DynamicCast<gcDesiredUIDialog>(object)) {
        EXPECT_EQ(dialog->m_Helper.m_nKind, gcDesiredObjectHelper::KIND_INITIATOR);
    } else if (auto* widget = DynamicCast<gcDesiredUIWidget>(object)) {
        EXPECT_EQ(widget->m_Helper.m_nKind, gcDesiredUIWidgetHelper::KIND_MOUSEOVER);
    } else if (auto* params = DynamicCast<gcDesiredEventParams>(object)) {
        EXPECT_NE(params->m_apParticipants[2].Get(), nullptr);
        EXPECT_EQ(params->m_apParticipants[0].Get(), nullptr);
        EXPECT_NE(params->m_apParams[3].Get(), nullptr);
    }
}

TEST_F(DesiredRecordsTest, RoundTripsKeepEveryPartAndOtherVersionsAreRefused) {
    for (const tRecordCase* c = Cases(); c->type; ++c) {
        SCOPED_TRACE(c->type->GetTypeName());
        cBase* object = c->type->New(&m_pool, nullptr);
        ASSERT_NE(object, nullptr);
        Populate(object, &m_pool);
        const std::string path = Save(*object);
        {
            cFile file;
            ASSERT_TRUE(file.Open(path.c_str()));
            // Looks at the version stamped in the file before any class reads it, so a wrong
            // number is not hidden by a reader that accepts several.
            cReadBlock block(file, 99, false);
            EXPECT_EQ(block.GetVersion(), c->version);
            block.Skip();
            block.End();
        }
        cBase* read = c->type->New(&m_pool, nullptr);
        EXPECT_TRUE(Load(*read, path));
        ExpectPopulated(read);
        delete read;
        delete object;

        // One version on, and version 0: refused with the oldest version shown; the next block reads.
        for (uint32_t version : {c->version + 1, 0u}) {
            const std::string bad = SaveRaw([&](cFile& file) {
                // The outer block has the wrong version and a body of one filler value. The block
                // after it is valid and serves as the marker for where reading resumes.
                cWriteBlock block(file, version);
                block << uint32_t(0xDEAD);
                block.End();
                cWriteBlock next(file, 1);
                next << uint32_t(42);
                next.End();
            });
            cFile file;
            ASSERT_TRUE(file.Open(bad.c_str()));
            // A new object for each version, so that nothing from an earlier refusal carries over.
            cBase* refused = c->type->New(&m_pool, nullptr);
            cLogCapture log;
            EXPECT_FALSE(refused->Read(file, &m_pool)) << version;
            // The table holds the report for the version that is one too high. For version 0 only
            // the refusal and the file position are checked.
            if (version) {
                EXPECT_TRUE(log.Contains(std::string("Read failed for object of type: ") + c->refused));
            }
            cReadBlock next(file, 1, true);
            EXPECT_EQ(next.ReadU32(), 42u);
            next.End();
            delete refused;
        }
    }
}

// The entity helper's block is read field by field whatever version it carries.
TEST_F(DesiredRecordsTest, TheEntityHelperReadsAnyVersion) {
    auto* source = Make<gcDesiredEntity>();
    const std::string path = SaveRaw([&](cFile& file) {
        // The outer block keeps the entity's current version 3; only the helper's block inside it
        // carries an unknown one, 9.
        cWriteBlock block(file, 3);
        // The qualified call writes just the base class's part. A virtual call would put a whole
        // entity record in here.
        source->gcDesiredObject::Write(file);
        cWriteBlock helper(file, 9);
        // The order has to match the reader: kind, first relation, second relation, handle. Kind
        // 13 comes back as KIND_PLAYERTEMP1.
        helper << int8_t(13) << int8_t(1) << int8_t(2) << cHandle();
        helper.End();
        // The relation follows the helper's block, so End must come first or it would be written
        // inside the helper.
        block << source->m_Relation;
        block.End();
    });
    auto* read = Make<gcDesiredEntity>();
    ASSERT_TRUE(Load(*read, path));
    EXPECT_EQ(read->m_Helper.m_nKind, gcDesiredEntityHelper::KIND_PLAYERTEMP1);
    EXPECT_EQ(read->m_Helper.m_nRelation1, 1);
    EXPECT_EQ(read->m_Helper.m_nRelation2, 2);
    delete read;
    delete source;
}

// Visiting reaches every object a record owns or names, the block itself first.
TEST_F(DesiredRecordsTest, VisitsReachWhatTheSelectionsOwnAndName) {
    gcEntity* fixed = MakeEntity("Fixed");
    gcStringTable* table = MakeTable(77, "Lines");
    auto* block = Make<gcDesiredEventParams>();
    auto* participant = Make<gcDesiredEntity>(block);
    // The entity is only named through the handle and not owned by the participant, yet the walk
    // must reach it.
    participant->m_Helper = {gcDesiredEntityHelper::KIND_FIXED, 0, 0, fixed};
    const gcEnumerationEntryRef entry = MakeEntry("Holds");
    // An entry is not visited itself; the enumeration that owns it is what the walk should report.
    participant->m_Relation.m_Selection.m_Fixed = entry;
    block->m_apParticipants[1].Set(participant);
    auto* string = Make<tStringConst>(block);
    block->m_pString.Set(string);
    auto* param = Make<tValConst>(block);
    block->m_apParams[2].Set(param);
    auto* desiredString = Make<gcDesiredString>();
    // The pair is empty, but the reference still names its table, and that is enough for the table
    // to be visited.
    desiredString->m_Helper.m_String = gcStringRef(table, gcStringTable::StringPair());
    auto* templateSelection = Make<gcDesiredEntityTemplate>();
    templateSelection->m_pEntity.Set(Make<gcDesiredEntity>(templateSelection));
    auto* camera = Make<gcDesiredCamera>();
    camera->m_Entity.m_Helper = {gcDesiredEntityHelper::KIND_FIXED, 0, 0, fixed};
    // Each list names objects that must turn up somewhere in the walk. Further objects and a
    // different order are accepted, except that the root comes first.
    const struct {
        cBase* root;
        std::vector<cBase*> reached;
    } cases[] = {
        {block, {participant, fixed, entry.GetOwner(), string, param}},
        {desiredString, {table}},
        {templateSelection, {templateSelection->m_pEntity.Get()}},
        {camera, {&camera->m_Entity, fixed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root->GetType()->GetTypeName());
        std::vector<cBase*> seen;
        c.root->ForEach(
            0, nullptr,
            [](cBase*, cBase* object, uintptr_t user) {
                // The callback captures nothing, so the vector travels as an integer in the user
                // argument and is cast back here. It outlives the ForEach call.
                reinterpret_cast<std::vector<cBase*>*>(user)->push_back(object);
                return true;
            },
            reinterpret_cast<uintptr_t>(&seen), 0);
        // Has to stop the test on an empty list, because front() on an empty vector is undefined.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), c.root);
        for (cBase* object : c.reached) EXPECT_NE(std::find(seen.begin(), seen.end(), object), seen.end());
    }
    // Only the four roots are deleted by hand, and only after the loop, since the lists point at
    // objects they own.
    for (cBase* object : std::vector<cBase*>{block, desiredString, templateSelection, camera}) delete object;
}

}  // namespace
