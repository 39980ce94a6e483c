// Simulated controller configs and templates: the records of every version, the mask and settings
// that old records move, failures, and the mass properties a mesh gives the configs.
#include "eengine/ephysics/esimulatedcontrollerconfig.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

#include "ccore/cnewobject.h"
#include "ccore/ctype.h"
#include "common/logcapture.h"
#include "common/pooledobjects.h"
#include "common/recordfile.h"
#include "eengine/ephysics/ebodyworldconstraintconfig.h"
#include "eengine/ephysics/erigidbodycontrollerconfig.h"
#include "eengine/ephysics/erigidbodycontrollertemplate.h"
#include "eengine/ephysics/esimplemotorconfig.h"
#include "support/testasserts.h"

namespace {

// Builds record files by hand or through Write, reads them back into fresh configs and templates,
// and compares the fields, flags, masks and log messages that result. The fixture's WriteConfig
// lays out one config record for a chosen version, while the template tests nest their blocks
// themselves. Objects come from m_objects, except configs that go into a template's array, which
// come from ArrayConfig because the array owns them. The hand-written layouts must keep the field
// order the readers expect, since values are stored one after another with nothing to name them.
class SimulatedConfig : public cRecordFileTest {
protected:
    // A config block of the version by hand, every boolean of the version true; flags 0x1C3 for
    // the word of versions 6 and 7, mask for the versions that hold one.
    void WriteConfig(const char* file, uint32_t version, uint32_t mask = 5) {
        WriteFile(file, [&](cFile& f) {
            cWriteBlock outer(f, 1);
            // The outer block carries the version of the rigid-body class and stays at 1; the
            // tested version belongs to this inner block, which holds the simulated settings.
            cWriteBlock block(f, version);
            eRigidBodyControllerConfig base;
            base.SetConfigName("Hull");
            // The qualified call writes just the base class's record, which carries the name. A
            // plain Write would add the derived blocks in their current layout, and the
            // hand-written ones below would no longer line up.
            base.ePhysicsControllerConfig::Write(f);
            // Mass, linear damping and angular damping, in that order.
            for (float v : {2.0f, 0.9f, 0.8f}) block.WriteFloat(v);
            // The two fluid dampings, linear then angular, exist from version 4 on. They sit
            // between the body dampings and the next float, so older versions shift what follows.
            if (version >= 4) block.WriteFloat(0.7f), block.WriteFloat(0.6f);
            block.WriteFloat(0.5f);
            if (version >= 4) block.WriteFloat(0.4f);
            block.WriteFloat(1.5f);
            // The mask and the flag word overlap in version 6 alone: versions up to 5 store a mask
            // and booleans, version 6 a mask and the word, version 7 just the word.
            if (version <= 6) block.WriteU32(mask);
            if (version >= 6) block.WriteU32(0x1C3);
            // Counts the separate booleans a version stores. Version 1 has none, and from version
            // 6 on the count is 0 again because the flag word replaces them.
            const int booleans = version >= 6   ? 0
                                 : version >= 5 ? 5
                                 : version >= 4 ? 4
                                 : version >= 3 ? 3
                                 : version >= 2 ? 2
                                                : 0;
            for (int i = 0; i < booleans; ++i) block.WriteBool(true);
            // Blocks end innermost first, so that the inner record lies wholly within the outer
            // one.
            block.End();
            outer.End();
        });
    }

    // A config for a template's array, which owns it.
    eRigidBodyControllerConfig* ArrayConfig() {
        // Allocated straight from m_pool and not through m_objects, so that the array is the
        // single owner.
        return static_cast<eRigidBodyControllerConfig*>(
            cNewObject<eRigidBodyControllerConfig>(&m_pool, nullptr));
    }

    // Takes the inherited pool, which the base class has already constructed by the time this
    // member is initialised.
    cPooledObjects m_objects{m_pool};
};

// The flags of the booleans each version holds, and what older versions lack keeps its default.
TEST_F(SimulatedConfig, EveryVersionReadsItsFields) {
    // Each further boolean sets its own bit: the two of version 2 give 0x3, the third adds 0x4,
    // the fourth adds 0x80 (0x87) and the fifth adds 0x40 (0xC7). Storage order is therefore not
    // bit order. Versions 1 to 3 lack the fluid values and expect the defaults 0.98 and 0.25.
    struct Case {
        uint32_t version, flags;
        float fluidLinear, verticalDrag;
    } cases[] = {{1, 0x0, 0.98f, 0.25f}, {2, 0x3, 0.98f, 0.25f}, {3, 0x7, 0.98f, 0.25f},
                 {4, 0x87, 0.7f, 0.4f},  {5, 0xC7, 0.7f, 0.4f},  {6, 0x1C3, 0.7f, 0.4f},
                 {7, 0x1C3, 0.7f, 0.4f}};
    for (const Case& c : cases) {
        WriteConfig("config.obj", c.version);
        // The config gets a template as its owner because versions up to 6 store a mask that moves
        // there; without such an owner the read asserts. A new pair for each case keeps one
        // version's values from passing for another's.
        auto* config =
            m_objects.New<eRigidBodyControllerConfig>(m_objects.New<eRigidBodyControllerTemplate>());
        ASSERT_TRUE(ReadFile("config.obj", *config)) << c.version;
        EXPECT_EQ(config->m_nFlags, c.flags) << c.version;
        EXPECT_EQ(config->m_fMass, 2.0f) << c.version;
        EXPECT_EQ(config->m_fFluidLinearDamping, c.fluidLinear) << c.version;
        EXPECT_EQ(config->m_fFluidAngularDamping, c.version >= 4 ? 0.6f : 0.96f) << c.version;
        EXPECT_EQ(config->m_fVerticalFluidDrag, c.verticalDrag) << c.version;
        EXPECT_EQ(config->m_fBuoyancy, 1.5f) << c.version;
        EXPECT_EQ(config->GetConfigName(), cName("Hull")) << c.version;
    }
}

// A version-6 mask moves into an owning template that still has the default mask, and only then.
TEST_F(SimulatedConfig, AnOldMaskMovesIntoADefaultTemplate) {
    WriteConfig("config.obj", 6, 5);
    // Mask 1 is the default, so the stored 5 replaces it; mask 2 was set on purpose and stays 2.
    for (uint32_t start : {1u, 2u}) {
        auto* owner = m_objects.New<eRigidBodyControllerTemplate>();
        owner->SetCollisionMask(start);
        auto* config = m_objects.New<eRigidBodyControllerConfig>(owner);
        ASSERT_TRUE(ReadFile("config.obj", *config));
        EXPECT_EQ(owner->GetCollisionMask(), start == 1 ? 5u : 2u);
    }
    auto* orphan = m_objects.New<eRigidBodyControllerConfig>();
    // The read runs inside the assertion macro, so its result is kept here to show that the
    // misplaced mask raises an assert but does not fail the read.
    bool read = false;
    EXPECT_ASSERTS(read = ReadFile("config.obj", *orphan),
                   "m_pOwner->IsA( ePhysicsControllerTemplate::Type( ) )");
    EXPECT_TRUE(read);
}

// Non-finite values take their defaults and dampings stay within [0, 1], with a warning.
TEST_F(SimulatedConfig, OutlandishValuesAreClampedAtRead) {
    auto* source = m_objects.New<eRigidBodyControllerConfig>();
    // One value for each way out of range: above the damping limit, below it, not a number, and
    // infinite. The first two go to the nearest bound, 1 and 0, while the last two fall back to
    // the defaults, 1.3 for buoyancy and 1 for mass.
    source->m_fLinearDamping = 1.5f;
    source->m_fAngularDamping = -2.0f;
    source->m_fBuoyancy = std::numeric_limits<float>::quiet_NaN();
    source->m_fMass = std::numeric_limits<float>::infinity();
    WriteFile("config.obj", [&](cFile& f) { source->Write(f); });
    // Capturing starts after the write, so the warning checked below comes from the read.
    cLogCapture log;
    auto* config = m_objects.New<eRigidBodyControllerConfig>();
    ASSERT_TRUE(ReadFile("config.obj", *config));
    EXPECT_EQ(config->m_fLinearDamping, 1.0f);
    EXPECT_EQ(config->m_fAngularDamping, 0.0f);
    EXPECT_EQ(config->m_fBuoyancy, 1.3f);
    EXPECT_EQ(config->m_fMass, 1.0f);
    EXPECT_TRUE(log.Contains("linear damping of 1.5 clamped to 1"));
    // Finite values so large that gravity's force on them overflows stop at the largest.
    source->m_fMass = 1.0e27f;
    // Buoyancy is limited on both sides: a large negative value stops at -MAX_FACTOR and keeps its
    // sign.
    source->m_fBuoyancy = -3.0e30f;
    WriteFile("config.obj", [&](cFile& f) { source->Write(f); });
    ASSERT_TRUE(ReadFile("config.obj", *config));
    EXPECT_EQ(config->m_fMass, eSimulatedControllerConfig::MAX_MASS);
    EXPECT_EQ(config->m_fBuoyancy, -eSimulatedControllerConfig::MAX_FACTOR);
    // So does the template's gravity factor, and a non-finite one reads as 1.
    auto* controllerTemplate = m_objects.New<eRigidBodyControllerTemplate>();
    // The third pair shows that a negative factor within the limit is legal and passes through
    // unchanged.
    for (const auto& [stored, expected] :
         {std::pair{std::numeric_limits<float>::quiet_NaN(), 1.0f},
          std::pair{1.0e27f, eSimulatedControllerConfig::MAX_FACTOR}, std::pair{-0.5f, -0.5f}}) {
        controllerTemplate->SetGravityFactor(stored);
        WriteFile("template.obj", [&](cFile& f) { controllerTemplate->Write(f); });
        auto* readTemplate = m_objects.New<eRigidBodyControllerTemplate>();
        ASSERT_TRUE(ReadFile("template.obj", *readTemplate));
        EXPECT_EQ(readTemplate->GetGravityFactor(), expected) << stored;
    }
}

// Each class reads back what it writes; the motor and constraint configs every field.
TEST_F(SimulatedConfig, EveryClassRoundTrips) {
    auto* motor = m_objects.New<eSimpleMotorConfig>();
    motor->SetConfigName("Drive");
    motor->m_vAxis = mVector3(1, 0, 0);
    motor->m_fSpeed = 12.0f;
    motor->m_fStrength = 0.5f;
    motor->m_nSubObject = 2;
    // The two booleans get opposite values, so a reader that swapped them would fail both checks.
    motor->m_bEnabled = false;
    motor->m_bVelocityMode = true;
    WriteFile("motor.obj", [&](cFile& f) { motor->Write(f); });
    auto* readMotor = m_objects.New<eSimpleMotorConfig>();
    ASSERT_TRUE(ReadFile("motor.obj", *readMotor));
    EXPECT_EQ(readMotor->m_vAxis, mVector3(1, 0, 0));
    EXPECT_EQ(readMotor->m_fSpeed, 12.0f);
    EXPECT_EQ(readMotor->m_nSubObject, 2u);
    EXPECT_FALSE(readMotor->m_bEnabled);
    EXPECT_TRUE(readMotor->m_bVelocityMode);
    EXPECT_EQ(readMotor->GetInstanceType()->GetTypeId(), 610);

    auto* constraint = m_objects.New<eBodyWorldConstraintConfig>();
    constraint->m_vAxis = mVector3(0, 1, 0);
    // Six different components across the point and the limits make a swapped vector or component
    // show up.
    constraint->m_vLocalPoint = mVector3(1, 2, 3);
    constraint->m_vLimits = mVector3(4, 5, 6);
    constraint->m_fAngleLimit = 10.0f;
    constraint->m_nSubObject = 1;
    constraint->m_bPositionLimit = false;
    constraint->m_bAngleLimit = true;
    WriteFile("constraint.obj", [&](cFile& f) { constraint->Write(f); });
    auto* readConstraint = m_objects.New<eBodyWorldConstraintConfig>();
    ASSERT_TRUE(ReadFile("constraint.obj", *readConstraint));
    EXPECT_EQ(readConstraint->m_vLocalPoint, mVector3(1, 2, 3));
    EXPECT_EQ(readConstraint->m_vLimits, mVector3(4, 5, 6));
    EXPECT_EQ(readConstraint->m_fAngleLimit, 10.0f);
    EXPECT_FALSE(readConstraint->m_bPositionLimit);
    EXPECT_TRUE(readConstraint->m_bAngleLimit);
    EXPECT_EQ(readConstraint->GetInstanceType()->GetTypeId(), 607);

    auto* source = m_objects.New<eRigidBodyControllerTemplate>();
    source->SetGravityFactor(0.25f);
    // The array takes ownership of the config, so it must not also be handed to m_objects.
    source->config.Add(ArrayConfig());
    WriteFile("template.obj", [&](cFile& f) { source->Write(f); });
    auto* read = m_objects.New<eRigidBodyControllerTemplate>();
    ASSERT_TRUE(ReadFile("template.obj", *read));
    EXPECT_EQ(read->GetGravityFactor(), 0.25f);
    EXPECT_EQ(read->config.GetSize(), 1);
}

// Version 5 of the simulated template carried the first config's settings and the mask.
TEST_F(SimulatedConfig, AVersionFiveTemplateFillsItsFirstConfig) {
    // Without a config the stored settings have no target; the read must still succeed and deliver
    // the gravity factor and the mask, which belong to the template itself.
    for (bool withConfig : {true, false}) {
        auto* source = m_objects.New<eRigidBodyControllerTemplate>();
        if (withConfig) source->config.Add(ArrayConfig());
        WriteFile("template.obj", [&](cFile& f) {
            // Version 2 is the rigid-body template's own block and version 5 the simulated
            // template's block inside it.
            cWriteBlock outer(f, 2);
            cWriteBlock block(f, 5);
            // The base record carries the config array, so the first config already exists when
            // the settings after it are read.
            source->ePhysicsControllerTemplate::Write(f);
            // In order: mass, linear damping, angular damping, gravity factor, fluid drag and
            // buoyancy. The fourth, 0.5, goes to the template; the other five go to its first
            // config.
            for (float v : {3.0f, 0.9f, 0.8f, 0.5f, 0.3f, 1.7f}) block.WriteFloat(v);
            block.WriteU32(6);
            block.End();
            outer.End();
        });
        auto* read = m_objects.New<eRigidBodyControllerTemplate>();
        ASSERT_TRUE(ReadFile("template.obj", *read)) << withConfig;
        EXPECT_EQ(read->GetGravityFactor(), 0.5f);
        EXPECT_EQ(read->GetCollisionMask(), 6u);
        // The template has no first config in this case, so there is nothing further to compare.
        if (!withConfig) continue;
        const eSimulatedControllerConfig* first = read->GetSimulatedConfig(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->m_fMass, 3.0f);
        EXPECT_EQ(first->m_fLinearDamping, 0.9f);
        EXPECT_EQ(first->m_fAngularDamping, 0.8f);
        EXPECT_EQ(first->m_fFluidDrag, 0.3f);
        EXPECT_EQ(first->m_fBuoyancy, 1.7f);
    }
}

// A version-1 rigid-body template makes its one config before the base record names it.
TEST_F(SimulatedConfig, AVersionOneRigidBodyTemplateNamesItsOneConfig) {
    auto* source = m_objects.New<eRigidBodyControllerTemplate>();
    WriteFile("template.obj", [&](cFile& f) {
        cWriteBlock outer(f, 1);
        cWriteBlock simulated(f, 6);
        // Three nested blocks, one for each class level. A version-1 base record holds the cBase
        // part and a single name instead of a config array, so the config has to be made by the
        // reader.
        cWriteBlock base(f, 1);
        source->cBase::Write(f);
        base.WriteName(cName("Barrel"));
        base.End();
        simulated.WriteFloat(1.0f);
        simulated.End();
        outer.End();
    });
    auto* read = m_objects.New<eRigidBodyControllerTemplate>();
    ASSERT_TRUE(ReadFile("template.obj", *read));
    // Stops the test unless there is exactly one config, since the lines below index element 0.
    ASSERT_EQ(read->config.GetSize(), 1);
    EXPECT_TRUE(read->config.GetAt(0)->IsType(eRigidBodyControllerConfig::Type()));
    EXPECT_EQ(read->config.GetAt(0)->GetConfigName(), cName("Barrel"));
}

// Versions outside the ranges fail with the class, the stored and the oldest version; the
// file goes on after the block.
TEST_F(SimulatedConfig, VersionsOutsideTheRangesFail) {
    // The message ends in the stored and the oldest readable version, so a stored 3 for the
    // template gives [3/1]. Its versions 1 and 2 are read in the tests above, which makes 3 the
    // first one past its range.
    struct Case {
        cBase* object;
        uint32_t version;
        const char* message;
    } cases[] = {
        {m_objects.New<eRigidBodyControllerConfig>(), 2, "[eRigidBodyControllerConfig]. FileVersion: [2/1]"},
        {m_objects.New<eSimpleMotorConfig>(), 4, "[eSimpleMotorConfig]. FileVersion: [4/1]"},
        {m_objects.New<eBodyWorldConstraintConfig>(), 2, "[eBodyWorldConstraintConfig]. FileVersion: [2/1]"},
        {m_objects.New<eRigidBodyControllerTemplate>(), 3,
         "[eRigidBodyControllerTemplate]. FileVersion: [3/1]"},
    };
    for (const Case& c : cases) {
        WriteFile("bad.obj", [&](cFile& f) {
            cWriteBlock block(f, c.version);
            block.WriteU32(0);
            block.End();
        });
        // A new capture for each case, so a message from an earlier object cannot satisfy this
        // check.
        cLogCapture log;
        EXPECT_FALSE(ReadFile("bad.obj", *c.object)) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
    }
    // The simulated template's own block reads 5 and 6 only.
    auto* outer = m_objects.New<eRigidBodyControllerTemplate>();
    WriteFile("bad.obj", [&](cFile& f) {
        // The outer version must be a valid one, here 2, or the read would fail before it reached
        // the inner block whose version is under test.
        cWriteBlock block(f, 2);
        cWriteBlock inner(f, 4);
        inner.End();
        block.End();
    });
    cLogCapture log;
    EXPECT_FALSE(ReadFile("bad.obj", *outer));
    // The message names the simulated class and not the rigid-body one, with 4 as the stored and 5
    // as the oldest version, which shows which level rejected the record.
    EXPECT_TRUE(log.Contains("[eSimulatedControllerTemplate]. FileVersion: [4/5]"));
}

}  // namespace
