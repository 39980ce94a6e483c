#pragma once
// Test helper for model materials: the video layer on the null backend (or the OpenGL one) on the
// shader path or, with "/ffp", the fixed-function one; materials made in a pool with its video
// pool; a camera looking along +y; draw entries; settings objects that fill the shaders or say they
// are not configured; and double-precision matrices to check the constants against.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "common/testtypeids.h"
#include "d3d9/d3d9.h"
#include "eengine/erender/ematerialxboxsettings.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/epassthroughshader_pc.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/geomtestkit.h"
#include "mmath/mmatrix44.h"
#include "rendertargettestkit.h"

// Settings that fill all three shaders (m_bFill) or answer false to IsConfigured.
class cTestXboxSettings : public eMaterialXboxSettings {
public:
    static cType* Type();
    explicit cTestXboxSettings(cBase* owner = nullptr) : eMaterialXboxSettings(owner) {}
    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    void BindTextures(eCamera*, eWorld*) override {}
    void Configure(eModelMtl* material) override {
        if (!m_bFill) return;
        material->m_pVertexShader = ePassThroughShader::GetVertexShader();
        material->m_pPlainVertexShader = ePassThroughShader::GetVertexShader();
        material->m_pPixelShader = ePassThroughShader::GetPixelShader();
    }
    void Reserved() override {}
    bool IsConfigured() const override { return m_bConfigured; }

    bool m_bFill = true;
    bool m_bConfigured = true;

private:
    struct Record;
};

// 4 x 4 in double precision, rows as the engine's (row vectors).
using cMat = std::array<std::array<double, 4>, 4>;

inline cMat MatOf(const mMatrix44& m) {
    cMat out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = (&m[r].x)[c];
    return out;
}
inline cMat Mul(const cMat& a, const cMat& b) {
    cMat out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) out[r][c] += a[r][k] * b[k][c];
    return out;
}
inline cMat Transposed(const cMat& m) {
    cMat out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = m[c][r];
    return out;
}
inline cMat ScaledRows(cMat m, double x, double y, double z) {
    const double s[3] = {x, y, z};
    for (int r = 0; r < 3; ++r)
        for (double& v : m[r]) v *= s[r];
    return m;
}

class cModelMtlTest : public cRenderTargetTest {
protected:
    const char* CommandLine() const override {
        m_sLine = std::string("/width 64 /height 48 ") + Options();
        return m_sLine.c_str();
    }
    virtual const char* Options() const { return ""; }

    void SetUp() override {
        cRenderTargetTest::SetUp();
        const eViewport viewport{0, 0, 64, 48};
        m_camera.SetViewport(&viewport, true);
        eVideo::SetCurrentViewport(viewport);
        m_camera.SetPerspective(60.0f, 0.1f, 100.0f);
        mMatrix4 eye = mMatrix4::Identity();
        eye.m_pos = mVector3(0.5f, -4.0f, 0.25f);
        m_camera.SetCameraToWorld(eye, true);
        m_geom.Initialize(nullptr, true);
        m_info = eDrawInfo{};
        m_info.m_pGeom = &m_geom;
        m_info.m_pCamera = &m_camera;
        m_info.m_fAlpha = 1.0f;
        m_info.m_nFade = 255;
    }
    void TearDown() override {
        eMaterial::ClearCurrent();
        cRenderTargetTest::TearDown();
    }

    // The vertex constants from the first register, count registers.
    std::vector<float> VertexConstants(int first, int count) {
        std::vector<float> out(size_t(count) * 4);
        m_pDevice->GetVertexShaderConstantF(UINT(first), out.data(), UINT(count));
        return out;
    }
    // The largest difference of count registers from the matrix (row r at register first + r).
    double MatrixError(int first, const cMat& want) {
        const std::vector<float> got = VertexConstants(first, 4);
        double worst = 0.0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::fabs(double(got[size_t(r) * 4 + c]) - want[r][c]));
        return worst;
    }
    // A scratch file written by the function, and an object read back from one.
    template <class F>
    void WriteFile(const char* name, F&& content) {
        cFile file;
        ASSERT_TRUE(file.Create(Path(name).c_str()));
        content(file);
        file.Close();
    }
    template <class T>
    bool ReadInto(const char* name, T* object) {
        cFile file;
        EXPECT_TRUE(file.Open(Path(name).c_str()));
        const bool ok = object->Read(file, &m_pool);
        file.Close();
        return ok;
    }
    DWORD RenderState(D3DRENDERSTATETYPE state) {
        DWORD value = 0;
        m_pDevice->GetRenderState(state, &value);
        return value;
    }
    DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
        DWORD value = 0;
        m_pDevice->GetTextureStageState(stage, type, &value);
        return value;
    }

    eCamera m_camera;
    TestDynamicGeom m_geom;
    eDrawInfo m_info{};
    mutable std::string m_sLine;
};

// The fuzz seed at the path is the bytes: with KG_UPDATE_SEEDS=1 it is written, otherwise it must
// still match.
inline void ExpectSeed(const std::string& path, const std::string& bytes) {
    const char* update = std::getenv("KG_UPDATE_SEEDS");
    if (update && std::string(update) == "1") {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    std::string stored;
    for (int c; (c = std::fgetc(f)) != EOF;) stored.push_back(char(c));
    std::fclose(f);
    EXPECT_EQ(stored, bytes) << path;
}

class cFixedModelMtlTest : public cModelMtlTest {
protected:
    const char* Options() const override { return "/ffp"; }
};
