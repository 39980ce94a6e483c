// One frame of the interface on the null device: 8 open dialogs of 25 framed groups each (a 5 × 5
// grid, each group framed by nine sprites around a one-sprite widget), gcUI::Update and gcUI::Draw.
// Against ImGui building 8 windows of 25 bordered child windows and rendering its draw lists, in
// the same process. Counters: the device's draw calls per frame beside ImGui's draw commands, the
// same frame with the layout forced, sizeof(gcUIDialog) and the bytes a spawned copy takes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "ccore/ccore.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/cstartup.h"
#include "ccore/cstaticmempool.h"
#include "d3d9/d3d9plat.h"
#include "eengine/ebase/estartup.h"
#include "eengine/emodels/esprite.h"
#include "eengine/erender/epassthroughshader_pc.h"
#include "eengine/erender/espritemtl.h"
#include "eengine/erender/evertexshader_pc.h"
#include "eengine/erender/evideo_pc.h"
#include "eengine/eworld/ecamera.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuiwidgetgroup.h"
#include "win32/windows.h"

#if defined(KG_BENCH_IMGUI)
#include <imgui.h>
#endif

namespace {

// The engine side and the ImGui side both build from these constants: 8 dialogs of 5 × 5 cells
// give 200 groups a frame. With nine frame sprites and one widget sprite each, the groups of the
// engine's frame come to 2,000 sprites, the number to read its draw calls against.
constexpr int DIALOGS = 8, GRID = 5;
// Left, top, width and height: the 640 × 480 window of the fixture's command line, with the origin
// at its centre.
const mVector4 SURFACE(-320.0f, -240.0f, 640.0f, 480.0f);

// Begin only sets the pass-through vertex shader for the camera, and the other drawing hooks are
// empty, so the frame time holds almost no material work.
class cBenchSpriteMtl : public eSpriteMtl {
public:
    explicit cBenchSpriteMtl(cBase* owner = nullptr) : eSpriteMtl(owner) {}
    void Begin(eCamera* camera, eWorld*) override {
        eVertexShader::Set(camera, ePassThroughShader::GetVertexShader());
    }
    void End() override {}
    void BeginSprite(eCamera*, const mMatrix4&, const mColor&, float) override {}
    void CopyFrom(const cBase* source) override { eSpriteMtl::CopyFrom(source); }
};

// A widget of 24 × 24 that draws one sprite at its content rectangle.
class cBenchWidget : public gcUIWidget {
public:
    explicit cBenchWidget(cBase* owner = nullptr) : gcUIWidget(owner) {}
    void CopyFrom(const cBase*) override {}
    void AccumulateSize(mVector2& outer, mVector2& content, uint32_t) override {
        // Added, not assigned: what the caller has already gathered in either size must survive.
        // Outer and content grow alike, so the widget has no margin of its own.
        outer += mVector2(24.0f, 24.0f);
        content += mVector2(24.0f, 24.0f);
    }
    void Draw(eCamera* camera, const mVector4& rect, const mVector4&, float opacity, float scale,
              float rotation, uint32_t) override {
        // Leaves before the hit test too, so a widget hidden anywhere up its tree neither draws
        // nor answers to the pointer.
        if (!HasFlags(UIWF_VISIBLEINTREE)) return;
        mVector2 position, outer, contentPosition, content;
        ComputeRects(camera, rect, 0, position, outer, contentPosition, content);
        // The hit test covers the outer rectangle, while the sprite below fills only the content
        // rectangle.
        HitTest(mVector4(position.x, position.y, outer.x, outer.y));
        mMatrix4 transform;
        eSprite::BuildTransform(contentPosition, content, rotation, scale, nullptr, &transform);
        m_pSprite->Draw(camera, transform, &content, opacity, 1.0f);
    }
    // Not owned. Draw uses it without a null test, so it must be set before the first frame.
    eSprite* m_pSprite = nullptr;
};

// The pool is declared before the interface and is therefore destroyed after it. The destructor's
// body runs while both still live, which the deletes of pooled objects rely on.
struct Fixture {
    bool ok = false;
    cStaticMemPool pool{"BenchUI", 0x800000, 0};
    std::vector<cObject*> objects;
    std::vector<gcUIDialog*> dialogs;
    gcUI ui;
    eCamera camera;
    eSprite* sprite = nullptr;
    size_t copyBytes = 0;

    template <class T>
    T* New(cBase* owner = nullptr) {
        return static_cast<T*>(cNewObject<T>(&pool, owner));
    }
    template <class T>
    T* Registered() {
        T* object = New<T>();
        // The number follows from the count of objects so far, so each push_back below keeps the
        // next GUID distinct: the material gets 1, the sprite 2.
        object->SetGUID(cGUID(0xBE4C, uint32_t(objects.size() + 1)));
        cManager::Add(object);
        objects.push_back(object);
        return object;
    }

    Fixture() {
        cStartup::Run(cStartup::GetCoreList());
        cStartup::Run(eStartup::GetEngineList());
        // Named before Init, which brings up the device that the draw calls are later counted on.
        PlatD3D9SetBackend("null");
        static char line[] = "/windowed /width 640 /height 480";
        cCore::SetCommandLine(line);
        // On failure ok stays false and no dialog exists. The benchmarks must test ok before they
        // touch the sprite, the dialogs or the device.
        if (!eVideoPlatform::Init(nullptr, DefWindowProcA)) return;
        eVideoPlatform::Lock(true);
        eVideoPlatform::GetDevice()->BeginScene();
        camera.SetViewport(nullptr, true);
        camera.SetScreenOrtho(nullptr);
        auto* material = Registered<cBenchSpriteMtl>();
        sprite = Registered<eSprite>();
        sprite->m_hMaterial = material;
        sprite->m_vSize.Set(8.0f, 8.0f);
        for (int d = 0; d < DIALOGS; ++d) {
            auto* dialog = New<gcUIDialog>();
            dialog->SetName("Bench");
            dialog->SetDialogFlags(0);
            dialog->GetWidgetFrameSprites().SetSize(9, cHandleT<eSprite>());
            for (int i = 0; i < 9; ++i) dialog->GetWidgetFrameSprites()[i] = sprite;
            gcUIWidgetGroup& root = dialog->GetRoot();
            root.SetGridSize(GRID, GRID);
            for (int cell = 0; cell < GRID * GRID; ++cell) {
                auto* group = New<gcUIWidgetGroup>(&root);
                dialog->AddControl(group);
                // Row, then column: cell 7 goes to row 1, column 2. The group is made known to the
                // dialog as a control and placed in the root's grid, two separate steps.
                root.AddWidget(gcUIWidgetGroup::Cell{cell / GRID, cell % GRID}, group);
                group->SetGridSize(1, 1);
                group->SetFlag(gcUIWidget::UIWF_FRAMED, true);
                auto* widget = New<cBenchWidget>(group);
                widget->m_pSprite = sprite;
                dialog->AddControl(widget);
                group->AddWidget(gcUIWidgetGroup::Cell{0, 0}, widget);
            }
            dialogs.push_back(dialog);
            ui.OpenDialog(dialog);
        }
        // The bytes one spawned copy of a dialog of 25 framed groups takes in its pool (groups alone:
        // the benchmark's widget class is not registered, so a copy could not make it).
        auto* templ = New<gcUIDialog>();
        templ->SetName("Template");
        templ->SetDialogFlags(gcUIDialog::DLGF_TEMPLATE);
        templ->GetRoot().SetGridSize(GRID, GRID);
        for (int cell = 0; cell < GRID * GRID; ++cell) {
            auto* group = New<gcUIWidgetGroup>(&templ->GetRoot());
            templ->AddControl(group);
            templ->GetRoot().AddWidget(gcUIWidgetGroup::Cell{cell / GRID, cell % GRID}, group);
            group->SetFlag(gcUIWidget::UIWF_FRAMED, true);
        }
        // Read once the template is complete, so that only the copy is counted, and read again
        // before Destroy gives its memory back. If Spawn returns null, copyBytes stays 0.
        const uint32_t before = pool.GetAllocator()->GetUsedSize();
        if (gcUIDialog* copy = templ->Spawn(cGUID(0xBE4D, 2))) {
            copyBytes = pool.GetAllocator()->GetUsedSize() - before;
            gcUIDialog::Destroy(copy);
        }
        delete templ;
        ok = ui.GetNumOpenDialogs() == DIALOGS;
    }
    ~Fixture() {
        // Order matters: the interface lets go of the dialogs before they are deleted, and the
        // dialogs go before the sprite they draw. The reverse walk then deletes the sprite ahead
        // of its material.
        ui.CloseAllDialogs();
        ui.DestroyPendingDialogs();
        for (gcUIDialog* dialog : dialogs) delete dialog;
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) delete *it;
    }
    // A running total over the device's life, so a caller must take the difference of two
    // readings.
    UINT DrawCalls() const {
        IDirect3DDevice9* device = eVideoPlatform::GetDevice();
        return PlatD3D9CountCalls(device, "DrawIndexedPrimitive") +
               PlatD3D9CountCalls(device, "DrawPrimitive");
    }
};

Fixture& Get() {
    // Built on the first call and shared by both interface benchmarks, so the set-up stays outside
    // the timed loops even when the library runs a benchmark several times.
    static Fixture s_fixture;
    return s_fixture;
}

void BM_UIFrame(benchmark::State& state) {
    Fixture& f = Get();
    if (!f.ok) return state.SkipWithError("no interface");
    const UINT before = f.DrawCalls();
    for (auto _ : state) {
        f.ui.Update(cTime(10));
        benchmark::DoNotOptimize(f.ui.Draw(&f.camera, mMatrix4::Identity(), 1.0f, SURFACE));
    }
    state.counters["draw_calls"] = double(f.DrawCalls() - before) / double(state.iterations());
    state.counters["sizeof_dialog"] = double(sizeof(gcUIDialog));
    state.counters["copy_bytes"] = double(f.copyBytes);
}
BENCHMARK(BM_UIFrame)->Unit(benchmark::kMicrosecond);

// The same frame, every dialog laid out again (layout flag 0x2) instead of from its cache.
void BM_UIFrameForcedLayout(benchmark::State& state) {
    Fixture& f = Get();
    if (!f.ok) return state.SkipWithError("no interface");
    for (auto _ : state) {
        f.ui.Update(cTime(10));
        // Calls each dialog directly rather than through gcUI::Draw, to hand over the layout flag.
        for (gcUIDialog* dialog : f.dialogs) dialog->DrawInto(&f.camera, SURFACE, gcUIWidget::LAYOUT_FORCE);
    }
}
BENCHMARK(BM_UIFrameForcedLayout)->Unit(benchmark::kMicrosecond);

#if defined(KG_BENCH_IMGUI)
struct ImGuiFixture {
    ImGuiFixture() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(640.0f, 480.0f);
        // Without a file name ImGui neither loads nor saves window settings, so an earlier run
        // cannot change the layout.
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        // Asked for its side effect: it builds the font atlas, which must exist before the first
        // frame. The pixels go unused, as nothing is rendered to a device.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~ImGuiFixture() { ImGui::DestroyContext(); }
};

void BM_ImGuiFrame(benchmark::State& state) {
    static ImGuiFixture s_imgui;
    double commands = 0.0;
    char name[32];
    for (auto _ : state) {
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        for (int d = 0; d < DIALOGS; ++d) {
            std::snprintf(name, sizeof(name), "Dialog%d", d);
            // Each window is shifted by 10 pixels: the last starts at (70, 70) and ends at (390,
            // 390), still inside the display.
            ImGui::SetNextWindowPos(ImVec2(float(d * 10), float(d * 10)));
            ImGui::SetNextWindowSize(ImVec2(320.0f, 320.0f));
            ImGui::Begin(name);
            for (int cell = 0; cell < GRID * GRID; ++cell) {
                // Cells 0, 5, 10, 15 and 20 start a new row; the others continue the current one.
                if (cell % GRID) ImGui::SameLine();
                // All the children share the name "Group"; the pushed cell number keeps their
                // identities apart within a window.
                ImGui::PushID(cell);
                ImGui::BeginChild("Group", ImVec2(40.0f, 40.0f), true);
                ImGui::EndChild();
                ImGui::PopID();
            }
            ImGui::End();
        }
        ImGui::Render();
        const ImDrawData* data = ImGui::GetDrawData();
        int n = 0;
        for (int i = 0; i < data->CmdListsCount; ++i) n += data->CmdLists[i]->CmdBuffer.Size;
        // Overwritten each frame, so the counter reports the last frame, while the engine's
        // counter is an average over the iterations.
        commands = n;
        benchmark::DoNotOptimize(data);
    }
    state.counters["draw_calls"] = commands;
}
BENCHMARK(BM_ImGuiFrame)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
