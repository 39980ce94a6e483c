// The SSE kernels against the scalar fallback: same inputs, same bits.
#include <cstring>
#include <random>

#include "mtestutil.h"

#if mMATH_HAS_SSE

namespace {

// Sixteen floats hold the largest result compared here, a 4x4 matrix, and the alignment puts each
// group of four on the 16-byte boundary that aligned SSE loads and stores require.
struct alignas(16) Block {
    float f[16];
};

class Kernels : public ::testing::Test {
protected:
    // Fills all sixteen floats however few a kernel uses, so the lanes it should ignore hold
    // noise. Each call advances m_rng, so adding or reordering draws changes the inputs of every
    // later round in that test.
    Block Random() {
        Block b;
        for (float& f : b.f) f = m_dist(m_rng);
        return b;
    }
    // Runs the scalar and the SSE form on the same inputs and compares every output lane.
    template <class Fn>
    void Agree(const char* name, int outFloats, Fn fn) {
        for (int round = 0; round < 200; ++round) {
            const Block a = Random(), b = Random(), c = Random();
            Block os = Random(), oi = os;  // same prior contents, for kernels that keep lanes
            const float s = m_dist(m_rng), t = m_dist(m_rng), u = m_dist(m_rng);
            fn(true, os.f, a.f, b.f, c.f, s, t, u);
            fn(false, oi.f, a.f, b.f, c.f, s, t, u);
            // Compares bits, not values: 0.0f and -0.0f count as different here though == calls
            // them equal. Only the first outFloats floats are checked. The assert leaves Agree at
            // the first mismatch, but the calling test goes on to its next kernel.
            ASSERT_EQ(std::memcmp(os.f, oi.f, outFloats * sizeof(float)), 0) << name << " round " << round;
        }
    }

    // The fixed seed makes a failing round repeatable. gtest builds a new fixture for each test,
    // so every test starts from the same sequence, whatever ran before it.
    std::mt19937 m_rng{12345};
    // Both signs occur, and the scalars s, t and u come from this range too, so weights and lerp
    // factors are not confined to 0..1.
    std::uniform_real_distribution<float> m_dist{-10.0f, 10.0f};
};

using Args = float*;

TEST_F(Kernels, LaneWiseArithmeticAgrees) {
    // Passes four lanes to Agree for each kernel below, so the fourth lane must match even for the
    // XYZ kernels. The wrapper takes op as a generic parameter because each lambda has its own
    // type.
    auto run = [&](const char* name, auto op) {
        Agree(name, 4,
              [&](bool scalar, float* o, const float* a, const float* b, const float* c, float s, float t,
                  float u) { op(scalar, o, a, b, c, s, t, u); });
    };
    run("Add", [](bool scalar, Args o, const float* a, const float* b, const float*, float, float, float) {
        scalar ? mScalar::Add(o, a, b) : mSimd::Add(o, a, b);
    });
    run("Sub", [](bool scalar, Args o, const float* a, const float* b, const float*, float, float, float) {
        scalar ? mScalar::Sub(o, a, b) : mSimd::Sub(o, a, b);
    });
    run("Mul", [](bool scalar, Args o, const float* a, const float* b, const float*, float, float, float) {
        scalar ? mScalar::Mul(o, a, b) : mSimd::Mul(o, a, b);
    });
    run("Scale", [](bool scalar, Args o, const float* a, const float*, const float*, float s, float, float) {
        scalar ? mScalar::Scale(o, a, s) : mSimd::Scale(o, a, s);
    });
    run("AddScaled", [](bool scalar, Args o, const float* a, const float* b, const float*, float s, float,
                        float) { scalar ? mScalar::AddScaled(o, a, b, s) : mSimd::AddScaled(o, a, b, s); });
    run("WeightedSum2",
        [](bool scalar, Args o, const float* a, const float* b, const float*, float s, float t, float) {
            scalar ? mScalar::WeightedSum(o, a, s, b, t) : mSimd::WeightedSum(o, a, s, b, t);
        });
    run("WeightedSum3",
        [](bool scalar, Args o, const float* a, const float* b, const float* c, float s, float t, float u) {
            scalar ? mScalar::WeightedSum(o, a, s, b, t, c, u) : mSimd::WeightedSum(o, a, s, b, t, c, u);
        });
    run("Lerp", [](bool scalar, Args o, const float* a, const float* b, const float*, float s, float, float) {
        scalar ? mScalar::Lerp(o, a, b, s) : mSimd::Lerp(o, a, b, s);
    });
    run("Min", [](bool scalar, Args o, const float* a, const float* b, const float*, float, float, float) {
        scalar ? mScalar::Min(o, a, b) : mSimd::Min(o, a, b);
    });
    run("Max", [](bool scalar, Args o, const float* a, const float* b, const float*, float, float, float) {
        scalar ? mScalar::Max(o, a, b) : mSimd::Max(o, a, b);
    });
    // No value is laid down for the fourth lane: whatever the scalar form leaves there, the SSE
    // form must leave the same bits.
    run("AbsXYZ", [](bool scalar, Args o, const float* a, const float*, const float*, float, float, float) {
        scalar ? mScalar::AbsXYZ(o, a) : mSimd::AbsXYZ(o, a);
    });
    run("NegateXYZ", [](bool scalar, Args o, const float* a, const float*, const float*, float, float,
                        float) { scalar ? mScalar::NegateXYZ(o, a) : mSimd::NegateXYZ(o, a); });
    run("Negate4", [](bool scalar, Args o, const float* a, const float*, const float*, float, float, float) {
        scalar ? mScalar::Negate4(o, a) : mSimd::Negate4(o, a);
    });
    run("Cross", [](bool scalar, Args o, const float* a, const float* b, const float*, float, float, float) {
        scalar ? mScalar::Cross(o, a, b) : mSimd::Cross(o, a, b);
    });
    // These kernels return a value instead of writing lanes, so the results are stored in o to go
    // through the same comparison.
    run("Dots", [](bool scalar, Args o, const float* a, const float* b, const float*, float s, float, float) {
        o[0] = scalar ? mScalar::Dot3(a, b) : mSimd::Dot3(a, b);
        o[1] = scalar ? mScalar::Dot4(a, b) : mSimd::Dot4(a, b);
        // Packs two yes/no answers into one float so that neither can hide the other: 1 means only
        // the first held, 2 only the second, 3 both. Comparing a with itself covers the equal
        // case, which random a and b would hardly ever give.
        o[2] = (scalar ? mScalar::EqualXYZ(a, a) : mSimd::EqualXYZ(a, a)) +
               2 * (scalar ? mScalar::EqualXYZ(a, b) : mSimd::EqualXYZ(a, b));
        // Adding 10 moves s from -10..10 to a tolerance of about 0 to 20. Lanes of a and b differ
        // by at most 20, so over the rounds both outcomes can turn up.
        o[3] = (scalar ? mScalar::ApproxEqualXYZ(a, b, s + 10) : mSimd::ApproxEqualXYZ(a, b, s + 10)) +
               2 * (scalar ? mScalar::Equal4(a, a) : mSimd::Equal4(a, a));
    });
}

TEST_F(Kernels, RotationsAndQuaternionsAgree) {
    // Takes the float count per kernel, since results here run from one vector of 4 floats to a
    // full matrix of 16.
    auto run = [&](const char* name, int n, auto op) {
        Agree(name, n,
              [&](bool scalar, float* o, const float* a, const float* b, const float* c, float s, float t,
                  float u) { op(scalar, o, a, b, c, s, t, u); });
    };
    // The matrix operand is random, so its rows are neither unit length nor perpendicular. That is
    // enough here: the test asks for identical arithmetic, not for a true rotation. The same holds
    // for the quaternions below, which are not normalized.
    run("Rotate", 4,
        [](bool scalar, Args o, const float* a, const float* b, const float*, float, float, float) {
            scalar ? mScalar::Rotate(o, a, b) : mSimd::Rotate(o, a, b);
        });
    run("InverseRotate", 4,
        [](bool scalar, Args o, const float* a, const float* b, const float*, float, float, float) {
            scalar ? mScalar::InverseRotate(o, a, b) : mSimd::InverseRotate(o, a, b);
        });
    run("Transform", 4,
        [](bool scalar, Args o, const float* a, const float* b, const float*, float, float, float) {
            scalar ? mScalar::Transform(o, a, b) : mSimd::Transform(o, a, b);
        });
    run("QuatMul", 4,
        [](bool scalar, Args o, const float* a, const float* b, const float*, float, float, float) {
            scalar ? mScalar::QuatMul(o, a, b) : mSimd::QuatMul(o, a, b);
        });
    run("QuatMulConjugate", 4,
        [](bool scalar, Args o, const float* a, const float* b, const float*, float, float, float) {
            scalar ? mScalar::QuatMulConjugate(o, a, b) : mSimd::QuatMulConjugate(o, a, b);
        });
    run("Conjugate", 4,
        [](bool scalar, Args o, const float* a, const float*, const float*, float, float, float) {
            scalar ? mScalar::Conjugate(o, a) : mSimd::Conjugate(o, a);
        });
    // Twelve floats are three rows of four, so the fourth lane of each row is compared as well.
    run("QuatToRows", 12,
        [](bool scalar, Args o, const float* a, const float*, const float*, float, float, float) {
            scalar ? mScalar::QuatToRows(o, a) : mSimd::QuatToRows(o, a);
        });
    run("Transpose3", 12,
        [](bool scalar, Args o, const float* a, const float*, const float*, float, float, float) {
            scalar ? mScalar::Transpose3(o, a) : mSimd::Transpose3(o, a);
        });
    // Sixteen floats take in the fourth row along with the three rotation rows.
    run("MulRigid", 16,
        [](bool scalar, Args o, const float* a, const float* b, const float*, float, float, float) {
            scalar ? mScalar::MulRigid(o, a, b) : mSimd::MulRigid(o, a, b);
        });
    run("Mul44", 16,
        [](bool scalar, Args o, const float* a, const float* b, const float*, float, float, float) {
            scalar ? mScalar::Mul44(o, a, b) : mSimd::Mul44(o, a, b);
        });
    run("Transpose44", 16,
        [](bool scalar, Args o, const float* a, const float*, const float*, float, float, float) {
            scalar ? mScalar::Transpose44(o, a) : mSimd::Transpose44(o, a);
        });
}

// Both sets allow the destination to be an operand.
TEST_F(Kernels, AliasedDestinationsAgree) {
    for (int round = 0; round < 50; ++round) {
        const Block a = Random(), b = Random();
        // s goes through the scalar kernels and v through the SSE ones. Both must start from the
        // same bits, which is why they are reset before each group below.
        Block s = a, v = a;
        mScalar::MulRigid(s.f, s.f, b.f);
        mSimd::MulRigid(v.f, v.f, b.f);
        EXPECT_EQ(std::memcmp(&s, &v, sizeof(s)), 0);
        // Now the destination is the second operand; a kernel that stored a row before it had
        // finished reading that operand would go wrong here.
        s = b;
        v = b;
        mScalar::Mul44(s.f, a.f, s.f);
        mSimd::Mul44(v.f, a.f, v.f);
        EXPECT_EQ(std::memcmp(&s, &v, sizeof(s)), 0);
        s = a;
        v = a;
        // The three calls work on separate groups of four floats in one block: the product squares
        // floats 0-3 in place, Transform rewrites 4-7 and Cross rewrites 8-11. Cross also reads
        // floats 0-3, by now the product, so the order matters and a difference in the first step
        // carries into the last. One comparison covers all of it.
        mScalar::QuatMul(s.f, s.f, s.f);
        mSimd::QuatMul(v.f, v.f, v.f);
        mScalar::Transform(s.f + 4, s.f + 4, b.f);
        mSimd::Transform(v.f + 4, v.f + 4, b.f);
        mScalar::Cross(s.f + 8, s.f + 8, s.f);
        mSimd::Cross(v.f + 8, v.f + 8, v.f);
        EXPECT_EQ(std::memcmp(&s, &v, sizeof(s)), 0);
    }
}

// The switch: the types run the SSE set unless MMATH_SCALAR is defined.
TEST(KernelSwitch, TypesUseTheSelectedSet) {
#if defined(MMATH_SCALAR)
    // This part is compiled only where mMATH_HAS_SSE is set, so defining MMATH_SCALAR has to win
    // even when the SSE kernels are available.
    EXPECT_EQ(mMATH_SIMD, 0);
#else
    EXPECT_EQ(mMATH_SIMD, 1);
#endif
}

}  // namespace

#endif
