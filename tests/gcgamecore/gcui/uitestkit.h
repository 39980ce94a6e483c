#pragma once
// Interface tests: a test widget that draws one sprite at its content rectangle and logs each
// draw, dialogs and groups built in code in the game-data pool, and the raw writers of the older
// record versions that the classes' own Write no longer makes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cmanager.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "common/testtypeids.h"
#include "common/testvideo.h"
#include "eengine/emodels/esprite.h"
#include "eengine/erender/espritemtl.h"
#include "eengine/erender/evideo_pc.h"
#include "gcgamecore/gcscript/gamedatafixture.h"
#include "gcgamecore/gcscript/gcvalue.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuiwidget.h"
#include "gcgamecore/gcui/gcuiwidgetgroup.h"
#include "support/testasserts.h"

// A widget of a fixed content size that draws its sprite (when it has one) at its content
// rectangle; each draw is logged with the widget's name and the rectangle.
class tSpriteWidget : public gcUIWidget {
public:
    struct Drawn {
        std::string name;
        mVector4 rect;
    };

    static cType* Type() {
        static cType* s_pType = cRegisterClass<tSpriteWidget, gcUIWidget>("tSpriteWidget", "Sprite Widget",
                                                                          TESTTYPE_UISPRITEWIDGET);
        return s_pType;
    }
    explicit tSpriteWidget(cBase* owner = nullptr) : gcUIWidget(owner) {}
    cType* GetType() const override { return Type(); }
    void CopyFrom(const cBase* source) override {
        if (const auto* widget = DynamicCast<tSpriteWidget>(source); widget && widget != this) {
            CopyWidget(*widget);
            m_vSize = widget->m_vSize;
            m_hSprite = widget->m_hSprite;
        }
    }
    void AccumulateSize(mVector2& outer, mVector2& content, uint32_t) override {
        outer += m_vSize;
        content += m_vSize;
    }
    void Draw(eCamera* camera, const mVector4& rect, const mVector4&, float opacity, float scale,
              float rotation, uint32_t) override {
        if (!HasFlags(UIWF_VISIBLEINTREE)) return;
        mVector2 position, outer, contentPosition, content;
        ComputeRects(camera, rect, 0, position, outer, contentPosition, content);
        HitTest(mVector4(position.x, position.y, outer.x, outer.y));
        const mVector4 drawn(contentPosition.x, contentPosition.y, content.x, content.y);
        Log().push_back({GetName(), drawn});
        if (eSprite* sprite = m_hSprite.Get()) {
            mMatrix4 transform;
            eSprite::BuildTransform(contentPosition, content, rotation + GetRotation(), scale, nullptr,
                                    &transform);
            sprite->Draw(camera, transform, &content, opacity * GetOpacity(), 1.0f);
        }
    }

    // Runs the update hook (when set) and counts the updates of widgets named "Counted".
    void Update(cTime elapsed, gcScriptFrame& frame) override {
        if (s_pOnUpdate && m_bHook) s_pOnUpdate();
        if (std::string(GetName()) == "Counted") ++s_nCounted;
        gcUIWidget::Update(elapsed, frame);
    }
    static inline void (*s_pOnUpdate)() = nullptr;
    static inline int s_nCounted = 0;
    bool m_bHook = false;

    // The command answers m_fConfirm besides its handlers.
    float OnConfirm(gcScriptFrame& frame) override { return m_fConfirm + gcUIWidget::OnConfirm(frame); }

    static std::vector<Drawn>& Log() {
        static std::vector<Drawn> s_log;
        return s_log;
    }

    mVector2 m_vSize{0.0f, 0.0f};
    cHandleT<eSprite> m_hSprite;
    float m_fConfirm = 0.0f;
};

// A duration in seconds, for transitions.
class tSeconds : public gcValue {
public:
    explicit tSeconds(cBase* owner = nullptr) : gcValue(owner) {}
    float Execute() override { return m_fSeconds; }
    void CopyFrom(const cBase*) override {}
    float m_fSeconds = 1.0f;
};

// A sprite material that draws nothing and logs each quad begun with it in the widgets' log: its
// name, and the quad's centre (x, y) and alpha (z).
class tRecordMtl : public eSpriteMtl {
public:
    explicit tRecordMtl(const char* name) {
        SetName(name);
        SetGUID(cGUID(0x3D1, reinterpret_cast<uintptr_t>(this) & 0xFFFFFFFFu));
        cManager::Add(this);
    }
    void Begin(eCamera*, eWorld*) override {}
    void End() override {}
    void BeginSprite(eCamera*, const mMatrix4& world, const mColor&, float alpha) override {
        tSpriteWidget::Log().push_back({GetName(), mVector4(world.m_pos.x, world.m_pos.z, alpha, 0.0f)});
    }
    void CopyFrom(const cBase* source) override { eSpriteMtl::CopyFrom(source); }
};

class UITest : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        tSpriteWidget::Type();
        tSpriteWidget::Log().clear();
    }

    // A dialog without flags, named, in the pool.
    gcUIDialog* MakeDialog(const char* name = "Dlg") {
        auto* dialog = Make<gcUIDialog>();
        dialog->SetName(name);
        dialog->SetDialogFlags(0);
        return dialog;
    }
    // A widget of the size in the group's cell, registered in the group's dialog.
    tSpriteWidget* AddWidget(gcUIWidgetGroup& group, int row, int column, const char* name, float w = 10.0f,
                             float h = 10.0f) {
        auto* widget = Make<tSpriteWidget>(&group);
        widget->SetName(name);
        widget->m_vSize.Set(w, h);
        if (group.GetDialog()) group.GetDialog()->AddControl(widget);
        group.AddWidget(gcUIWidgetGroup::Cell{row, column}, widget);
        return widget;
    }
    // A group in the parent group's cell, registered in its dialog.
    gcUIWidgetGroup* AddGroup(gcUIWidgetGroup& parent, int row, int column, int rows, int columns) {
        auto* group = Make<gcUIWidgetGroup>(&parent);
        group->SetName("Group");
        if (parent.GetDialog()) parent.GetDialog()->AddControl(group);
        parent.AddWidget(gcUIWidgetGroup::Cell{row, column}, group);
        group->SetGridSize(rows, columns);
        return group;
    }
    // Reads a file's first object into a new object of the class.
    template <class T>
    T* LoadNew(const std::string& path, bool* ok = nullptr) {
        T* object = Make<T>();
        const bool read = Load(*object, path);
        if (ok) *ok = read;
        return object;
    }
    static std::string Bytes(const std::string& path) {
        std::string bytes;
        if (FILE* f = fopen(path.c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.append(buffer, n);
            fclose(f);
        }
        return bytes;
    }
    // Shows the root in the tree as the dialog's show does.
    static void ShowRoot(gcUIDialog& dialog) {
        dialog.GetRoot().UpdateEnabled(false);
        dialog.GetRoot().SetVisible(true);
    }
};

// The interface tests that draw: the video layer started at 640 × 480 on the backend (the null
// device unless a test asks for OpenGL), its lock held for the draws.
class UIVideoTest : public UITest {
protected:
    virtual const char* Backend() const { return "null"; }
    void SetUp() override {
        UITest::SetUp();
        ASSERT_TRUE(m_bVideo = StartTestVideo(Backend(), m_dir / "registry.txt", "/width 640 /height 480"));
        eVideoPlatform::Lock(true);
        eVideoPlatform::GetDevice()->BeginScene();
    }
    void TearDown() override {
        UITest::TearDown();
        if (m_bVideo) {
            eVideoPlatform::GetDevice()->EndScene();
            eVideoPlatform::Lock(false);
        }
        StopTestVideo(m_bVideo);
    }
    bool m_bVideo = false;
};
