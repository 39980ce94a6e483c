#pragma once
// Test helpers for the effect geoms (particle systems, weather, trails, and later decals): a
// particle-system, a trail and a weather material that draw texture x vertex colour with source-alpha
// blending and no depth writes, and record every call of their drawing entry; on the fixed-function
// path the entry loads the world transform scaled by the geom's scale, on the shader path the
// pass-through vertex program takes it. The fixture is the sprite tests' (pool, objects, records,
// the written vertices).

#include <gtest/gtest.h>

#include <vector>

#include "ccore/cclass.h"
#include "common/testtypeids.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/egeomtrailmtl.h"
#include "eengine/erender/eparticlesystemmtl.h"
#include "eengine/erender/epassthroughshader_pc.h"
#include "eengine/erender/epixelshader_pc.h"
#include "eengine/erender/eshadertokens.h"
#include "eengine/erender/estandardgeomtrailmtl.h"
#include "eengine/erender/estandardparticlesystemmtl.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/erender/eweathereffectmtl.h"
#include "eengine/erender/spritetestkit.h"
#include "eengine/eworld/ecamera.h"
#include "mmath/mmatrix44.h"

namespace cEffectTestKit {

// texture x vertex colour; made before the video layer starts, so that it is built with the device.
inline ePixelShader* PixelShader() {
    using namespace eShaderTokens;
    static constexpr auto TOKENS = eShaderTokens::PixelShader(tex(t(0)), mul(r(0), t(0), v(0)));
    static ePixelShader s_shader(TOKENS.Data());
    return &s_shader;
}

// Source-alpha blending, no depth writes or test, no culling, texture 0 x vertex colour.
inline void BeginStates(eMaterial& material, eCamera* camera, eWorld* world) {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    eVideoPlatform::SetCullMode(0);
    eVideoPlatform::SetTexture(material.m_hTextures[0].Get(), 0, camera, world);
    if (eVideoPlatform::HasVertexShaders()) eVertexShader::Set(camera, ePassThroughShader::GetVertexShader());
    if (eVideoPlatform::HasPixelShaders()) {
        ePixelShader::Set(PixelShader());
    } else {
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    }
}

inline void EndStates() {
    IDirect3DDevice9* device = eVideoPlatform::GetDevice();
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

// The world transform with its rotation rows scaled, for the path in use.
inline void LoadWorld(eCamera* camera, const mMatrix4& world, float scale) {
    mMatrix4 scaled = world;
    for (int i = 0; i < 3; ++i) scaled.m_rows[i].Scale(scale);
    const mMatrix44 local(scaled);
    if (eVideoPlatform::HasVertexShaders()) {
        mMatrix44 clip;
        clip.SetMultiplyTranspose(local, camera->GetViewProjection());
        eVideoPlatform::GetDevice()->SetVertexShaderConstantF(0, clip.Floats(), 4);
    } else {
        eVideoPlatform::SetTransforms(camera);
        eVideoPlatform::SetWorldTransform(local);
    }
}

}  // namespace cEffectTestKit

class TestParticleMtl : public eParticleSystemMtl {
public:
    struct Call {
        eCamera* camera;
        mMatrix4 localToWorld;
        float scale;
        float alpha;
    };

    static cType* Type() {
        static cType* s_pType = cRegisterClass<TestParticleMtl, eParticleSystemMtl>(
            "TestParticleMtl", "Test Particle Material", TESTTYPE_EFFECTS_FIRST);
        return s_pType;
    }
    explicit TestParticleMtl(cBase* owner = nullptr) : eParticleSystemMtl(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase* source) override { eParticleSystemMtl::CopyFrom(source); }

    void Begin(eCamera* camera, eWorld* world) override { cEffectTestKit::BeginStates(*this, camera, world); }
    void End() override { cEffectTestKit::EndStates(); }
    void SetupDraw(eCamera* camera, const mMatrix4& localToWorld, float scale, float alpha) override {
        m_calls.push_back({camera, localToWorld, scale, alpha});
        if (eVideoPlatform::GetDevice()) cEffectTestKit::LoadWorld(camera, localToWorld, scale);
    }

    std::vector<Call> m_calls;
};

class TestWeatherMtl : public eWeatherEffectMtl {
public:
    struct Call {
        eCamera* camera;
        mMatrix4 world;
        float a, b, c, d, e;
    };

    static cType* Type() {
        static cType* s_pType = cRegisterClass<TestWeatherMtl, eWeatherEffectMtl>(
            "TestWeatherMtl", "Test Weather Material", TESTTYPE_EFFECTS_FIRST + 1);
        return s_pType;
    }
    explicit TestWeatherMtl(cBase* owner = nullptr) : eWeatherEffectMtl(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase* source) override { eWeatherEffectMtl::CopyFrom(source); }

    void Begin(eCamera* camera, eWorld* world) override { cEffectTestKit::BeginStates(*this, camera, world); }
    void End() override { cEffectTestKit::EndStates(); }
    void BeginWeather(eCamera* camera, const mMatrix4& world, float a, float b, float c, float d,
                      float e) override {
        m_calls.push_back({camera, world, a, b, c, d, e});
        if (eVideoPlatform::GetDevice()) cEffectTestKit::LoadWorld(camera, world, a);
    }

    std::vector<Call> m_calls;
};

class TestTrailMtl : public eGeomTrailMtl {
public:
    using Call = TestParticleMtl::Call;

    static cType* Type() {
        static cType* s_pType = cRegisterClass<TestTrailMtl, eGeomTrailMtl>(
            "TestTrailMtl", "Test Trail Material", TESTTYPE_TRAILMTL);
        return s_pType;
    }
    explicit TestTrailMtl(cBase* owner = nullptr) : eGeomTrailMtl(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase* source) override { eGeomTrailMtl::CopyFrom(source); }

    void Begin(eCamera* camera, eWorld* world) override { cEffectTestKit::BeginStates(*this, camera, world); }
    void End() override { cEffectTestKit::EndStates(); }
    void SetupDraw(eCamera* camera, const mMatrix4& localToWorld, float scale, float alpha) override {
        m_calls.push_back({camera, localToWorld, scale, alpha});
        if (eVideoPlatform::GetDevice()) cEffectTestKit::LoadWorld(camera, localToWorld, scale);
    }

    std::vector<Call> m_calls;
};

// The sprite tests' fixture with effect materials made in its pool.
class cEffectTest : public cSpriteTest {
protected:
    void SetUp() override {
        cEffectTestKit::PixelShader();
        cSpriteTest::SetUp();
    }
    TestParticleMtl* ParticleMaterial(eTexture* texture = nullptr) {
        TestParticleMtl* material = Make<TestParticleMtl>();
        material->m_hTextures[0] = texture;
        return material;
    }
    TestTrailMtl* TrailMaterial(eTexture* texture = nullptr) {
        TestTrailMtl* material = Make<TestTrailMtl>();
        material->m_hTextures[0] = texture;
        return material;
    }
    // The standard materials of the texture, double-sided (camera-facing quads of either winding)
    // and without depth writes, as effect content sets them.
    eStandardParticleSystemMtl* StandardParticleMaterial(eTexture* texture) {
        return Standard(Make<eStandardParticleSystemMtl>(), texture);
    }
    eStandardGeomTrailMtl* StandardTrailMaterial(eTexture* texture) {
        return Standard(Make<eStandardGeomTrailMtl>(), texture);
    }
    template <class T>
    static T* Standard(T* material, eTexture* texture) {
        material->m_hTextures[0] = texture;
        material->m_nDoubleSided = 1;
        material->m_nFlags |= eGeomMtl::GMF_NODEPTHWRITE;
        material->BuildPlatformData();
        return material;
    }
    TestWeatherMtl* WeatherMaterial(eTexture* texture = nullptr) {
        TestWeatherMtl* material = Make<TestWeatherMtl>();
        material->m_hTextures[0] = texture;
        return material;
    }
};
