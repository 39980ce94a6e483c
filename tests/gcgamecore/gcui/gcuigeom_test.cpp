// Interfaces in the world: the template's quad and the geometry's radius, the distance fade of its
// draw entry, its dialogs updated and closed with it, the event it raises, and both records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ccore/cfile.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "eengine/emodels/esprite.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "gcgamecore/gcui/gcuigeom.h"
#include "gcgamecore/gcui/gcuigeomtemplate.h"
#include "gcgamecore/gcui/gcuiscope.h"
#include "mmath/mfrustum.h"
#include "support/typetablecheck.h"
#include "uitestkit.h"

namespace {

// The null check is an ASSERT because the comparison below it needs a registered type. An empty
// string from that comparison means the record agrees with its row, so a mismatch shows its text
// in the failure.
TEST(UIGeomTypes, StartupRegistersTheRows) {
    for (int id : {130, 131}) {
        SCOPED_TRACE(id);
        ASSERT_NE(cType::Get(id), nullptr);
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

class UIGeomTest : public UIVideoTest {
protected:
    // A fatal failure in the base SetUp ends only that function, so it is tested here before
    // anything is made.
    void SetUp() override {
        UIVideoTest::SetUp();
        if (HasFatalFailure()) return;
        m_pTemplate = Make<gcUIGeomTemplate>();
        m_pTemplate->SetName("Screen");
        m_pTemplate->m_fWorldWidth = 2.0f;
        m_pTemplate->m_fFarFadeStart = 10.0f;
        // With no range the fade has no slope for the tests to allow for: they look from 5, inside
        // the start of 10, or from 20, beyond it.
        m_pTemplate->m_fFadeRange = 0.0f;
        m_camera.Reset();
        m_camera.SetPerspective(60.0f, 0.1f, 100.0f);
        Look(5.0f);
        // The render flags are shared by all bins and outlive the test, so they are kept here and
        // put back by TearDown.
        m_prevFlags = eCameraBins::GetRenderFlags();
        eCameraBins::SetRenderFlags(m_prevFlags | eSprite::RENDER_SPRITES);
    }
    void TearDown() override {
        eCameraBins::SetRenderFlags(m_prevFlags);
        // The geometry goes first because its interface may still have the dialog open, and
        // deleting it closes that dialog. Members a test never filled are null, which delete
        // accepts. All of this comes before the base TearDown, as the objects come from the base
        // fixture's pool.
        delete m_pGeom;
        delete m_pDialog;
        delete m_pTemplate;
        UIVideoTest::TearDown();
    }
    // The camera on the y axis at the distance, looking down -y at the origin's quad (x-z).
    void Look(float distance) {
        // Only the position differs from identity, so the distance passed in is exactly the
        // camera's distance from the origin.
        mMatrix4 view = mMatrix4::Identity();
        view.m_pos = mVector3(0.0f, distance, 0.0f);
        m_camera.SetCameraToWorld(view, true);
    }
    gcUIGeom* Geom() {
        // The instance comes back through the slot, which starts as null so that a failed creation
        // gives null. Call this once per test: m_pGeom is the only pointer TearDown deletes.
        // Changes to the template belong before the call.
        eGeom* slot = nullptr;
        eGeomTemplate::CreateInstance(&m_pool, nullptr, m_pTemplate, &slot);
        m_pGeom = static_cast<gcUIGeom*>(slot);
        return m_pGeom;
    }
    int Entries(gcUIGeom& geom, int stamp) {
        // New bins for each call make the count that of this one cull. A test must pass a stamp it
        // has not used yet, since a repeated stamp adds nothing whatever the other conditions are.
        auto bins = std::make_unique<eCameraBins>(eCameraBins::ALL_BINS, nullptr);
        geom.Cull(stamp, &m_camera, nullptr, bins.get(), mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f);
        return bins->GetCount();
    }
    gcUIDialog* Dialog() {
        // The fixture keeps the dialog and deletes it, because closing it or deleting the geometry
        // leaves the object alive.
        m_pDialog = MakeDialog("InWorld");
        m_pDialog->GetRoot().SetGridSize(1, 1);
        AddWidget(m_pDialog->GetRoot(), 0, 0, "Counted", 20.0f, 20.0f);
        return m_pDialog;
    }

    gcUIGeomTemplate* m_pTemplate = nullptr;
    gcUIGeom* m_pGeom = nullptr;
    gcUIDialog* m_pDialog = nullptr;
    eCamera m_camera;
    uint32_t m_prevFlags = 0;
};

TEST_F(UIGeomTest, TheQuadAndTheRadiusFollowTheTemplate) {
    gcUIGeom* geom = Geom();
    ASSERT_NE(geom, nullptr);
    ASSERT_EQ(geom->GetType(), gcUIGeom::Type());
    // The radius comes from the width alone: half of 2.0 times the root of two is 1.414. The half
    // diagonal of the 2 by 1.5 quad would be 1.25.
    EXPECT_NEAR(geom->GetRadius(), 1.414f, 1e-3f);
    EXPECT_TRUE(geom->GetUI().IsInWorld());
    // A full-canvas dialog drawn on the quad: the canvas spans 640 x 480 units at 2 / 640 a unit.
    gcUIDialog* dialog = Dialog();
    dialog->GetSize().Set(640.0f, 480.0f);
    ASSERT_EQ(geom->GetUI().OpenDialog(dialog), dialog);
    // The log is shared by all sprite widgets, so it is emptied to leave only what the draw below
    // adds.
    tSpriteWidget::Log().clear();
    eDrawInfo entry{};
    entry.m_pCamera = &m_camera;
    entry.m_pGeom = geom;
    geom->Draw(entry);
    ASSERT_FALSE(tSpriteWidget::Log().empty());
    // 2 / 640 is 0.003125 world units for one canvas unit, so 640 units give 2 and 480 give 1.5.
    const float scale = m_pTemplate->m_fWorldWidth / float(m_pTemplate->m_nCanvasWidth);
    EXPECT_FLOAT_EQ(scale * 640.0f, 2.0f);
    EXPECT_FLOAT_EQ(scale * 480.0f, 1.5f);
}

TEST_F(UIGeomTest, BeyondItsFadeDistanceItAddsNoEntry) {
    gcUIGeom* geom = Geom();
    // This first count of 1 is the reference: in the cases that follow, one condition at a time is
    // changed and then put back, each under a new stamp, so a 0 can come only from that condition.
    EXPECT_EQ(Entries(*geom, 1), 1);
    EXPECT_EQ(Entries(*geom, 1), 0) << "once per frame number";
    Look(20.0f);
    EXPECT_EQ(Entries(*geom, 2), 0);
    Look(5.0f);
    geom->SetFade(0.0f);
    EXPECT_EQ(Entries(*geom, 3), 0) << "a draw factor of 0";
    geom->SetFade(1.0f);
    const uint32_t flags = eCameraBins::GetRenderFlags();
    eCameraBins::SetRenderFlags(flags & ~eSprite::RENDER_SPRITES);
    EXPECT_EQ(Entries(*geom, 4), 0) << "sprites switched off";
    eCameraBins::SetRenderFlags(flags);
    // With the flags back the entry returns, which shows that the sprite flag alone had held it
    // back.
    EXPECT_EQ(Entries(*geom, 5), 1);
}

TEST_F(UIGeomTest, ItsDialogsLiveAndUpdateWithIt) {
    gcUIGeom* geom = Geom();
    gcUIDialog* dialog = Dialog();
    ASSERT_EQ(geom->GetUI().OpenDialog(dialog), dialog);
    // The count is compared with its value after opening, so updates made by the opening itself
    // don't matter.
    const int updates = dialog->GetUpdateCount();
    geom->Update(20.0f);
    EXPECT_EQ(dialog->GetUpdateCount(), updates + 1);
    // The dialog is still updated once for a step that is not a number, hence the second
    // increment.
    geom->Update(NAN);
    EXPECT_EQ(dialog->GetUpdateCount(), updates + 2) << "a bad step is no step";
    // The dialog belongs to the geometry's own manager, and the global one must not know it.
    EXPECT_FALSE(gcUI::GetGlobal().IsDialogOpen(dialog));
    delete geom;
    // Cleared so that TearDown doesn't delete the geometry a second time.
    m_pGeom = nullptr;
    EXPECT_EQ(dialog->GetUI(), nullptr) << "closed at once, no hide transition left running";
    EXPECT_FALSE(dialog->HasState(gcUIDialog::DLGS_HIDING));
}

TEST_F(UIGeomTest, EnteringTheWorldRaisesTheEventUnderItsManager) {
    gcUIGeom* geom = Geom();
    geom->OnAddedToWorld();
    EXPECT_TRUE(ProbeRuns().empty()) << "an empty script raises nothing";
    tDoProbe::Type();
    auto* probe = Make<tDoProbe>(&m_pTemplate->m_OnAdded);
    probe->m_nTag = 'W';
    m_pTemplate->m_OnAdded.GetList().Append(probe);
    // The hook's lambda captures nothing, so what it sees has to go into a static variable. It
    // records the current manager while the script runs, which can't be seen from outside the
    // event.
    static gcUI* s_pCurrent = nullptr;
    tDoProbe::s_pOnRun = [] { s_pCurrent = gcUI::GetCurrent(); };
    geom->OnAddedToWorld();
    // The hook is static too and would otherwise still run in later tests.
    tDoProbe::s_pOnRun = nullptr;
    EXPECT_EQ(ProbeRuns(), std::vector<std::string>{"W"});
    EXPECT_EQ(s_pCurrent, &geom->GetUI());
    EXPECT_EQ(gcUI::GetCurrent(), nullptr) << "restored after";
    // The list of runs is shared between tests, and others expect to find it empty.
    ProbeRuns().clear();
}

TEST_F(UIGeomTest, RecordsOfVersion1) {
    // These three values differ from what the fixture set or the canvas had before, so a field the
    // read skipped would show. The fade start of 10 comes from SetUp.
    m_pTemplate->m_nCanvasWidth = 320;
    m_pTemplate->m_nCanvasHeight = 200;
    m_pTemplate->m_fWorldWidth = 3.0f;
    const std::string path = m_dir / "template";
    {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        m_pTemplate->Write(file);
        file.Close();
    }
    auto* read = Make<gcUIGeomTemplate>();
    ASSERT_TRUE(Load(*read, path));
    EXPECT_EQ(read->m_nCanvasWidth, 320);
    EXPECT_EQ(read->m_nCanvasHeight, 200);
    EXPECT_EQ(read->m_fWorldWidth, 3.0f);
    EXPECT_EQ(read->m_fFarFadeStart, 10.0f);
    delete read;

    struct {
        cBase* object;
        const char* text;
    } const wrong[] = {
        {Make<gcUIGeomTemplate>(), "Read failed for object of type: [gcUIGeomTemplate]. FileVersion: [2/1]"},
        {Make<gcUIGeom>(), "Read failed for object of type: [gcUIGeom]. FileVersion: [2/1]"},
    };
    for (const auto& c : wrong) {
        SCOPED_TRACE(c.text);
        const std::string raw = m_dir / "raw";
        cFile file;
        ASSERT_TRUE(file.Create(raw.c_str()));
        // The block claims version 2 where the classes know 1, which is the [2/1] in the messages.
        // The single zero inside it is mere content, as the read has to fail on the version.
        cWriteBlock block(file, 2);
        block.WriteU32(0);
        block.End();
        file.Close();
        cLogCapture log;
        EXPECT_FALSE(Load(*c.object, raw));
        EXPECT_TRUE(log.Contains(c.text));
        // The objects were all made with the table, and each pass of the loop deletes its own.
        delete c.object;
    }
}

TEST_F(UIGeomTest, ACanvasOfNoSizeIsReportedAndDrawsNothing) {
    m_pTemplate->m_nCanvasWidth = 0;
    const std::string path = m_dir / "flat";
    {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        m_pTemplate->Write(file);
        file.Close();
    }
    auto* read = Make<gcUIGeomTemplate>();
    // Named before the load, since the report is written while the record is read.
    read->SetName("Flat");
    {
        cLogCapture log;
        // The load succeeds in spite of the report: an empty canvas is a warning and not a failed
        // read.
        ASSERT_TRUE(Load(*read, path));
        EXPECT_TRUE(log.Contains("cannot be drawn"));
    }
    delete m_pTemplate;
    // The loaded template takes the fixture's place, so Geom builds from it and TearDown deletes
    // it. The fade start of 10 came with the record and the camera is at 5, so the entry count of
    // 0 below is due to the canvas and not to distance.
    m_pTemplate = read;
    gcUIGeom* geom = Geom();
    EXPECT_EQ(Entries(*geom, 1), 0);
    eDrawInfo entry{};
    entry.m_pCamera = &m_camera;
    geom->Draw(entry);  // no division by zero, nothing drawn
}

}  // namespace
