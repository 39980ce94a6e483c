// Dynamic models: the full-body stack with its blends and phase matching, partial channels, the
// node matrices against an independent product, look-ats, and the meshes a model refuses.
#include "eengine/emodels/edynamicmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/logcapture.h"
#include "dynamicmodeltestkit.h"
#include "mmath/mmatrix3.h"
#include "support/testasserts.h"

namespace {

// The z part is moved into 1 to 3, so the vector is never close to zero length and can be
// normalised. The order in which the three arguments draw their numbers is up to the compiler, so
// no test may count on particular vectors from a given seed.
mVector3 Direction(std::mt19937& random, std::uniform_real_distribution<float>& unit) {
    mVector3 v(unit(random), unit(random), unit(random) + 2.0f);
    v.Normalize();
    return v;
}

// The angle runs from -180 to 180 degrees. Negative angles stand in for the axes pointing down,
// which Direction does not produce.
mQuat RandomTurn(std::mt19937& random, std::uniform_real_distribution<float>& unit) {
    mQuat q;
    q.SetAxisAngle(Direction(random, unit), 180.0f * unit(random));
    return q;
}

// A row-vector affine matrix in double precision: point' = point x rows + position.
struct Rows {
    // Rows 0 to 2 are the axes and row 3 is the position. The fourth column is left out and taken
    // as 0, 0, 0, 1.
    double m[4][3] = {};

    static Rows Of(const mMatrix4& matrix) {
        Rows r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = matrix[i][j];
        return r;
    }
    // Takes rotation and translation only. A pose's scale has to be applied by the caller with
    // Scale, because it counts in some rounds and not in others.
    static Rows Of(const eNodePose& pose) {
        mMatrix4 matrix;
        matrix.SetFromQuat(pose.rotation);
        matrix.m_pos = pose.translation;
        return Of(matrix);
    }
    // Row i is multiplied by s[i], which stretches along the node's own axes before the rotation.
    // The position row is left alone, so a node's scale does not move the node itself, but it does
    // move its children.
    void Scale(const mVector3& s) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] *= s[i];
    }
    // Applies a first, then b, so a child's local matrix goes on the left and its parent's on the
    // right. For example, a local position (0, 1, 0) under an unturned parent at (4, 5, 6) gives
    // (4, 6, 6).
    static Rows Product(const Rows& a, const Rows& b) {
        Rows r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) {
                // Only the position row has an implied 1 in the fourth column, so only it picks up
                // b's position.
                double v = i == 3 ? b.m[3][j] : 0.0;
                for (int k = 0; k < 3; ++k) v += a.m[i][k] * b.m[k][j];
                r.m[i][j] = v;
            }
        return r;
    }
    // The largest absolute entry, used to let the allowed error grow with the size of the numbers
    // compared.
    double Size() const {
        double size = 0.0;
        for (const auto& row : m)
            for (double v : row) size = std::max(size, std::fabs(v));
        return size;
    }
    bool Near(const mMatrix4& matrix, double tolerance) const {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                if (std::fabs(m[i][j] - matrix[i][j]) > tolerance) return false;
        return true;
    }
};

class DynamicModelTest : public ::testing::Test {
protected:
    // Leaves mesh and template in the members, so a test can go on to use them. No animation is
    // playing yet. The chain's nodes are one unit apart along y.
    eDynamicModel* ChainModel(int nodes, uint32_t channels = 1) {
        eMeshBuilder builder;
        DynamicModelTestKit::AddChain(builder, nodes);
        m_pMesh = m_kit.BuildMesh(builder);
        m_pTemplate = m_kit.MakeTemplate(m_pMesh, channels);
        return m_kit.MakeModel(m_pTemplate);
    }
    // The ticks are for each update, not in total: Run(model, 5, 20) moves time on by 100 ticks in
    // five steps.
    static void Run(eDynamicModel& model, int updates, int ticks) {
        for (int i = 0; i < updates; ++i) model.Update(float(ticks));
    }
    static bool Pending(const eDynamicModel& model) {
        return (model.GetDynamicFlags() & eDynamicModel::DGF_ANIMATIONPENDING) != 0;
    }

    DynamicModelTestKit m_kit;
    eDynamicMesh* m_pMesh = nullptr;
    eDynamicModelTemplate* m_pTemplate = nullptr;
};

TEST_F(DynamicModelTest, LoopingAnimationContinuesThePhaseAndBlendsInOverAHundredTicks) {
    eDynamicModel* model = ChainModel(3);
    // Keys are 20 ticks apart, so 51 keys make 50 steps and a length of 1000 ticks; 26 keys make
    // 500.
    eAnimation* walk = m_kit.Still(3, 51, true, false, "Walk");  // 1000 ticks
    eAnimation* run = m_kit.Still(3, 26, true, false, "Run");    // 500 ticks
    EXPECT_EQ(model->PlayAnimation(walk, cTime(0)).GetTicks(), 1000);
    Run(*model, 20, 20);
    EXPECT_EQ(model->GetTopAnimation()->GetTime().GetTicks(), 400);

    EXPECT_EQ(model->PlayAnimation(run, cTime(0)).GetTicks(), 500);
    // The walk stood at 400 of 1000 ticks, a phase of 0.4, so the run starts at 0.4 x 500 = 200
    // although the call asked for 0. The newest animation is entry 0 and the older one moves to
    // entry 1.
    EXPECT_EQ(model->GetAnimationEntry(0).GetTime().GetTicks(), 200);
    EXPECT_EQ(model->GetAnimationDepth(), 2);
    Run(*model, 4, 20);
    EXPECT_FLOAT_EQ(model->GetAnimationEntry(1).m_fWeight, 1.0f);
    // Four updates of 20 ticks are 80 of the 100 blend ticks, hence 0.8. The older entry keeps its
    // weight of 1 while the new one fades in over it.
    EXPECT_NEAR(model->GetAnimationEntry(0).m_fWeight, 0.8f, 1e-5f);
    EXPECT_EQ(model->GetAnimationDepth(), 2);
    // The fifth update completes the blend. The covered entry no longer contributes and is
    // dropped, which brings the depth back to 1.
    Run(*model, 1, 20);
    EXPECT_FLOAT_EQ(model->GetAnimationEntry(0).m_fWeight, 1.0f);
    EXPECT_EQ(model->GetAnimationDepth(), 1);

    // A negative start plays from 0 without matching the phase.
    Run(*model, 3, 20);
    // The run is away from its start by now, so a matched phase would give a time other than 0.
    model->PlayAnimation(walk, cTime(-5));
    EXPECT_EQ(model->GetAnimationEntry(0).GetTime().GetTicks(), 0);
}

// No update runs between the calls, so entries leave the stack only through its limit of four and
// not through a finished blend.
TEST_F(DynamicModelTest, AFifthAnimationDropsTheOldest) {
    eDynamicModel* model = ChainModel(2);
    eAnimation* animations[5];
    for (eAnimation*& a : animations) a = m_kit.Still(2, 5, false);
    for (eAnimation* a : animations) model->PlayAnimation(a, cTime(0));
    EXPECT_EQ(model->GetAnimationDepth(), 4);
    // Entries are ordered newest first: entry 0 holds animations[4] and entry 3 holds
    // animations[1], which leaves animations[0] as the one dropped.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(model->GetAnimationEntry(i).m_hAnimation.Get(), animations[4 - i]);
}

TEST_F(DynamicModelTest, NonLoopingAnimationFinishesAndThenSettles) {
    eDynamicModel* model = ChainModel(2);
    model->PlayAnimation(m_kit.Still(2, 6, false), cTime(0));  // 100 ticks
    // Landing exactly on the end does not finish the animation yet. It still counts as pending for
    // one more update.
    Run(*model, 1, 100);
    EXPECT_EQ(model->GetTopAnimation()->GetTime().GetTicks(), 100);
    EXPECT_FALSE(model->GetTopAnimation()->m_bFinished);
    EXPECT_TRUE(Pending(*model));
    // This step would pass the end: the time is held at 100, the finished flag is set and the
    // pending flag goes out.
    Run(*model, 1, 20);
    EXPECT_TRUE(model->GetTopAnimation()->m_bFinished);
    EXPECT_EQ(model->GetTopAnimation()->GetTime().GetTicks(), 100);
    EXPECT_FALSE(Pending(*model));
}

TEST_F(DynamicModelTest, ReleasedChannelFadesOutAndStoppedChannelEmptiesAtOnce) {
    eDynamicModel* model = ChainModel(2, 2);
    // A full-body animation has to play underneath, since a model updated without a valid one
    // reports an error.
    model->PlayAnimation(m_kit.Still(2, 5, true), cTime(0));
    eAnimation* wave = m_kit.Still(2, 5, true, true, "Wave");
    EXPECT_EQ(model->PlayPartialAnimation(wave, 0, cTime(0)).GetTicks(), 80);
    // The model has two channels, 0 and 1, so channel 2 is refused. A refusal is told by a length
    // of -1 ticks.
    EXPECT_EQ(model->PlayPartialAnimation(wave, 2, cTime(0)).GetTicks(), -1);
    Run(*model, 5, 20);
    ASSERT_NE(model->GetAnimationChannel(0), nullptr);
    EXPECT_FLOAT_EQ(model->GetAnimationChannel(0)->m_entries[0].m_fWeight, 1.0f);

    // Releasing only starts the fade. After 80 of its 100 ticks the weight is 1 - 0.8 = 0.2, and
    // the channel reads as null once the fade is over.
    model->ReleasePartialAnimation(0);
    Run(*model, 4, 20);
    ASSERT_NE(model->GetAnimationChannel(0), nullptr);
    EXPECT_NEAR(model->GetAnimationChannel(0)->m_entries[0].m_fWeight, 0.2f, 1e-5f);
    Run(*model, 1, 20);
    EXPECT_EQ(model->GetAnimationChannel(0), nullptr);

    model->PlayPartialAnimation(wave, 1, cTime(0));
    // Stopping empties the channel at once, without an update in between.
    model->StopPartialAnimation(1);
    EXPECT_EQ(model->GetAnimationChannel(1), nullptr);
    // Indices outside the channels must be accepted by both calls without effect; the test simply
    // has to get past them.
    model->StopPartialAnimation(-1);
    model->ReleasePartialAnimation(7);
}

TEST_F(DynamicModelTest, WrongKindsAndMismatchesAreReported) {
    eDynamicModel* model = ChainModel(3);
    eAnimation* partial = m_kit.Still(3, 2, true, true, "Wave");
    eAnimation* full = m_kit.Still(3, 2, true, false, "Walk");
    eAnimation* other = m_kit.Still(5, 2, true, false, "Other");
    // One capture serves the whole test and keeps what it has heard, so the check that a message
    // is absent must come before the step that causes it.
    cLogCapture log;
    EXPECT_EQ(model->PlayAnimation(partial, cTime(0)).GetTicks(), -1);
    EXPECT_TRUE(
        log.Contains("[NULL] attempting to play partial body animation[Wave] as full body animation."));
    EXPECT_EQ(model->PlayPartialAnimation(full, 0, cTime(0)).GetTicks(), -1);
    EXPECT_TRUE(
        log.Contains("[NULL] attempting to play full body animation[Walk] as partial body animation."));

    model->PlayAnimation(full, cTime(0));
    // An animation with the wrong node count is not refused here; the mismatch is reported by the
    // next update. The walk below it is still valid, so the model has something to play and the
    // second message stays out.
    model->PlayAnimation(other, cTime(0));
    Run(*model, 1, 20);
    EXPECT_TRUE(log.Contains("Model/Mesh [TestMesh] and animation [Other] have different number of nodes!"));
    EXPECT_FALSE(log.Contains("without any valid animations"));

    model->StopAllAnimations();
    // Now the mismatched animation is alone. The update drops it, finds nothing left and logs that
    // too, leaving the stack empty.
    model->PlayAnimation(other, cTime(0));
    Run(*model, 1, 20);
    EXPECT_TRUE(log.Contains("Model [<none>] attempting to update without any valid animations."));
    EXPECT_EQ(model->GetAnimationDepth(), 0);

    // A template without a mesh still gives a model, but one that refuses to play.
    eDynamicModel* empty = m_kit.MakeModel(m_kit.MakeTemplate(nullptr));
    EXPECT_EQ(empty->PlayAnimation(full, cTime(0)).GetTicks(), -1);
    EXPECT_TRUE(log.Contains("Attempting to play animation[Walk]  on [NULL].  Invalid model template."));
    EXPECT_EQ(empty->GetTopAnimation(), nullptr);
}

// Meshes that do not fit the pose buffer, the palette or the surface list are refused.
TEST_F(DynamicModelTest, MeshesBeyondTheLimitsAreRefused) {
    // The table sits on both sides of each limit: 255 nodes fit and 256 do not, 32 materials fit
    // and 33 do not, and a skin of 5 nodes may start at node 5 of 10 but not at node 6, since 6 +
    // 5 passes the end.
    struct Case {
        int nodes;
        uint32_t materials;
        int firstSkin, skinCount;
        bool fits;
    } cases[] = {
        {255, 32, 0, 255, true}, {256, 0, 0, 0, false}, {10, 33, 0, 0, false},
        {10, 0, 5, 5, true},     {10, 0, 6, 5, false},
    };
    for (const Case& c : cases) {
        eMeshBuilder builder;
        DynamicModelTestKit::AddChain(builder, c.nodes);
        builder.SetMaterials(c.materials, 1.0f);
        // The builder gets a skin range cut to the nodes there are: for the last case min(5, 10 -
        // 6) = 4.
        builder.SetSkin(c.firstSkin, std::min(c.skinCount, c.nodes - c.firstSkin));
        eDynamicMesh* mesh = m_kit.BuildMesh(builder, "BigMesh");
        mesh->m_nFirstSkinNode = int16_t(c.firstSkin);
        // The overlong range is then forced onto the finished mesh by growing its bind matrices
        // back to the full count, so that the model and not the builder has to turn it down.
        if (c.firstSkin + c.skinCount > c.nodes)
            mesh->m_bindMatrices.SetSize(c.skinCount, mMatrix4::Identity());
        // Started for each mesh after it is built, so a message from one case cannot satisfy the
        // next.
        cLogCapture log;
        eDynamicModel* model = m_kit.MakeModel(m_kit.MakeTemplate(mesh));
        EXPECT_EQ(log.Contains("Mesh [BigMesh] does not fit a dynamic model."), !c.fits) << c.nodes;
        // A refused mesh leaves a model with no nodes and no mesh. Playing on it fails, and the
        // update at the end of the loop must still get through.
        EXPECT_EQ(model->GetNumNodes(), c.fits ? c.nodes : 0);
        EXPECT_EQ(model->GetMesh() != nullptr, c.fits);
        eAnimation* still = m_kit.Still(c.nodes, 2, true);
        EXPECT_EQ(model->PlayAnimation(still, cTime(0)).GetTicks() > 0, c.fits);
        model->Update(20.0f);
    }
}

TEST_F(DynamicModelTest, SubTransformsOutsideTheNodesAreTheModelsOwn) {
    eDynamicModel* model = ChainModel(3);
    mMatrix4 place = mMatrix4::Identity();
    place.m_pos = mVector3(4.0f, 5.0f, 6.0f);
    model->SetLocalToWorld(place);
    model->Update(20.0f);
    mMatrix4 out;
    // Index -1 means the model itself, so its own placement comes back.
    model->GetSubToWorld(-1, out);
    EXPECT_EQ(out.m_pos, place.m_pos);
    // Node 2 is two units up the chain, so y is 5 + 2 = 7.
    model->GetSubToWorld(2, out);
    EXPECT_TRUE(out.m_pos.ApproxEqual(mVector3(4.0f, 7.0f, 6.0f), 1e-5f));
    // Index 3 is one past the last node and asserts, yet it must still write the model's
    // placement. out held node 2's matrix before, so the next check shows that it was overwritten.
    EXPECT_ASSERTS(model->GetSubToWorld(3, out), "beyond the model's nodes");
    EXPECT_EQ(out.m_pos, place.m_pos);
    EXPECT_EQ(model->FindSubIndex("node", 1), 1);
    // A name that is not found gives -1, the index GetSubToWorld takes as the model itself.
    EXPECT_EQ(model->FindSubIndex("none", 0), -1);
}

// Overrides blend the flagged parts of a node's pose by their weight and replace them at 1; the
// root motion is the stack's node motion over the coming time.
TEST_F(DynamicModelTest, OverridesAndRootMotion) {
    eMeshBuilder builder;
    DynamicModelTestKit::AddChain(builder, 3);
    m_pMesh = m_kit.BuildMesh(builder);
    m_pTemplate = m_kit.MakeTemplate(m_pMesh);
    // The size call fills both entries with "node" and the first is then changed to "root". The
    // names must be in place before Initialize, and that must run before the model is made, which
    // then has one override for each name.
    m_pTemplate->m_overrideNodeNames.SetSize(2, cName("node"));
    m_pTemplate->m_overrideNodeNames[0] = cName("root");
    m_pTemplate->Initialize(m_kit.Pool(), false);
    eDynamicModel* model = m_kit.MakeModel(m_pTemplate);
    ASSERT_EQ(model->GetNumNodeOverrides(), 2);

    eAnimationBuilder walk(3, 11, cTime(20));
    for (int f = 0; f < 11; ++f)
        for (int n = 0; n < 3; ++n) {
            eNodePose pose;
            // Each key moves 0.1 along x and keys are 20 ticks apart, so 100 ticks cover five keys
            // and 0.5. The constant y of 1 adds nothing to the motion.
            pose.translation = mVector3(0.1f * float(f), 1.0f, 0.0f);
            walk.SetPose(f, n, pose);
        }
    model->PlayAnimation(m_kit.BuildAnimation(walk), cTime(0));
    mVector3 translation;
    mQuat rotation;
    model->GetRootMotion(cTime(100), 0, translation, rotation);
    EXPECT_TRUE(translation.ApproxEqual(mVector3(0.5f, 0.0f, 0.0f), 2e-3f));

    // The root's override is ignored: node 0 follows the model.
    model->GetNodeOverride(0).m_nFlags = eNodeOverride::NOF_TRANSLATION;
    model->GetNodeOverride(0).m_fWeight = 1.0f;
    model->GetNodeOverride(0).m_translation = mVector3(9, 9, 9);
    eNodeOverride& over = model->GetNodeOverride(1);
    over.m_nFlags = eNodeOverride::NOF_TRANSLATION;
    over.m_translation = mVector3(0.0f, 3.0f, 0.0f);
    over.m_fWeight = 0.5f;
    // An update of 0 ticks rebuilds the pose without moving time, so the animated position stays
    // that of the first key, (0, 1, 0).
    model->Update(0.0f);
    EXPECT_EQ(model->GetNodeToWorld(0).m_pos, mVector3::Zero());
    // Half weight lies midway between the animated y of 1 and the override's 3, which is 2.
    EXPECT_TRUE(model->GetNodeToWorld(1).m_pos.ApproxEqual(mVector3(0.0f, 2.0f, 0.0f), 1e-3f));
    over.m_fWeight = 1.0f;
    model->Update(0.0f);
    EXPECT_TRUE(model->GetNodeToWorld(1).m_pos.ApproxEqual(mVector3(0.0f, 3.0f, 0.0f), 1e-3f));
    // The flags alone switch the override off: its weight is still 1, yet the node returns to the
    // animated pose.
    over.m_nFlags = 0;
    model->Update(0.0f);
    EXPECT_TRUE(model->GetNodeToWorld(1).m_pos.ApproxEqual(mVector3(0.0f, 1.0f, 0.0f), 1e-3f));
}

// For random skeletons and poses every node matrix is the product of the posed local matrices up
// the parents times the model's placement; scale counts only while an animation has it.
TEST_F(DynamicModelTest, NodeMatricesAreTheProductOfThePosedLocalsUpTheParents) {
    std::mt19937 random(61);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int round = 0; round < 12; ++round) {
        // The first round always takes 255 nodes, the largest a model accepts; the others take 1
        // to 255.
        const int nodes = round == 0 ? 255 : 1 + int(random() % 255);
        const bool scaled = round % 2 == 1;
        eMeshBuilder builder;
        std::vector<int> parents(size_t(nodes), -1);
        for (int i = 0; i < nodes; ++i) {
            // A parent's index is always lower than its child's. The loop below that builds the
            // expected matrices depends on this to find each parent already done.
            parents[size_t(i)] = i == 0 ? -1 : int(random() % uint32_t(i));
            builder.AddNode(parents[size_t(i)], mMatrix4::Identity(), "n");
        }
        builder.SetMaterials(0, 1.0f);
        m_pMesh = m_kit.BuildMesh(builder);
        eDynamicModel* model = m_kit.MakeModel(m_kit.MakeTemplate(m_pMesh));

        eAnimationBuilder poses(nodes, 2, cTime(20));
        for (int i = 0; i < nodes; ++i) {
            eNodePose pose;
            pose.rotation.SetAxisAngle(Direction(random, unit), 180.0f * unit(random));
            pose.translation = mVector3(unit(random), unit(random), unit(random));
            if (scaled) pose.scale = mVector3(1.2f + 0.3f * unit(random), 1.0f, 0.9f);
            // Both keys hold the same pose, so sampling halfway between them at 10 ticks involves
            // no real interpolation.
            poses.SetPose(0, i, pose);
            poses.SetPose(1, i, pose);
        }
        eAnimation* animation = m_kit.BuildAnimation(poses);
        // Confirms that the animation took up scale in the odd rounds and none in the even ones,
        // since the expected matrices are built on that split.
        ASSERT_EQ(animation->m_bScale, scaled);
        mMatrix4 place;
        place.SetFromQuat(RandomTurn(random, unit));
        place.m_pos = mVector3(10.0f * unit(random), 10.0f * unit(random), 10.0f * unit(random));
        model->SetLocalToWorld(place);
        model->PlayAnimation(animation, cTime(0));
        model->Update(10.0f);

        std::vector<eNodePose> sampled(static_cast<size_t>(nodes));
        // The expected side starts from the animation's own sample at the time the model has
        // reached, not from the poses put in. Any loss in storing the keys is then the same on
        // both sides, and only the walk up the parents is compared.
        animation->Sample(cTime(10), 1.0f, sampled.data(), nodes, nullptr, false);
        std::vector<Rows> expected(static_cast<size_t>(nodes));
        // Node 0 sits at the model's placement: its sampled rotation and translation are not used,
        // only its scale.
        expected[0] = Rows::Of(place);
        if (scaled) expected[0].Scale(sampled[0].scale);
        for (int k = 1; k < nodes; ++k) {
            Rows local = Rows::Of(sampled[size_t(k)]);
            if (scaled) local.Scale(sampled[size_t(k)].scale);
            // The parent's entry already contains its scale, so the scale is handed down to the
            // whole branch.
            expected[size_t(k)] = Rows::Product(local, expected[size_t(parents[size_t(k)])]);
        }
        // The tolerance is relative: an expected matrix whose largest entry is 9 may be off by
        // 1e-5 x 10 = 1e-4. Long branches add up to large positions, where a fixed limit would be
        // too tight for floats.
        for (int k = 0; k < nodes; ++k)
            ASSERT_TRUE(
                expected[size_t(k)].Near(model->GetNodeToWorld(k), 1e-5 * (1.0 + expected[size_t(k)].Size())))
                << "round " << round << " node " << k;
    }
}

}  // namespace

namespace {

class LookAtTest : public DynamicModelTest {
protected:
    // A chain of three with a look-at on node 1 (free heading, pitch within 89 degrees).
    eDynamicModel* LookAtModel() {
        eMeshBuilder builder;
        DynamicModelTestKit::AddChain(builder, 3);
        mMatrix4 reference = mMatrix4::Identity();
        reference.m_pos = mVector3(0.0f, 1.0f, 0.0f);
        builder.AddLookAt("Head", 1, reference);
        m_pMesh = m_kit.BuildMesh(builder);
        m_pTemplate = m_kit.MakeTemplate(m_pMesh);
        // These limits belong to the template and go in slot 0, matching the mesh's only look-at.
        auto* limits = static_cast<eDynamicModelLookAtTemplate*>(
            cNewObject<eDynamicModelLookAtTemplate>(m_kit.Pool(), m_pTemplate));
        limits->m_bLimitHeading = false;
        limits->m_fMinPitch = -89.0f;
        limits->m_fMaxPitch = 89.0f;
        m_pTemplate->m_lookAts.SetSize(1);
        m_pTemplate->m_lookAts.SetAt(0, limits);
        // Must come after the slot is filled. The limits are never given a name here, yet the
        // first look-at test reads "Head" from them, the name the mesh's look-at carries.
        m_pTemplate->Initialize(m_kit.Pool(), false);
        eDynamicModel* model = m_kit.MakeModel(m_pTemplate);
        // The animation holds still, so a change in the node's direction can only come from the
        // look-at.
        model->PlayAnimation(m_kit.Still(3, 5, true), cTime(0));
        return model;
    }
    // Node 1's forward row in its parent's frame.
    static mVector3 Forward(const eDynamicModel& model) {
        // Row 1, the y axis, is the node's forward. Turning it back by node 0's matrix removes the
        // model's own rotation, so the results can be compared with fixed directions.
        mVector3 forward;
        forward.InverseRotate(model.GetNodeToWorld(1)[1], model.GetNodeToWorld(0));
        return forward;
    }
};

TEST_F(LookAtTest, ReachesFullEffectInAHundredAndFiftyTicksAndReturnsOverAsMany) {
    eDynamicModel* model = LookAtModel();
    ASSERT_EQ(model->GetNumLookAts(), 1);
    EXPECT_EQ(m_pTemplate->GetLookAt(0)->GetLookAtName(), cName("Head"));
    eLookAtState& state = model->GetLookAt(0);
    // Without LF_POINT the target holds angles in degrees, here a heading of 90. That turns
    // forward from (0, 1, 0) to (-1, 0, 0).
    state.m_target = mVector3(90.0f, 0.0f, 0.0f);
    state.m_nFlags = eLookAtState::LF_ON | eLookAtState::LF_ACTIVE;
    // Five updates of 15 ticks are 75 of 150, half the effect: a turn of 45 degrees, whose sine
    // and cosine are 0.7071.
    Run(*model, 5, 15);
    EXPECT_TRUE(Forward(*model).ApproxEqual(mVector3(-0.7071068f, 0.7071068f, 0.0f), 1e-4f));
    Run(*model, 5, 15);
    EXPECT_TRUE(Forward(*model).ApproxEqual(mVector3(-1.0f, 0.0f, 0.0f), 1e-4f));
    EXPECT_EQ(state.m_nBlend, 150);
    // Further updates must not push the blend beyond 150, or the way back would take longer than
    // the way in.
    Run(*model, 2, 15);
    EXPECT_EQ(state.m_nBlend, 150);

    // Clearing LF_ON while leaving LF_ACTIVE starts the return. The look-at has to stay active
    // during it, or the node would jump back to its pose.
    state.m_nFlags = eLookAtState::LF_ACTIVE;
    Run(*model, 10, 15);
    EXPECT_TRUE(Forward(*model).ApproxEqual(mVector3(0.0f, 1.0f, 0.0f), 1e-4f));
    EXPECT_TRUE(state.IsActive());
    // The return ends after 150 ticks, but the active flag goes out only on the update after that.
    Run(*model, 1, 15);
    EXPECT_FALSE(state.IsActive());
    EXPECT_EQ(state.m_nBlend, 0);
}

// A point target, whatever the model's placement: after the blend the node's forward row points
// at the target.
TEST_F(LookAtTest, PointTargetTurnsTheForwardRowOntoTheTarget) {
    std::mt19937 random(6104);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    eDynamicModel* model = LookAtModel();
    mMatrix4 place;
    place.SetFromQuat(RandomTurn(random, unit));
    place.m_pos = mVector3(3.0f, -2.0f, 1.0f);
    model->SetLocalToWorld(place);
    eLookAtState& state = model->GetLookAt(0);
    // With LF_POINT the target is a position in the world instead of angles.
    state.m_nFlags = eLookAtState::LF_ON | eLookAtState::LF_ACTIVE | eLookAtState::LF_POINT;
    for (int i = 0; i < 20; ++i) {
        mVector3 offset(5.0f * unit(random), 5.0f * unit(random), 2.0f * unit(random));
        mVector3 target;
        // The offset is taken from where the node is now, so the target moves with the random
        // placement.
        target.Add(model->GetNodeToWorld(1).m_pos, offset);
        state.m_target = target;
        // The 150 ticks complete the blend in the first pass. Later passes begin at full effect
        // and follow the new target from there.
        Run(*model, 10, 15);
        mVector3 toTarget;
        toTarget.Sub(target, model->GetNodeToWorld(1).m_pos);
        toTarget.Normalize();
        // Rounding can lift the product of two unit vectors slightly above 1, where acos has no
        // result, so it is capped first. The factor 57.29578 turns radians into degrees.
        const float cosine = std::min(1.0f, toTarget.Dot(model->GetNodeToWorld(1)[1]));
        EXPECT_LT(std::acos(cosine) * 57.29578f, 0.1f) << i;
    }
}

}  // namespace
