// The draw bins: adding entries (mask, material flags, key bits, layers and counts, cameras, a full
// list), the sort order against a brute-force stable sort, and the draw loop's state changes
// counted on the recording device.
#include "eengine/eworld/ecamerabins.h"
#include "eengine/erender/ecamerabinsdraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ccore/csort.h"
#include "common/logcapture.h"
#include "eengine/erender/epassthroughshader_pc.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/geomtestkit.h"
#include "geommtltestkit.h"
#include "videotestkit.h"

namespace {

int CountOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Three built-in nodes of the test binary (nodes are never unlinked, so they live for the process);
// made before a device is, they get its shaders and declarations.
eVertexShader* TestShaders() {
    // Built once, on the first call. The three nodes hold the same tokens, so only their addresses
    // tell them apart, which is enough for the draw loop to see a shader change.
    static eVertexShader* s_pNodes = [] {
        size_t count = 0;
        const DWORD* tokens = ePassThroughShader::GetVertexTokens(&count);
        static eVertexShader nodes[3] = {{0, tokens}, {0, tokens}, {0, tokens}};
        return nodes;
    }();
    return s_pNodes;
}

// The list takes an entry only if its bins share a bit with the list's mask 0x81: 0x02 shares none
// and is refused, while 0x7F shares bit 0. The refused call uses up no sequence number, so the
// first accepted entry is number 1.
TEST(CameraBins, AddingAppliesTheMaskMaterialAndKeyBits) {
    cLogCapture log;
    eCamera camera;
    TestDynamicGeom geom;
    auto bins = std::make_unique<eCameraBins>(0x81, nullptr);
    EXPECT_EQ(bins->AddDrawInfo(nullptr, nullptr, 0x02, 0, &camera, &geom, 0, 0, 1, 1), nullptr);
    // The last two arguments end up in different places. The final 0.5 becomes the fade byte (0.5
    // * 255 = 127.5, stored as 127) and sets no key bit; the one before it sets SF_FADED when it
    // is 0.5, as the opaque entry further down shows. With no material the layer is 2, and the
    // depth -1.3 is stored as -6.
    eDrawInfo* plain = bins->AddDrawInfo(nullptr, nullptr, 0x7F, 0x80, &camera, &geom, 7, -1.3f, 1, 0.5f);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_nKey, 0x80 | (2 << 9));
    EXPECT_EQ(plain->m_nDepth, -6);
    EXPECT_EQ(plain->m_nFade, 127);
    EXPECT_EQ(plain->m_nSequence, 1);
    EXPECT_EQ(plain->m_nSubIndex, 7);

    // GMF_NEVERDRAWN refuses the entry outright, the plain material gives SF_OPAQUE, and the
    // blended one with destination alpha gives SF_BLENDED and SF_WRITEALPHA. The caller's own key
    // bit, 1 in the last case, stays in the key.
    TestGeomMtl never, opaque, blended;
    never.m_nFlags = eGeomMtl::GMF_NEVERDRAWN;
    opaque.m_nLayer = 3;
    blended.m_nFlags = eGeomMtl::GMF_ALPHATEST | eGeomMtl::GMF_DESTALPHA;
    blended.m_nBlendMode = 1;
    blended.m_nLayer = 1;
    EXPECT_EQ(bins->AddDrawInfo(&never, nullptr, 0x7F, 0, &camera, &geom, 0, 0, 1, 1), nullptr);
    const eDrawInfo* faded = bins->AddDrawInfo(&opaque, nullptr, 0x7F, 0, &camera, &geom, 0, 0, 0.5f, 1);
    EXPECT_EQ(faded->m_nKey, eDrawInfo::SF_OPAQUE | eDrawInfo::SF_FADED | (3 << 9));
    EXPECT_TRUE(faded->NeedsBlending());
    const eDrawInfo* blend = bins->AddDrawInfo(&blended, nullptr, 0x7F, 1, &camera, &geom, 0, 0, 1, 1);
    EXPECT_EQ(blend->m_nKey, 1 | eDrawInfo::SF_WRITEALPHA | eDrawInfo::SF_BLENDED | (1 << 9));
    EXPECT_TRUE(blend->WritesAlpha());
    EXPECT_EQ(blend->m_nTextureIndex, 0);

    bins->SetSortMode(true, 5);
    EXPECT_EQ(bins->AddDrawInfo(&opaque, nullptr, 0x7F, 0, &camera, &geom, 0, 0, 1, 1)->GetLayer(), 5);
    bins->SetSortMode(false, 2);
    eDrawInfo* screen = bins->AddScreenDrawInfo(nullptr, nullptr, 0x100, 6, &camera, &geom, 0, 0, 1, 1);
    EXPECT_EQ(screen->GetLayer(), 6);
    // SetLayer combines the new layer with the one already in the key instead of replacing it: 6
    // and 1 give 7.
    screen->SetLayer(1);
    EXPECT_EQ(screen->GetLayer(), 7);
    // Counts are taken when an entry is added and do not follow SetLayer: layer 6 still counts the
    // screen entry whose key now says 7. The ones in layers 1, 2, 3 and 5 are the blended, plain,
    // faded and overridden entries.
    const int counts[7] = {0, 1, 1, 1, 0, 1, 1};
    for (int layer = 0; layer < 7; ++layer) EXPECT_EQ(bins->GetLayerCount(layer, 0), counts[layer]) << layer;
    EXPECT_EQ(bins->GetLayerCount(7, 0), 0);
    EXPECT_TRUE(log.Asserted("nLayer >= 0 && nLayer < eGeomMtl::MAX_LAYERS"));
    EXPECT_EQ(bins->AddDrawInfo(nullptr, nullptr, 0x7F, 0, &camera, nullptr, 0, 0, 1, 1), nullptr);
    EXPECT_TRUE(log.Asserted("( pCamera != NULL ) && ( pGeom != NULL )"));
    EXPECT_EQ(bins->GetCount(), 5);
}

// The list holds four cameras. The fifth AddCamera asserts and changes nothing, so the current
// viewport index stays 3 and the refused camera has no screen camera. For an accepted camera the
// list keeps an orthographic counterpart on its viewport, here starting at x = 2 * 10 = 20.
TEST(CameraBins, AFifthCameraIsRefused) {
    cLogCapture log;
    eCamera cameras[5];
    auto bins = std::make_unique<eCameraBins>(0x81, nullptr);
    for (int i = 0; i < 5; ++i) {
        eViewport v{i * 10, 0, 10, 10};
        cameras[i].SetViewport(&v, true);
        bins->AddCamera(&cameras[i], i);
    }
    EXPECT_TRUE(log.Asserted("m_nCameras < MAX_CAMERAS"));
    EXPECT_EQ(bins->GetCameraCount(), 4);
    EXPECT_EQ(bins->GetViewportIndex(), 3);
    EXPECT_EQ(bins->FindScreenCamera(&cameras[4]), nullptr);
    eCamera* screen = bins->FindScreenCamera(&cameras[2]);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->GetFrustum().IsOrtho());
    EXPECT_EQ(screen->GetViewport().nX, 20);
    bins->AddCamera(nullptr, 0);
    EXPECT_TRUE(log.Asserted("pCamera != NULL"));
}

// Geoms built in index order (so serials follow the index) at addresses shuffled by the seed.
class ShuffledGeoms {
public:
    // The slots are a random permutation, and geom i is built by placement new in slot slots[i].
    // Construction still runs from 0 up, so only the addresses depend on the seed. The storage
    // must keep its size afterwards, as growing it would leave the geom pointers dangling.
    ShuffledGeoms(int count, unsigned seed) : m_storage(count) {
        std::vector<int> slots(count);
        for (int i = 0; i < count; ++i) slots[i] = i;
        std::shuffle(slots.begin(), slots.end(), std::mt19937(seed));
        for (int i = 0; i < count; ++i) m_geoms.push_back(new (&m_storage[slots[i]]) TestDynamicGeom);
    }
    // Geoms built by placement new need their destructor called by hand; the vector of slots
    // releases only raw bytes.
    ~ShuffledGeoms() {
        for (TestDynamicGeom* g : m_geoms) g->~TestDynamicGeom();
    }
    TestDynamicGeom* operator[](int i) const { return m_geoms[i]; }
    int IndexOf(const eGeom* g) const {
        return static_cast<int>(std::find(m_geoms.begin(), m_geoms.end(), g) - m_geoms.begin());
    }

private:
    struct alignas(TestDynamicGeom) Slot {
        unsigned char bytes[sizeof(TestDynamicGeom)];
    };
    std::vector<Slot> m_storage;
    std::vector<TestDynamicGeom*> m_geoms;
};

// 20,000 random entries sorted; the order as geom indices and sub-indices.
std::vector<std::pair<int, int>> SortRandomEntries(unsigned addressSeed) {
    // The count has to stay within eCameraBins::MAX_ENTRIES, or adding would return null and the
    // write through the entry below would fail.
    constexpr int COUNT = 20000;
    ShuffledGeoms geoms(64, addressSeed);
    TestGeomMtl materials[6];
    eVertexShader* shaders = TestShaders();
    eCamera cameras[2];
    auto bins = std::make_unique<eCameraBins>(0x81, nullptr);
    // This seed is fixed and separate from the address seed, so two runs feed the list the same
    // entries and differ only in where the geoms lie.
    std::mt19937 random(1234);
    for (int i = 0; i < 6; ++i) {
        materials[i].m_nBlendMode = i % 2;
        materials[i].m_nLayer = static_cast<int8_t>(i % 4);
    }
    for (int i = 0; i < COUNT; ++i) {
        if (i == COUNT / 2) bins->AddCamera(&cameras[1], 1);
        if (random() % 8 == 0) bins->SetSortMode(random() % 2 == 0, static_cast<int>(random() % 7));
        const uint16_t key = static_cast<uint16_t>(random() & 0xC3);
        const int m = static_cast<int>(random() % 7);
        const int s = static_cast<int>(random() % 4);
        eDrawInfo* entry = bins->AddDrawInfo(
            m < 6 ? &materials[m] : nullptr, s < 3 ? &shaders[s] : nullptr, 0x7F, key,
            &cameras[i >= COUNT / 2], geoms[static_cast<int>(random() % 64)],
            static_cast<uint16_t>(random() % 3), static_cast<float>(random() % 200) - 100.0f,
            (random() % 4 == 0) ? 0.5f : 1.0f, 1.0f);
        entry->m_nTextureIndex = static_cast<uint16_t>(random() % 5);
    }
    EXPECT_EQ(bins->GetCount(), COUNT);
    std::vector<eDrawInfo> expected(&bins->GetEntry(0), &bins->GetEntry(0) + COUNT);
    std::stable_sort(expected.begin(), expected.end(), [](const eDrawInfo& a, const eDrawInfo& b) {
        return eCameraBinsDraw::Compare(a, b) < 0;
    });
    eCameraBinsDraw::Sort(*bins);
    std::vector<std::pair<int, int>> order;
    int mismatches = 0;
    for (int i = 0; i < COUNT; ++i) {
        const eDrawInfo& e = bins->GetEntry(i);
        // Compare rather than byte equality: entries that tie may stand in either order here, and
        // only a difference in rank counts.
        mismatches += eCameraBinsDraw::Compare(e, expected[i]) != 0;
        order.emplace_back(geoms.IndexOf(e.m_pGeom), e.m_nSubIndex);
    }
    EXPECT_EQ(mismatches, 0);
    // Viewport 0 first; layer 0 in the order of adding.
    int lastSequence = 0;
    // Sequence numbers start at 1, so a last value of 0 lies below the first one found.
    for (int i = 0; i < COUNT; ++i) {
        const eDrawInfo& e = bins->GetEntry(i);
        if (i > 0) {
            EXPECT_LE(bins->GetEntry(i - 1).m_nViewport, e.m_nViewport);
        }
        if (e.m_nViewport == 0 && e.GetLayer() == 0) {
            EXPECT_GT(e.m_nSequence, lastSequence);
            lastSequence = e.m_nSequence;
        }
    }
    return order;
}

// The two runs place the same 64 geoms at differently shuffled addresses. Equal results show that
// the order does not depend on the geoms' pointer values.
TEST(CameraBins, SortMatchesAStableSortWhateverTheAddresses) {
    const std::vector<std::pair<int, int>> first = SortRandomEntries(1);
    const std::vector<std::pair<int, int>> second = SortRandomEntries(2);
    EXPECT_TRUE(first == second);
}

// SortEntries against QuickSort under Compare, entry for entry: fields from small ranges, so that
// many entries tie (equal depths, equal fields, null shaders and materials) and the ties' order
// shows; a key with bits above the layer takes Compare itself.
TEST(CameraBins, SortEntriesGivesQuickSortsOrderTiesIncluded) {
    struct cCase {
        int count;
        uint16_t keyBits;
    };
    // The sizes run from a single entry to a full list. 0x0FFF keeps the key to the layer field,
    // bits 9 to 11, and the bits below it; the last case also lets in bits 12 to 15, the ones that
    // send the sort to Compare.
    const cCase cases[] = {
        {1, 0x0FFF}, {7, 0x0FFF}, {300, 0x0FFF}, {eCameraBins::MAX_ENTRIES, 0x0FFF}, {5000, 0xFFFF}};
    ShuffledGeoms geoms(8, 3);
    TestGeomMtl materials[3];
    eVertexShader* shaders = TestShaders();
    std::mt19937 random(99);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<eDrawInfo> entries(c.count);
        for (eDrawInfo& e : entries) {
            // Three quarters of the keys pass through the mask 0xF7A3, which clears bit 11 among
            // others and so leaves layers 0 to 3: the key 0x0A80 of layer 5 becomes 0x0280 of
            // layer 1.
            const uint16_t key = static_cast<uint16_t>(random() & c.keyBits);
            // A quarter in layer 0, and depth sorting often.
            e.m_nKey =
                static_cast<uint16_t>(random() % 4 == 0 ? key & ~eDrawInfo::SF_LAYER_MASK : key & 0xF7A3);
            e.m_nTextureIndex = static_cast<uint16_t>(random() % 2);
            e.m_nSubIndex = static_cast<uint16_t>(random() % 2);
            e.m_nViewport = static_cast<uint8_t>(random() % 2);
            e.m_nFade = static_cast<uint8_t>(random());
            e.m_pVertexShader = random() % 3 ? &shaders[random() % 3] : nullptr;
            e.m_pMaterial = random() % 3 ? &materials[random() % 3] : nullptr;
            e.m_pGeom = geoms[static_cast<int>(random() % 8)];
            e.m_pCamera = nullptr;
            e.m_fAlpha = static_cast<float>(random() % 1000);
            // Only 64 values, so unlike in a list filled by AddDrawInfo the sequence number
            // repeats and cannot settle every tie.
            e.m_nSequence = static_cast<uint16_t>(random() % 64);
            e.m_nDepth = static_cast<int16_t>(static_cast<int>(random() % 7) - 3);
        }
        std::vector<eDrawInfo> expected = entries;
        // QuickSort is the reference here: whatever order it leaves tied entries in is the one
        // SortEntries must give.
        QuickSort(expected.data(), static_cast<unsigned int>(c.count), &eCameraBinsDraw::Compare);
        eCameraBinsDraw::SortEntries(entries.data(), c.count);
        int mismatches = 0;
        for (int i = 0; i < c.count; ++i)
            mismatches += std::memcmp(&entries[i], &expected[i], sizeof(eDrawInfo)) != 0;
        EXPECT_EQ(mismatches, 0);
    }
}

// The draw loop on the recording device.
class CameraBinsDrawTest : public cStartedVideoTest {
protected:
    void SetUp() override {
        TestShaders();
        cStartedVideoTest::SetUp();
        // The stenciling target takes the size of the viewport the map draws.
        eVideo::SetCurrentViewport(eViewport{0, 0, 64, 48});
        TestDynamicGeom::s_drawn.clear();
        s_states.clear();
        TestDynamicGeom::s_pDrawHook = &Snapshot;
        for (int i = 0; i < 2; ++i) {
            eViewport v{i * 32, 0, 32, 48};
            m_cameras[i].SetViewport(&v, true);
            m_cameras[i].SetFog(true, 0xFF808080u, 1.0f, 100.0f);
        }
    }
    void TearDown() override {
        TestDynamicGeom::s_pDrawHook = nullptr;
        cStartedVideoTest::TearDown();
    }

    // Adds an entry of the geom in the layer with the key through the override.
    void Add(eCameraBins& bins, int camera, int layer, uint16_t key, eGeomMtl* material = nullptr,
             eVertexShader* shader = nullptr) {
        bins.SetSortMode(true, layer);
        // Entry i gets m_geoms[i], which lets a test name the geom it expects; a list filled this
        // way can hold at most 16 entries.
        TestDynamicGeom& g = m_geoms[bins.GetCount()];
        ASSERT_NE(bins.AddDrawInfo(material, shader, 0x7F, key, &m_cameras[camera], &g, 0, 0, 1, 1), nullptr);
    }
    void DrawScene(eCameraBins& bins) {
        StartScene();
        // Passing false draws in the order of adding, so a test chooses the sequence of state
        // changes itself.
        eCameraBinsDraw::Draw(bins, false);
        eVideoPlatform::EndScene();
    }

    // The whole back buffer, whatever an earlier test left; the call log from here on.
    void StartScene() {
        // The viewport reset is made under the device lock and before the call log starts, so it
        // is not among the viewport calls a test counts.
        eVideoPlatform::Lock(true);
        eVideoPlatform::SetViewport(nullptr);
        eVideoPlatform::Lock(false);
        StartCallLog();
        eVideoPlatform::BeginScene();
    }

    struct State {
        DWORD fog, blend, colorWrite;
        int clears, viewports;
        const eGeom* lastGeom;
        const eVertexShader* shader;
    };
    // Runs from inside a geom's draw, after the loop has set the entry's state but before that
    // geom becomes the last one, so GetLastGeom gives the geom drawn before. The call counts are
    // totals since the log began, not per entry.
    static void Snapshot(const eDrawInfo&) {
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        State s{};
        device->GetRenderState(D3DRS_FOGENABLE, &s.fog);
        device->GetRenderState(D3DRS_ALPHABLENDENABLE, &s.blend);
        device->GetRenderState(D3DRS_COLORWRITEENABLE, &s.colorWrite);
        s.clears = static_cast<int>(PlatD3D9CountCalls(device, "Clear"));
        s.viewports = static_cast<int>(PlatD3D9CountCalls(device, "SetViewport"));
        s.lastGeom = eCameraBinsDraw::GetLastGeom();
        s.shader = eVertexShader::GetCurrent();
        s_states.push_back(s);
        if (s_pAfterSnapshot) s_pAfterSnapshot();
    }

    static inline std::vector<State> s_states;
    // Lets a test change device state between two entries. SetUp does not clear it, so a test that
    // sets it must put it back to null.
    static inline void (*s_pAfterSnapshot)() = nullptr;
    eCamera m_cameras[2];
    TestDynamicGeom m_geoms[16];
};

// The entries walk unsorted through layers 0, 1, 4, 5, 2, 4, 4, 6 and 6, with camera switches
// before the seventh and the ninth. Of these layers only 1 and 2 are drawn with fog.
TEST_F(CameraBinsDrawTest, CameraFogAndStencilSwitches) {
    auto bins = std::make_unique<eCameraBins>(0x81, nullptr);
    Add(*bins, 0, 0, 0);
    Add(*bins, 0, 1, 0);
    Add(*bins, 0, 4, 0);
    Add(*bins, 0, 5, 0);
    Add(*bins, 0, 2, 0);
    Add(*bins, 0, 4, 0);
    Add(*bins, 1, 4, 0);
    Add(*bins, 1, 6, 0);
    Add(*bins, 0, 6, 0);
    const int drawInfos = eVideo::s_nStats[eVideo::STAT_DRAW_INFOS];
    DrawScene(*bins);
    ASSERT_EQ(s_states.size(), 9u);
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_DRAW_INFOS], drawInfos + 9);
    const DWORD fog[9] = {FALSE, TRUE, FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE};
    // Entering layer 4 clears the stenciling target at its start and once more; layer 5 right
    // after it clears nothing; layer 2 resets the counter; a camera switch is no layer change.
    const int clears[9] = {0, 0, 2, 2, 2, 4, 4, 4, 4};
    // A camera switch forgets the last geom, so the first entry, the seventh and the ninth see
    // none.
    const eGeom* lastGeom[9] = {nullptr,     &m_geoms[0], &m_geoms[1], &m_geoms[2], &m_geoms[3],
                                &m_geoms[4], nullptr,     &m_geoms[6], nullptr};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(s_states[i].fog, fog[i]) << i;
        EXPECT_EQ(s_states[i].clears, clears[i]) << i;
        EXPECT_EQ(s_states[i].lastGeom, lastGeom[i]) << i;
    }
    // The camera's transforms only on a switch (three of them); none on the shader path.
    const int transforms = eVideoPlatform::HasVertexShaders() ? 0 : 2 * 3;
    EXPECT_EQ(CountOf(CallLog(), "SetTransform("), transforms);
}

TEST_F(CameraBinsDrawTest, ViewportsKeysShadersAndMaterials) {
    auto bins = std::make_unique<eCameraBins>(0x81, nullptr);
    TestGeomMtl material;
    material.m_nLayer = 2;
    eVertexShader& first = TestShaders()[0];
    eVertexShader& second = TestShaders()[1];
    Add(*bins, 0, 2, 0, &material, &first);
    Add(*bins, 0, 2, 0, &material, &first);
    Add(*bins, 0, 2, eDrawInfo::SF_WRITEALPHA, &material, nullptr);
    Add(*bins, 1, 2, eDrawInfo::SF_FADED, nullptr, &second);
    Add(*bins, 1, 0, 0, nullptr, &first);
    // Without this, a shader left current by an earlier draw could make the first bind no switch,
    // and the count of three below would not hold.
    eVertexShader::ForgetCurrent();
    const int switches = eVideo::s_nStats[eVideo::STAT_SHADER_SWITCHES];
    // The first entry's hook turns blending on behind the list's back: the second entry, of the
    // same key, does not set it again.
    s_pAfterSnapshot = [] {
        if (s_states.size() == 1) eVideoPlatform::SetAlphaBlend(true);
    };
    DrawScene(*bins);
    s_pAfterSnapshot = nullptr;
    ASSERT_EQ(s_states.size(), 5u);
    // The second value is the hook's doing. The third entry's new key turns blending off again,
    // and the fourth blends because of SF_FADED.
    const DWORD blend[5] = {FALSE, TRUE, FALSE, TRUE, TRUE};
    const DWORD colorWrite[5] = {0x7, 0x7, 0xF, 0x7, 0x7};
    // The third entry has no shader of its own and leaves the first one bound, so there are three
    // switches: first, second, first.
    const eVertexShader* shader[5] = {&first, &first, &first, &second, &first};
    const int viewports[5] = {1, 1, 1, 2, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s_states[i].blend, blend[i]) << i;
        EXPECT_EQ(s_states[i].colorWrite, colorWrite[i]) << i;
        EXPECT_EQ(s_states[i].shader, shader[i]) << i;
        EXPECT_EQ(s_states[i].viewports, viewports[i]) << i;
    }
    EXPECT_EQ(eVideo::s_nStats[eVideo::STAT_SHADER_SWITCHES], switches + 3);
    EXPECT_EQ(CountOf(CallLog(), "SetVertexDeclaration("), 3);
    // The first three entries share one begin and one end although the key changes among them; the
    // fourth, with no material, ends it.
    EXPECT_EQ(material.m_nBegins, 1);
    EXPECT_EQ(material.m_nEnds, 1);
    EXPECT_EQ(eMaterial::GetCurrent(), nullptr);

    // A pass that does not go to the screen writes alpha whatever the key.
    auto shadow = std::make_unique<eCameraBins>(0x01, nullptr);
    // The mask 0x01 lacks bit 0x80: the same key 0 that gave a colour write of 0x7 above now gives
    // 0xF, which adds alpha.
    Add(*shadow, 0, 2, 0);
    s_states.clear();
    DrawScene(*shadow);
    ASSERT_EQ(s_states.size(), 1u);
    EXPECT_EQ(s_states[0].colorWrite, 0xFu);
}

TEST_F(CameraBinsDrawTest, AFullListDrawsItsFirstEntriesAndFourCameras) {
    cLogCapture log;
    auto bins = std::make_unique<eCameraBins>(0x81, nullptr);
    eCamera extra[3];
    eCamera* cameras[4] = {&m_cameras[0], &extra[0], &extra[1], &extra[2]};
    TestDynamicGeom geom;
    // Each camera culled in turn, as the map does.
    for (int c = 0; c < 4; ++c) {
        eViewport v{c, 1, 8, 8};
        if (c > 0) cameras[c]->SetViewport(&v, true);
        bins->AddCamera(cameras[c], c);
        for (int i = 0; i < eCameraBins::MAX_ENTRIES / 4; ++i)
            bins->AddDrawInfo(nullptr, nullptr, 0x7F, 0, cameras[c], &geom, 0, 0, 1, 1);
    }
    bins->AddCamera(&m_cameras[1], 4);
    EXPECT_TRUE(log.Asserted("m_nCameras < MAX_CAMERAS"));
    EXPECT_EQ(bins->GetCameraCount(), 4);
    EXPECT_FALSE(log.Contains("Draw Bin Fill!"));
    // The list is exactly full at this point. The message comes only with the first entry refused,
    // not with the last one accepted.
    EXPECT_EQ(bins->AddDrawInfo(nullptr, nullptr, 0x7F, 0, &m_cameras[1], &geom, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(log.Count("Draw Bin Fill!"), 1);
    TestDynamicGeom::s_pDrawHook = nullptr;
    TestDynamicGeom::s_drawn.reserve(eCameraBins::MAX_ENTRIES);
    StartScene();
    eCameraBinsDraw::Draw(*bins, true);
    eVideoPlatform::EndScene();
    EXPECT_EQ(TestDynamicGeom::s_drawn.size(), static_cast<size_t>(eCameraBins::MAX_ENTRIES));
    // Sorted, so each camera's entries draw together: one viewport per camera.
    EXPECT_EQ(Calls("SetViewport"), 4u);
    // The list is static and would otherwise outlive this test's geom.
    TestDynamicGeom::s_drawn.clear();
}

}  // namespace
