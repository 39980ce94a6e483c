// The records of the creature, biped, flying, vehicle, simple and stationary controllers and their
// templates: round trips of every block, the older versions read, the versions refused, copies, and
// the abstract rows that no data can make.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "ccore/cfile.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcentity/gcnpcbipedcontrollertemplate.h"
#include "gcgamecore/gcentity/gcnpcflyingcontrollertemplate.h"
#include "gcgamecore/gcentity/gcpcbipedcontrollertemplate.h"
#include "gcgamecore/gcentity/gcsimplecontrollertemplate.h"
#include "gcgamecore/gcentity/gcstationarycontrollertemplate.h"
#include "gcgamecore/gcentity/gcvehiclecontroller.h"
#include "gcgamecore/gcentity/gcvehiclecontrollertemplate.h"
#include "gcgamecore/gcscript/gamedatafixture.h"
#include "support/testasserts.h"

namespace {

// Checks binary blocks through a table: ROWS pairs each class with a way to make an object and to
// write and read that class's block alone, and the round-trip and refusal tests loop over it. Save
// runs a writer, adds a known block behind its output and hands back a path; Restore runs a reader
// on that path and then expects the known block, so a reader that stops short or runs over is
// caught even when it answers false. The remaining tests build objects by hand or through the type
// registry, to check copying, a hand-made old layout and types that have no factory.
constexpr uint32_t END_MARK = 0xC0DA;

// The vehicle classes are abstract: these stand in for the subclasses a game would add.
class tVehicleController : public gcVehicleController {
public:
    explicit tVehicleController(cBase* owner = nullptr) : gcVehicleController(owner) {}
    // Does nothing; the override is here so that the class can be instantiated for its rows and
    // for the physics check.
    void Move(cTime) override {}
};
// A template of an abstract row as a game's code might make it: it writes as its abstract class.
template <class Abstract>
class tAbstractTemplate : public Abstract {
public:
    explicit tAbstractTemplate(cBase* owner = nullptr) : Abstract(owner) {}
    // The same type for every Abstract, creature and flying included. The tests compare
    // GetControllerType only on templates made through the registry, so this answer is not
    // checked.
    const cType* GetControllerType() const override { return gcVehicleController::Type(); }
};
using tVehicleTemplate = tAbstractTemplate<gcVehicleControllerTemplate>;

// One class's block, written and read through an object of a concrete class below it.
struct Row {
    // Also the type name expected in the refusal message, and the key by which the round-trip test
    // picks the checks that fit one row only.
    const char* name;
    uint32_t version;
    // The lowest version the reader accepts; one below it must be refused, unless that would be 0.
    uint32_t oldest;
    // Makes the object in the given pool with no owner, so the test that calls it deletes it.
    std::function<cBase*(cMemPool*)> make;
    std::function<void(const cBase&, cFile&)> write;
    std::function<bool(cBase&, cFile&, cMemPool*)> read;
};

// The qualified calls Class::Write and Class::Read bypass virtual dispatch. A plain call on the
// Concrete object would run the most derived override, and the rows for its base classes would all
// test the same block. The static_cast is valid only because make returns exactly a Concrete, so
// an object must go back to the row that made it.
#define ROW(Class, Concrete, Oldest)                                                                  \
    Row {                                                                                             \
#Class, Class::VERSION, Oldest, [](cMemPool* pool) { return cNewObject<Concrete>(pool, nullptr); }, \
            [](const cBase& o, cFile& f) { static_cast<const Concrete&>(o).Class::Write(f); },          \
            [](cBase& o, cFile& f, cMemPool* p) { return static_cast<Concrete&>(o).Class::Read(f, p); } \
    }

// Several rows share a Concrete and differ in how deep a block they use: an NPC biped template
// serves the creature, biped and NPC biped rows. Three rows start at version 2, so only those have
// an older version to refuse.
const Row ROWS[] = {
    ROW(gcCreatureControllerTemplate, gcNPCBipedControllerTemplate, 2),
    ROW(gcBipedControllerTemplate, gcNPCBipedControllerTemplate, 1),
    ROW(gcNPCBipedControllerTemplate, gcNPCBipedControllerTemplate, 2),
    ROW(gcPCBipedControllerTemplate, gcPCBipedControllerTemplate, 1),
    ROW(gcFlyingControllerTemplate, gcNPCFlyingControllerTemplate, 1),
    ROW(gcNPCFlyingControllerTemplate, gcNPCFlyingControllerTemplate, 2),
    ROW(gcVehicleControllerTemplate, tVehicleTemplate, 1),
    ROW(gcSimpleControllerTemplate, gcSimpleControllerTemplate, 1),
    ROW(gcStationaryControllerTemplate, gcStationaryControllerTemplate, 1),
    ROW(gcCreatureController, gcNPCBipedController, 1),
    ROW(gcBipedController, gcNPCBipedController, 1),
    ROW(gcNPCBipedController, gcNPCBipedController, 1),
    ROW(gcPCBipedController, gcPCBipedController, 1),
    ROW(gcFlyingController, gcNPCFlyingController, 1),
    ROW(gcNPCFlyingController, gcNPCFlyingController, 1),
    ROW(gcVehicleController, tVehicleController, 1),
    ROW(gcSimpleController, gcSimpleController, 1),
    ROW(gcStationaryController, gcStationaryController, 1),
};

class ControllerRecordTest : public GameDataTest {
protected:
    // The block the writer makes, then an end mark.
    std::string Save(const std::function<void(cFile&)>& writer) {
        return SaveRaw([&](cFile& file) {
            writer(file);
            // Written as a block of its own behind the writer's output, so it can be read back
            // only if the reader left the file exactly at the end of its data.
            cWriteBlock mark(file, 1);
            mark.WriteU32(END_MARK);
            mark.End();
        });
    }
    // The reader's answer; the end mark must follow what it read.
    bool Restore(const std::string& path, const std::function<bool(cFile&)>& reader) {
        cFile file;
        EXPECT_TRUE(file.Open(path.c_str()));
        // The answer is kept until the mark has been checked, because a refused block must be
        // skipped to its end just as an accepted one is read to its end.
        const bool ok = reader(file);
        cReadBlock mark(file, 1, true);
        EXPECT_EQ(mark.ReadU32(), END_MARK);
        mark.End();
        file.Close();
        return ok;
    }
    // Distinct values in every field a block of these classes holds.
    static void Fill(cBase& object) {
        // Each cast gives null for a class the object does not derive from, so one function serves
        // every row. An NPC biped template takes the first three values, a controller only the
        // name. 0.25 is exact in binary, and the tests compare it with plain equality.
        if (auto* t = DynamicCast<gcEntityControllerTemplate>(&object)) t->m_fSpeedSmoothing = 0.25f;
        if (auto* t = DynamicCast<gcBipedControllerTemplate>(&object)) t->m_bFreeOrientation = true;
        if (auto* t = DynamicCast<gcNPCBipedControllerTemplate>(&object)) t->m_nSetting = -7;
        if (auto* t = DynamicCast<gcNPCFlyingControllerTemplate>(&object)) t->m_nSetting = 9;
        if (auto* c = DynamicCast<gcEntityController>(&object)) c->SetName("Ctl");
    }
};

TEST_F(ControllerRecordTest, EveryBlockRoundTripsItsCurrentVersion) {
    for (const Row& row : ROWS) {
        SCOPED_TRACE(row.name);
        cBase* source = row.make(&m_pool);
        Fill(*source);
        // Left unfilled on purpose: the values found in it later must have come from the file.
        cBase* read = row.make(&m_pool);
        ASSERT_TRUE(Restore(Save([&](cFile& f) { row.write(*source, f); }),
                            [&](cFile& f) { return row.read(*read, f, &m_pool); }));
        if (auto* t = DynamicCast<gcEntityControllerTemplate>(read)) {
            EXPECT_EQ(t->m_fSpeedSmoothing, 0.25f);
        }
        // The creature's block lies outside the biped's field.
        auto* biped = DynamicCast<gcBipedControllerTemplate>(read);
        if (biped && std::string(row.name) != "gcCreatureControllerTemplate") {
            EXPECT_TRUE(biped->m_bFreeOrientation);
        }
        if (auto* c = DynamicCast<gcEntityController>(read)) {
            EXPECT_STREQ(c->GetName(), "Ctl");
        }
        // The creature and biped rows read into the same concrete class, but their blocks end
        // before m_nSetting, so only the row for the class itself can expect -7.
        if (std::string(row.name) == "gcNPCBipedControllerTemplate") {
            EXPECT_EQ(static_cast<gcNPCBipedControllerTemplate*>(read)->m_nSetting, -7);
        }
        if (std::string(row.name) == "gcNPCFlyingControllerTemplate") {
            EXPECT_EQ(static_cast<gcNPCFlyingControllerTemplate*>(read)->m_nSetting, 9);
        }
        delete source;
        delete read;
    }
}

TEST_F(ControllerRecordTest, AVersionOneBipedTemplateReadsWithFixedOrientation) {
    auto* source = cNewObject<gcNPCBipedControllerTemplate>(&m_pool, nullptr);
    static_cast<gcEntityControllerTemplate*>(source)->m_fSpeedSmoothing = 0.5f;
    auto* read = static_cast<gcNPCBipedControllerTemplate*>(
        cNewObject<gcNPCBipedControllerTemplate>(&m_pool, nullptr));
    // Set to the opposite of the expected result, so that the false found below shows the reader
    // assigned the field and did not just leave it alone.
    read->m_bFreeOrientation = true;
    // A version-1 biped block: the creature block alone.
    const std::string path = Save([&](cFile& f) {
        // The outer block is made by hand with version 1, while the creature block nested in it is
        // written by its own writer at its current version. Only the biped layer is old here.
        cWriteBlock block(f, 1);
        static_cast<gcNPCBipedControllerTemplate*>(source)->gcCreatureControllerTemplate::Write(f);
        block.End();
    });
    ASSERT_TRUE(Restore(path, [&](cFile& f) { return read->gcBipedControllerTemplate::Read(f, &m_pool); }));
    EXPECT_FALSE(read->m_bFreeOrientation);
    // Shows that the nested creature block was still read, and not skipped along with the missing
    // field.
    EXPECT_EQ(read->m_fSpeedSmoothing, 0.5f);
    delete source;
    delete read;
}

TEST_F(ControllerRecordTest, OtherVersionsAreRefusedAndTheFileGoesOn) {
    for (const Row& row : ROWS) {
        // One version just below the accepted range and one just above it. With oldest 2 the first
        // is 1 and the message ends in [1/2]; with oldest 1 it is 0, which is skipped. The 18 rows
        // thus give 21 refused reads.
        for (uint32_t version : {row.oldest - 1, row.version + 1}) {
            if (version == 0) continue;
            const std::string text = "Read failed for object of type: [" + std::string(row.name) +
                                     "]. FileVersion: [" + std::to_string(version) + "/" +
                                     std::to_string(row.oldest) + "]";
            SCOPED_TRACE(text);
            const std::string path = Save([&](cFile& f) {
                cWriteBlock block(f, version);
                // Two words of filler give the refused block a body. A reader that gave up without
                // skipping them would leave the file inside the block, and the end mark in Restore
                // would not match.
                block.WriteU32(1);
                block.WriteU32(2);
                block.End();
            });
            cBase* object = row.make(&m_pool);
            cLogCapture log;
            EXPECT_FALSE(Restore(path, [&](cFile& f) { return row.read(*object, f, &m_pool); }));
            // Exactly one message: the refusal is reported for the row's own class, and not a
            // second time.
            EXPECT_EQ(log.Count(text), 1);
            delete object;
        }
    }
}

TEST_F(ControllerRecordTest, CopiesTakeTheBaseFieldsThenTheirOwn) {
    auto* source = static_cast<gcNPCBipedControllerTemplate*>(
        cNewObject<gcNPCBipedControllerTemplate>(&m_pool, nullptr));
    Fill(*source);
    // Fill does not touch this field, so it gets its values here; three different components would
    // show a mix-up in the one compared below.
    source->m_turnSmoothing = mVector3(0.1f, 0.2f, 0.3f);
    auto* copy = static_cast<gcNPCBipedControllerTemplate*>(
        cNewObject<gcNPCBipedControllerTemplate>(&m_pool, nullptr));
    copy->CopyFrom(source);
    EXPECT_EQ(copy->m_fSpeedSmoothing, 0.25f);
    EXPECT_EQ(copy->m_turnSmoothing.y, 0.2f);
    EXPECT_TRUE(copy->m_bFreeOrientation);
    EXPECT_EQ(copy->m_nSetting, -7);
    // Compared with the source and not with a fixed number, so the test holds whatever flags the
    // class sets.
    EXPECT_EQ(copy->GetTemplateFlags(), source->GetTemplateFlags());

    auto* flier = static_cast<gcNPCFlyingControllerTemplate*>(
        cNewObject<gcNPCFlyingControllerTemplate>(&m_pool, nullptr));
    Fill(*flier);
    auto* flierCopy = static_cast<gcNPCFlyingControllerTemplate*>(
        cNewObject<gcNPCFlyingControllerTemplate>(&m_pool, nullptr));
    flierCopy->CopyFrom(flier);
    EXPECT_EQ(flierCopy->m_nSetting, 9);
    EXPECT_EQ(flierCopy->m_fSpeedSmoothing, 0.25f);

    auto* controller = static_cast<gcPCBipedController*>(cNewObject<gcPCBipedController>(&m_pool, nullptr));
    controller->SetTemplate(source);
    controller->SetName("Walker");
    controller->SetVerticalSpeed(-3.0f);
    controller->SetVerticalRootMotionScale(0.5f);
    auto* controllerCopy =
        static_cast<gcPCBipedController*>(cNewObject<gcPCBipedController>(&m_pool, nullptr));
    controllerCopy->CopyFrom(controller);
    EXPECT_STREQ(controllerCopy->GetName(), "Walker");
    // The copy points to the very same template object, not to a clone of it.
    EXPECT_EQ(controllerCopy->GetTemplate(), source);
    EXPECT_EQ(controllerCopy->GetVerticalSpeed(), -3.0f);
    EXPECT_EQ(controllerCopy->GetVerticalRootMotionScale(), 0.5f);
    // Both controllers go before source, the template they still point to, so neither is left
    // holding a pointer to a deleted object.
    for (cBase* object : {static_cast<cBase*>(controllerCopy), static_cast<cBase*>(controller),
                          static_cast<cBase*>(flierCopy), static_cast<cBase*>(flier),
                          static_cast<cBase*>(copy), static_cast<cBase*>(source)})
        delete object;
}

TEST_F(ControllerRecordTest, ConcreteTemplatesMakeTheirPairAndAbstractRowsNothing) {
    const struct {
        int id;
        int controller;  // 0: abstract
        bool volumeEvents;
    } pairs[] = {{256, 257, true}, {188, 189, true}, {430, 431, true}, {243, 244, true}, {258, 259, false}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.id);
        // Made by type id through the registry and not with cNewObject, so the id and the factory
        // registered for it are tested too.
        cBase* made = cType::Find(p.id)->New(&m_pool, nullptr);
        auto* t = DynamicCast<gcEntityControllerTemplate>(made);
        ASSERT_NE(t, nullptr);
        // The address must be a multiple of 16, so the pool has to honour that alignment when the
        // registry makes the object.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(made) % 16, 0u);
        EXPECT_EQ(t->GetControllerType(), cType::Find(p.controller));
        // Masks out the one flag and turns it into a bool, so other flags do not matter. Of the
        // five pairs only 258 is expected to lack it.
        EXPECT_EQ((t->GetTemplateFlags() & gcEntityControllerTemplate::CTF_VOLUME_EVENTS) != 0,
                  p.volumeEvents);
        cBase* controller = cType::Find(p.controller)->New(&m_pool, nullptr);
        EXPECT_NE(DynamicCast<gcEntityController>(controller), nullptr);
        delete controller;
        delete made;
    }
    for (int id : {184, 185, 186, 187, 428, 429, 571, 572}) {
        SCOPED_TRACE(id);
        // A dummy that is never dereferenced. Starting from a value other than null, the check
        // below proves that New came back after the assert and returned null.
        cBase* made = reinterpret_cast<cBase*>(1);
        EXPECT_ASSERTS(made = cType::Find(id)->New(&m_pool, nullptr), "m_pNewFunc != NULL");
        EXPECT_EQ(made, nullptr);
    }
    tVehicleController vehicle;
    EXPECT_TRUE(vehicle.IsPhysicsDriven());
}

// Data that lists a template of an abstract row cannot make it: that slot of the entity template
// stays empty and the controllers after it are read.
TEST_F(ControllerRecordTest, AnAbstractTemplateListedInDataLeavesItsSlotEmpty) {
    const struct {
        const char* name;
        std::function<cBase*(cMemPool*, cBase*)> make;
    } rows[] = {
        {"creature",
         [](cMemPool* p, cBase* o) {
             return cNewObject<tAbstractTemplate<gcCreatureControllerTemplate>>(p, o);
         }},
        {"biped", [](cMemPool* p,
                     cBase* o) { return cNewObject<tAbstractTemplate<gcBipedControllerTemplate>>(p, o); }},
        {"flying", [](cMemPool* p,
                      cBase* o) { return cNewObject<tAbstractTemplate<gcFlyingControllerTemplate>>(p, o); }},
        {"vehicle",
         [](cMemPool* p, cBase* o) {
             return cNewObject<tAbstractTemplate<gcVehicleControllerTemplate>>(p, o);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* written = static_cast<gcEntityTemplate*>(cNewObject<gcEntityTemplate>(&m_pool, nullptr));
        written->SetName("Listed");
        auto* simple = static_cast<gcEntityControllerTemplate*>(
            cNewObject<gcSimpleControllerTemplate>(&m_pool, written));
        simple->m_fSpeedSmoothing = 0.75f;
        // The abstract template goes in first and the simple one after it. Should the reader lose
        // its place on the entry it cannot make, the simple template behind it would come out
        // wrong.
        written->m_ControllerTemplates.Add(
            static_cast<gcEntityControllerTemplate*>(row.make(&m_pool, written)));
        written->m_ControllerTemplates.Add(simple);
        const std::string path = Save([&](cFile& f) { written->Write(f); });
        auto* read = static_cast<gcEntityTemplate*>(cNewObject<gcEntityTemplate>(&m_pool, nullptr));
        // The reader asks the registry whether the type can be made before it asks for one.
        Restore(path, [&](cFile& f) { return read->Read(f, &m_pool); });
        // Stops the test on a wrong size, since both slots are indexed below. The failed entry
        // must still count: two written, two read.
        ASSERT_EQ(read->m_ControllerTemplates.GetSize(), 2);
        EXPECT_EQ(read->m_ControllerTemplates[0], nullptr);
        auto* after = DynamicCast<gcSimpleControllerTemplate>(read->m_ControllerTemplates[1]);
        ASSERT_NE(after, nullptr);
        // 0.75 was set on the simple template alone, so it shows that this slot was read from its
        // own data.
        EXPECT_EQ(after->m_fSpeedSmoothing, 0.75f);
        // The listed controller templates get no delete of their own here; the written ones were
        // made with the entity template as their owner.
        delete read;
        delete written;
    }
}

}  // namespace
