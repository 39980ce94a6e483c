// Biped controller templates and configs: the records of every version, the mask an old config
// moves, failures, and the values from files that are kept usable.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ccore/cdynamiccast.h"
#include "ccore/cnewobject.h"
#include "common/logcapture.h"
#include "common/pooledobjects.h"
#include "common/recordfile.h"
#include "eengine/ephysics/ebipedcontroller.h"
#include "eengine/ephysics/ebipedcontrollerconfig.h"
#include "eengine/ephysics/ebipedcontrollertemplate.h"
#include "support/testasserts.h"

namespace {

// Lays records out by hand, field by field, because the classes' own Write gives one layout and
// the tests need older ones too. Objects that are read into come from the fixture's pool.
class BipedRecords : public cRecordFileTest {
protected:
    // A config block by hand: the name, the mask of versions 2 and 3, the mass from version 3.
    void WriteConfig(uint32_t version, uint32_t mask, float mass) {
        WriteFile("config.obj", [&](cFile& f) {
            cWriteBlock block(f, version);
            // This object only supplies the base part. The qualified call to the base class's
            // Write leaves out the biped fields, which then follow by hand in the layout of the
            // chosen version: the mask alone for 2, mask and mass for 3, the mass alone for 4.
            eBipedControllerConfig base;
            base.SetConfigName("Body");
            base.ePhysicsControllerConfig::Write(f);
            if (version <= 3) block.WriteU32(mask);
            if (version >= 3) block.WriteFloat(mass);
            block.End();
        });
    }
    void WriteTemplate(uint32_t version, float gravityScale, float maxSlope) {
        // Both floats have the same size, so a reader that swapped them would still succeed. Tests
        // must therefore pass different values for the two to notice a wrong order.
        WriteFile("template.obj", [&](cFile& f) {
            cWriteBlock block(f, version);
            eBipedControllerTemplate base;
            base.ePhysicsControllerTemplate::Write(f);
            block.WriteFloat(gravityScale);
            block.WriteFloat(maxSlope);
            block.End();
        });
    }

    // The pool belongs to the base class, so it exists before this member and outlives it.
    cPooledObjects m_objects{m_pool};
};

// Mass 1 without a mass; the mask goes into a template still at 1 and not into one at 2.
TEST_F(BipedRecords, ConfigVersionsReadTheirFieldsAndMoveTheMask) {
    struct Case {
        uint32_t version, templateMask, expectedMask;
        float mass;
    } cases[] = {{2, 1, 5, 1.0f}, {2, 2, 2, 1.0f}, {3, 1, 5, 3.0f}, {4, 1, 1, 3.0f}};
    for (const Case& c : cases) {
        // Every case passes mass 3, but version 2 doesn't store it, so the config must keep its
        // default of 1.
        WriteConfig(c.version, 5, 3.0f);
        auto* owner = m_objects.New<eBipedControllerTemplate>();
        owner->SetCollisionMask(c.templateMask);
        // The owner given here is the template that receives an old config's mask during the read.
        // With file mask 5, a template at 1 ends at 5 and a template at 2 keeps 2; version 4
        // stores no mask, so there 1 stays 1.
        auto* config = m_objects.New<eBipedControllerConfig>(owner);
        ASSERT_TRUE(ReadFile("config.obj", *config)) << c.version;
        EXPECT_EQ(config->m_fMass, c.mass) << c.version;
        EXPECT_EQ(config->GetConfigName(), cName("Body")) << c.version;
        EXPECT_EQ(owner->GetCollisionMask(), c.expectedMask) << c.version << " " << c.templateMask;
    }
    // Without an owner the old mask has nowhere to go. That asserts, yet the read as a whole still
    // succeeds.
    WriteConfig(2, 5, 1.0f);
    auto* orphan = m_objects.New<eBipedControllerConfig>();
    // Assigned inside the macro's statement, so that the result can be checked once the assertion
    // has been caught.
    bool read = false;
    EXPECT_ASSERTS(read = ReadFile("config.obj", *orphan),
                   "m_pOwner->IsA( ePhysicsControllerTemplate::Type( ) )");
    EXPECT_TRUE(read);
}

// Versions 3 and 4 read the same fields, gravity scale first; file values that would break the
// movement are clamped with a warning.
TEST_F(BipedRecords, TemplateVersionsReadTheSameFieldsAndClampBadValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Slopes are held within 0 to 90 and gravity scales within -100 to 100, so 120 becomes 90 and
    // -250 becomes -100. A NaN slope can't be clamped and falls back to 50, an infinite scale to
    // 1. A negative scale within the range, such as -3, is valid and stays. Where the warning is
    // null, only the values are compared.
    struct Case {
        uint32_t version;
        float gravityScale, maxSlope, expectedScale, expectedSlope;
        const char* warning;
    } cases[] = {
        {3, 2.0f, 35.0f, 2.0f, 35.0f, nullptr},
        {4, 2.0f, 35.0f, 2.0f, 35.0f, nullptr},
        {4, 1.0f, nan, 1.0f, 50.0f, "Biped controller template has maximum slope nan: using 50"},
        {4, 1.0f, 120.0f, 1.0f, 90.0f, "Biped controller template has maximum slope 120: using 90"},
        {4, 1.0f, -5.0f, 1.0f, 0.0f, "Biped controller template has maximum slope -5: using 0"},
        {4, inf, 50.0f, 1.0f, 50.0f, "Biped controller template has gravity scale inf: using 1"},
        {4, -3.0f, 50.0f, -3.0f, 50.0f, nullptr},
        {4, 6e28f, 50.0f, 100.0f, 50.0f, "Biped controller template has gravity scale 6e+28: using 100"},
        {4, -250.0f, 50.0f, -100.0f, 50.0f, "Biped controller template has gravity scale -250: using -100"},
    };
    for (const Case& c : cases) {
        WriteTemplate(c.version, c.gravityScale, c.maxSlope);
        // Made anew for each case, so a warning found in it comes from this case's read and not
        // from an earlier one.
        cLogCapture log;
        auto* read = m_objects.New<eBipedControllerTemplate>();
        ASSERT_TRUE(ReadFile("template.obj", *read)) << c.version;
        EXPECT_EQ(read->m_fGravityScale, c.expectedScale) << c.version;
        EXPECT_EQ(read->m_fMaxSlope, c.expectedSlope) << c.version;
        if (c.warning) {
            EXPECT_TRUE(log.Contains(c.warning)) << c.warning;
        }
        EXPECT_EQ(read->GetControllerType(), eBipedController::Type());
    }
}

// Writes and reads with the classes' own methods, so it checks that the two agree with each other,
// while the tests with handmade blocks pin the layout itself.
TEST_F(BipedRecords, EveryClassRoundTrips) {
    auto* source = m_objects.New<eBipedControllerTemplate>();
    source->m_fGravityScale = 0.5f;
    source->m_fMaxSlope = 42.0f;
    source->SetCollisionMask(9);
    // The template is passed as the config's owner and also gets the config in its list; these are
    // two separate steps, and the list is what the size check after the read looks at.
    auto* config = static_cast<eBipedControllerConfig*>(cNewObject<eBipedControllerConfig>(&m_pool, source));
    config->SetConfigName("Feet");
    config->m_fMass = 70.0f;
    source->config.Add(config);
    WriteFile("template.obj", [&](cFile& f) { source->Write(f); });
    auto* read = m_objects.New<eBipedControllerTemplate>();
    ASSERT_TRUE(ReadFile("template.obj", *read));
    EXPECT_EQ(read->m_fGravityScale, 0.5f);
    EXPECT_EQ(read->m_fMaxSlope, 42.0f);
    EXPECT_EQ(read->GetCollisionMask(), 9u);
    ASSERT_EQ(read->config.GetSize(), 1);
    // The list is typed by a base class, so the cast shows that the read created the biped config
    // and not just some physics config.
    const auto* readConfig = DynamicCast<eBipedControllerConfig>(read->config.GetAt(0));
    ASSERT_NE(readConfig, nullptr);
    EXPECT_EQ(readConfig->m_fMass, 70.0f);
    EXPECT_EQ(readConfig->GetConfigName(), cName("Feet"));
    // Copies carry the same settings; the controller's record is the base record alone.
    auto* copy = m_objects.New<eBipedControllerTemplate>();
    copy->CopyFrom(read);
    EXPECT_EQ(copy->m_fMaxSlope, 42.0f);
    EXPECT_EQ(copy->m_fGravityScale, 0.5f);
    auto* controller = m_objects.New<eBipedController>();
    WriteFile("controller.obj", [&](cFile& f) { controller->Write(f); });
    EXPECT_TRUE(ReadFile("controller.obj", *m_objects.New<eBipedController>()));
}

TEST_F(BipedRecords, VersionsOutsideTheRangesFail) {
    // Each version lies just outside an accepted range: configs read 2 to 4 and templates 3 to 4.
    // The second number in the message doesn't depend on which end was missed: config versions 1
    // and 5 both report [x/2].
    struct Case {
        cBase* object;
        uint32_t version;
        const char* message;
    } cases[] = {
        {m_objects.New<eBipedControllerConfig>(), 1, "[eBipedControllerConfig]. FileVersion: [1/2]"},
        {m_objects.New<eBipedControllerConfig>(), 5, "[eBipedControllerConfig]. FileVersion: [5/2]"},
        {m_objects.New<eBipedControllerTemplate>(), 2, "[eBipedControllerTemplate]. FileVersion: [2/3]"},
        {m_objects.New<eBipedControllerTemplate>(), 5, "[eBipedControllerTemplate]. FileVersion: [5/3]"},
        {m_objects.New<eBipedController>(), 2, "[eBipedController]. FileVersion: [2/1]"},
    };
    for (const Case& c : cases) {
        WriteFile("bad.obj", [&](cFile& f) {
            cWriteBlock block(f, c.version);
            // The body is a single zero word, so a false result alone could also come from bad
            // content; the logged message shows that the version was the reason.
            block.WriteU32(0);
            block.End();
        });
        cLogCapture log;
        EXPECT_FALSE(ReadFile("bad.obj", *c.object)) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
    }
}

// A mass that is not positive and finite makes the biped immovable to the solver.
TEST_F(BipedRecords, OnlyAPositiveFiniteMassHasAnInverse) {
    eBipedControllerConfig config;
    for (float mass : {2.0f, 0.0f, -1.0f, std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN()}) {
        config.m_fMass = mass;
        // Mass 2 gives 0.5. A plain division would give infinity for 0, -1 for -1 and NaN for NaN,
        // so these have to be caught before dividing.
        EXPECT_EQ(config.GetInverseMass(), mass == 2.0f ? 0.5f : 0.0f) << mass;
    }
}

}  // namespace
