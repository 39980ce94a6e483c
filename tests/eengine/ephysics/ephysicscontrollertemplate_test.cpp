// Physics controller templates and configs: making a model's controller from a template, the
// records of every version, and deep copies.
#include "eengine/ephysics/ephysicscontrollertemplate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ccore/cclass.h"
#include "ccore/cnewobject.h"
#include "ccore/crecord.h"
#include "common/logcapture.h"
#include "common/pooledobjects.h"
#include "common/recordfile.h"
#include "common/testtypeids.h"
#include "eengine/ephysics/ephysicscontroller.h"
#include "mmath/mmatrix4.h"

namespace {

// Counts what happens to it; every pure operation is neutral.
class TestCountingController : public ePhysicsController {
public:
    // Type, GetType, Read and Write are only declared in this class; their bodies come from the
    // class macro below it. The test config classes follow the same pattern.
    static cType* Type();
    explicit TestCountingController(cBase* owner = nullptr) : ePhysicsController(owner) {}
    // Counting in the destructor lets a test see a deletion after the object is gone, without
    // touching the dead pointer.
    ~TestCountingController() override { ++s_nDeleted; }
    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase*) override {}
    // Counts per object, so a test can tell a controller that was kept and initialized again (2)
    // from a newly made one (1).
    void Initialize(cMemPool*, bool) override { ++m_nInitialized; }
    void AddToPhysics(eDynamicModel*) override {}
    void RemoveFromPhysics(eDynamicModel*) override {}
    // The only query here that fills its output. GetVelocity, GetTransform and the others leave
    // the caller's variables untouched, so these must not be read after a call.
    void GetModelTransform(mMatrix4& out, eDynamicModel*) override { out = mMatrix4::Identity(); }
    float GetBaseOffset() override { return 0; }
    void GetVelocity(int, mVector3&, mVector3&) override {}
    void GetPointVelocity(int, const mVector3&, mVector3&) override {}
    void GetInverseMass(int, float&, mVector3&) override {}
    void GetTransform(int, mMatrix4&) override {}
    void GetPosition(int, mVector3&) override {}
    void SetPosition(int, const mVector3&) override {}
    void AddVelocity(int, const mVector3&, const mVector3&) override {}
    void AddForceAndTorque(int, const mVector3&, const mVector3&) override {}
    void AddImpulseAtPoint(int, const mVector3&, const mVector3&) override {}
    void AddForceAtPoint(int, const mVector3&, const mVector3&) override {}

    int m_nInitialized = 0;
    // Shared by all objects and never reset, so its value carries over from one test to the next.
    // Tests must save it first and compare against the saved value.
    static inline int s_nDeleted = 0;

private:
    struct Record;
};
// The NOCOPY form goes with the empty CopyFrom written in the class. The configs below declare
// CopyFrom without a body and use cCLASS, which has to supply it.
cCLASS_NOCOPY(TestCountingController, "Test Counting Controller", TESTTYPE_CONTROLLER,
              cRecord<TestCountingController, ePhysicsController, 1, 1>);

class TestControllerConfig : public ePhysicsControllerConfig {
public:
    static cType* Type();
    explicit TestControllerConfig(cBase* owner = nullptr) : ePhysicsControllerConfig(owner) {}
    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};
cCLASS(TestControllerConfig, "Test Controller Config", TESTTYPE_CONTROLLERCONFIG,
       cRecord<TestControllerConfig, ePhysicsControllerConfig, 1, 1>);

class TestConstraintConfig : public ePhysicsConstraintConfig {
public:
    static cType* Type();
    explicit TestConstraintConfig(cBase* owner = nullptr) : ePhysicsConstraintConfig(owner) {}
    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    // Null is enough because these tests only store, read and copy configs and never make a
    // constraint from one.
    cType* GetInstanceType() const override { return nullptr; }

private:
    struct Record;
};
cCLASS(TestConstraintConfig, "Test Constraint Config", TESTTYPE_CONSTRAINTCONFIG,
       cRecord<TestConstraintConfig, ePhysicsConstraintConfig, 1, 1>);

class TestMotorConfig : public ePhysicsMotorConfig {
public:
    static cType* Type();
    explicit TestMotorConfig(cBase* owner = nullptr) : ePhysicsMotorConfig(owner) {}
    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    cType* GetInstanceType() const override { return nullptr; }

private:
    struct Record;
};
cCLASS(TestMotorConfig, "Test Motor Config", TESTTYPE_MOTORCONFIG,
       cRecord<TestMotorConfig, ePhysicsMotorConfig, 1, 1>);

// A template whose controller class the test chooses.
class TestTemplate : public ePhysicsControllerTemplate {
public:
    // The class declares no Type or GetType of its own, so it reports itself as
    // ePhysicsControllerTemplate. That is the name the expected log messages contain.
    explicit TestTemplate(cBase* owner = nullptr) : ePhysicsControllerTemplate(owner) {}
    void CopyFrom(const cBase* source) override { ePhysicsControllerTemplate::CopyFrom(source); }
    void SetMesh(const cHandleT<eDynamicMesh>& mesh) override { hMesh = mesh; }
    cType* GetControllerType() const override { return m_pControllerType; }

    // Public so that a test can swap in an unsuitable class before calling CreateController.
    cType* m_pControllerType = TestCountingController::Type();
};

class PhysicsControllerTemplate : public cRecordFileTest {
protected:
    // The test classes register through their start-up hooks, as the start-up list runs them.
    PhysicsControllerTemplate() {
        // googletest builds a new fixture for each test, so these hooks run again before every
        // test in the process and must tolerate being repeated.
        cStartupClass_TestCountingController();
        cStartupClass_TestControllerConfig();
        cStartupClass_TestConstraintConfig();
        cStartupClass_TestMotorConfig();
    }
    // Owned by the array it is added to.
    template <class T>
    T* NewConfig(const char* name) {
        // Created without an owner. Until the result is added to an array nothing here tracks it,
        // so pass it straight to Add.
        T* config = static_cast<T*>(cNewObject<T>(&m_pool, nullptr));
        config->SetConfigName(name);
        return config;
    }
    // A null object yields "?", so a missing config shows up as a failed name comparison instead
    // of a crash. The buffer holds 31 characters and the terminator; keep test names shorter than
    // that.
    static std::string NameOf(const cBase* object) {
        char text[32] = "?";
        if (object) object->GetName(text, sizeof(text));
        return text;
    }
    // The template block of the version by hand: the arrays and the mask as the version holds them.
    void WriteTemplate(const char* file, uint32_t version, const ePhysicsControllerTemplate& source) {
        // From version 2 on the layout only grows: version 3, for example, holds the config and
        // constraint arrays but no motors and no mask. A version above 5 gets the same contents as
        // 5 under a higher number.
        WriteFile(file, [&](cFile& f) {
            cWriteBlock block(f, version);
            // The qualified call writes the base part alone. A plain virtual call would write the
            // whole template in its current format inside this block.
            source.cBase::Write(f);
            // Tested with == because the single name exists in version 1 only; version 2 has the
            // config array in its place.
            if (version == 1) block.WriteName(cName("OldName"));
            if (version >= 2) source.config.Write(block);
            if (version >= 3) source.constraint.Write(block);
            if (version >= 4) source.motor.Write(block);
            if (version >= 5) block.WriteU32(source.GetCollisionMask());
            block.End();
        });
    }

    // The pool belongs to the base class, which is built before this member and destroyed after
    // it, so the pool outlives the objects made from it.
    cPooledObjects m_objects{m_pool};
};

TEST_F(PhysicsControllerTemplate, CreateControllerKeepsReplacesAndDeletes) {
    // Both templates name the same controller class, so the replacement further down can only be
    // caused by the change of template.
    TestTemplate* first = m_objects.New<TestTemplate>();
    TestTemplate* second = m_objects.New<TestTemplate>();
    cBase* owner = m_objects.New<TestTemplate>();
    ePhysicsController* slot = nullptr;
    ePhysicsControllerTemplate::CreateController(&m_pool, owner, nullptr, first, slot);
    ePhysicsController* made = slot;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTemplate(), first);
    EXPECT_EQ(made->GetOwner(), owner);
    // Same template, occupied slot: the controller stays at its address but is initialized a
    // second time.
    ePhysicsControllerTemplate::CreateController(&m_pool, owner, nullptr, first, slot);
    EXPECT_EQ(slot, made);
    EXPECT_EQ(static_cast<TestCountingController*>(slot)->m_nInitialized, 2);

    const int deleted = TestCountingController::s_nDeleted;
    // Another template: the old controller is deleted, and the new one starts with an initialize
    // count of 1.
    ePhysicsControllerTemplate::CreateController(&m_pool, owner, nullptr, second, slot);
    EXPECT_EQ(TestCountingController::s_nDeleted, deleted + 1);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetTemplate(), second);
    EXPECT_EQ(static_cast<TestCountingController*>(slot)->m_nInitialized, 1);

    // A null template is valid input. It deletes the current controller and clears the slot.
    ePhysicsControllerTemplate::CreateController(&m_pool, owner, nullptr, nullptr, slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(TestCountingController::s_nDeleted, deleted + 2);
}

// A class that is no controller, or one that cannot be made, leaves the slot empty.
TEST_F(PhysicsControllerTemplate, CreateControllerRefusesWhatIsNoController) {
    TestTemplate* good = m_objects.New<TestTemplate>();
    TestTemplate* bad = m_objects.New<TestTemplate>();
    ePhysicsController* slot = nullptr;
    ePhysicsControllerTemplate::CreateController(&m_pool, nullptr, nullptr, good, slot);
    const int deleted = TestCountingController::s_nDeleted;
    // The config class fails because it is not a controller, the controller base class because no
    // object of it can be made.
    for (cType* type : {TestControllerConfig::Type(), ePhysicsController::Type()}) {
        bad->m_pControllerType = type;
        // Captured anew in each pass, so both classes have to raise the assertion themselves.
        cLogCapture log;
        ePhysicsControllerTemplate::CreateController(&m_pool, nullptr, nullptr, bad, slot);
        EXPECT_EQ(slot, nullptr);
        EXPECT_TRUE(log.Asserted(
            "usable", "Controller template [ePhysicsControllerTemplate] does not make a physics controller"));
    }
    // Two passes but one deletion: the first pass removes the good controller, and the second
    // starts with an empty slot.
    EXPECT_EQ(TestCountingController::s_nDeleted, deleted + 1);
}

TEST_F(PhysicsControllerTemplate, RecordsOfEveryVersion) {
    TestTemplate* source = m_objects.New<TestTemplate>();
    source->config.Add(NewConfig<TestControllerConfig>("Hull"));
    source->config.Add(NewConfig<TestControllerConfig>("Turret"));
    source->constraint.Add(NewConfig<TestConstraintConfig>("Hinge"));
    source->motor.Add(NewConfig<TestMotorConfig>("Drive"));
    // Differs from 1, the mask expected for versions without one, so a mask that was not read
    // cannot pass unnoticed.
    source->SetCollisionMask(0x16);
    struct Case {
        uint32_t version;
        int constraints, motors;
        uint32_t mask;
    };
    // Each row lists what survives the version. Version 3 has no motors or mask, so it reads back
    // 1 constraint, 0 motors and mask 1. Version 1 has a test of its own because it holds no
    // arrays.
    for (const Case& c : {Case{5, 1, 1, 0x16}, Case{4, 1, 1, 1}, Case{3, 1, 0, 1}, Case{2, 0, 0, 1}}) {
        SCOPED_TRACE(c.version);
        // Version 5 goes through the template's own Write, which checks writer and reader
        // together. Older layouts can only be produced by hand.
        if (c.version == 5)
            WriteFile("template.obj", [&](cFile& f) { source->Write(f); });
        else
            WriteTemplate("template.obj", c.version, *source);
        // A new template for each version, so that nothing read in an earlier pass can satisfy the
        // checks.
        TestTemplate* read = m_objects.New<TestTemplate>();
        ASSERT_TRUE(ReadFile("template.obj", *read));
        // Has to stop the test on failure, since the next lines index both elements.
        ASSERT_EQ(read->config.GetSize(), 2);
        EXPECT_EQ(NameOf(read->config.GetAt(1)), "Turret");
        EXPECT_TRUE(read->config.GetAt(0)->IsType(TestControllerConfig::Type()));
        EXPECT_EQ(read->constraint.GetSize(), c.constraints);
        EXPECT_EQ(read->motor.GetSize(), c.motors);
        EXPECT_EQ(read->GetCollisionMask(), c.mask);
        if (c.motors) {
            EXPECT_EQ(NameOf(read->motor.GetAt(0)), "Drive");
        }
    }
}

// Version 1's single name goes to a first config that already exists.
TEST_F(PhysicsControllerTemplate, VersionOneNameLandsInTheFirstConfig) {
    TestTemplate* source = m_objects.New<TestTemplate>();
    WriteTemplate("old.obj", 1, *source);
    // With no config to take the name, the read still succeeds and does not create one.
    TestTemplate* empty = m_objects.New<TestTemplate>();
    EXPECT_TRUE(ReadFile("old.obj", *empty));
    EXPECT_EQ(empty->config.GetSize(), 0);
    TestTemplate* withConfig = m_objects.New<TestTemplate>();
    // The version 1 record holds no config array, so this config survives the read and only its
    // name changes, from "Body" to "OldName".
    withConfig->config.Add(NewConfig<TestControllerConfig>("Body"));
    EXPECT_TRUE(ReadFile("old.obj", *withConfig));
    EXPECT_EQ(NameOf(withConfig->config.GetAt(0)), "OldName");
}

TEST_F(PhysicsControllerTemplate, ReadFailures) {
    TestTemplate* source = m_objects.New<TestTemplate>();
    // One above the newest known layout. The contents match version 5, so the version number alone
    // must make the read fail.
    WriteTemplate("new.obj", 6, *source);
    {
        cLogCapture log;
        TestTemplate* read = m_objects.New<TestTemplate>();
        EXPECT_FALSE(ReadFile("new.obj", *read));
        EXPECT_TRUE(
            log.Contains("Read failed for object of type: [ePhysicsControllerTemplate]. FileVersion: [6/1]"));
        log.Clear();
    }
    // A motor config stored in the config array: a class of another base fails the read.
    source->motor.Add(NewConfig<TestMotorConfig>("Drive"));
    WriteFile("hostile.obj", [&](cFile& f) {
        cWriteBlock block(f, 5);
        source->cBase::Write(f);
        // The motor array sits where version 5 has the configs. The rest of the block keeps the
        // proper order, which leaves the class of this element as the only thing wrong.
        source->motor.Write(block);
        source->constraint.Write(block);
        source->motor.Write(block);
        block.WriteU32(1);
        block.End();
    });
    cLogCapture log;
    TestTemplate* read = m_objects.New<TestTemplate>();
    EXPECT_FALSE(ReadFile("hostile.obj", *read));
    EXPECT_TRUE(
        log.Contains("Read failed for object of type: [ePhysicsControllerTemplate]. FileVersion: [5/1]"));
    // Accepts either an empty array or a null first element. What must not happen is a motor
    // object left behind a config pointer.
    EXPECT_EQ(read->config.GetSize() > 0 ? read->config.GetAt(0) : nullptr, nullptr);
}

TEST_F(PhysicsControllerTemplate, CopyIsDeepAndNamesAreCopied) {
    TestTemplate* source = m_objects.New<TestTemplate>();
    source->config.Add(NewConfig<TestControllerConfig>("Hull"));
    source->constraint.Add(NewConfig<TestConstraintConfig>("Hinge"));
    source->SetCollisionMask(0x8);
    TestTemplate* copy = m_objects.New<TestTemplate>();
    copy->CopyFrom(source);
    ASSERT_EQ(copy->config.GetSize(), 1);
    // Stops here if both arrays share the object, because renaming the copy would then rename the
    // source as well.
    ASSERT_NE(copy->config.GetAt(0), source->config.GetAt(0));
    copy->config.GetAt(0)->SetConfigName("Renamed");
    EXPECT_EQ(NameOf(source->config.GetAt(0)), "Hull");
    EXPECT_EQ(NameOf(copy->config.GetAt(0)), "Renamed");
    EXPECT_EQ(NameOf(copy->constraint.GetAt(0)), "Hinge");
    // The copied config must belong to the copy, not to the template it came from.
    EXPECT_EQ(copy->config.GetAt(0)->GetOwner(), copy);
    EXPECT_EQ(copy->GetCollisionMask(), 0x8u);
    // Room for three characters and the terminator, so "Hull" is cut to "Hul" and still ends
    // properly.
    char small[4];
    source->config.GetAt(0)->GetName(small, sizeof(small));
    EXPECT_STREQ(small, "Hul");
}

}  // namespace
