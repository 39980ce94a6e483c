// The controllers without a physics body: the simple controller's root-motion move and its rest
// rule, the stationary controller that only animates, and the flying controllers, which move by
// their animations and take every received state at once.

#include <gtest/gtest.h>

#include "ccore/cbitstream.h"
#include "common/logcapture.h"
#include "eengine/emodels/dynamicmodeltestkit.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/entitytestkit.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcentity/gcnpcflyingcontrollertemplate.h"
#include "gcgamecore/gcentity/gcsimplecontrollertemplate.h"
#include "gcgamecore/gcentity/gcstationarycontrollertemplate.h"

namespace {

constexpr int FRAME = 20;

class MoverTest : public ControllerTest {
protected:
    // An active entity of one controller of the template class at the origin, playing a looping
    // animation whose root walks step along +y per frame.
    template <class T>
    gcEntity* Mover(float step) {
        auto* entityTemplate = MakeObject<gcEntityTemplate>("Mover");
        entityTemplate->m_ControllerTemplates.Add(New<T>(entityTemplate));
        eMeshBuilder builder;
        DynamicModelTestKit::AddChain(builder, 2);
        eDynamicModelTemplate* modelTemplate = m_models.MakeTemplate(m_models.BuildMesh(builder));
        entityTemplate->m_hGeomTemplate = cHandleT<eGeomTemplate>(modelTemplate);
        eAnimationBuilder walk(2, 11, cTime(FRAME));
        walk.SetLooping(true);
        for (int f = 0; f < 11; ++f)
            for (int n = 0; n < 2; ++n) {
                eNodePose pose;
                pose.translation = mVector3(0.0f, n == 0 ? step * float(f) : 1.0f, 0.0f);
                walk.SetPose(f, n, pose);
            }
        eAnimation* animation = m_models.BuildAnimation(walk, "Walk");
        gcEntity* entity = MakeEntity(entityTemplate, "Mover");
        entity->GetMotion()->m_turnSmoothing = mVector3::Zero();
        entity->Activate(true);
        entity->GetModel().PlayAnimation(cHandleT<eAnimation>(animation), cTime(0));
        return entity;
    }
    static mVector3 At(const gcEntity* entity) {
        mMatrix4 m;
        entity->GetLocalToWorld(m);
        return m[3];
    }

    DynamicModelTestKit m_models;
};

// Frames of the entity pass: a move below 0.00001 is no move, a stationary entity stays whatever
// its root motion, and the others walk their animation's steps.
TEST_F(MoverTest, TheEntityPassMovesByRootMotionExceptAtRestAndWhenStationary) {
    const struct {
        const char* name;
        gcEntity* (MoverTest::*make)(float);
        float step;
        bool moves;
    } cases[] = {
        {"simple walking", &MoverTest::Mover<gcSimpleControllerTemplate>, 0.1f, true},
        {"simple at rest", &MoverTest::Mover<gcSimpleControllerTemplate>, 0.000004f, false},
        {"stationary", &MoverTest::Mover<gcStationaryControllerTemplate>, 0.1f, false},
        {"flying", &MoverTest::Mover<gcNPCFlyingControllerTemplate>, 0.1f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gcEntity* entity = (this->*c.make)(c.step);
        for (int frame = 1; frame <= 3; ++frame) {
            gcEntity::UpdateAll(cTime(FRAME));
            mVector3 velocity;
            entity->GetVelocity(velocity);
            if (c.moves) {
                EXPECT_NEAR(At(entity).y, c.step * float(frame), 2e-3f);
                EXPECT_NEAR(velocity.y, c.step / cTime(FRAME).GetSeconds(), 0.06f);
            } else {
                EXPECT_EQ(At(entity), mVector3::Zero());
                if (c.step < 0.001f) {
                    EXPECT_EQ(velocity, mVector3::Zero());
                }
            }
        }
        entity->Activate(false);
    }
}

// A flier never interpolates: it stands on each received position at once, near or far, and takes
// the received angles as its targets (or at once, with snap).
TEST_F(MoverTest, AFlyingEntityJumpsToEachReceivedPosition) {
    gcEntity* writer = Mover<gcNPCFlyingControllerTemplate>(0.0f);
    gcEntity* reader = Mover<gcNPCFlyingControllerTemplate>(0.0f);
    const struct {
        mVector3 at;
        float heading;
        bool snap;
    } cases[] = {
        {mVector3(0.25f, 0.0f, 0.0f), 30.0f, false},
        {mVector3(40.0f, -3.0f, 2.0f), 60.0f, false},
        {mVector3(40.5f, -3.0f, 2.0f), 90.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        mMatrix4 placed = mMatrix4::Identity();
        placed.SetHeadingPitchRoll(c.heading, 0.0f, 0.0f);
        placed[3] = c.at;
        writer->GetModel().SetLocalToWorld(placed);
        writer->GetMotion()->m_targetAngles = mVector3(c.heading, 0.0f, 0.0f);
        uint8_t buffer[64] = {};
        cBitStreamWriter out(buffer, sizeof(buffer));
        writer->GetPrimaryController()->WriteNetState(out, false);
        out.GetNumBytes();
        cBitStreamReader in(buffer, sizeof(buffer));
        reader->GetPrimaryController()->ReadNetState(in, c.snap);
        EXPECT_EQ(in.GetOffset(), out.GetOffset());
        EXPECT_EQ(At(reader), c.at);
        EXPECT_EQ(reader->GetMotion()->m_nInterpolationSteps, 0);
        mMatrix4 now;
        reader->GetLocalToWorld(now);
        if (c.snap) {
            EXPECT_NEAR(now.GetHeading(), c.heading, 1e-3f);
        } else {
            EXPECT_EQ(reader->GetMotion()->m_targetAngles.x, c.heading);
        }
    }
}

}  // namespace
