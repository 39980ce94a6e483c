// The records of attacks, attack sets and partial controllers with their templates: round trips of
// the current versions, the attack's older version, and the versions refused.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "ccore/cfile.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "gcgamecore/gcentity/gcentityattack.h"
#include "gcgamecore/gcentity/gcentityattackhelper.h"
#include "gcgamecore/gcentity/gcentityattackset.h"
#include "gcgamecore/gcentity/gclookatcontroller.h"
#include "gcgamecore/gcentity/gclookatcontrollertemplate.h"
#include "gcgamecore/gcentity/gcpartialbodycontroller.h"
#include "gcgamecore/gcentity/gcpartialbodycontrollertemplate.h"
#include "gcgamecore/gcscript/gamedatafixture.h"

namespace {

// Saves attacks, attack sets and partial controllers with their templates through their own Write,
// reads them into fresh objects, and compares the bytes of a second save and chosen fields. The
// fixture puts a trailer block behind each record and reads it back after the record, accepted or
// refused, so a Read that stops at the wrong place shows up at once. Other cases write the blocks
// by hand, to get the attack's version 5 and versions that must be refused with a logged message.
constexpr uint32_t ATTACK_RECORD_TRAILER = 0x7A11E5;

class AttackPartialRecordTest : public GameDataTest {
protected:
    // What fields writes, then a trailer block.
    std::string SaveWith(const std::function<void(cFile&)>& fields, const char* name) {
        // The record and the trailer are written in one callback, so the trailer lands directly
        // behind whatever the fields wrote, in the same file.
        return SaveRaw(
            [&](cFile& file) {
                fields(file);
                cWriteBlock trailer(file, 1);
                trailer.WriteU32(ATTACK_RECORD_TRAILER);
                trailer.End();
            },
            name);
    }
    std::string SaveObject(const cBase& object, const char* name) {
        return SaveWith([&](cFile& file) { object.Write(file); }, name);
    }
    // The record's answer; the trailer must follow whatever it says.
    bool LoadObject(cBase& object, const std::string& path) {
        cFile file;
        EXPECT_TRUE(file.Open(path.c_str()));
        // The answer is kept instead of returned at once, because the trailer check below must run
        // after a refusal too: Read has to leave the file just past its own block in both cases.
        const bool ok = object.Read(file, &m_pool);
        cReadBlock trailer(file, 1, true);
        EXPECT_EQ(trailer.ReadU32(), ATTACK_RECORD_TRAILER);
        trailer.End();
        file.Close();
        return ok;
    }
    // Binary mode keeps newline translation from altering the bytes that are compared.
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // For objects made without a parent: the pointer deletes them when the test ends. Children
    // made with a parent are handed to that parent's arrays as raw pointers instead.
    template <class T>
    std::unique_ptr<T> Own() {
        return std::unique_ptr<T>(Make<T>());
    }
};

// Each class's record read back writes the same bytes; a few fields are checked by value too.
TEST_F(AttackPartialRecordTest, EveryClassRoundTripsItsCurrentVersion) {
    gcEnumeration* names = MakeEnumeration(3, 0x71, "Moves");
    // The look-at template's handle is compared with this very pointer after loading, so the
    // machine must still be alive when the record is read.
    gcStateMachine* machine = MakeMachine(0x72, "Brain");

    auto attack = Own<gcEntityAttack>();
    // Start and end differ, so a reader that swapped them would fail the check for 90 below.
    attack->m_tHitStart = cTime(30);
    attack->m_tHitEnd = cTime(90);
    attack->m_CollisionMask = eCollisionMask(0x30);
    attack->m_bQueryOptionOff = true;
    attack->m_bTouchSurfaces = true;
    attack->m_SurfaceEntry.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY1;
    // Two radii make the order visible: index 1 must come back as 0.5, not 0.25.
    for (float radius : {0.25f, 0.5f}) {
        auto* sphere = Make<gcEntityAttackHelper>(attack.get());
        sphere->m_nodeName = cName("Hand");
        sphere->m_fRadius = radius;
        sphere->m_bSearchAttached = true;
        attack->m_HitSpheres.Add(sphere);
    }
    auto set = Own<gcEntityAttackSet>();
    set->m_hNames = names;
    // Three slots with just the middle one filled: the record has to carry empty slots as well, so
    // slot 0 reads back null and slot 1 does not.
    set->SetSize(3);
    set->m_Elements.SetAt(1, Make<gcEntityAttack>(set.get()));

    auto lookAtTemplate = Own<gcLookAtControllerTemplate>();
    lookAtTemplate->m_Name = names->GetEntry(2);
    lookAtTemplate->m_hStateMachine = machine;
    lookAtTemplate->m_nLookAtIndex = 3;
    auto bodyTemplate = Own<gcPartialBodyControllerTemplate>();
    // A negative slot shows that the sign survives the record.
    bodyTemplate->m_nChannelSlot = -2;
    bodyTemplate->m_AnimationSets.Add(Make<gcEntityAnimationConfigSet>(bodyTemplate.get()));
    bodyTemplate->m_AttackSets.Add(Make<gcEntityAttackSet>(bodyTemplate.get()));
    bodyTemplate->m_AttackSets[0]->m_hNames = names;
    bodyTemplate->m_AttackSets[0]->SetSize(3);
    auto partial = Own<gcPartialEntityController>();
    auto lookAt = Own<gcLookAtController>();
    auto body = Own<gcPartialBodyController>();

    // Read fills an object that already exists, so each filled object is paired with a maker for
    // an empty one of the same class. The helper is the attack's second sphere, written here as a
    // record of its own.
    const struct {
        const char* what;
        cBase* object;
        std::function<cBase*()> make;
    } cases[] = {
        {"attack", attack.get(), [this] { return Make<gcEntityAttack>(); }},
        {"helper", attack->m_HitSpheres[1], [this] { return Make<gcEntityAttackHelper>(); }},
        {"set", set.get(), [this] { return Make<gcEntityAttackSet>(); }},
        {"look-at template", lookAtTemplate.get(), [this] { return Make<gcLookAtControllerTemplate>(); }},
        {"body template", bodyTemplate.get(), [this] { return Make<gcPartialBodyControllerTemplate>(); }},
        {"partial", partial.get(), [this] { return Make<gcPartialEntityController>(); }},
        {"look-at", lookAt.get(), [this] { return Make<gcLookAtController>(); }},
        {"body", body.get(), [this] { return Make<gcPartialBodyController>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = SaveObject(*c.object, "first");
        std::unique_ptr<cBase> read(c.make());
        ASSERT_TRUE(LoadObject(*read, path));
        // Saving the copy again covers each field that Write puts out: one that was read wrongly
        // changes the second file. A field that both Write and Read left out would not show here,
        // which is why some values are checked below.
        EXPECT_EQ(Bytes(SaveObject(*read, "again")), Bytes(path));
        // The controllers were saved just as they were made, with no field set, so equal bytes are
        // all there is to check.
        if (read->IsA(gcPartialEntityController::Type())) continue;
        if (auto* copy = DynamicCast<gcEntityAttack>(read.get())) {
            EXPECT_EQ(copy->m_tHitEnd.GetTicks(), 90);
            EXPECT_EQ(copy->m_CollisionMask.Get(), 0x30u);
            EXPECT_TRUE(copy->m_bQueryOptionOff);
            ASSERT_EQ(copy->m_HitSpheres.GetSize(), 2);
            EXPECT_EQ(copy->m_HitSpheres[1]->m_fRadius, 0.5f);
            EXPECT_STREQ(copy->m_HitSpheres[1]->m_nodeName.c_str(), "Hand");
        }
        if (auto* copy = DynamicCast<gcEntityAttackSet>(read.get())) {
            ASSERT_EQ(copy->GetSize(), 3);
            EXPECT_NE(copy->GetAt(1), nullptr);
            EXPECT_EQ(copy->GetAt(0), nullptr);
        }
        if (auto* copy = DynamicCast<gcLookAtControllerTemplate>(read.get())) {
            EXPECT_EQ(copy->m_nLookAtIndex, 3);
            EXPECT_EQ(copy->m_Name, lookAtTemplate->m_Name);
            EXPECT_EQ(copy->m_hStateMachine.Get(), machine);
        }
        if (auto* copy = DynamicCast<gcPartialBodyControllerTemplate>(read.get())) {
            EXPECT_EQ(copy->m_nChannelSlot, -2);
            EXPECT_EQ(copy->m_AnimationSets.GetSize(), 1);
            ASSERT_EQ(copy->m_AttackSets.GetSize(), 1);
            EXPECT_EQ(copy->m_AttackSets[0]->GetSize(), 3);
        }
    }
}

TEST_F(AttackPartialRecordTest, AVersionFiveAttackKeepsTheDefaultsOfTheSurfaceFields) {
    gcEntityAttack source;
    source.m_tHitStart = cTime(12);
    source.m_CollisionMask = eCollisionMask(0x44);
    const std::string path = SaveWith(
        [&](cFile& file) {
            // Version 5 ends with the collision mask. The query option, the touch flag and the
            // surface entry have no bytes here, so Read must leave them at their defaults.
            cWriteBlock block(file, 5);
            // The block is open on the same file, so these nested writes fall between the block's
            // own values, and the order of the calls is the order of the bytes.
            source.m_Animation.Write(file);
            block << uint32_t(12) << uint32_t(48) << uint32_t(0);
            source.m_OnHit.Write(file);
            block << int32_t(0x44);
            block.End();
        },
        "five");
    auto read = Own<gcEntityAttack>();
    ASSERT_TRUE(LoadObject(*read, path));
    EXPECT_EQ(read->m_tHitStart.GetTicks(), 12);
    EXPECT_EQ(read->m_tHitEnd.GetTicks(), 48);
    EXPECT_EQ(read->m_CollisionMask.Get(), 0x44u);
    EXPECT_FALSE(read->m_bQueryOptionOff);
    EXPECT_FALSE(read->m_bTouchSurfaces);
    EXPECT_FALSE(read->m_SurfaceEntry.CanSelect());
}

// More spheres than an attack uses are kept but said once when read.
TEST_F(AttackPartialRecordTest, AnAttackWithMoreThanEightSpheresIsReportedOnce) {
    auto attack = Own<gcEntityAttack>();
    for (int i = 0; i < 10; ++i) attack->m_HitSpheres.Add(Make<gcEntityAttackHelper>(attack.get()));
    const std::string path = SaveObject(*attack, "ten");
    auto read = Own<gcEntityAttack>();
    // The capture starts after the save, so the count covers the messages of the read alone.
    cLogCapture log;
    ASSERT_TRUE(LoadObject(*read, path));
    EXPECT_EQ(log.Count("has [10] hit spheres; only the first [8] are used."), 1);
    // The limit applies to use and not to storage: ten spheres are in the record, and eight count
    // as used.
    EXPECT_EQ(read->GetNumUsedSpheres(), gcEntityAttack::MAX_HIT_SPHERES);
}

TEST_F(AttackPartialRecordTest, VersionsOutsideTheRangesAreRefusedAndTheFileGoesOn) {
    using Make_t = std::function<cBase*()>;
    const Make_t attack = [this] { return Make<gcEntityAttack>(); };
    const Make_t helper = [this] { return Make<gcEntityAttackHelper>(); };
    const Make_t set = [this] { return Make<gcEntityAttackSet>(); };
    const Make_t lookAtTemplate = [this] { return Make<gcLookAtControllerTemplate>(); };
    const Make_t bodyTemplate = [this] { return Make<gcPartialBodyControllerTemplate>(); };
    const Make_t partial = [this] { return Make<gcPartialEntityController>(); };
    const Make_t lookAt = [this] { return Make<gcLookAtController>(); };
    const Make_t body = [this] { return Make<gcPartialBodyController>(); };
    // Versions 4 and 7 lie outside the attack's range, while the version 5 of the test above still
    // reads. Both refusals name 5 as the second number.
    const struct {
        Make_t make;
        uint32_t version;
        uint32_t inner;  // a base block of this version inside a current outer one; 0 for none
        const char* text;
    } cases[] = {
        {attack, 4, 0, "[gcEntityAttack]. FileVersion: [4/5]"},
        {attack, 7, 0, "[gcEntityAttack]. FileVersion: [7/5]"},
        {helper, 1, 0, "[gcEntityAttackHelper]. FileVersion: [1/2]"},
        {helper, 3, 0, "[gcEntityAttackHelper]. FileVersion: [3/2]"},
        {set, 2, 0, "[gcEntityAttackSet]. FileVersion: [2/1]"},
        {lookAtTemplate, 2, 0, "[gcLookAtControllerTemplate]. FileVersion: [2/1]"},
        {lookAtTemplate, 1, 3, "[gcPartialEntityControllerTemplate]. FileVersion: [3/2]"},
        {lookAtTemplate, 1, 1, "[gcPartialEntityControllerTemplate]. FileVersion: [1/2]"},
        {bodyTemplate, 2, 0, "[gcPartialBodyControllerTemplate]. FileVersion: [2/3]"},
        {bodyTemplate, 4, 0, "[gcPartialBodyControllerTemplate]. FileVersion: [4/3]"},
        {partial, 2, 0, "[gcPartialEntityController]. FileVersion: [2/1]"},
        {lookAt, 2, 0, "[gcLookAtController]. FileVersion: [2/1]"},
        {body, 2, 0, "[gcPartialBodyController]. FileVersion: [2/1]"},
        {body, 1, 2, "[gcPartialEntityController]. FileVersion: [2/1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = SaveWith(
            [&](cFile& file) {
                cWriteBlock block(file, c.version);
                // For a case with an inner version the outer one is current, so the refusal must
                // come from the base block. With {body, 1, 2} the outer 1 passes and the message
                // names gcPartialEntityController with [2/1].
                if (c.inner) {
                    cWriteBlock inner(file, c.inner);
                    inner << uint32_t(1) << uint32_t(2);
                    inner.End();
                }
                // Filler that a refusing Read has no use for. It must still be skipped, or
                // LoadObject would find these words where it expects the trailer.
                block << uint32_t(1) << uint32_t(2);
                block.End();
            },
            "bad");
        std::unique_ptr<cBase> object(c.make());
        cLogCapture log;
        EXPECT_FALSE(LoadObject(*object, path));
        // Exactly one message: a refusal by the base block must not be logged a second time by the
        // derived class.
        EXPECT_EQ(log.Count(std::string("Read failed for object of type: ") + c.text), 1);
    }
}

}  // namespace
