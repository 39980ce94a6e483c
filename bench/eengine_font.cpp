// Text laid out and turned into quads: eFont over a table baked from DejaVu Sans 16 px (codes
// 32-126, one 512 x 512 page) beside stb_truetype's baked-font path on the same table, offsets and
// advances rounded to whole texels on both sides. Rows: a 4 KB paragraph wrapped at 400 pixels and
// drawn into the primitive builder (null backend) against a greedy space-breaking loop writing the
// same 24-byte vertices from stbtt_GetBakedQuad; the same paragraph measured only; FindGlyph against
// std::lower_bound; and DrawTiled of 100 x 100 tiles against a plain loop writing the same quads.
// Before timing, both sides must break the same lines and make the same number of quads.

#include <stb/stb_truetype.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cmemallocator.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/estartup.h"
#include "eengine/emodels/efont.h"
#include "eengine/emodels/esprite.h"
#include "eengine/erender/epassthroughshader_pc.h"
#include "eengine/erender/eprimbuilder_pc.h"
#include "eengine/erender/espritemtl.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/evertexbuffer_pc.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/evideo_pc.h"

namespace {

// Read once, when the shared fixture is built; if the file is missing or empty, the fixture stays
// not ok and the rows are skipped.
constexpr const char* TTF = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// A table index is the code minus FIRST: 'A' (65) is entry 33, the space is entry 0, and the last
// entry, 94, is code 126.
constexpr int PAGE = 512, FIRST = 32, COUNT = 95;
constexpr float WRAP = 400.0f;

// Binds the pass-through declaration; nothing else is set up.
class cBenchSpriteMtl : public eSpriteMtl {
public:
    void Begin(eCamera* camera, eWorld*) override {
        eVertexShader::Set(camera, ePassThroughShader::GetVertexShader());
    }
    void End() override {}
    // The matrix and colour of a sprite are dropped, so no per-sprite constants are set while a
    // row is timed.
    void BeginSprite(eCamera*, const mMatrix4&, const mColor&, float) override {}
    void CopyFrom(const cBase* source) override { eSpriteMtl::CopyFrom(source); }
};

// Twelve bytes of position, four of colour and eight of texture coordinates make the 24 bytes a
// vertex takes in the baseline.
struct Vertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

// Everything both sides share, made once.
struct Fixture {
    // Set only as the constructor's last step; an early return leaves it false, and the rows test
    // it, directly or through SameWork, before touching font or tile.
    bool ok = false;
    stbtt_bakedchar chars[COUNT];
    cStaticMemPool pool{"BenchFont", 0x100000, 0};
    eFont* font = nullptr;
    eSprite* tile = nullptr;
    std::u16string text;
    // The same characters as text, but with an explicit trailing zero that ends BaselineLayout's
    // loops; text.size() does not count a terminator.
    std::vector<char> ascii;

    Fixture() {
        cStartup::Run(cStartup::GetCoreList());
        cStartup::Run(eStartup::GetEngineList());
        PlatD3D9SetBackend("null");
        // Static and writable, so the pointer handed over stays valid after the constructor
        // returns.
        static char line[] = "/windowed /width 64 /height 48";
        cCore::SetCommandLine(line);
        if (!eVideoPlatform::Init(nullptr, DefWindowProcA)) return;
        eVideoPlatform::Lock(true);
        eVideoPlatform::GetDevice()->BeginScene();
        std::ifstream in(TTF, std::ios::binary);
        std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
        std::vector<unsigned char> bitmap(PAGE * PAGE);
        // stb returns a positive row only when every glyph fitted on the page; zero or a negative
        // count means a partial table, which is refused. The bitmap is needed just for the bake,
        // since only the page size is given to the texture.
        if (ttf.empty() ||
            stbtt_BakeFontBitmap(ttf.data(), 0, 16.0f, bitmap.data(), PAGE, PAGE, FIRST, COUNT, chars) <= 0)
            return;
        // Rounding comes before the table is copied: the casts to 8-bit integers below then lose
        // nothing, and the baseline, which reads chars directly, adds up the same widths as the
        // font.
        for (stbtt_bakedchar& c : chars) {
            c.xoff = std::round(c.xoff);
            c.yoff = std::round(c.yoff);
            c.xadvance = std::round(c.xadvance);
        }
        eTextureMap* texture = New<eTextureMap>();
        texture->m_nWidth = texture->m_nHeight = PAGE;
        cBenchSpriteMtl* material = New<cBenchSpriteMtl>();
        material->m_hTextures[0] = texture;
        font = New<eFont>();
        font->m_pages.SetSize(1, cHandleT<eSpriteMtl>());
        font->m_pages[0] = material;
        // Filled in ascending code order, which the binary search in BM_LowerBound relies on.
        font->m_glyphs.SetSize(COUNT, eFontGlyph());
        for (int i = 0; i < COUNT; ++i) {
            const stbtt_bakedchar& c = chars[i];
            // As an example of the vertical offset, a cell 12 rows high with a baked yoff of -9
            // gets -(-9 + 12) = -3: its lower edge lies three texels below the baseline. With yoff
            // -12 it gets 0 and stands on the baseline.
            eFontGlyph& g = font->m_glyphs[i];
            g.m_nCode = static_cast<uint16_t>(FIRST + i);
            g.m_nX = c.x0, g.m_nY = c.y0;
            g.m_nWidth = static_cast<uint8_t>(c.x1 - c.x0), g.m_nHeight = static_cast<uint8_t>(c.y1 - c.y0);
            g.m_nXOffset = static_cast<int8_t>(c.xoff);
            // Ours counts up from the baseline to the cell's lower edge; the baked offset down to its top.
            g.m_nYOffset = static_cast<int8_t>(-(c.yoff + (c.y1 - c.y0)));
            g.m_nAdvance = static_cast<uint8_t>(c.xadvance);
        }
        font->Initialize(&pool, false);
        tile = New<eSprite>();
        tile->m_hMaterial = material;
        tile->m_vSize.Set(8, 8);
        // Eight texels of a 512-texel page, 0.015625, so one unit of the tile's size covers one
        // texel.
        tile->m_vUVMax.Set(8.0f / PAGE, 8.0f / PAGE);
        const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over",
                               "a",   "lazy",  "dog",   "and", "runs"};
        // The fixed seed and the plain remainder give the same paragraph on each run and with any
        // standard library.
        std::mt19937 random(65);
        // The longest word adds six characters with its space, so the length ends between 4088 and
        // 4093. Staying below 4096 is what lets the rows reserve 4 * 4096 vertices without
        // counting glyphs.
        while (ascii.size() < 4096 - 8) {
            const char* w = words[random() % std::size(words)];
            ascii.insert(ascii.end(), w, w + std::char_traits<char>::length(w));
            ascii.push_back(' ');
        }
        ascii.back() = '.';
        text.assign(ascii.begin(), ascii.end());
        ascii.push_back(0);
        ok = true;
    }
    ~Fixture() {
        // Reverse order of creation, so the font and tile go before the material they use, and the
        // material before its texture. The pool is a member and is still alive while this body
        // runs.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) delete *it;
    }
    // An object of the pool with a GUID, so that handles to it resolve.
    template <class T>
    T* New() {
        T* object = new (pool.GetAllocator()->Alloc(sizeof(T), alignof(T), "bench", __LINE__)) T();
        // Numbered from 1 by the count of objects so far, so no two objects of the fixture share a
        // GUID; it is set before the manager is given the object.
        object->SetGUID(cGUID(0x42464E54, static_cast<uint32_t>(objects.size() + 1)));
        cManager::Add(object);
        objects.push_back(object);
        return object;
    }
    std::vector<cObject*> objects;
};

// Built on the first call, not during static initialisation. Each row calls it ahead of its timed
// loop, so the setup cost is not measured.
Fixture& Shared() {
    static Fixture s_fixture;
    return s_fixture;
}

// The baseline's greedy breaks with the same widths as ours: advance, plus the offset but at a
// line's start; a line breaks at its last space before the glyph that passes the limit.
int BaselineLayout(const Fixture& f, std::vector<int>* breaks, std::vector<Vertex>* out) {
    const char* s = f.ascii.data();
    float t = 0.0f, o = 0.0f, g = 0.0f, penY = 0.0f;
    int lineStart = 0, candidate = -1, quads = 0;
    std::vector<int> local;
    std::vector<int>& b = breaks ? *breaks : local;
    b.clear();
    for (int i = 0; s[i]; ++i) {
        const stbtt_bakedchar& c = f.chars[s[i] - FIRST];
        const bool space = s[i] == ' ';
        const float e = c.xadvance + (i == lineStart ? 0.0f : c.xoff);
        if (space) {
            o = t, g = 0.0f, candidate = i;
        } else if (candidate >= 0) {
            // g is the width the current word would have at the start of a line: its first glyph
            // counts without offset, the later ones with it.
            g += (i == candidate + 1 ? 0.0f : c.xoff) + c.xadvance;
        }
        // Say t is 395 after a 9-wide letter and the next is also 9: 404 passes 400, so the line
        // ends at the last space and t becomes g, 18, which already includes this glyph. Hence t
        // += e is skipped. Exactly 400 still fits, and a word with no space before it on its line
        // runs over the limit.
        if (!space && t + e > WRAP && candidate >= 0) {
            b.push_back(candidate);
            (void)o;
            t = g;
            lineStart = candidate + 1;
            // The old space is used up; another break needs a new space on the new line.
            candidate = -1;
        } else {
            t += e;
        }
        if (!space) ++quads;
    }
    if (!out) return quads;
    // The vertices, line by line from the breaks.
    Vertex* v = out->data();
    size_t next = 0;
    float x = 0.0f;
    for (int i = 0; s[i]; ++i) {
        // The space at a break draws nothing and adds no advance; it only returns the pen to the
        // left and moves it down a line.
        if (next < b.size() && i == b[next]) {
            ++next, x = 0.0f, penY += 19.0f;
            continue;
        }
        if (s[i] == ' ') {
            x += f.chars[0].xadvance;
            continue;
        }
        stbtt_aligned_quad q;
        float y = penY;
        // Moves x on by the glyph's advance. The final 1 picks the OpenGL fill rule, which leaves
        // out the half-pixel shift stb applies for Direct3D 9. The four vertices then go lower
        // left, lower right, upper left, upper right, with y negated because stb counts downwards.
        stbtt_GetBakedQuad(f.chars, PAGE, PAGE, s[i] - FIRST, &x, &y, &q, 1);
        *v++ = {q.x0, 0.0f, -q.y1, 0xFFFFFFFFu, q.s0, q.t1};
        *v++ = {q.x1, 0.0f, -q.y1, 0xFFFFFFFFu, q.s1, q.t1};
        *v++ = {q.x0, 0.0f, -q.y0, 0xFFFFFFFFu, q.s0, q.t0};
        *v++ = {q.x1, 0.0f, -q.y0, 0xFFFFFFFFu, q.s1, q.t0};
    }
    return quads;
}

// The parameters point into the fixture's text, so they must not outlive it.
eFontDrawParams Request(const Fixture& f, uint32_t flags) {
    eFontDrawParams params;
    params.m_nFlags = flags;
    params.m_pText = f.text.c_str();
    params.m_fMaxWidth = WRAP;
    params.m_vSize.Set(WRAP, 16.0f);
    return params;
}

// Same breaks and quad counts on both sides, or the rows are skipped.
bool SameWork(Fixture& f) {
    // Worked out once, by the first row to ask, and reused by the others. A fixture that is not ok
    // also gives false, so a missing font skips these rows too.
    static const bool s_bSame = [&] {
        if (!f.ok) return false;
        eFont::Layout layout;
        f.font->LayoutText(f.text.c_str(), EFDF_WRAP, WRAP, &layout);
        std::vector<int> breaks;
        const int quads = BaselineLayout(f, &breaks, nullptr);
        // The counts are compared first, so std::equal does not read past the layout's valid
        // breaks. Page 0 holds the whole glyph count because the font has a single page.
        const bool same = breaks.size() == size_t(layout.nBreaks) &&
                          std::equal(breaks.begin(), breaks.end(), layout.breaks) &&
                          quads == layout.pageGlyphs[0];
        if (!same)
            std::fprintf(stderr, "eengine_font: %zu breaks and %d quads against %d and %d\n", breaks.size(),
                         quads, layout.nBreaks, layout.pageGlyphs[0]);
        return same;
    }();
    return s_bSame;
}

// The frame ends (and the stream starts over) before a batch would not fit.
void MakeRoom(benchmark::State& state, int32_t vertices) {
    // Position plus request must stay strictly below capacity; an exact fit also ends the frame.
    // The timer is paused so that the flush is not charged to the row.
    if (eVertexBuffer::GetStream(0).nPosition + vertices < eVertexBuffer::GetStream(0).nCapacity) return;
    state.PauseTiming();
    eVideo::EndFrame(cTime());
    state.ResumeTiming();
}

void BM_FontDrawWrapped(benchmark::State& state) {
    Fixture& f = Shared();
    if (!SameWork(f)) return state.SkipWithError("the two sides do different work");
    for (auto _ : state) {
        MakeRoom(state, 4 * 4096);
        // Made afresh in each pass, because the results of a draw are read back from the same
        // structure.
        eFontDrawParams params = Request(f, EFDF_WRAP);
        f.font->Draw(nullptr, params);
        benchmark::DoNotOptimize(params.m_nPageGlyphs[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}
BENCHMARK(BM_FontDrawWrapped)->Unit(benchmark::kMicrosecond);

void BM_StbBakedQuadsWrapped(benchmark::State& state) {
    Fixture& f = Shared();
    if (!SameWork(f)) return state.SkipWithError("the two sides do different work");
    std::vector<Vertex> vertices(4 * 4096);
    std::vector<int> breaks;
    // BaselineLayout clears the vector but keeps its capacity, so up to 1024 breaks cause no
    // allocation inside the timed loop.
    breaks.reserve(1024);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BaselineLayout(f, &breaks, &vertices));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.text.size()));
}
BENCHMARK(BM_StbBakedQuadsWrapped)->Unit(benchmark::kMicrosecond);

void BM_FontMeasureWrapped(benchmark::State& state) {
    Fixture& f = Shared();
    if (!SameWork(f)) return state.SkipWithError("the two sides do different work");
    for (auto _ : state) {
        eFontDrawParams params = Request(f, EFDF_WRAP | EFDF_MEASURE);
        f.font->Draw(nullptr, params);
        benchmark::DoNotOptimize(params.m_vSize);
    }
}
BENCHMARK(BM_FontMeasureWrapped)->Unit(benchmark::kMicrosecond);

void BM_StbBakedBreaksOnly(benchmark::State& state) {
    Fixture& f = Shared();
    if (!SameWork(f)) return state.SkipWithError("the two sides do different work");
    std::vector<int> breaks;
    breaks.reserve(1024);
    for (auto _ : state) benchmark::DoNotOptimize(BaselineLayout(f, &breaks, nullptr));
}
BENCHMARK(BM_StbBakedBreaksOnly)->Unit(benchmark::kMicrosecond);

// Codes run from 0 to 159 while the table covers 32 to 126, so 95 of the 160 values are hits and
// 65 are misses on either side of it. The fixed seed gives both search rows the same sequence.
std::vector<uint16_t> Codes() {
    std::mt19937 random(64);
    std::vector<uint16_t> codes(4096);
    for (uint16_t& c : codes) c = static_cast<uint16_t>(random() % 160);
    return codes;
}

void BM_FindGlyph(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ok) return state.SkipWithError("no font");
    const std::vector<uint16_t> codes = Codes();
    for (auto _ : state)
        for (uint16_t c : codes) benchmark::DoNotOptimize(f.font->FindGlyph(c));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(codes.size()));
}
BENCHMARK(BM_FindGlyph);

void BM_LowerBound(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ok) return state.SkipWithError("no font");
    const std::vector<uint16_t> codes = Codes();
    const eFontGlyph* begin = f.font->m_glyphs.GetData();
    const eFontGlyph* end = begin + f.font->m_glyphs.GetSize();
    for (auto _ : state)
        for (uint16_t c : codes) {
            const eFontGlyph* g = std::lower_bound(
                begin, end, c, [](const eFontGlyph& x, uint16_t k) { return x.m_nCode < k; });
            // lower_bound yields the first code not less than c: 10 lands on the glyph for 32 and
            // fails the comparison, 130 lands on end, which must be tested before it is
            // dereferenced.
            benchmark::DoNotOptimize(g != end && g->m_nCode == c ? g : nullptr);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(codes.size()));
}
BENCHMARK(BM_LowerBound);

constexpr int TILES = 100;

void BM_DrawTiled(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ok) return state.SkipWithError("no font");
    // 800 by 800 units over an 8 by 8 tile give 100 x 100 = 10000 quads, or 40000 vertices, the
    // amount asked of MakeRoom.
    const mVector2 total(TILES * 8.0f, TILES * 8.0f);
    const mMatrix4 at = mMatrix4::Identity();
    for (auto _ : state) {
        MakeRoom(state, 4 * TILES * TILES);
        // SkipWithError does not leave the loop by itself, so the return is needed.
        if (!f.tile->DrawTiled(nullptr, at, &total, 1.0f, 1.0f)) return state.SkipWithError("not drawn");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * TILES * TILES);
}
BENCHMARK(BM_DrawTiled)->Unit(benchmark::kMicrosecond);

void BM_PlainTileLoop(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ok) return state.SkipWithError("no font");
    const mColor white(0xFFFFFFFFu);
    const float u1 = 8.0f / PAGE;
    for (auto _ : state) {
        MakeRoom(state, 4 * TILES * TILES);
        f.tile->m_hMaterial->Select(nullptr, nullptr);
        ePrimBuilder builder;
        if (!builder.BeginQuads(TILES * TILES)) return state.SkipWithError("no room");
        for (int j = 0; j < TILES; ++j)
            for (int i = 0; i < TILES; ++i) {
                // The grid is centred on the origin: i = 0 starts at -400 and i = 99 at 392, whose
                // right edge is 400. Vertices follow the baseline's corner order, with v at u1 on
                // the lower edge and 0 on the upper.
                const float x = -400.0f + i * 8.0f, y = -400.0f + j * 8.0f;
                builder.AddQuadVertex0(mVector3(x, 0, y), white, mVector2(0, u1));
                builder.AddQuadVertex1(mVector3(x + 8, 0, y), white, mVector2(u1, u1));
                builder.AddQuadVertex2(mVector3(x, 0, y + 8), white, mVector2(0, 0));
                builder.AddQuadVertex3(mVector3(x + 8, 0, y + 8), white, mVector2(u1, 0));
            }
        builder.End();
        builder.Draw();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * TILES * TILES);
}
BENCHMARK(BM_PlainTileLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
