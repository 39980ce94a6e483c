#pragma once
// Test helpers for the screen effects (camera effects, sprite and water filters): a texture map
// that draws only a sub-rectangle of itself, and the sprite tests' fixture with camera effects made
// in its pool and a draw list over a viewport camera.

#include <gtest/gtest.h>

#include <memory>

#include "../common/testtypeids.h"
#include "ccore/cclass.h"
#include "eengine/ecamerabins.h"
#include "eengine/ecameraeffect.h"
#include "spritetestkit.h"

// A texture map whose image is the rectangle m_rect of it.
class TestSubRectTexture : public eTextureMap {
public:
    static cType* Type() {
        static cType* s_pType = cRegisterClass<TestSubRectTexture, eTextureMap>(
            "TestSubRectTexture", "Test Sub-Rectangle Texture", TESTTYPE_SUBRECTTEXTURE);
        return s_pType;
    }
    explicit TestSubRectTexture(cBase* owner = nullptr) : eTextureMap(owner) {}
    cType* GetType() const override { return Type(); }
    void GetTexCoordRect(float rect[4]) const override {
        for (int i = 0; i < 4; ++i) rect[i] = m_rect[i];
    }

    float m_rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};

class cScreenEffectTest : public cSpriteTest {
protected:
    void SetUp() override {
        cSpriteTest::SetUp();
        if (HasFatalFailure()) return;
        eCameraEffect::InstallSlotHooks();
        m_camera.Reset();
        m_pBins = std::make_unique<eCameraBins>(eCameraBins::BIN_SCREEN, nullptr);
    }
    void TearDown() override {
        m_pBins.reset();
        eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS);
        cSpriteTest::TearDown();
    }
    // An effect of one layer per material, in the layer given, networked so that slots replicate it.
    eCameraEffect* Effect(std::initializer_list<eSpriteMtl*> materials, int layer = 3) {
        eCameraEffect* effect = Make<eCameraEffect>();
        effect->AddFlags(cObject::OF_NETWORKED);
        for (eSpriteMtl* material : materials) {
            auto* l = new (m_pool.GetAllocator()->Alloc(sizeof(eCameraEffectLayer), 16, "test", __LINE__))
                eCameraEffectLayer(effect);
            l->m_nLayer = layer;
            l->m_hMaterial = material;
            effect->m_layers.Add(l);
        }
        return effect;
    }
    // The list with the camera as viewport camera 0.
    eCameraBins& Bins() {
        if (m_pBins->GetCameraCount() == 0) m_pBins->AddCamera(&m_camera, 0);
        return *m_pBins;
    }

    eCamera m_camera;
    std::unique_ptr<eCameraBins> m_pBins;
};
