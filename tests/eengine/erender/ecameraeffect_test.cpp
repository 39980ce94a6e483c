// Camera effects: the slot table's fades, its bit-stream form from peers, the entries it adds to a
// camera's draw list, the records of effects and layers, and the geom's drawing of one layer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "common/logcapture.h"
#include "eengine/erender/ecamerabinsdraw.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/ecameraeffectslots.h"
#include "screenfxtestkit.h"
#include "support/testasserts.h"

namespace {

constexpr cTime SECOND(cTime::TICKS_PER_SECOND);
constexpr cTime ZERO_FADE(0);

class CameraEffectTest : public cScreenEffectTest {
protected:
    // Moves the camera once per update by the step and turns it by the heading step, often enough
    // for its smoothed motion to settle on them.
    void Settle(float move, float turn) {
        m_camera.ResumeTracking();
        mVector3 position = mVector3::Zero();
        float heading = 0.0f;
        for (int i = 0; i < 120; ++i) {
            position.x += move;
            heading += turn;
            const float h = heading * 3.14159265f / 180.0f;
            mMatrix4 m;
            m.SetLookDirection(mVector3(-std::sin(h), std::cos(h), 0.0f));
            m.m_pos = position;
            m_camera.SetCameraToWorld(m, false);
        }
    }
    std::vector<eDrawInfo> Entries() const {
        std::vector<eDrawInfo> out;
        for (int i = 0; i < m_pBins->GetCount(); ++i) out.push_back(m_pBins->GetEntry(i));
        return out;
    }
};

// Each case runs on a fresh table and ends in the same checks: slot 0's activity and weight, and
// the other slots left inactive. Times are in ticks, 600 to the second, so Update(150) under a
// one-second fade moves the weight by 150 / 600 = 0.25.
TEST_F(CameraEffectTest, SlotsFadeSwitchAndRefuseBadIndices) {
    eCameraEffect* a = Effect({});
    eCameraEffect* b = Effect({});
    struct Case {
        const char* name;
        std::function<void(eCameraEffectSlots&)> run;
        bool active;
        float weight;
    };
    const Case cases[] = {
        {"on with no fade shows at once", [&](auto& s) { s.SetSlot(0, true, ZERO_FADE, a); }, true, 1.0f},
        {"off with no fade hides at once",
         [&](auto& s) {
             s.SetSlot(0, true, ZERO_FADE, a);
             s.SetSlot(0, false, ZERO_FADE, a);
         },
         false, 0.0f},
        {"a fade-in advances by the elapsed seconds",
         [&](auto& s) {
             s.SetSlot(0, true, SECOND, a);
             s.Update(cTime(150));
         },
         true, 0.25f},
        {"a fade-in stays at 1",
         [&](auto& s) {
             s.SetSlot(0, true, SECOND, a);
             for (int i = 0; i < 5; ++i) s.Update(cTime(300));
         },
         true, 1.0f},
        {"a fade-out goes inactive when it reaches 0",
         [&](auto& s) {
             s.SetSlot(0, true, ZERO_FADE, a);
             s.SetSlot(0, false, SECOND, a);
             // Half the fade has run: the weight is 0.5 and the slot must still be active. Only
             // the second half brings it to 0 and switches it off.
             s.Update(cTime(300));
             EXPECT_TRUE(s.GetSlot(0).m_bActive);
             s.Update(cTime(300));
         },
         false, 0.0f},
        {"another effect restarts at 0",
         [&](auto& s) {
             s.SetSlot(0, true, ZERO_FADE, a);
             s.SetSlot(0, false, SECOND, a);
             s.Update(cTime(150));
             // Effect a had faded to 0.75. Switching to b drops that weight, since it belonged to
             // the other effect, and b starts its own fade from 0.
             s.SetSlot(0, true, SECOND, b);
         },
         true, 0.0f},
        {"the same effect resumes",
         [&](auto& s) {
             s.SetSlot(0, true, ZERO_FADE, a);
             s.SetSlot(0, false, SECOND, a);
             s.Update(cTime(150));
             // The fade-out had reached 0.75 and turns round from there: 60 more ticks add 0.1,
             // giving 0.85 instead of a jump to 0 or 1.
             s.SetSlot(0, true, SECOND, a);
             s.Update(cTime(60));
         },
         true, 0.85f},
        {"slot 8 changes nothing",
         [&](auto& s) {
             // An index out of range asserts and leaves the table as it was, so slot 0 keeps its
             // initial weight of 0.
             EXPECT_ASSERTS(s.SetSlot(8, true, ZERO_FADE, a), "nSlot >= 0 && nSlot < MAX_EFFECTS");
         },
         false, 0.0f},
        {"slot -1 changes nothing",
         [&](auto& s) {
             EXPECT_ASSERTS(s.SetSlot(-1, true, ZERO_FADE, a), "nSlot >= 0 && nSlot < MAX_EFFECTS");
         },
         false, 0.0f},
        {"clearing keeps the statics",
         [&](auto& s) {
             s.SetStaticEffect(3, a);
             s.SetSlot(0, true, ZERO_FADE, a);
             // ClearSlots makes the slot inactive but the weight still reads 1, so a reader has to
             // look at m_bActive before the weight. The static effects are kept apart from the
             // slots and survive.
             s.ClearSlots();
             EXPECT_EQ(s.GetStaticEffect(3).Get(), a);
         },
         false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eCameraEffectSlots slots;
        c.run(slots);
        EXPECT_EQ(slots.GetSlot(0).m_bActive, c.active);
        EXPECT_NEAR(slots.GetSlot(0).m_fWeight, c.weight, 1e-5f);
        for (int i = 1; i < eCameraEffectSlots::MAX_EFFECTS; ++i) EXPECT_FALSE(slots.GetSlot(i).m_bActive);
    }
    eCameraEffectSlots slots;
    EXPECT_ASSERTS(slots.SetStaticEffect(4, a), "nEffect >= 0 && nEffect < MAX_STATICEFFECTS");
    EXPECT_ASSERTS(slots.SetStaticEffect(-1, a), "nEffect >= 0 && nEffect < MAX_STATICEFFECTS");
    for (int i = 0; i < eCameraEffectSlots::MAX_STATICEFFECTS; ++i)
        EXPECT_TRUE(slots.GetStaticEffect(i).IsNull());
}

TEST_F(CameraEffectTest, BitStreamTakesTheShortFormsAndRoundTrips) {
    eCameraEffect* effect = Effect({});
    auto bitsOf = [](const eCameraEffectSlots& slots) {
        uint8_t buffer[256];
        cBitStreamWriter w(buffer, sizeof(buffer));
        EXPECT_TRUE(slots.Write(w));
        return w.GetOffset();
    };
    // Per slot: 1 (active) + weight + direction + fade + 32 (the effect's id).
    const struct {
        float weight, direction;
        int32_t ticks;
        int bits;
    } cases[] = {
        {0.0f, 1.0f, 0, 1 + 2 + 2 + 2 + 32},      {1.0f, 1.0f, 0, 1 + 2 + 2 + 2 + 32},
        {0.5f, -1.0f, 0, 1 + 13 + 13 + 2 + 32},   {0.25f, 1.0f, 600, 1 + 13 + 2 + 33 + 32},
        {1.0f, -1.0f, 600, 1 + 2 + 13 + 33 + 32},
    };
    // A weight of 0 or 1, a direction of 1 and a fade of 0 take 2 bits each. The other values here
    // take 13 bits for a weight or direction and 33 for a fade: the fourth case is 1 + 13 + 2 + 33
    // + 32 = 81 bits.
    for (const auto& c : cases) {
        eCameraEffectSlots slots;
        slots.SetSlot(0, true, cTime(c.ticks), effect);
        // The table hands out its slots as const; the cast lets the test set weights and
        // directions that SetSlot alone would not give, such as 0.25 without any update.
        auto& slot = const_cast<eCameraEffectSlot&>(slots.GetSlot(0));
        slot.m_fWeight = c.weight;
        slot.m_fDirection = c.direction;
        // The other seven slots are untouched and use the short form of each field, 1 + 2 + 2 + 2
        // + 32 = 39 bits, so 273 bits are taken off before comparing.
        EXPECT_EQ(bitsOf(slots) - 7 * (1 + 2 + 2 + 2 + 32), c.bits) << c.weight << " " << c.direction;
    }

    // Eight random slots come back, the weights within the quantum.
    std::mt19937 rng(70);
    eCameraEffectSlots sent, back;
    for (int i = 0; i < eCameraEffectSlots::MAX_EFFECTS; ++i) {
        sent.SetSlot(i, rng() & 1, cTime(static_cast<int32_t>(rng() % 3000)), rng() % 3 ? effect : nullptr);
        const_cast<eCameraEffectSlot&>(sent.GetSlot(i)).m_fWeight = float(rng() % 10000) / 10000.0f;
    }
    // Eight slots in the long form need 8 * (1 + 13 + 13 + 33 + 32) = 736 bits, or 92 bytes, so
    // the buffer has room to spare.
    uint8_t buffer[256];
    cBitStreamWriter w(buffer, sizeof(buffer));
    ASSERT_TRUE(sent.Write(w));
    // The flush has to come before the byte count is read, or bits still held by the writer could
    // be left out.
    w.Flush();
    cBitStreamReader r(buffer, w.GetNumBytes());
    back.Read(r);
    for (int i = 0; i < eCameraEffectSlots::MAX_EFFECTS; ++i) {
        const eCameraEffectSlot &s = sent.GetSlot(i), &b = back.GetSlot(i);
        EXPECT_EQ(b.m_bActive, s.m_bActive);
        // Weights travel with ten fractional bits, hence the tolerance of 1/1024; the direction,
        // the ticks and the effect must come back exactly.
        EXPECT_NEAR(b.m_fWeight, s.m_fWeight, 1.0f / 1024.0f);
        EXPECT_EQ(b.m_fDirection, s.m_fDirection);
        EXPECT_EQ(b.m_fadeTime.GetTicks(), s.m_fadeTime.GetTicks());
        EXPECT_EQ(b.m_hEffect.Get(), s.m_hEffect.Get());
    }
}

// What a peer sends is held to what the table can hold: weights to 0..1, directions to their sign,
// fades to 0 and up, and ids to effects.
TEST_F(CameraEffectTest, BitStreamFromAPeerIsHeldToItsRanges) {
    eCameraEffect* effect = Effect({});
    eTextureMap* stranger = MakeTexture(4, 4);
    stranger->AddFlags(cObject::OF_NETWORKED);
    uint8_t buffer[256];
    cBitStreamWriter w(buffer, sizeof(buffer));
    const struct {
        float weight, direction;
        int32_t ticks;
        cObject* object;
    } sent[2] = {{1.9f, 0.3f, -600, effect}, {-1.5f, -0.01f, 5, stranger}};
    for (int i = 0; i < eCameraEffectSlots::MAX_EFFECTS; ++i) {
        const auto& s = sent[i % 2];
        // Written by hand in the order Read expects: active flag, weight, direction, fade, effect.
        // Even slots carry the first row and odd slots the second. The order and widths have to
        // follow eCameraEffectSlots::Write, or the fields after a difference would be read from
        // the wrong bits.
        w.TransferBool(true);
        w.TransferQuantized(s.weight, 2, 10, true);
        w.TransferQuantized(s.direction, 2, 10, true);
        w.TransferS(s.ticks, 32, true);
        cHandle handle;
        handle.Set(s.object);
        handle.Transfer(w);
    }
    w.Flush();
    cBitStreamReader r(buffer, w.GetNumBytes());
    eCameraEffectSlots slots;
    slots.Read(r);
    const eCameraEffectSlot &even = slots.GetSlot(0), &odd = slots.GetSlot(1);
    EXPECT_EQ(even.m_fWeight, 1.0f);
    EXPECT_EQ(even.m_fDirection, 1.0f);
    EXPECT_EQ(even.m_fadeTime.GetTicks(), 0);
    EXPECT_EQ(even.m_hEffect.Get(), effect);
    // The weight -1.5 is raised to 0. The direction -0.01 is still negative after quantizing,
    // about -10 steps of 1/1024, so it becomes -1. The texture is no effect, so the handle ends up
    // null.
    EXPECT_EQ(odd.m_fWeight, 0.0f);
    EXPECT_EQ(odd.m_fDirection, -1.0f);
    EXPECT_EQ(odd.m_fadeTime.GetTicks(), 5);
    EXPECT_TRUE(odd.m_hEffect.IsNull());
}

TEST_F(CameraEffectTest, EntriesCarryFadeOrderLayerAndScreenCamera) {
    TestSpriteMtl* red = MakeMaterial(nullptr);
    TestSpriteMtl* blue = MakeMaterial(nullptr);
    // The middle layer has no material. It adds no entry but still uses up its index, so blue
    // keeps sub-index 2.
    eCameraEffect* timed = Effect({red, nullptr, blue}, 4);
    eCameraEffect* still = Effect({blue});
    eCameraEffectSlots& slots = m_camera.GetEffectSlots();
    slots.SetSlot(2, true, SECOND, timed);
    const_cast<eCameraEffectSlot&>(slots.GetSlot(2)).m_fWeight = 0.5f;
    slots.SetStaticEffect(1, still);
    eCameraBins& bins = Bins();
    slots.AddToBins(&m_camera, &bins);
    ASSERT_EQ(bins.GetCount(), 3);  // the layer without a material is skipped
    const eCamera* screen = bins.FindScreenCamera(&m_camera);
    // The high byte of the texture index numbers the effect: the four statics come first, so
    // static 1 gives 1 and slot 2 gives 4 + 2 = 6. The low byte is the layer's index. The weight
    // 0.5 becomes the fade 127, the static has the full 255, and m_fAlpha stays 1 for both.
    const struct {
        eMaterial* material;
        uint16_t textureIndex, subIndex;
        uint8_t fade;
        int layer;
    } expected[] = {
        {red, (6 << 8) | 0, 0, 127, 4}, {blue, (6 << 8) | 2, 2, 127, 4}, {blue, (1 << 8) | 0, 0, 255, 3}};
    for (int i = 0; i < 3; ++i) {
        const eDrawInfo& e = bins.GetEntry(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(e.m_pMaterial, expected[i].material);
        EXPECT_EQ(e.m_nTextureIndex, expected[i].textureIndex);
        EXPECT_EQ(e.m_nSubIndex, expected[i].subIndex);
        EXPECT_EQ(e.m_nFade, expected[i].fade);
        EXPECT_EQ(e.GetLayer(), expected[i].layer);
        EXPECT_EQ(e.m_nKey & eDrawInfo::SF_SCREEN, eDrawInfo::SF_SCREEN);
        EXPECT_EQ(e.m_pCamera, screen);
        EXPECT_EQ(e.m_pGeom, i < 2 ? &timed->m_geom : &still->m_geom);
        EXPECT_EQ(e.m_fAlpha, 1.0f);
    }
    // In one layer the statics sort before the slots.
    timed->m_layers[0]->m_nLayer = 3;
    // A fresh list is needed because an entry's key is fixed when it is binned. Entry 0 is red's
    // and entry 2 the static's, now both in layer 3: the static is added last but has to sort
    // first.
    eCameraBins again(eCameraBins::BIN_SCREEN, nullptr);
    again.AddCamera(&m_camera, 0);
    slots.AddToBins(&m_camera, &again);
    ASSERT_EQ(again.GetCount(), 3);
    EXPECT_LT(eCameraBinsDraw::Compare(again.GetEntry(2), again.GetEntry(0)), 0);
}

TEST_F(CameraEffectTest, NothingIsBinnedWithTheSwitchOffOrWithoutAScreenCamera) {
    eCameraEffect* effect = Effect({MakeMaterial(nullptr)});
    eCameraEffectSlots& slots = m_camera.GetEffectSlots();
    slots.SetSlot(0, true, ZERO_FADE, effect);
    slots.SetStaticEffect(0, effect);
    // The render flags are shared by all lists, so they have to go back to the default below, for
    // the rest of this test and for later ones.
    eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS &
                                ~eCameraEffectSlots::RENDER_CAMERA_EFFECTS);
    slots.AddToBins(&m_camera, &Bins());
    EXPECT_EQ(m_pBins->GetCount(), 0);
    eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS);
    // A camera that is no viewport camera of the list would bin entries without a camera.
    eCamera other;
    other.GetEffectSlots().SetStaticEffect(0, effect);
    other.GetEffectSlots().AddToBins(&other, m_pBins.get());
    EXPECT_EQ(m_pBins->GetCount(), 0);
    slots.AddToBins(&m_camera, m_pBins.get());
    EXPECT_EQ(m_pBins->GetCount(), 2);
}

TEST_F(CameraEffectTest, MotionScalingFollowsTheCamerasMoveAndTurn) {
    eCameraEffect* effect = Effect({MakeMaterial(nullptr)});
    effect->m_bMotionScaled = true;
    // Standing still hides the effect, a move of 5 per update gives about half (0.5 * 255 = 127),
    // and a move of 20 or a turn of 45 degrees alone gives the whole.
    const struct {
        float move, turn;
        uint8_t fade;
    } cases[] = {{0.0f, 0.0f, 0}, {5.0f, 0.0f, 127}, {0.0f, 45.0f, 255}, {20.0f, 0.0f, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move << " " << c.turn);
        Settle(c.move, c.turn);
        // The tolerance is about one step of the fade byte, 1 / 255 = 0.0039.
        EXPECT_NEAR(effect->GetMotionScale(m_camera), c.fade / 255.0f, 0.004f);
        eCameraBins bins(eCameraBins::BIN_SCREEN, nullptr);
        bins.AddCamera(&m_camera, 0);
        eCameraEffectSlots slots;
        slots.SetSlot(0, true, ZERO_FADE, effect);
        slots.SetStaticEffect(0, effect);  // statics are never scaled
        slots.AddToBins(&m_camera, &bins);
        ASSERT_EQ(bins.GetCount(), 2);
        // Slots are binned before statics, so entry 0 is the scaled one and entry 1 the static.
        EXPECT_NEAR(bins.GetEntry(0).m_nFade, c.fade, 1);
        EXPECT_EQ(bins.GetEntry(1).m_nFade, 255);
    }
}

TEST_F(CameraEffectTest, TheLayerMaskBinsOnlyIntoLayersThatHoldEntries) {
    TestSpriteMtl* material = MakeMaterial(nullptr);
    eCameraEffect* effect = Effect({material}, 5);
    effect->m_bUseLayerMask = true;
    m_camera.GetEffectSlots().SetStaticEffect(0, effect);
    eCameraBins& bins = Bins();
    m_camera.GetEffectSlots().AddToBins(&m_camera, &bins);
    EXPECT_EQ(bins.GetCount(), 0);
    // This geom only fills layer 5; the list is never drawn. With one entry there, the second
    // AddToBins call finds the layer in use and adds its own, which makes two.
    eCameraEffectGeom geom;
    ASSERT_NE(
        bins.AddScreenDrawInfo(material, nullptr, eDrawInfo::SF_SCREEN, 5, &m_camera, &geom, 0, 0, 1, 1),
        nullptr);
    m_camera.GetEffectSlots().AddToBins(&m_camera, &bins);
    EXPECT_EQ(bins.GetCount(), 2);
}

TEST_F(CameraEffectTest, RecordsRoundTripAndRefuseOldVersions) {
    InstallMaterialGroup();
    TestSpriteMtl* material = GroupedMaterial(nullptr);
    eCameraEffect* source = Effect({material, material}, 5);
    source->m_layers[1]->m_bViewportMapped = true;
    source->m_bSkipQuad = source->m_bMotionScaled = true;
    source->m_fMinScale = 0.25f, source->m_fMaxScale = 0.75f, source->m_fMoveForMax = 4,
    source->m_fTurnForMax = 9;
    WriteRecord("effect.cfx", [&](cFile& f) { source->Write(f); });
    eCameraEffect* read = Make<eCameraEffect>();
    ASSERT_TRUE(ReadRecord("effect.cfx", *read));
    eCameraEffect* copy = Make<eCameraEffect>();
    copy->CopyFrom(source);
    // Reading and copying must give the same result. Each effect has layers of its own that point
    // back to it, while the material stays the same object.
    for (eCameraEffect* e : {read, copy}) {
        ASSERT_EQ(e->m_layers.GetSize(), 2);
        EXPECT_EQ(e->m_layers[0]->GetOwner(), e);
        EXPECT_NE(e->m_layers[0], source->m_layers[0]);
        EXPECT_EQ(e->m_layers[1]->m_nLayer, 5);
        EXPECT_EQ(e->m_layers[1]->m_hMaterial.Get(), material);
        EXPECT_FALSE(e->m_layers[0]->m_bViewportMapped);
        EXPECT_TRUE(e->m_layers[1]->m_bViewportMapped);
        EXPECT_TRUE(e->m_bSkipQuad && e->m_bMotionScaled && !e->m_bUseLayerMask);
        EXPECT_EQ(e->m_fMinScale, 0.25f);
        EXPECT_EQ(e->m_fMaxScale, 0.75f);
        EXPECT_EQ(e->m_fMoveForMax, 4.0f);
        EXPECT_EQ(e->m_fTurnForMax, 9.0f);
        EXPECT_EQ(e->m_geom.GetOwner(), e);
    }

    cLogCapture log;
    eCameraEffectLayer layer;
    eCameraEffectGeom geom;
    // The message gives the stored version, then the class's own: the layer and the effect are
    // stored one version too low, the geom one too high, and all three are refused.
    const struct {
        const char* file;
        uint32_t version;
        cBase* object;
        const char* message;
    } old[] = {
        {"layer2", 2, &layer, "Read failed for object of type: [eCameraEffectLayer]. FileVersion: [2/3]"},
        {"effect3", 3, Make<eCameraEffect>(),
         "Read failed for object of type: [eCameraEffect]. FileVersion: [3/4]"},
        {"geom2", 2, &geom, "Read failed for object of type: [eCameraEffectGeom]. FileVersion: [2/1]"},
    };
    for (const auto& o : old) {
        WriteRecord(o.file, [&](cFile& f) {
            // The block holds a single zero, so the refusal has to come from the version number
            // and not from the content.
            cWriteBlock block(f, o.version);
            block.WriteU32(0);
            block.End();
        });
        EXPECT_FALSE(ReadRecord(o.file, *o.object));
        EXPECT_TRUE(log.Contains(o.message)) << o.message;
    }
}

// The layer goes into the key's 3-bit field, a version-3 layer is not mapped, and a layer count the
// block cannot hold is refused before anything is made.
TEST_F(CameraEffectTest, StoredLayersAreHeldToTheKeysRange) {
    // The list has layers 0 to 6. A stored 7 would fit the three bits but is no layer, so it is
    // read as 6, like the huge value; -4 becomes 0.
    const struct { int32_t stored, read; } layers[] = {{-4, 0}, {0, 0}, {6, 6}, {7, 6}, {0x40000000, 6}};
    for (const auto& l : layers) {
        WriteRecord("layer", [&](cFile& f) {
            cWriteBlock block(f, 3);
            // The qualified call writes the base part alone and bypasses the layer's own Write,
            // which would put a whole record of its own here.
            eCameraEffectLayer().cBase::Write(f);
            block.WriteInt(l.stored);
            cHandle().Write(block);
            block.End();
        });
        eCameraEffectLayer layer;
        // Set before reading: that it survives shows that a version 3 record leaves the member
        // alone rather than resetting it.
        layer.m_bViewportMapped = true;
        ASSERT_TRUE(ReadRecord("layer", layer));
        EXPECT_EQ(layer.m_nLayer, l.read) << l.stored;
        EXPECT_TRUE(layer.m_bViewportMapped);  // version 3 does not hold it
    }
    WriteRecord("count.cfx", [&](cFile& f) {
        cWriteBlock block(f, eCameraEffect::VERSION);
        Make<eCameraEffect>()->cObject::Write(f);
        // A count of 134,217,728 layers, with no layer data behind it.
        block.WriteU32(0x08000000u);
        block.End();
    });
    cLogCapture log;
    eCameraEffect* counted = Make<eCameraEffect>();
    EXPECT_FALSE(ReadRecord("count.cfx", *counted));
    EXPECT_EQ(counted->m_layers.GetSize(), 0);
}

TEST_F(CameraEffectTest, DrawBeginsTheSpriteAndCoversTheScreenCamera) {
    TestSubRectTexture* texture = Make<TestSubRectTexture>();
    texture->m_nWidth = texture->m_nHeight = 16;
    const float rect[4] = {0.25f, 0.125f, 0.75f, 0.5f};
    for (int i = 0; i < 4; ++i) texture->m_rect[i] = rect[i];
    TestSpriteMtl* material = MakeMaterial(texture);
    eCameraEffect* effect = Effect({material});
    eCameraEffectSlots& slots = m_camera.GetEffectSlots();
    slots.SetSlot(0, true, ZERO_FADE, effect);
    const_cast<eCameraEffectSlot&>(slots.GetSlot(0)).m_fWeight = 0.5f;
    eCameraBins& bins = Bins();
    slots.AddToBins(&m_camera, &bins);
    ASSERT_EQ(bins.GetCount(), 1);
    eCamera* screen = bins.FindScreenCamera(&m_camera);
    float width = 0, height = 0;
    screen->GetFrustum().GetSize(width, height);

    const uint32_t frame = eRenderTarget::GetFrame();
    const int32_t mark = StreamMark();
    eCameraBinsDraw::Draw(bins, true);
    EXPECT_EQ(eRenderTarget::GetFrame(), frame + 1);
    EXPECT_EQ(eMaterial::GetCurrent(), nullptr);
    ASSERT_EQ(material->m_calls.size(), 1u);
    EXPECT_EQ(material->m_calls[0].camera, screen);
    // The weight 0.5 arrives as the alpha byte 0x7F (127) of the sprite colour, while the separate
    // alpha stays 1 and the vertices below stay opaque white, so the fade enters in one place
    // only.
    EXPECT_EQ(material->m_calls[0].color, 0x7FFFFFFFu);
    EXPECT_EQ(material->m_calls[0].alpha, 1.0f);
    EXPECT_TRUE(material->m_calls[0].world == mMatrix4::Identity());
    const std::vector<SpriteVertex> quad = WrittenSince(mark);
    ASSERT_EQ(quad.size(), 4u);
    // Corners (-hw, -hh) .. (hw, hh) in the screen's x-z plane, the texture's rectangle flipped in v.
    const float expected[4][4] = {{-width / 2, -height / 2, rect[0], rect[3]},
                                  {width / 2, -height / 2, rect[2], rect[3]},
                                  {-width / 2, height / 2, rect[0], rect[1]},
                                  {width / 2, height / 2, rect[2], rect[1]}};
    // The vertices run bottom left, bottom right, top left, top right. The bottom edge takes v =
    // 0.5 and the top edge v = 0.125.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(quad[i].y, 0.0f);
        EXPECT_FLOAT_EQ(quad[i].z, expected[i][1]);
        EXPECT_FLOAT_EQ(quad[i].u, expected[i][2]);
        EXPECT_FLOAT_EQ(quad[i].v, expected[i][3]);
        EXPECT_EQ(quad[i].color, 0xFFFFFFFFu);
    }

    // Skipping the quad still binds the material and advances the frame.
    effect->m_bSkipQuad = true;
    const int32_t skipped = StreamMark();
    eCameraBinsDraw::Draw(bins, false);
    EXPECT_EQ(material->m_calls.size(), 2u);
    EXPECT_EQ(eRenderTarget::GetFrame(), frame + 2);
    EXPECT_TRUE(WrittenSince(skipped).empty());
}

TEST_F(CameraEffectTest, ViewportMappedLayersTakeTheirViewportsShareOfTheTexture) {
    TestSpriteMtl* material = MakeMaterial(nullptr);
    eCameraEffect* effect = Effect({material});
    effect->m_layers[0]->m_bViewportMapped = true;
    int w = 0, h = 0;
    eVideoPlatform::GetScreenSize(&w, &h);
    // Left and right halves of a split screen.
    eCamera left, right;
    // The right half is w - w / 2 wide so that the two cover the screen even when w is odd.
    const eViewport halves[2] = {{0, 0, w / 2, h}, {w / 2, 0, w - w / 2, h}};
    left.SetViewport(&halves[0], true);
    right.SetViewport(&halves[1], true);
    eCameraBins bins(eCameraBins::BIN_SCREEN, nullptr);
    for (int i = 0; i < 2; ++i) {
        eCamera& camera = i == 0 ? left : right;
        bins.AddCamera(&camera, i);
        // Both cameras share one effect and one layer, so the part of the image depends on the
        // camera of the entry being drawn and cannot be kept in the layer.
        camera.GetEffectSlots().SetStaticEffect(0, effect);
        camera.GetEffectSlots().AddToBins(&camera, &bins);
    }
    ASSERT_EQ(bins.GetCount(), 2);
    const int32_t mark = StreamMark();
    eCameraBinsDraw::Draw(bins, true);
    const std::vector<SpriteVertex> quads = WrittenSince(mark);
    ASSERT_EQ(quads.size(), 8u);
    for (int i = 0; i < 2; ++i) {
        // Each viewport takes the share of u that it covers on screen: for an even width the left
        // quad runs from 0 to 0.5 and the right from 0.5 to 1. Both span the full height, so v
        // goes from 1 at the bottom to 0 at the top.
        const float u0 = float(halves[i].nX) / float(w),
                    u1 = float(halves[i].nX + halves[i].nWidth) / float(w);
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(quads[4 * i + 0].u, u0);
        EXPECT_FLOAT_EQ(quads[4 * i + 1].u, u1);
        EXPECT_FLOAT_EQ(quads[4 * i + 0].v, 1.0f);
        EXPECT_FLOAT_EQ(quads[4 * i + 3].v, 0.0f);
    }
}

TEST_F(CameraEffectTest, AGeomThatNoEffectOwnsDrawsNothing) {
    // The owner is a layer, not an effect, and the entry has a camera, so the owner's type is what
    // Draw objects to. Besides asserting, it must return before it writes a vertex.
    eCameraEffectLayer owner;
    eCameraEffectGeom geom(&owner);
    eDrawInfo entry{};
    entry.m_pCamera = &m_camera;
    const int32_t mark = StreamMark();
    EXPECT_ASSERTS(geom.Draw(entry), "m_pOwner->IsA( eCameraEffect::Type( ) )");
    EXPECT_TRUE(WrittenSince(mark).empty());
}

}  // namespace
