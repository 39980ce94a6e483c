// The navigation heading over a built mesh of two triangles: headings to entities and points, the
// distance temp, the stored destination, and the fall-backs with their message and temp.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "common/logcapture.h"
#include "eengine/eworld/navtestworld.h"
#include "entityvaluetest.h"
#include "gcgamecore/gcentity/gcdesiredentitytemplate.h"
#include "gcgamecore/gcentity/gcentitymotion.h"
#include "gcgamecore/gcentity/gcstationarycontroller.h"
#include "gcgamecore/gcentity/gcstationarycontrollertemplate.h"
#include "gcgamecore/gcgame/gcdesiredpoint.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcvalue/gcvalnavmeshdirection.h"

namespace {

// Each test runs one gcValNavMeshDirection for a walker at (0, -2) and varies its target, flags,
// node or temp index. The walker's own target heading is 33, which no route here has, so a result
// of 33 means a fall-back. The frame's temp tells the rest: a distance after a route, -1 after a
// marked failure, and the planted 7 where nothing was written.
class NavMeshDirectionTest : public EntityValueTest {
protected:
    // The value's index is one below the slot it writes: index 2 means fTemps[3], and the editor
    // text calls it Temp3. Hence the + 1 wherever the tests touch the frame.
    static constexpr int TEMP = 2;

    void SetUp() override {
        EntityValueTest::SetUp();
        // One 8 x 8 cell over -4..4: two triangles.
        m_pMesh = m_nav.Mesh("Floor", eNavMeshBuilder::Grid(mVector3(-4.0f, -4.0f, 0.0f), 1, 1, 8.0f));
        ASSERT_NE(m_pMesh, nullptr);
        ASSERT_EQ(m_pMesh->GetNumNavTris(), 2);
        // A position can be placed only on an active mesh; the failure test switches this off
        // again to lose the route.
        m_pMesh->SetActive(true);
        m_pMap.reset(New<gcMap>());
        m_pWalker = Placed("Walker", mVector3(0.0f, -2.0f, 0.0f), LoggingMachine('w', {SM_NO_ROUTE}));
        m_pWalker->GetMotion()->m_targetAngles.x = 33.0f;
        m_pValue = New<gcValNavMeshDirection>();
        m_values.emplace_back(m_pValue);
        Fix(m_pValue->m_Entity, m_pWalker);
        // Neither a distance that occurs here nor the failure mark -1, so a 7 read later proves
        // that the temp was not written.
        m_frame.fTemps[TEMP + 1] = 7.0f;
    }
    void TearDown() override {
        m_pMesh->SetActive(false);
        m_pMap.reset();
        EntityValueTest::TearDown();
    }
    // Sets the position straight in the model's matrix and leaves the rotation at identity. The
    // state machine is optional; the walker has one so that its messages can be seen.
    gcEntity* Placed(const char* name, const mVector3& at, gcStateMachine* low = nullptr) {
        gcEntity* entity = MakeEntity(MakeTemplate(1, low), name);
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = at;
        entity->GetModel().SetLocalToWorld(m);
        return entity;
    }
    void Target(gcDesiredObject* target) { m_pValue->m_pTarget.Set(target); }
    void TargetEntity(gcEntity* entity) { Target(Selection(m_pValue, entity)); }
    // Makes a new point and a new selection on each call, and the selection replaces the target
    // set before.
    void TargetPoint(const mVector3& at) {
        auto* point = m_nav.Make<ePoint>("Spot");
        point->m_transform.m_pos = at;
        auto* selection = New<gcDesiredPoint>(m_pValue);
        selection->m_Helper.m_hObject = point;
        Target(selection);
    }
    float Temp() const { return m_frame.fTemps[TEMP + 1]; }
    // The walker's machine heard the no-route message.
    static bool Lost() {
        // The w is the letter that the walker's logging machine was given. The runs are cleared
        // after the look, so a call reports just what happened since the previous one; asking
        // twice in a row gives false the second time.
        const bool heard = Runs().find("w18") != std::string::npos;
        ClearRuns();
        return heard;
    }

    static constexpr int SM_NO_ROUTE = gcValNavMeshDirection::SM_NO_ROUTE;
    cNavTestWorld m_nav{"ValueNav"};
    eNavMesh* m_pMesh = nullptr;
    std::unique_ptr<gcMap> m_pMap;
    gcEntity* m_pWalker = nullptr;
    gcValNavMeshDirection* m_pValue = nullptr;
};

TEST_F(NavMeshDirectionTest, HeadsForEntitiesAndPointsAndMeasuresTheGround) {
    m_pValue->m_nFlags = gcValNavMeshDirection::FLAG_STORE_DISTANCE;
    m_pValue->m_nTempIndex = TEMP;
    // The goal lies 4 straight ahead and 3 up. With the height counted the distance would be 5.
    TargetEntity(Placed("Goal", mVector3(0.0f, 2.0f, 3.0f)));
    EXPECT_NEAR(m_pValue->Execute(), 0.0f, 1e-3f);
    EXPECT_NEAR(Temp(), 4.0f, 1e-3f);  // the goal's height left out
    TargetPoint(mVector3(-2.0f, -2.0f, 0.0f));
    // Heading 0 points along +y and -x is at 90, so +x comes out as -90 in the destination test.
    EXPECT_NEAR(m_pValue->Execute(), 90.0f, 1e-3f);
    EXPECT_NEAR(Temp(), 2.0f, 1e-3f);
    EXPECT_FALSE(Lost());
}

// A stationary target in navigation mode keeps the placed position as its current one; a node
// target or a target out of navigation mode is left as it was.
TEST_F(NavMeshDirectionTest, AStationaryTargetKeepsThePlacedPosition) {
    gcEntityTemplate* entityTemplate = MakeObject<gcEntityTemplate>("Still");
    // This controller is what makes the goal stationary. The assertion on GetPrimaryController
    // stops the test early if the entity got another one.
    entityTemplate->m_ControllerTemplates.Add(New<gcStationaryControllerTemplate>(entityTemplate));
    gcEntity* goal = MakeEntity(entityTemplate, "Goal");
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos = mVector3(0.0f, 2.0f, 3.0f);
    goal->GetModel().SetLocalToWorld(m);
    ASSERT_NE(DynamicCast<gcStationaryController>(goal->GetPrimaryController()), nullptr);
    gcEntityMotion* motion = goal->GetMotion();
    ASSERT_NE(motion, nullptr);
    TargetEntity(goal);

    // The three runs change one condition at a time: first the mode is off, then it is on but a
    // node is named, and last it is on without a node. The heading is 0 in each, so the flag is
    // what differs.
    motion->SetNavigationMode(false);
    EXPECT_NEAR(m_pValue->Execute(), 0.0f, 1e-3f);
    EXPECT_FALSE(motion->HasFlags(gcEntityMotion::MF_NAV_POSITION_CURRENT));

    motion->SetNavigationMode(true);
    m_pValue->m_TargetNode = cName("Head");
    EXPECT_NEAR(m_pValue->Execute(), 0.0f, 1e-3f);
    EXPECT_FALSE(motion->HasFlags(gcEntityMotion::MF_NAV_POSITION_CURRENT));

    m_pValue->m_TargetNode = cName();
    EXPECT_NEAR(m_pValue->Execute(), 0.0f, 1e-3f);
    ASSERT_TRUE(motion->HasFlags(gcEntityMotion::MF_NAV_POSITION_CURRENT));
    EXPECT_TRUE(motion->m_navPosition.IsValid());
    EXPECT_NEAR(motion->m_navPosition.m_position.x, 0.0f, 1e-3f);
    EXPECT_NEAR(motion->m_navPosition.m_position.y, 2.0f, 1e-3f);
    // The next query takes it as the target's current position.
    EXPECT_EQ(goal->GetPrimaryController()->GetNavPosition(), &motion->m_navPosition);
    EXPECT_NEAR(m_pValue->Execute(), 0.0f, 1e-3f);
    EXPECT_FALSE(Lost());
}

TEST_F(NavMeshDirectionTest, TheStoredDestinationIsSavedAndFollowed) {
    gcEntityMotion* motion = m_pWalker->GetMotion();
    // Heading for the stored destination before there is one: the target heading, and lost.
    m_pValue->m_nFlags = gcValNavMeshDirection::FLAG_TO_DESTINATION;
    // The walker has no stored destination yet, so the value gives the walker's own target heading
    // and sends the no-route message.
    EXPECT_EQ(m_pValue->Execute(), 33.0f);
    EXPECT_TRUE(Lost());

    m_pValue->m_nFlags = gcValNavMeshDirection::FLAG_SAVE_DESTINATION;
    TargetPoint(mVector3(2.0f, -2.0f, 0.0f));
    // Marks the walker as moving towards a path. Saving a destination then has to warn, since both
    // use m_pathApproachPosition, and has to clear the flag.
    motion->m_nFlags |= gcEntityMotion::MF_PATH_APPROACH;
    {
        cLogCapture log;
        EXPECT_NEAR(m_pValue->Execute(), -90.0f, 1e-3f);
        EXPECT_TRUE(
            log.Contains("Entity [Walker] setting destination NavMesh position while moving towards a path; "
                         "dest position will be overwritten"));
    }
    EXPECT_FALSE(motion->HasFlags(gcEntityMotion::MF_PATH_APPROACH));
    ASSERT_TRUE(motion->m_pathApproachPosition.IsValid());
    EXPECT_NEAR(motion->m_pathApproachPosition.m_position.x, 2.0f, 1e-3f);

    m_pValue->m_nFlags = gcValNavMeshDirection::FLAG_TO_DESTINATION;
    // With the target gone, the -90 can come only from the stored point at (2, -2).
    m_pValue->m_pTarget.Set(nullptr);
    EXPECT_NEAR(m_pValue->Execute(), -90.0f, 1e-3f);
    EXPECT_FALSE(Lost());
}

// Every fall-back leaves -1 in the temp, except the three that stop before anything is placed.
TEST_F(NavMeshDirectionTest, FailuresFallBackAndMarkTheTemp) {
    m_pValue->m_nFlags = gcValNavMeshDirection::FLAG_STORE_DISTANCE;
    m_pValue->m_nTempIndex = TEMP;
    cLogCapture log;
    // No target, no map, no entity: 0 and the temp untouched.
    EXPECT_EQ(m_pValue->Execute(), 0.0f);
    TargetEntity(Placed("Goal", mVector3(0.0f, 2.0f, 0.0f)));
    m_pMap.reset();
    EXPECT_EQ(m_pValue->Execute(), 0.0f);
    m_pMap.reset(New<gcMap>());
    Fix(m_pValue->m_Entity, nullptr);
    EXPECT_EQ(m_pValue->Execute(), 0.0f);
    // One check for the three runs above: none of them wrote the temp.
    EXPECT_EQ(Temp(), 7.0f);
    EXPECT_FALSE(Lost());
    Fix(m_pValue->m_Entity, m_pWalker);

    // A target of another class.
    auto* other = New<gcDesiredEntityTemplate>(m_pValue);
    other->m_Helper.m_hObject = m_pWalker->GetTemplate().Get();
    Target(other);
    // Gives 0 like the early stops, yet marks the temp with -1 like the later failures. The result
    // alone does not tell the cases apart.
    EXPECT_EQ(m_pValue->Execute(), 0.0f);
    EXPECT_TRUE(log.Contains("Unknown target object type in gcValNavMeshDirection"));
    EXPECT_EQ(Temp(), -1.0f);

    // No stored destination to head for, and no active mesh to place the walker on.
    m_frame.fTemps[TEMP + 1] = 7.0f;
    // Added to the flags, not assigned, so that storing the distance stays on and the -1 can be
    // seen.
    m_pValue->m_nFlags |= gcValNavMeshDirection::FLAG_TO_DESTINATION;
    EXPECT_EQ(m_pValue->Execute(), 33.0f);
    EXPECT_EQ(Temp(), -1.0f);
    EXPECT_TRUE(Lost());
    // Put back to 7, or the -1 of the previous failure would pass for a new one.
    m_frame.fTemps[TEMP + 1] = 7.0f;
    m_pValue->m_nFlags = gcValNavMeshDirection::FLAG_STORE_DISTANCE;
    TargetPoint(mVector3(0.0f, 2.0f, 0.0f));
    m_pMesh->SetActive(false);
    EXPECT_EQ(m_pValue->Execute(), 33.0f);
    EXPECT_EQ(Temp(), -1.0f);
    EXPECT_TRUE(Lost());
}

// The temp index comes from data: one past the frame's temps writes nothing.
TEST_F(NavMeshDirectionTest, ATempPastTheFramesWritesNothing) {
    m_pValue->m_nFlags = gcValNavMeshDirection::FLAG_STORE_DISTANCE;
    // One is added to the index, which makes the slot MAX_TEMPS, the first past the array. With 16
    // temps that is index 15 and slot 16.
    m_pValue->m_nTempIndex = gcScriptFrame::MAX_TEMPS - 1;
    TargetPoint(mVector3(-2.0f, -2.0f, 0.0f));
    // A copy of the whole frame, so that a write to a wrong temp is noticed as well.
    const gcScriptFrame before = m_frame;
    EXPECT_NEAR(m_pValue->Execute(), 90.0f, 1e-3f);
    for (int i = 0; i < gcScriptFrame::MAX_TEMPS; ++i) EXPECT_EQ(m_frame.fTemps[i], before.fTemps[i]) << i;
    char buffer[128] = {};
    cTextWriter text(buffer, sizeof(buffer));
    m_pValue->Describe(text);
    EXPECT_NE(std::string(buffer).find("( store dist in Temp16 )"), std::string::npos) << buffer;
}

TEST(NavMeshDirectionRadius, StaysWithinItsBounds) {
    // The radius is held between 0.01 and 0.25, and 0.1 passes unchanged. NaN fails any ordered
    // comparison, so it has to be steered to the lower bound on purpose or by the order of the
    // tests.
    const struct {
        float radius;
        float expected;
    } cases[] = {
        {0.001f, 0.01f},
        {-1.0f, 0.01f},
        {0.1f, 0.1f},
        {50.0f, 0.25f},
        {std::numeric_limits<float>::quiet_NaN(), 0.01f},
        {std::numeric_limits<float>::infinity(), 0.25f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gcValNavMeshDirection::RouteRadius(c.radius), c.expected) << c.radius;
}

TEST_F(NavMeshDirectionTest, EditorTexts) {
    Fix(m_pValue->m_Entity, Crate());
    // The text lists the parts in its own fixed order: stored destination, distance, save.
    m_pValue->m_nFlags = gcValNavMeshDirection::FLAG_TO_DESTINATION |
                         gcValNavMeshDirection::FLAG_STORE_DISTANCE |
                         gcValNavMeshDirection::FLAG_SAVE_DESTINATION;
    m_pValue->m_nTempIndex = 2;
    EXPECT_EQ(Text(*m_pValue),
              "Crate.NavMeshHeading( To Stored NavMesh Dest )( store dist in Temp3 )( save dest )");
    m_pValue->m_nFlags = 0;
    EXPECT_EQ(Text(*m_pValue), "Crate.NavMeshHeading[<none>]");
    TargetEntity(m_pWalker);
    m_pValue->m_TargetNode = cName("Head");
    EXPECT_EQ(Text(*m_pValue), "Crate.NavMeshHeading[Entity( Walker )] ( node: Head )");
}

}  // namespace
