// Animations: key lookup, sampling and blending, morph weights, node motion, the record and its
// checks, against animations that the builder makes from analytic motion.
#include "eengine/emodels/eanimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "ccore/cstaticmempool.h"
#include "common/logcapture.h"
#include "common/pooledobjects.h"
#include "common/recordfile.h"
#include "eanimationbuilder.h"
#include "mmath/mmatrix3.h"

namespace {

// Ticks between two keys of the motion-based animations: 31 frames span 30 * 20 = 600 ticks.
constexpr int FRAME_TICKS = 20;

// The angle of the turn from a to b, well conditioned for small angles and keys of inexact length.
float AngleBetween(const mQuat& a, const mQuat& b) {
    mQuat inverse, d;
    inverse.Conjugate(a);
    d.Mul(inverse, b);
    // Dividing by w through atan2 cancels the quaternion's length. The absolute value makes q and
    // -q, which are the same rotation, give the same angle, so the result lies between 0 and pi.
    return 2.0f * std::atan2(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), std::fabs(d.w));
}

// Per node a constant-rate turn about its own axis, a linear move and a scale ramp.
struct Motion {
    mVector3 axis, velocity, start;
    float rate;  // radians per tick
    float scaleRate;

    eNodePose At(float ticks) const {
        eNodePose p;
        // SetAxisAngle takes degrees, hence the factor 180 / pi. A rate of 0.002 over 20 ticks is
        // 0.04 radians, or about 2.29 degrees.
        p.rotation.SetAxisAngle(axis, rate * ticks * 57.29578f);
        p.translation.SetAddScaled(start, velocity, ticks);
        // Linear in time and equal on the three axes. With the largest rate RandomMotions gives,
        // 0.0005, the scale after 600 ticks is 1.3 or 0.7, so it stays positive.
        const float s = 1.0f + scaleRate * ticks;
        p.scale = mVector3(s, s, s);
        return p;
    }
};

// Owns the animations that tests build or read, so a test can create them freely in loops and
// table initialisers without deleting them.
class Animations : public cRecordFileTest {
protected:
    eAnimation* Build(const eAnimationBuilder& builder) { return Own(builder.Build(&m_animationPool)); }
    eAnimation* Own(eAnimation* a) {
        m_owned.push_back(a);
        return a;
    }
    ~Animations() override {
        // Deleted in the body, before the members and the base class are destroyed, because the
        // animations live in m_animationPool or in the inherited m_pool.
        for (eAnimation* a : m_owned) delete a;
    }
    // nodes moving by motions over frames frames; identity scale unless scaled.
    eAnimation* FromMotion(const std::vector<Motion>& motions, int frames, bool tables = false,
                           bool looping = true) {
        eAnimationBuilder builder(int(motions.size()), frames, cTime(FRAME_TICKS));
        // Poses are taken exactly at the key times; what a test samples between them comes from
        // the animation's interpolation and not from the motion.
        for (int f = 0; f < frames; ++f)
            for (size_t n = 0; n < motions.size(); ++n)
                builder.SetPose(f, int(n), motions[n].At(float(f * FRAME_TICKS)));
        builder.SetIndexTables(tables);
        builder.SetLooping(looping);
        return Build(builder);
    }
    std::vector<Motion> RandomMotions(std::mt19937& random, int n) {
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        std::vector<Motion> motions;
        for (int i = 0; i < n; ++i) {
            Motion m;
            // The added 2 keeps z between 1 and 3, so the axis cannot be zero when it is
            // normalised.
            m.axis = mVector3(u(random), u(random), u(random) + 2.0f);
            m.axis.Normalize();
            m.velocity.SetScaled(mVector3(u(random), u(random), u(random)), 0.01f);
            m.start = mVector3(u(random), u(random), u(random));
            // Between 0 and 0.004 radians per tick: at most 0.08 between neighbouring keys and 2.4
            // over 600 ticks. That is less than half a turn, so the shortest way between two of
            // these rotations is the way the motion went.
            m.rate = 0.002f * (1.0f + u(random));
            m.scaleRate = 0.0005f * u(random);
            motions.push_back(m);
        }
        return motions;
    }

    cStaticMemPool m_animationPool{"AnimationTest", 0x200000, 0};
    std::vector<eAnimation*> m_owned;
};

// y is twice x, so the two axes hold different values; rotation and scale stay as eNodePose
// constructs them.
eNodePose PoseAt(float x) {
    eNodePose p;
    p.translation = mVector3(x, 2 * x, 0);
    return p;
}

// A linear move of one node along x by one unit per frame.
eAnimationBuilder Ramp(int frames) {
    eAnimationBuilder builder(1, frames, cTime(100));
    for (int f = 0; f < frames; ++f) builder.SetPose(f, 0, PoseAt(float(f)));
    // Whole numbers are exact multiples of 1/256, a power of two, so the positions 0, 1, 2 and so
    // on survive storage without rounding. SamplingRules relies on this when it compares with 2.0
    // exactly.
    builder.SetUnits(1.0f / 256.0f, 1.0f / 256.0f);
    return builder;
}

TEST_F(Animations, KeyLookupEdgeCases) {
    eAnimationBuilder looping = Ramp(7);  // length 600
    eAnimationBuilder holding = Ramp(7);
    holding.SetLooping(false);
    eAnimationBuilder single = Ramp(1);
    eAnimationBuilder empty = Ramp(5);
    // Overrides the length that follows from the keys, which would be 400 for five frames.
    empty.SetLength(cTime(0));
    eAnimationBuilder long_ = Ramp(7);
    // The keys end at tick 600 while the length says 1000, so times between the two are not
    // wrapped and have no key of their own.
    long_.SetLength(cTime(1000));
    eAnimationBuilder still = Ramp(7);
    eAnimation* noFrameTime = Build(still);
    // Zeroed on the built object, because the lookup reads the frame time from there; with zero, a
    // plain division of time by frame time would have no result.
    noFrameTime->m_frameTime = cTime(0);
    struct Case {
        const char* what;
        eAnimation* animation;
        int ticks;
        int a, b;
        float t;
    };
    // Worked cases for keys 100 ticks apart: looping, 700 wraps at 600 to 100, which is key 1
    // exactly, and 650 wraps to 50, halfway from key 0 to key 1. Holding, 700 stops at 600, so
    // both keys are 6. With the length of 1000, 950 does not wrap but would fall past key 6 and is
    // clamped to it. A negative time gives the start, with the pair 0 and 1 and no blend.
    const Case cases[] = {
        {"looping wraps", Build(looping), 700, 1, 2, 0.0f},
        {"looping between", Build(looping), 650, 0, 1, 0.5f},
        {"holding ends on the last frame", Build(holding), 700, 6, 6, 0.0f},
        {"one frame", Build(single), 250, 0, 0, 0.0f},
        {"zero length", Build(empty), 250, 0, 0, 0.0f},
        {"zero frame time", noFrameTime, 250, 0, 0, 0.0f},
        {"a length past the keys clamps", Build(long_), 950, 6, 6, 0.0f},
        {"negative time", Build(holding), -50, 0, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const eAnimation::Keys keys = c.animation->GetKeys(cTime(c.ticks));
        EXPECT_EQ(keys.nA, c.a);
        EXPECT_EQ(keys.nB, c.b);
        EXPECT_FLOAT_EQ(keys.fT, c.t);
        eNodePose pose;
        EXPECT_TRUE(c.animation->Sample(cTime(c.ticks), 1.0f, &pose, 1, nullptr, false));
        // Key f sits at x = f, so the expected position follows from the key numbers alone: keys 0
        // and 1 with a fraction of 0.5 give 0.5.
        EXPECT_NEAR(pose.translation.x, float(c.a) + (c.b - c.a) * c.t, 1e-3f);
    }
    // The same two rules without the key lookup: looping takes 700 - 600 = 100, holding stops at
    // the length.
    EXPECT_EQ(Build(looping)->WrapTime(cTime(700)).GetTicks(), 100);
    EXPECT_EQ(Build(holding)->WrapTime(cTime(700)).GetTicks(), 600);
}

TEST_F(Animations, SamplingRules) {
    // Weight exactly 1.0 replaces, anything else blends.
    eAnimation* ramp = Build(Ramp(7));
    // Starts far from the ramp's value of 2 at tick 200, so what remains of the old pose shows: at
    // weight 0.999 the result is 10 - 8 * 0.999 = 2.008.
    eNodePose pose = PoseAt(10.0f);
    ramp->Sample(cTime(200), 0.999f, &pose, 1, nullptr, false);
    EXPECT_NEAR(pose.translation.x, 10.0f + (2.0f - 10.0f) * 0.999f, 1e-4f);
    ramp->Sample(cTime(200), 1.0f, &pose, 1, nullptr, false);
    EXPECT_EQ(pose.translation.x, 2.0f);
    // Fewer poses than nodes: nothing.
    eAnimationBuilder two(2, 3, cTime(100));
    eAnimation* twoNodes = Build(two);
    EXPECT_FALSE(twoNodes->Sample(cTime(0), 1.0f, &pose, 1, nullptr, false));

    // Partial body: node 1 is left out and stores nothing; node 2 reads its own keys.
    eAnimationBuilder partial(3, 3, cTime(100));
    // x encodes both indices as node * 10 + frame, so a value read from the wrong node or frame is
    // recognisable: node 2 at frame 1 is 21.
    for (int f = 0; f < 3; ++f)
        for (int n = 0; n < 3; ++n) partial.SetPose(f, n, PoseAt(float(n * 10 + f)));
    partial.SetPartialBody(true);
    partial.AddNodeFlags(1, eAnimation::NF_NOT_PARTIAL);
    eAnimation* upper = Build(partial);
    // Two stored nodes times three frames; node 1 takes up no keys, which shifts node 2's keys
    // down by one place per frame.
    EXPECT_EQ(upper->m_translationKeys.GetSize(), 6);
    // The value -1 occurs in none of the keys, so a pose that still holds it was not written.
    eNodePose poses[3] = {PoseAt(-1), PoseAt(-1), PoseAt(-1)};
    {
        cLogCapture log;
        // The last argument says whether the caller's slot is for partial animations. With false
        // the call is refused before a pose is touched, as the -1 below shows.
        EXPECT_FALSE(upper->Sample(cTime(100), 1.0f, poses, 3, nullptr, false));
        EXPECT_TRUE(log.Contains("Cannot apply partial animation in full animation slot"));
        EXPECT_EQ(poses[0].translation.x, -1.0f);
    }
    EXPECT_TRUE(upper->Sample(cTime(100), 1.0f, poses, 3, nullptr, true));
    EXPECT_NEAR(poses[0].translation.x, 1.0f, 1e-3f);
    EXPECT_EQ(poses[1].translation.x, -1.0f);
    EXPECT_NEAR(poses[2].translation.x, 21.0f, 1e-3f);

    // Identity scale reads no keys and gives (1, 1, 1), unless scale is masked.
    eAnimationBuilder scaled(2, 2, cTime(100));
    // Only node 1 gets this scale. Node 0 keeps the builder's identity scale, which gives it the
    // flag checked below, while m_bScale is set because one node does scale.
    eNodePose big;
    big.scale = mVector3(2, 3, 4);
    scaled.SetPose(0, 1, big);
    scaled.SetPose(1, 1, big);
    eAnimation* scale = Build(scaled);
    EXPECT_TRUE(scale->m_nodeFlags[0] & eAnimation::NF_IDENTITY_SCALE);
    EXPECT_TRUE(scale->m_bScale);
    // Node 0 starts from a scale other than one, so writing (1, 1, 1) and leaving the scale alone
    // give different results.
    eNodePose scales[2] = {big, PoseAt(0)};
    scale->Sample(cTime(50), 1.0f, scales, 2, nullptr, false);
    EXPECT_EQ(scales[0].scale, mVector3(1, 1, 1));
    EXPECT_NEAR(scales[1].scale.z, 4.0f, 1e-3f);
    // Set on the built animation. The mask outranks the identity flag, which is still set, so the
    // pose keeps the scale it came with.
    scale->m_nodeFlags[0] |= eAnimation::NF_MASK_SCALE;
    scales[0] = big;
    scale->Sample(cTime(50), 1.0f, scales, 2, nullptr, false);
    EXPECT_EQ(scales[0].scale, big.scale);

    // Equal table entries for keys A and B: the key as stored, with no interpolation.
    eAnimationBuilder shared(1, 3, cTime(100));
    // Frames 0 and 1 are equal and share one stored key, so three frames need only two keys and
    // the first two table entries match.
    shared.SetPose(0, 0, PoseAt(1));
    shared.SetPose(1, 0, PoseAt(1));
    shared.SetPose(2, 0, PoseAt(5));
    shared.SetIndexTables(true);
    eAnimation* tables = Build(shared);
    EXPECT_EQ(tables->m_translationKeys.GetSize(), 2);
    EXPECT_EQ(tables->m_translationIndices[0], tables->m_translationIndices[1]);
    tables->Sample(cTime(50), 1.0f, &pose, 1, nullptr, false);
    // Compared exactly, against the stored integer times the scale: tick 50 lies between two
    // frames with the same entry, and an interpolation between them could change the last bits.
    EXPECT_EQ(pose.translation.x, tables->m_translationKeys[0].v[0] * tables->m_fTranslationScale);
}

TEST_F(Animations, MorphWeights) {
    eAnimationBuilder builder(1, 2, cTime(100));
    // Channel 3 has a value in both frames and channel 4 only in frame 1, so a sample between the
    // frames meets a channel with nothing to blend from.
    builder.AddMorph(0, 3, 0.5f);
    builder.AddMorph(1, 3, 1.0f);
    builder.AddMorph(1, 4, 0.25f);
    eAnimation* animation = Build(builder);
    ASSERT_TRUE(animation->m_bMorph);
    eMorphWeights weights;
    // Size 5 admits channels 0 to 4.
    weights.m_nSize = 5;
    eNodePose pose;
    // Time 50: channel 3 is 0.75; channel 4 first written by frame B at full value.
    animation->Sample(cTime(50), 0.5f, &pose, 1, &weights, false);
    // Bits 3 and 4. Channel 3 is halfway from 0.5 to 1, and the weight of 0.5 scales neither
    // value, because the channels are written for the first time and there is nothing to blend
    // with.
    EXPECT_EQ(weights.m_nMask, 0x18u);
    EXPECT_FLOAT_EQ(weights.m_fValues[3], 0.75f);
    EXPECT_FLOAT_EQ(weights.m_fValues[4], 0.25f);
    // A later animation in the same update blends over it.
    animation->Sample(cTime(0), 0.5f, &pose, 1, &weights, false);
    // At tick 0 the channel is 0.5, and half the way from the accumulated 0.75 to it is 0.625.
    EXPECT_FLOAT_EQ(weights.m_fValues[3], 0.625f);
    // Channels beyond the accumulator's size are not written.
    eMorphWeights small;
    // Channel 4 is now just outside the size, so only bit 3 may appear in the mask.
    small.m_nSize = 4;
    animation->Sample(cTime(50), 1.0f, &pose, 1, &small, false);
    EXPECT_EQ(small.m_nMask, 0x8u);
}

// Samples of analytic motion stay within 1e-3 rad and one translation unit, looping and not; a
// blend is the slerp and lerp of the two poses; tables change no bit.
TEST_F(Animations, SamplesFollowAnalyticMotion) {
    std::mt19937 random(46);
    const int frames = 31, length = (frames - 1) * FRAME_TICKS;
    const std::vector<Motion> motions = RandomMotions(random, 4), others = RandomMotions(random, 4);
    eAnimation* looping = FromMotion(motions, frames);
    eAnimation* holding = FromMotion(motions, frames, false, false);
    eAnimation* tabled = FromMotion(motions, frames, true);
    eAnimation* other = FromMotion(others, frames);
    const float unit = looping->m_fTranslationScale;
    // Up to 1200 ticks, twice the length, so about half of the samples fall past the end, where
    // looping and holding differ.
    std::uniform_int_distribution<int> ticks(0, 2 * length);
    // Kept below 1, since a weight of exactly 1 replaces the pose and would test no blending.
    std::uniform_real_distribution<float> weight(0.0f, 0.99f);
    for (int i = 0; i < 1000; ++i) {
        const int t = ticks(random);
        eNodePose loop[4], hold[4], table[4];
        ASSERT_TRUE(looping->Sample(cTime(t), 1.0f, loop, 4, nullptr, false));
        holding->Sample(cTime(t), 1.0f, hold, 4, nullptr, false);
        tabled->Sample(cTime(t), 1.0f, table, 4, nullptr, false);
        // Both animations hold the same motion, so the index tables may change only how keys are
        // stored and not a single bit of the result.
        EXPECT_EQ(std::memcmp(loop, table, sizeof(loop)), 0);
        for (int n = 0; n < 4; ++n) {
            // For tick 750 the looping animation is expected at 150 and the holding one at 600.
            const eNodePose a = motions[size_t(n)].At(float(t % length)),
                            h = motions[size_t(n)].At(float(std::min(t, length)));
            ASSERT_LT(AngleBetween(loop[n].rotation, a.rotation), 1e-3f) << t;
            ASSERT_LT(AngleBetween(hold[n].rotation, h.rotation), 1e-3f) << t;
            // An error of one unit on each of the three axes is a distance of sqrt(3), about 1.73
            // units; 1.8 leaves a little room for float rounding.
            ASSERT_LT(mVector3::Distance(loop[n].translation, a.translation), unit * 1.8f) << t;
            ASSERT_LT(mVector3::Distance(hold[n].translation, h.translation), unit * 1.8f) << t;
            ASSERT_NEAR(loop[n].scale.x, a.scale.x, 1e-3f);
        }
        const float w = weight(random);
        // Blends into the poses the looping animation has just written, so loop is input and
        // output here and has to be compared with its own motion before this call.
        other->Sample(cTime(t), w, loop, 4, nullptr, false);
        for (int n = 0; n < 4; ++n) {
            const eNodePose a = motions[size_t(n)].At(float(t % length)),
                            b = others[size_t(n)].At(float(t % length));
            eNodePose expected;
            expected.rotation.Slerp(a.rotation, b.rotation, w);
            expected.translation.Lerp(a.translation, b.translation, w);
            ASSERT_LT(AngleBetween(loop[n].rotation, expected.rotation), 1e-3f);
            // Wider than for one sample, because the rounding of both animations' keys enters the
            // blend.
            ASSERT_LT(mVector3::Distance(loop[n].translation, expected.translation), unit * 3.0f);
        }
    }
}

// Node motion between two times, across the loop point included, is the analytic motion in the
// node's frame at the first time.
TEST_F(Animations, NodeDeltaFollowsAnalyticMotion) {
    std::mt19937 random(47);
    const int frames = 31, length = (frames - 1) * FRAME_TICKS;
    const std::vector<Motion> motions = RandomMotions(random, 3);
    eAnimation* animation = FromMotion(motions, frames);
    const float unit = animation->m_fTranslationScale;
    // Both times lie inside one pass, 0 to 599, and come in either order; the second being the
    // earlier one means that the loop point was crossed.
    std::uniform_int_distribution<int> ticks(0, length - 1);
    for (int i = 0; i < 300; ++i) {
        const int a = ticks(random), b = ticks(random);
        for (int n = 0; n < 3; ++n) {
            const Motion& m = motions[size_t(n)];
            mVector3 d;
            mQuat r;
            animation->GetNodeDelta(n, cTime(a), cTime(b), 1.0f, d, r);
            // For a = 500 and b = 100 the motion runs 100 ticks to the end and 100 more from the
            // start, 200 in all.
            const float span = b >= a ? float(b - a) : float(length - a + b);
            mVector3 move;
            move.SetScaled(m.velocity, span);
            mQuat qa = m.At(float(a)).rotation;
            // The move is turned back by the rotation at the first time, which expresses it in the
            // node's own frame there.
            const mVector3 expected = qa.UnRotateVector(move);
            mQuat turn;
            // Turning about an axis leaves that axis where it is, so the same axis serves in the
            // node's frame and only the angle depends on the span.
            turn.SetAxisAngle(m.axis, m.rate * span * 57.29578f);
            // A delta compares at least two positions, each with its own rounding, so the bound is
            // looser than for a single sample.
            ASSERT_LT(mVector3::Distance(d, expected), unit * 6.0f) << a << " " << b;
            ASSERT_LT(AngleBetween(r, turn), 2e-3f) << a << " " << b;
        }
    }
    cLogCapture log;
    // The animation has nodes 0 to 2, so node 3 is the first one out of range. The call asserts
    // and leaves the vector as it was.
    mVector3 d(1, 2, 3);
    mQuat r = mQuat::Identity();
    animation->GetNodeDelta(3, cTime(0), cTime(10), 1.0f, d, r);
    EXPECT_EQ(d, mVector3(1, 2, 3));
    EXPECT_TRUE(log.Asserted("node >= 0 && node < nNodes"));
}

TEST_F(Animations, RecordRoundTripAndChecks) {
    std::mt19937 random(48);
    eAnimationBuilder builder(3, 5, cTime(FRAME_TICKS));
    // A fresh motion for each pose, so neighbouring keys follow no common pattern that could hide
    // a key read back in the wrong place.
    for (int f = 0; f < 5; ++f)
        for (int n = 0; n < 3; ++n)
            builder.SetPose(f, n, RandomMotions(random, 1)[0].At(float(f * FRAME_TICKS)));
    builder.SetIndexTables(true);
    builder.AddMorph(2, 7, 0.5f);
    eAnimation* source = Build(builder);
    WriteFile("anim.obj", [&](cFile& f) { source->Write(f); });
    // A bare object with none of the builder's work in it, so what it samples later can only have
    // come from the file.
    eAnimation* read = Own(static_cast<eAnimation*>(cNewObject<eAnimation>(&m_pool, nullptr)));
    ASSERT_TRUE(ReadFile("anim.obj", *read));
    // Tick 30 is halfway between keys 1 and 2, so a matching sample needs both keys and the table
    // entries that lead to them.
    eNodePose a[3], b[3];
    source->Sample(cTime(30), 1.0f, a, 3, nullptr, false);
    read->Sample(cTime(30), 1.0f, b, 3, nullptr, false);
    EXPECT_EQ(std::memcmp(a, b, sizeof(a)), 0);
    // There is one run per frame, although only frame 2 has a morph entry; the other frames store
    // empty runs.
    EXPECT_EQ(read->m_morphFrames.GetSize(), 5);
    struct Case {
        const char* what;
        void (*spoil)(eAnimation&);
    };
    // Each case breaks one rule of an otherwise good record: tables match the keys in length and
    // point inside them, here the key count itself being the first index outside; morph runs stay
    // within the entries; channels and values pair up; and flags agree with the keys.
    const Case cases[] = {
        {"an extra table entry", [](eAnimation& x) { x.m_rotationIndices.Add(0); }},
        {"a table entry past the keys",
         [](eAnimation& x) { x.m_translationIndices[1] = int16_t(x.m_translationKeys.GetSize()); }},
        {"a short table",
         [](eAnimation& x) { x.m_rotationIndices.SetSize(x.m_rotationIndices.GetSize() - 1, 0); }},
        {"a channel of 32", [](eAnimation& x) { x.m_morphChannels[0] = 32; }},
        {"a morph run past the entries", [](eAnimation& x) { x.m_morphFrames[4].nCount = 1; }},
        {"channels and values of two lengths", [](eAnimation& x) { x.m_morphValues.Add(1); }},
        {"negative frames", [](eAnimation& x) { x.nFrames = -5; }},
        {"a constant flag the keys do not follow",
         [](eAnimation& x) { x.m_nodeFlags[0] ^= eAnimation::NF_CONSTANT_SCALE; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eAnimation* spoilt = Own(static_cast<eAnimation*>(cNewObject<eAnimation>(&m_pool, nullptr)));
        // The copy is spoilt and the source stays intact, so no case inherits the damage of an
        // earlier one.
        spoilt->CopyFrom(source);
        c.spoil(*spoilt);
        WriteFile("anim.obj", [&](cFile& f) { spoilt->Write(f); });
        // Opened anew for each case and after the write, so the message found below comes from
        // this read.
        cLogCapture log;
        EXPECT_FALSE(ReadFile("anim.obj", *read));
        // Both version numbers are 3, so the refusal comes from the contents of the record and not
        // from its version.
        EXPECT_TRUE(log.Contains("Read failed for object of type: [eAnimation]. FileVersion: [3/3]"));
        // The object was filled by the good read above, so the first failure also shows that a
        // refused record empties what was there and leaves nothing to sample.
        EXPECT_EQ(read->GetNumNodes(), 0);
        EXPECT_FALSE(read->Sample(cTime(30), 1.0f, b, 3, nullptr, false));
    }
}

// A record of another block version is refused whole, however well its body reads.
TEST_F(Animations, RecordsOfOtherVersionsAreRefused) {
    // No poses are set, because the builder's defaults already make a record that is valid apart
    // from its version.
    eAnimationBuilder builder(2, 3, cTime(FRAME_TICKS));
    eAnimation* source = Build(builder);
    // One version below and one above the current 3, so neither older nor newer records get
    // through.
    for (uint32_t version : {2u, 4u}) {
        SCOPED_TRACE(version);
        // The record as written, its block's version (behind the file header, the magic and the
        // end) replaced.
        WriteFile("anim.obj", [&](cFile& f) {
            source->Write(f);
            const uint32_t end = f.GetCurrentPos();
            f.Seek(16);
            f.Write(&version, sizeof(version));
            // Back to where the write ended, so the file position is the same as after an ordinary
            // Write.
            f.Seek(end);
        });
        eAnimation* read = Own(static_cast<eAnimation*>(cNewObject<eAnimation>(&m_pool, nullptr)));
        cLogCapture log;
        EXPECT_FALSE(ReadFile("anim.obj", *read));
        // The message gives the file's version before the current one, so here it reads [2/3] and
        // then [4/3].
        EXPECT_TRUE(log.Contains(
            ("Read failed for object of type: [eAnimation]. FileVersion: [" + std::to_string(version) + "/3]")
                .c_str()));
        EXPECT_EQ(read->GetNumNodes(), 0);
    }
}

}  // namespace
