// Model materials drawn by the OpenGL backend on both paths: hand-laid packed (shader path) or
// float (fixed-function path) vertices of formats 1 and 2, read back from the back buffer or the
// stenciling target and checked against values computed here, and the golden images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "eengine/erender/eonepassmodelmtl.h"
#include "eengine/erender/ereflectionmodelmtl.h"
#include "eengine/erender/erefractionmodelmtl.h"
#include "eengine/erender/eshadowvolumemodelmtl.h"
#include "eengine/erender/esilhouettemodelmtl.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/etwopassmodelmtl.h"
#include "eengine/erender/evertexshader_pc.h"
#include "etexturewriter.h"
#include "modelmtltestkit.h"
#include "platform/d3d9png.h"

namespace {

constexpr int SIZE = 64;
// Static models' packed positions: 1/128 of a unit.
constexpr float POSITION_SCALE = 1.0f / 128.0f;

struct cVertex {
    mVector3 p;
    mVector3 n;
    float u, v;
    uint32_t color;
};

class ModelImageTest : public cModelMtlTest, public ::testing::WithParamInterface<cDrawPath> {
protected:
    bool UseGL() const override { return true; }
    const char* CommandLine() const override {
        m_sLine = std::string("/width 64 /height 64 ") + m_sOptions;
        return m_sLine.c_str();
    }
    bool Shaders() const { return m_sOptions.empty(); }

    void SetUp() override {
        cModelMtlTest::SetUp();
        const eViewport viewport{0, 0, SIZE, SIZE};
        m_camera.SetViewport(&viewport, true);
        eVideo::SetCurrentViewport(viewport);
        m_camera.SetPerspective(60.0f, 0.5f, 50.0f);
        mMatrix4 eye = mMatrix4::Identity();
        eye.m_pos = mVector3(0.0f, -4.0f, 0.0f);
        m_camera.SetCameraToWorld(eye, true);
    }

    // A solid texture of the colour (A8R8G8B8), or one made by the function.
    eTextureMap* Texture(uint32_t argb, int size = 4, uint32_t (*texel)(int, int) = nullptr) {
        const eImageRGBA image =
            eImageRGBA::FromArgb(size, [&](int x, int y) { return texel ? texel(x, y) : argb; });
        eTextureMap source;
        source.m_nFormat = eTexture::FORMAT_A8R8G8B8;
        source.m_nAddressMode = 1;
        source.m_bFilter = 0;
        source.m_bMipMapped = false;
        const std::string path = Path(("t" + std::to_string(++m_nTextures) + ".txr").c_str());
        cFile file;
        EXPECT_TRUE(file.Create(path.c_str()));
        eWriteTextureMap(file, source, image);
        file.Close();
        eTextureMap* map = Make<eTextureMap>();
        EXPECT_TRUE(file.Open(path.c_str()));
        EXPECT_TRUE(map->Read(file, &m_pool));
        file.Close();
        return map;
    }

    // A quad in the x-z plane at depth y, facing the camera, of half size h, all with the normal.
    static std::vector<cVertex> Quad(float x0, float x1, float z0, float z1, float y, const mVector3& n,
                                     uint32_t color = 0xFFFFFFFFu) {
        const cVertex a{mVector3(x0, y, z0), n, 0.0f, 1.0f, color},
            b{mVector3(x1, y, z0), n, 1.0f, 1.0f, color}, c{mVector3(x1, y, z1), n, 1.0f, 0.0f, color},
            d{mVector3(x0, y, z1), n, 0.0f, 0.0f, color};
        // Both windings, so that any cull mode keeps one.
        return {a, b, c, a, c, d, a, c, b, a, d, c};
    }

    // Draws the vertices with the material's shader for the format: packed positions and normals
    // with shaders, floats without; a colour stream for format 1.
    void Draw(eModelMtl* material, const std::vector<cVertex>& vertices, int format, uint32_t light,
              uint32_t flags = eModelMtl::MESH_LOAD_TRANSFORMS | eModelMtl::MESH_LIGHT_FIXED,
              const mMatrix4& localToWorld = mMatrix4::Identity()) {
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        eVideoPlatform::SetTransforms(&m_camera);
        material->Begin(&m_camera, nullptr);
        eVertexShader::Set(&m_camera,
                           format == 1 ? material->m_pVertexShader : material->GetPlainVertexShader());
        const bool packed = eVideoPlatform::HasVertexShaders();
        material->DrawMesh(m_info, localToWorld, POSITION_SCALE, flags, mColor(light));
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> colors;
        for (const cVertex& vertex : vertices) {
            if (packed) {
                const int16_t s[8] = {Short(vertex.p.x / POSITION_SCALE), Short(vertex.p.y / POSITION_SCALE),
                                      Short(vertex.p.z / POSITION_SCALE), Short(vertex.u * 1024.0f),
                                      Short(vertex.n.x * 16384.0f),       Short(vertex.n.y * 16384.0f),
                                      Short(vertex.n.z * 16384.0f),       Short(vertex.v * 1024.0f)};
                Append(bytes, s, sizeof(s));
            } else {
                const float f[8] = {vertex.p.x, vertex.p.y, vertex.p.z, vertex.n.x,
                                    vertex.n.y, vertex.n.z, vertex.u,   vertex.v};
                Append(bytes, f, sizeof(f));
            }
            colors.push_back(vertex.color);
        }
        IDirect3DVertexBuffer9* stream0 = Buffer(bytes.data(), bytes.size());
        IDirect3DVertexBuffer9* stream1 = Buffer(colors.data(), colors.size() * 4);
        device->SetStreamSource(0, stream0, 0, packed ? 16 : 32);
        if (format == 1) device->SetStreamSource(1, stream1, 0, 4);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(vertices.size() / 3)), D3D_OK);
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetStreamSource(1, nullptr, 0, 0);
        stream0->Release();
        stream1->Release();
        material->End();
    }
    static int16_t Short(float f) { return int16_t(std::lround(std::clamp(f, -32768.0f, 32767.0f))); }
    static void Append(std::vector<uint8_t>& bytes, const void* data, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    IDirect3DVertexBuffer9* Buffer(const void* data, size_t size) {
        IDirect3DVertexBuffer9* vb = nullptr;
        EXPECT_EQ(eVideoPlatform::GetDevice()->CreateVertexBuffer(UINT(size), D3DUSAGE_WRITEONLY, 0,
                                                                  D3DPOOL_MANAGED, &vb, nullptr),
                  D3D_OK);
        void* memory = nullptr;
        vb->Lock(0, 0, &memory, 0);
        std::memcpy(memory, data, size);
        vb->Unlock();
        return vb;
    }

    // A scene cleared to the colour, the drawing, then the back buffer.
    template <class F>
    std::vector<DWORD> Frame(F&& draw, uint32_t clear = 0xFF000000u) {
        eVideoPlatform::BeginScene();
        eVideoPlatform::SetViewport(nullptr);
        eVideoPlatform::Clear(true, true, clear, 1.0f, nullptr);
        eVideoPlatform::SetAlphaBlend(false);
        draw();
        eVideoPlatform::EndScene();
        return BackBuffer();
    }
    std::vector<DWORD> BackBuffer() {
        std::vector<DWORD> pixels(SIZE * SIZE);
        eVideoPlatform::Lock(true);
        IDirect3DSurface9* back = nullptr;
        eVideoPlatform::GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        EXPECT_TRUE(PlatD3D9ReadSurface(back, pixels.data(), SIZE * 4));
        back->Release();
        eVideoPlatform::Lock(false);
        return pixels;
    }
    // The largest channel difference from the colour (red, green, blue in 0..1) over the centre.
    static int CentreError(const std::vector<DWORD>& pixels, const double* rgb) {
        int worst = 0;
        for (int y = 24; y < 40; ++y)
            for (int x = 24; x < 40; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int want = int(std::lround(std::clamp(rgb[c], 0.0, 1.0) * 255.0));
                    const int got = int(pixels[size_t(y) * SIZE + x] >> (16 - 8 * c) & 0xFF);
                    worst = std::max(worst, std::abs(got - want));
                }
        return worst;
    }

    std::string m_sOptions = GetParam().options;
    int m_nTextures = 0;
};

// A unit sphere about the origin, its normals its positions, triangles wound counter-clockwise seen
// from outside.
std::vector<cVertex> Sphere(int slices, int stacks) {
    std::vector<cVertex> out;
    const auto at = [&](int i, int j) {
        const double a = 2.0 * M_PI * i / slices, b = M_PI * j / stacks - M_PI / 2;
        const mVector3 p(float(std::cos(b) * std::cos(a)), float(std::cos(b) * std::sin(a)),
                         float(std::sin(b)));
        return cVertex{p, p, float(i) / float(slices), float(j) / float(stacks), 0xFFFFFFFFu};
    };
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            const cVertex a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            for (const cVertex& v : {a, b, c, a, c, d}) out.push_back(v);
        }
    return out;
}

// A box of half size 1 about the origin, each face its own normal and a whole texture.
std::vector<cVertex> Box() {
    std::vector<cVertex> box;
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2;
        const float sign = (face & 1) ? 1.0f : -1.0f;
        mVector3 n = mVector3::Zero();
        n[axis] = sign;
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        cVertex corners[4];
        const float us[4] = {-1, 1, 1, -1}, vs[4] = {-1, -1, 1, 1};
        for (int i = 0; i < 4; ++i) {
            mVector3 p = mVector3::Zero();
            p[axis] = sign;
            p[u] = us[i] * sign;
            p[v] = vs[i];
            corners[i] = cVertex{p, n, (us[i] + 1) * 0.5f, (vs[i] + 1) * 0.5f, 0xFFFFFFFFu};
        }
        for (int i : {0, 1, 2, 0, 2, 3}) box.push_back(corners[i]);
    }
    return box;
}

// Turned so that three faces of a box show, in front of the camera.
mMatrix4 ShowingThreeFaces() {
    mMatrix4 turn;
    mVector3 forward;
    forward.SetHeading(35.0f);
    forward.z = -0.5f;
    forward.Normalize();
    turn.SetLookDirection(forward);
    turn.m_pos = mVector3(0, 1.5f, 0);
    return turn;
}

double Ch(uint32_t color, int c) { return double((color >> (16 - 8 * c)) & 0xFF) / 255.0; }

// Each pixel of a flat quad is c24 x (c30 x d + c31), d = max(-n . light, 0), on a white texture.
TEST_P(ModelImageTest, LightingOfAFlatQuad) {
    eOnePassModelMtl* material = Make<eOnePassModelMtl>();
    material->m_hTextures[0] = Texture(0xFFFFFFFFu);
    struct Case {
        uint32_t light, emissive;
        mVector3 ambient, normal;
    };
    const double key[3] = {-0.57735, 0.57735, -0.57735};
    for (const Case& c :
         {Case{0xFFFFFFFFu, 0x00000000u, mVector3(0, 0, 0), mVector3(0, -1, 0)},
          Case{0xFF8040C0u, 0x00102030u, mVector3(0.1f, 0.0f, 0.2f), mVector3(0, -1, 0)},
          Case{0xFF606060u, 0x00000000u, mVector3(0, 0, 0), mVector3(1, 0, 0)},
          Case{0xFFFFFFFFu, 0x00000000u, mVector3(0, 0, 0), mVector3(0, 0, 1)},
          Case{0xFF204080u, 0x00400000u, mVector3(0.0f, 0.3f, 0.0f), mVector3(-0.6f, -0.8f, 0.0f)}}) {
        material->m_emissive = mColor(c.emissive);
        m_camera.SetAmbientColor(c.ambient);
        const std::vector<DWORD> pixels =
            Frame([&] { Draw(material, Quad(-1.5f, 1.5f, -1.5f, 1.5f, 0.0f, c.normal), 2, c.light); });
        const double d = std::max(-(c.normal.x * key[0] + c.normal.y * key[1] + c.normal.z * key[2]), 0.0);
        double want[3];
        for (int i = 0; i < 3; ++i) {
            const double ambient =
                std::min(0.6 * Ch(c.light, i) + Ch(c.emissive, i) + (&c.ambient.x)[i], 1.0);
            want[i] = 0.4 * Ch(c.light, i) * d + ambient;
        }
        EXPECT_LE(CentreError(pixels, want), Shaders() ? 2 : 3) << std::hex << c.light;
    }
    // With a colour stream: c24 x (vertex colour + c31).
    if (!Shaders()) return;  // the fixed-function path lights every mesh the same way
    material->m_emissive = mColor(0u);
    m_camera.SetAmbientColor(mVector3(0, 0, 0));
    const std::vector<DWORD> colored = Frame([&] {
        Draw(material, Quad(-1.5f, 1.5f, -1.5f, 1.5f, 0.0f, mVector3(0, -1, 0), 0xFF402010u), 1, 0xFF404040u);
    });
    double want[3];
    for (int i = 0; i < 3; ++i) want[i] = Ch(0xFF402010u, i) + 0.6 * Ch(0xFF404040u, i);
    EXPECT_LE(CentreError(colored, want), 2);
}

// Two solid layers combined by each combine mode; layer alpha 0.25 and 0.5.
TEST_P(ModelImageTest, TwoPassCombineModes) {
    const uint32_t base = 0xFFC06030u, layerColor = 0xFFFF80FFu;
    eTwoPassModelMtl* material = Make<eTwoPassModelMtl>();
    material->m_hTextures[0] = Texture(base);
    material->m_emissive = mColor(0xFFFFFFFFu);  // lit white: base is the texture
    material->m_layerColor = mColor(layerColor);
    for (const uint32_t layer : {0x40305080u, 0x80305080u}) {
        material->m_hTextures[1] = Texture(layer);
        for (const uint32_t combine : {0u, 1u, 2u, 4u}) {
            material->m_nCombineMode = combine;
            material->PrepareForPlatform();
            const std::vector<DWORD> pixels = Frame([&] {
                Draw(material, Quad(-1.5f, 1.5f, -1.5f, 1.5f, 0.0f, mVector3(0, -1, 0)), 2, 0xFF000000u);
            });
            const double a = Ch(layer, -1);  // the alpha byte
            double want[3];
            for (int i = 0; i < 3; ++i) {
                const double b = Ch(base, i), t = Ch(layer, i);
                if (Shaders()) {
                    const double l = t * Ch(layerColor, i);
                    want[i] = combine == 1 ? a * l + (1 - a) * b : combine == 2 ? b - l * 1.0 : l * a + b;
                } else {
                    // The stage operations: add, blend by the layer's alpha, subtract; no layer colour.
                    want[i] = combine == 1 ? b * a + t * (1 - a) : combine == 2 ? b - t : b + t;
                }
            }
            EXPECT_LE(CentreError(pixels, want), 2) << combine << " " << std::hex << layer;
        }
    }
}

// A floor at depth 0.5 in the back buffer; shadow-volume quads behind it (left) and in front of it
// (right) drawn into the stenciling target with the depth test reversed.
TEST_P(ModelImageTest, ShadowVolumesMarkTheStencilingTargetBehindTheFloor) {
    eOnePassModelMtl* floor = Make<eOnePassModelMtl>();
    floor->m_hTextures[0] = Texture(0xFF808080u);
    eShadowVolumeModelMtl* volume = Make<eShadowVolumeModelMtl>();
    volume->m_color = mColor(0xFF40A0C0u);
    volume->PrepareForPlatform();
    // The world depth along +y whose device depth is z.
    const auto depthAt = [&](double z) {
        double lo = 0.5, hi = 50.0;
        for (int i = 0; i < 60; ++i) {
            const double mid = 0.5 * (lo + hi);
            const mMatrix44& vp = m_camera.GetViewProjection();
            const double y = mid - 4.0;
            const double clipZ = y * vp[1].z + vp[3].z, clipW = y * vp[1].w + vp[3].w;
            (clipZ / clipW < z ? lo : hi) = mid;
        }
        return float(0.5 * (lo + hi) - 4.0);
    };
    eVideoPlatform::BeginScene();
    eVideoPlatform::SetViewport(nullptr);
    eVideoPlatform::Clear(true, true, 0xFF000000u, 1.0f, nullptr);
    eVideoPlatform::ClearStencil(false);
    eVideoPlatform::SetAlphaBlend(false);
    Draw(floor, Quad(-10, 10, -10, 10, depthAt(0.5), mVector3(0, -1, 0)), 2, 0xFFFFFFFFu);
    Draw(volume, Quad(-10, 0, -10, 10, depthAt(0.7), mVector3(0, -1, 0)), 2, 0xFFFFFFFFu);
    Draw(volume, Quad(0, 10, -10, 10, depthAt(0.3), mVector3(0, -1, 0)), 2, 0xFFFFFFFFu);
    IDirect3DTexture9* stencil = nullptr;
    uint16_t width = 0, height = 0;
    eVideoPlatform::GetStencilTarget(&stencil, &width, &height);
    ASSERT_EQ(width, SIZE);
    std::vector<DWORD> texels(SIZE * SIZE);
    IDirect3DSurface9* level = nullptr;
    stencil->GetSurfaceLevel(0, &level);
    EXPECT_TRUE(PlatD3D9ReadSurface(level, texels.data(), SIZE * 4));
    level->Release();
    eVideoPlatform::EndScene();
    int left = 0, right = 0;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const DWORD t = texels[size_t(y) * SIZE + x] & 0xFFFFFFu;
            if (x < SIZE / 2 - 1) left += t == 0x40A0C0u;
            if (x > SIZE / 2) right += t == 0x000000u;
        }
    EXPECT_EQ(left, (SIZE / 2 - 1) * SIZE);
    EXPECT_EQ(right, (SIZE / 2 - 1) * SIZE);
}

// A lit, textured box of one-pass material, turned so that three faces show.
TEST_P(ModelImageTest, LitTexturedBoxGolden) {
    eOnePassModelMtl* material = Make<eOnePassModelMtl>();
    material->m_hTextures[0] =
        Texture(0, 8, [](int x, int y) { return ((x + y) & 1) ? 0xFFE0C040u : 0xFF4060E0u; });
    material->m_emissive = mColor(0x00202020u);
    const std::vector<cVertex> box = Box();
    const mMatrix4 turn = ShowingThreeFaces();
    const std::vector<DWORD> pixels = Frame(
        [&] {
            Draw(material, box, 2, 0xFFFFFFFFu, eModelMtl::MESH_LOAD_TRANSFORMS | eModelMtl::MESH_LIGHT_FIXED,
                 turn);
        },
        0xFF203040u);
    // One golden for both paths: the shader path's run writes it, the fixed path's must match it.
    if (Shaders()) {
        EXPECT_TRUE(MatchesGolden(PngOf(pixels, SIZE, SIZE), "modelmtl_onepass_box"));
    } else {
        Png golden;
        ASSERT_TRUE(ReadPng(std::string(KG_GOLDEN_DIR) + "/modelmtl_onepass_box.png", &golden));
        EXPECT_TRUE(ImagesMatch(PngOf(pixels, SIZE, SIZE), golden));
    }
}

// A sphere map (one-pass mode 2) on a sphere: a texture whose red and green are u and v reads back
// u = 0.5 + 0.5 n.x and v = 0.5 - 0.5 n.y of the view-space normal.
TEST_P(ModelImageTest, SphereMapFollowsTheViewSpaceNormal) {
    eOnePassModelMtl* material = Make<eOnePassModelMtl>();
    material->m_hTextures[0] =
        Texture(0, 256, [](int x, int y) { return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8; });
    material->m_nTexCoordMode = eOnePassModelMtl::TEXCOORD_SPHEREMAP;
    material->m_emissive = mColor(0xFFFFFFFFu);  // lit white
    material->PrepareForPlatform();
    const std::vector<DWORD> pixels = Frame([&] { Draw(material, Sphere(48, 24), 2, 0xFF000000u); });
    const cMat view = MatOf(m_camera.GetView()), projection = MatOf(m_camera.GetProjection());
    int checked = 0;
    for (int py = 26; py <= 38; py += 4)
        for (int px = 26; px <= 38; px += 4) {
            // The ray through the pixel (its centre on whole coordinates, as Direct3D 9 puts it), in
            // view space (looking along -z), then turned into world space.
            const double r[3] = {(px / 32.0 - 1.0) / projection[0][0], (1.0 - py / 32.0) / projection[1][1],
                                 -1.0};
            double d[3] = {0, 0, 0};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) d[i] += view[i][j] * r[j];
            const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (double& x : d) x /= len;
            const double o[3] = {0.0, -4.0, 0.0};
            const double b = o[0] * d[0] + o[1] * d[1] + o[2] * d[2];
            const double disc = b * b - (16.0 - 1.0);
            ASSERT_GT(disc, 0.0);
            const double k = -b - std::sqrt(disc);
            double n[3], v[3] = {0, 0, 0};
            for (int i = 0; i < 3; ++i) n[i] = o[i] + k * d[i];
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) v[j] += n[i] * view[i][j];
            const double u = 0.5 + 0.5 * v[0], w = 0.5 - 0.5 * v[1];
            const DWORD got = pixels[size_t(py) * SIZE + px];
            EXPECT_NEAR(double(got >> 16 & 0xFF), u * 256.0 - 0.5, 2.0) << px << "," << py;
            EXPECT_NEAR(double(got >> 8 & 0xFF), w * 256.0 - 0.5, 2.0) << px << "," << py;
            ++checked;
        }
    EXPECT_EQ(checked, 16);
}

// A two-pass box whose second layer is a sphere map (mode 3), added to the first.
TEST_P(ModelImageTest, TwoPassSphereMappedBoxGolden) {
    eTwoPassModelMtl* material = Make<eTwoPassModelMtl>();
    material->m_hTextures[0] =
        Texture(0, 8, [](int x, int y) { return ((x + y) & 1) ? 0xFF804020u : 0xFF203060u; });
    material->m_hTextures[1] = Texture(0, 16, [](int x, int y) {
        return 0x80000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x40u;
    });
    material->m_nTexCoordMode = eTwoPassModelMtl::TEXCOORD_SPHEREMAP;
    material->m_emissive = mColor(0x00404040u);
    material->PrepareForPlatform();
    const std::vector<DWORD> pixels = Frame(
        [&] {
            Draw(material, Box(), 2, 0xFFFFFFFFu,
                 eModelMtl::MESH_LOAD_TRANSFORMS | eModelMtl::MESH_LIGHT_FIXED, ShowingThreeFaces());
        },
        0xFF203040u);
    EXPECT_TRUE(MatchesGolden(PngOf(pixels, SIZE, SIZE),
                              (std::string("modelmtl_twopass_box_") + GetParam().name).c_str()));
}

// The outline: back faces pushed out by the silhouette's width around a lit sphere.
TEST_P(ModelImageTest, SilhouetteOutlineGolden) {
    if (!Shaders()) GTEST_SKIP() << "the fixed-function path extrudes on the CPU, in the model drawing";
    eOnePassModelMtl* body = Make<eOnePassModelMtl>();
    body->m_hTextures[0] = Texture(0xFFE0A060u);
    eSilhouetteModelMtl* outline = Make<eSilhouetteModelMtl>();
    outline->m_hTextures[0] = Texture(0xFFFFFFFFu);
    outline->m_color = mColor(0xFF100818u);
    outline->m_fNearWidth = outline->m_fFarWidth = 0.15f;
    outline->PrepareForPlatform();
    m_info.m_nDepth = 20;
    const mMatrix4 at = [] {
        mMatrix4 m = mMatrix4::Identity();
        m.m_pos = mVector3(0, 1, 0);
        return m;
    }();
    const std::vector<cVertex> sphere = Sphere(32, 16);
    const std::vector<DWORD> pixels = Frame(
        [&] {
            Draw(body, sphere, 2, 0xFFFFFFFFu, eModelMtl::MESH_LOAD_TRANSFORMS, at);
            Draw(outline, sphere, 2, 0xFFFFFFFFu, eModelMtl::MESH_LOAD_TRANSFORMS, at);
        },
        0xFFC0D0E0u);
    // A dark ring around the body: the middle row goes background, outline, body, outline, background.
    std::string row;
    for (int x = 0; x < SIZE; ++x) {
        const DWORD p = pixels[32 * SIZE + x] & 0xFFFFFFu;
        const char c = p == 0xC0D0E0u ? '.' : (p >> 16 & 0xFF) < 0x30 ? '#' : 'o';
        if (row.empty() || row.back() != c) row += c;
    }
    EXPECT_EQ(row, ".#o#.");
    EXPECT_TRUE(MatchesGolden(PngOf(pixels, SIZE, SIZE), "modelmtl_silhouette_sphere"));
}

INSTANTIATE_TEST_SUITE_P(Paths, ModelImageTest, DrawPaths(), DrawPathName);

// The view texture of a reflection or refraction material maps screen-aligned: a texture whose texel
// (x, y) codes its place reads back, at each pixel of a wall facing the camera, the pixel's own
// place. A box stands in front of the wall for the goldens.
class ViewTextureImageTest : public ModelImageTest {
protected:
    static uint32_t PlaceTexel(int x, int y) {
        return 0xFF000080u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8;
    }
    // A gentle ramp, so that a texel's rounding apart stays within the goldens' tolerance.
    static uint32_t RampTexel(int x, int y) {
        return 0xFF000060u | uint32_t(96 + x) << 16 | uint32_t(64 + y) << 8;
    }

    template <class T>
    T* Material(uint32_t (*texel)(int, int) = &RampTexel) {
        T* material = Make<T>();
        material->m_nTexCoordMode = eViewTextureModelMtl::TEXCOORD_VIEW_FIRST;
        material->m_hTextures[0] = Texture(0, SIZE, texel);
        material->m_hTextures[1] = Texture(0xFF000000u);
        material->m_emissive = mColor(0xFFFFFFFFu);  // lit white: the view texture as it is
        material->PrepareForPlatform();
        return material;
    }
    std::vector<DWORD> Scene(eModelMtl* wall, bool withBox) {
        eOnePassModelMtl* box = Make<eOnePassModelMtl>();
        box->m_hTextures[0] = Texture(0xFFE0C040u);
        mMatrix4 turn = ShowingThreeFaces();
        turn.m_pos = mVector3(0.6f, 0.5f, -0.4f);
        return Frame(
            [&] {
                Draw(wall, Quad(-2.5f, 2.5f, -2.5f, 2.5f, 3.0f, mVector3(0, -1, 0)), 2, 0xFFFFFFFFu);
                if (withBox)
                    Draw(box, Box(), 2, 0xFFFFFFFFu,
                         eModelMtl::MESH_LOAD_TRANSFORMS | eModelMtl::MESH_LIGHT_FIXED, turn);
            },
            0xFF203040u);
    }
};

TEST_P(ViewTextureImageTest, TheViewTextureIsTheScreensPlace) {
    const std::vector<DWORD> pixels = Scene(Material<eReflectionModelMtl>(&PlaceTexel), false);
    int wrong = 0;
    for (int y = 20; y < 44; ++y)
        for (int x = 20; x < 44; ++x) {
            const DWORD p = pixels[size_t(y) * SIZE + x];
            const int gx = int((p >> 16) & 0xFF) / 4, gy = int((p >> 8) & 0xFF) / 4;
            wrong += std::abs(gx - x) > 1 || std::abs(gy - y) > 1;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_P(ViewTextureImageTest, ReflectionAndRefractionGoldens) {
    const std::vector<DWORD> reflected = Scene(Material<eReflectionModelMtl>(), true);
    auto* straight = Material<eRefractionModelMtl>();
    straight->m_fRefraction = 1.0f;
    // A ratio of 1 goes straight through: the refraction samples where the reflection does.
    EXPECT_TRUE(ImagesMatch(PngOf(Scene(straight, true), SIZE, SIZE), PngOf(reflected, SIZE, SIZE)));
    auto* bent = Material<eRefractionModelMtl>();
    bent->m_fRefraction = 0.75f;
    const std::vector<DWORD> refracted = Scene(bent, true);
    if (Shaders()) {
        EXPECT_TRUE(MatchesGolden(PngOf(reflected, SIZE, SIZE), "reflection_model"));
        EXPECT_TRUE(MatchesGolden(PngOf(refracted, SIZE, SIZE), "refraction_model"));
        int bentPixels = 0;
        for (size_t i = 0; i < refracted.size(); ++i) bentPixels += refracted[i] != reflected[i];
        EXPECT_GT(bentPixels, 100) << "a ratio of 0.75 bends the view";
    } else {
        // The fixed stages map the view texture at the surface point, bent or not.
        Png golden;
        ASSERT_TRUE(ReadPng(std::string(KG_GOLDEN_DIR) + "/reflection_model.png", &golden));
        EXPECT_TRUE(ImagesMatch(PngOf(reflected, SIZE, SIZE), golden));
        EXPECT_TRUE(ImagesMatch(PngOf(refracted, SIZE, SIZE), golden));
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ViewTextureImageTest, DrawPaths(), DrawPathName);

}  // namespace
