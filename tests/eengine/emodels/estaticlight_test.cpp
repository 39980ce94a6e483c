// Static lights: their records across versions (the base's dropped value, each kind's versions),
// copies, and the evaluation of each kind: falloff, the spot's hard edge, the surface light's back,
// the sky's strata and the sun's direction and lens flare.
#include "eengine/eworld/estaticlight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ccore/cmanager.h"
#include "ccore/crandom.h"
#include "common/logcapture.h"
#include "common/recordfile.h"
#include "eengine/emodels/elensflare.h"
#include "eengine/emodels/esprite.h"
#include "eengine/emodels/esunlensflare.h"
#include "eengine/erender/spritetestkit.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/estaticpointlight.h"
#include "eengine/eworld/estaticskylight.h"
#include "eengine/eworld/estaticspotlight.h"
#include "eengine/eworld/estaticsunlight.h"
#include "eengine/eworld/estaticsurfacelight.h"
#include "mmath/mscalar.h"

namespace {

// The light that one prepared sample of the light delivers at the point to the normal.
mVector3 Evaluate(const eStaticLight& light, const mVector3& point, const mVector3& normal,
                  eStaticLightSample* out = nullptr) {
    eStaticLightSample sample;
    mVector3 emitter(0.0f, 0.0f, 0.0f);
    // PrepareSample has to run first: ComputeLight works from the sample and emitter direction
    // that it fills in.
    light.PrepareSample(sample, emitter, point);
    // The colour starts at -1, a value no test expects, so a ComputeLight that left its output
    // unwritten would fail the comparisons, even those against black.
    mVector3 color(-1.0f, -1.0f, -1.0f);
    light.ComputeLight(color, normal, sample, emitter);
    if (out) *out = sample;
    return color;
}

// Checks the three channels separately, so a tint fails even where the brightness is right.
void ExpectGrey(const mVector3& color, float value) {
    EXPECT_NEAR(color.x, value, 1e-4f);
    EXPECT_NEAR(color.y, value, 1e-4f);
    EXPECT_NEAR(color.z, value, 1e-4f);
}

class StaticLightRecord : public cRecordFileTest {
protected:
    // A record of the kind's block version around a base block of baseVersion, with the kind's
    // own fields written by ownFields.
    void WriteLight(uint32_t kindVersion, uint32_t baseVersion,
                    const std::function<void(cWriteBlock&)>& ownFields = nullptr) {
        // The base block is nested inside the kind's block and is ended before the kind's own
        // fields are written, so those fields follow the whole base record.
        WriteFile("light.lit", [&](cFile& file) {
            cWriteBlock kind(file, kindVersion);
            {
                cWriteBlock base(file, baseVersion);
                // The qualified call bypasses virtual dispatch and writes only the cObject part of
                // m_named, which carries the name. The intensity, colour and placement that follow
                // are the literals below, not fields of m_named.
                m_named.cObject::Write(file);
                base.WriteFloat(2.5f);
                base.WriteU32(0xFF336699u);
                // Only version 3 has this word, between the colour and the placement. A reader
                // that did not skip it would take it as the first placement float and shift every
                // later one.
                if (baseVersion == 3) base.WriteU32(0xDEADBEEFu);
                // The position comes first, then the three axes: 1, 2, 3 is read back from row 3
                // of the matrix, 0, 1, 0 from row 0 and -1, 0, 0 from row 1.
                const float placement[12] = {1, 2, 3, 0, 1, 0, -1, 0, 0, 0, 0, 1};
                base.WriteFloatArray(12, placement);
                base.End();
            }
            // With no ownFields the kind's block holds just the base, which is all that the point
            // light records here contain.
            if (ownFields) ownFields(kind);
            kind.End();
        });
    }
    template <class T>
    bool ReadBack(T& light) {
        return ReadFile("light.lit", light);
    }

    // Lends its name to every record written; a test sets it before calling WriteLight.
    eStaticPointLight m_named;
};

TEST_F(StaticLightRecord, BaseVersionThreeDropsItsExtraValueAndTwoAndFiveFail) {
    m_named.SetName("lamp");
    for (uint32_t version : {3u, 4u}) {
        SCOPED_TRACE(version);
        WriteLight(1, version);
        eStaticPointLight light;
        ASSERT_TRUE(ReadBack(light));
        EXPECT_STREQ(light.GetName(), "lamp");
        EXPECT_FLOAT_EQ(light.m_fIntensity, 2.5f);
        EXPECT_EQ(light.m_color.GetPacked(), 0xFF336699u);
        EXPECT_EQ(light.m_localToWorld[3], mVector3(1, 2, 3));
        EXPECT_EQ(light.m_localToWorld[0], mVector3(0, 1, 0));
        EXPECT_EQ(light.m_localToWorld[1], mVector3(-1, 0, 0));
    }
    // These are the versions just outside the accepted pair. The kind's version stays at 1, which
    // is valid, so the failure can only start in the base block.
    for (uint32_t version : {2u, 5u}) {
        cLogCapture log;
        WriteLight(1, version);
        eStaticPointLight light;
        EXPECT_FALSE(ReadBack(light));
        EXPECT_TRUE(log.Contains("Read failed for object of type: [eStaticLight]. FileVersion: [" +
                                 std::to_string(version) + "/3]"));
        // The kind reports a failure too, although its own version 1 of 1 is right: a base that
        // fails to read fails the whole light.
        EXPECT_TRUE(log.Contains("Read failed for object of type: [eStaticPointLight]. FileVersion: [1/1]"));
    }
}

TEST_F(StaticLightRecord, EachKindReadsOnlyItsOwnVersion) {
    eStaticPointLight point;
    eStaticSpotLight spot;
    eStaticSurfaceLight surface;
    eStaticSkyLight sky;
    eStaticSunLight sun;
    const struct {
        eStaticLight* light;
        uint32_t bad;
        const char* message;
    } cases[] = {
        {&point, 2, "[eStaticPointLight]. FileVersion: [2/1]"},
        {&spot, 2, "[eStaticSpotLight]. FileVersion: [2/1]"},
        {&surface, 2, "[eStaticSurfaceLight]. FileVersion: [2/1]"},
        {&sky, 1, "[eStaticSkyLight]. FileVersion: [1/2]"},
        {&sun, 1, "[eStaticSunLight]. FileVersion: [1/2]"},
    };
    // Base version 4 is known to read, so each failure comes from the kind's version alone. A new
    // log capture for each case keeps an earlier message from satisfying a later check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        cLogCapture log;
        WriteLight(c.bad, 4, [](cWriteBlock& block) { block.WriteFloat(1.0f); });
        EXPECT_FALSE(ReadBack(*c.light));
        EXPECT_TRUE(log.Contains(std::string("Read failed for object of type: ") + c.message));
    }
}

TEST_F(StaticLightRecord, WrittenLightsReadBackWithTheirOwnFields) {
    eStaticSpotLight spot;
    spot.m_fConeAngle = 30.0f;
    spot.m_fIntensity = 4.0f;
    eStaticSurfaceLight surface;
    surface.m_size.Set(3.0f, 0.5f);
    eStaticSkyLight sky;
    sky.m_fSpread = 90.0f;
    eStaticSunLight sun;
    sun.m_fHeading = 30.0f;
    sun.m_fPitch = -60.0f;

    eStaticSpotLight spotBack;
    eStaticSurfaceLight surfaceBack;
    eStaticSkyLight skyBack;
    eStaticSunLight sunBack;
    const std::pair<const eStaticLight*, eStaticLight*> pairs[] = {
        {&spot, &spotBack}, {&surface, &surfaceBack}, {&sky, &skyBack}, {&sun, &sunBack}};
    // The pairs share one file name, so each light is read back before the next one is written.
    for (const auto& pair : pairs) {
        const eStaticLight* from = pair.first;
        WriteFile("light.lit", [from](cFile& file) { from->Write(file); });
        ASSERT_TRUE(ReadBack(*pair.second)) << from->GetType()->GetTypeName();
    }
    EXPECT_FLOAT_EQ(spotBack.m_fConeAngle, 30.0f);
    // Intensity belongs to the base, so this shows that the base block survives the trip along
    // with the cone angle.
    EXPECT_FLOAT_EQ(spotBack.m_fIntensity, 4.0f);
    EXPECT_FLOAT_EQ(surfaceBack.m_size.x, 3.0f);
    EXPECT_FLOAT_EQ(surfaceBack.m_size.y, 0.5f);
    EXPECT_FLOAT_EQ(skyBack.m_fSpread, 90.0f);
    EXPECT_FLOAT_EQ(sunBack.m_fHeading, 30.0f);
    EXPECT_FLOAT_EQ(sunBack.m_fPitch, -60.0f);
    // The source sun had no flare set, and an unset handle must come back null.
    EXPECT_EQ(sunBack.m_hLensFlare.Get(), nullptr);
}

TEST(StaticLight, KindsAreMadeByIdAndCopyTheirFields) {
    EXPECT_FALSE(eStaticLight::Type()->CanCreate());
    cStaticMemPool pool("StaticLightTest", 0x10000, 0);
    auto* sun = static_cast<eStaticSunLight*>(eStaticSunLight::Type()->New(&pool, nullptr));
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->GetNumSamples(), 1);
    eLensFlare flare;
    flare.SetGUID(cGUID(0x4C464C00, 1));
    // The flare has its GUID before it is registered, and is registered before the handle is
    // pointed at it.
    ASSERT_TRUE(cManager::Add(&flare));
    eStaticSunLight source;
    source.m_fHeading = 45.0f;
    source.m_fIntensity = 0.5f;
    source.m_hLensFlare = &flare;
    // A new sun has this flag on, as the flare test relies on, so only a real copy can turn it off
    // in the target.
    source.m_bLensFlare = false;
    sun->CopyFrom(&source);
    EXPECT_FLOAT_EQ(sun->m_fHeading, 45.0f);
    EXPECT_FLOAT_EQ(sun->m_fIntensity, 0.5f);
    EXPECT_EQ(sun->m_hLensFlare.Get(), &flare);
    EXPECT_FALSE(sun->m_bLensFlare);

    // Its visit goes on into the flare.
    std::vector<const cBase*> seen;
    // The callback captures nothing, so the vector travels through the integer user argument and
    // is cast back inside.
    sun->ForEach(
        0, nullptr,
        [](cBase*, cBase* object, uintptr_t user) {
            reinterpret_cast<std::vector<const cBase*>*>(user)->push_back(object);
            return true;
        },
        reinterpret_cast<uintptr_t>(&seen), 0);
    EXPECT_NE(std::find(seen.begin(), seen.end(), &flare), seen.end());
    // The sun was made by hand from the pool, so it is deleted here, while the pool and the flare
    // its handle refers to still exist.
    delete sun;
}

TEST(StaticLight, PointLightsFallOffAndAreBlackAtTheirOwnPosition) {
    eStaticPointLight light;
    light.m_localToWorld[3].Set(0.0f, 0.0f, 10.0f);
    eStaticLightSample sample;
    // The light is 10 units straight above the point and the normal faces it. The expected 0.3183
    // is 1/pi, for the default colour and intensity.
    ExpectGrey(Evaluate(light, mVector3(0, 0, 0), mVector3(0, 0, 1), &sample), 0.3183f);
    EXPECT_FLOAT_EQ(sample.m_fDistance, 10.0f);
    // The same point with its normal turned away gets nothing, not a negative amount.
    ExpectGrey(Evaluate(light, mVector3(0, 0, 0), mVector3(0, 0, -1)), 0.0f);
    // Exactly at the light: no direction, so nothing faces it.
    ExpectGrey(Evaluate(light, mVector3(0, 0, 10), mVector3(0, 0, 1), &sample), 0.0f);
    EXPECT_EQ(sample.m_fDistance, 0.0f);
    // Colour and intensity scale each channel.
    light.m_color = mColor(255, 255, 0, 51);
    light.m_fIntensity = 2.0f;
    const mVector3 c = Evaluate(light, mVector3(0, 0, 0), mVector3(0, 0, 1));
    // mColor takes alpha first, so the colour is red 255, green 0, blue 51. Red is 2 x 0.3183 =
    // 0.6366, and blue is that times 51/255 = 0.2.
    EXPECT_NEAR(c.x, 0.6366f, 1e-4f);
    EXPECT_EQ(c.y, 0.0f);
    EXPECT_NEAR(c.z, 0.6366f * 0.2f, 1e-4f);
}

TEST(StaticLight, SpotLightsHaveAHardEdgeAtHalfTheCone) {
    eStaticSpotLight spot;  // 90 degrees, pointing along +Y from the origin
    const mVector3 back(0, -1, 0);
    // Moves the point round the light in the YZ plane at a constant 10 units, so that only the
    // angle changes: 0 degrees is (0, 10, 0) and 90 degrees is (0, 0, 10).
    auto at = [&](float degrees) {
        float s, c;
        mSinCos(degrees, s, c);
        // 10 units from the light, the angle off its axis, on a wall facing back along the axis.
        return Evaluate(spot, mVector3(0, 10.0f * c, 10.0f * s), back).x;
    };
    EXPECT_GT(at(0.0f), 0.0f);
    // Half of 90 degrees is 45, and 44.5 and 45.5 lie on either side of it. The wall still faces
    // the light at 45.5, so the black there comes from the cone and not from the normal.
    EXPECT_GT(at(44.5f), 0.0f);
    EXPECT_EQ(at(45.5f), 0.0f);
    EXPECT_EQ(at(90.0f), 0.0f);
    // Inside the cone it is the point light.
    eStaticPointLight point;
    // Exact agreement at 20 degrees means that the spot does not dim towards its edge. Both lights
    // keep their default colour and intensity, without which they could not be compared.
    EXPECT_FLOAT_EQ(at(20.0f),
                    Evaluate(point, mVector3(0, 10.0f * mCos(20.0f), 10.0f * mSin(20.0f)), back).x);
}

TEST(StaticLight, SurfaceLightsLightNothingBehindTheirPlane) {
    eStaticSurfaceLight light;  // 1 x 1 in the XZ plane, emitting along +Y
    light.m_size.Set(4.0f, 2.0f);
    for (const mVector3& normal :
         {mVector3(0, 1, 0), mVector3(0, -1, 0), mVector3(1, 0, 0), mVector3(0, 0, 1)}) {
        // The point is 5 units behind the plane. Several samples for each of the four normals
        // check that the black depends on neither the sample nor the way the surface faces.
        for (int i = 0; i < 8; ++i) ExpectGrey(Evaluate(light, mVector3(0.3f, -5.0f, 0.2f), normal), 0.0f);
    }
    // In front, facing it, every sample lands on the rectangle and lights the point.
    for (int i = 0; i < 16; ++i) {
        eStaticLightSample sample;
        mVector3 emitter(0, 0, 0);
        light.PrepareSample(sample, emitter, mVector3(0, 5, 0));
        // For this light the emitter output is the direction it emits in, which ComputeLight needs
        // later.
        EXPECT_EQ(emitter, mVector3(0, 1, 0));
        mVector3 target = sample.m_position;
        // Going from the sample's position along its direction for its distance must end on the
        // light. The size of 4 x 2 gives half extents of 2 along X and 1 along Z, with y at 0.
        target.AddScaled(sample.m_direction, sample.m_fDistance);
        EXPECT_NEAR(target.y, 0.0f, 1e-4f);
        EXPECT_LE(std::abs(target.x), 2.0f + 1e-4f);
        EXPECT_LE(std::abs(target.z), 1.0f + 1e-4f);
        mVector3 color;
        light.ComputeLight(color, mVector3(0, -1, 0), sample, emitter);
        EXPECT_GT(color.x, 0.0f);
    }
}

TEST(StaticLight, SkySamplesWalkEightStrataAndTheNinthRepeatsTheFirst) {
    eStaticSkyLight sky;
    EXPECT_EQ(sky.GetNumSamples(), 8);
    // The counter is static and shared by all sky lights, so without this reset the first stratum
    // would depend on what had been sampled before.
    eStaticSkyLight::SetSampleCounter(0);
    std::vector<int> strata;
    for (int i = 0; i < 9; ++i) {
        eStaticLightSample sample;
        const mVector3 color = Evaluate(sky, mVector3(5, 5, 5), mVector3(0, 0, 1), &sample);
        // A distance of -1 marks a light with no finite distance; the sun gives the same value.
        EXPECT_EQ(sample.m_fDistance, -1.0f);
        EXPECT_NEAR(sample.m_direction.Length(), 1.0f, 1e-5f);
        EXPECT_GE(sample.m_direction.z, 0.0f);
        // The normal is +Z, so the cosine of the angle to the sample is the direction's z, and the
        // default sky delivers just that.
        EXPECT_NEAR(color.x, sample.m_direction.z, 1e-5f);
        float heading, pitch;
        sample.m_direction.GetHeadingPitch(heading, pitch);
        // Headings are brought into 0 to 360 before the division. A tiny negative one can round to
        // 360 itself and give quarter 4, which the mask turns back into 0.
        if (heading < 0.0f) heading += 360.0f;
        const int quarter = static_cast<int>(heading / 90.0f) & 3;
        const int band = pitch > 45.0f ? 0 : 1;
        // Four heading quarters times two pitch bands give eight strata. Heading 100 and pitch 30,
        // for example, are quarter 1 and band 1, so stratum 3.
        strata.push_back(quarter * 2 + band);
    }
    EXPECT_EQ(strata, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0}));
    // Nine samples from 0 leave 1, so the counter itself wraps at eight.
    EXPECT_EQ(eStaticSkyLight::GetSampleCounter(), 1);
}

TEST(StaticLight, SunTravelsAlongItsHeading) {
    eStaticSunLight sun;
    eStaticLightSample sample;
    // The point's position plays no part for the sun. A surface facing it squarely gets exactly 1,
    // without the 1/pi of the point light.
    ExpectGrey(Evaluate(sun, mVector3(7, 8, 9), mVector3(0, -1, 0), &sample), 1.0f);
    EXPECT_TRUE(sample.m_direction.ApproxEqual(mVector3(0, -1, 0), 1e-6f));
    EXPECT_EQ(sample.m_fDistance, -1.0f);
    // GetDirection is the way the light travels, while the sample's direction points back towards
    // the sun, so the two are opposite.
    EXPECT_TRUE(sun.GetDirection().ApproxEqual(mVector3(0, 1, 0), 1e-6f));
}

// The sun's flare draws its images for a source 1024 from the camera against the light's
// direction: straight ahead of a camera looking into the light, so every image sits at the centre.
class SunFlareTest : public cSpriteTest {
protected:
    // A flare of one image at offset 0.5 in the sprite material, registered; the caller deletes it.
    eLensFlare* Flare(TestSpriteMtl* material) {
        eSprite* sprite = Make<eSprite>();
        sprite->m_hMaterial = material;
        sprite->m_vSize = mVector2(8, 8);
        auto* flare =
            new (m_pool.GetAllocator()->Alloc(sizeof(eLensFlare), 16, "test", __LINE__)) eLensFlare();
        // Each flare takes a new number, so one made after another was deleted never shares its
        // GUID.
        flare->SetGUID(cGUID(0x4C464C00, ++m_nFlares));
        EXPECT_TRUE(cManager::Add(flare));
        auto* image = new (m_pool.GetAllocator()->Alloc(sizeof(eLensFlareSprite), 16, "test", __LINE__))
            eLensFlareSprite();
        image->m_hSprite = sprite;
        image->m_fOffset = 0.5f;
        flare->m_sprites.Add(image);
        return flare;
    }
    uint32_t m_nFlares = 0;
};

TEST_F(SunFlareTest, TheSunDrawsItsFlareOncePerCallAndNeverThroughAStaleHandle) {
    eStaticSunLight sun;
    eCamera camera, screen;
    screen.SetScreenOrtho(nullptr);
    mMatrix4 place = mMatrix4::Identity();
    // A half turn about Z makes the camera look along -Y, straight into a default sun, whose light
    // travels along +Y.
    place.m_rows[0].Set(-1, 0, 0);
    place.m_rows[1].Set(0, -1, 0);
    // The camera stands away from the origin, so the flare is centred only if its source is placed
    // relative to the camera.
    place[3].Set(10.0f, 20.0f, 30.0f);
    camera.SetCameraToWorld(place, true);
    eSunLensFlare::Draw(sun, nullptr, &camera, &screen);  // no flare: nothing
    TestSpriteMtl* material = MakeMaterial(nullptr);
    eLensFlare* flare = Flare(material);
    sun.m_hLensFlare = flare;
    eSunLensFlare::Draw(sun, nullptr, &camera, &screen);
    eSunLensFlare::Draw(sun, nullptr, &camera, &screen);
    // Two calls with one image in the flare make two sprite draws.
    ASSERT_EQ(material->m_calls.size(), 2u);
    for (const TestSpriteMtl::Call& call : material->m_calls) {
        // An image lies on the line through the source and the screen's centre. With the source at
        // the centre, its offset of 0.5 moves it nowhere.
        EXPECT_NEAR(call.world.m_pos.x, 0.0f, 1e-3f);
        EXPECT_NEAR(call.world.m_pos.z, 0.0f, 1e-3f);
        EXPECT_NEAR(call.alpha, 1.0f, 1e-4f);  // the source at the centre: full intensity
    }
    sun.m_bLensFlare = false;
    eSunLensFlare::Draw(sun, nullptr, &camera, &screen);
    EXPECT_EQ(material->m_calls.size(), 2u);
    // The flag goes back on so that the missing draw below can only be due to the stale handle.
    sun.m_bLensFlare = true;

    // The flare is gone: its handle is stale, and a flare made since is not drawn through it.
    delete flare;
    EXPECT_EQ(sun.m_hLensFlare.Get(), nullptr);
    TestSpriteMtl* laterMaterial = MakeMaterial(nullptr);
    eLensFlare* later = Flare(laterMaterial);
    eSunLensFlare::Draw(sun, nullptr, &camera, &screen);
    EXPECT_TRUE(laterMaterial->m_calls.empty());
    EXPECT_EQ(material->m_calls.size(), 2u);
    // The fixture does not delete the flares it hands out, so the test does.
    delete later;
}

}  // namespace
