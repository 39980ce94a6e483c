// The blocking screen on the OpenGL backend, its frames dumped: black frames without a dialog, the
// dialog alone in both buffers with one, the stencil cleared with each redraw, and the dialog
// closed and both buffers black again at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "d3d9/d3d9plat.h"
#include "eengine/erender/evideo_pc.h"
#include "gameloopfixture.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuiblockingscreen.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "platform/d3d9png.h"

namespace {

// Fixture that runs the screen on the GL backend with frame dumping on, so a test can compare the
// present count with the images that were really shown. SetUp starts the dump after the video is
// up, and TearDown ends it before the base class takes the rest down.
class UIBlockingScreen : public GameLoopTest {
protected:
    void SetUp() override {
        GameLoopTest::SetUp();
        // The backend has to be picked before StartVideo, which brings up the device the tests
        // draw with.
        PlatD3D9SetBackend("gl");
        StartVideo();
        m_sFrames = m_dir / "frames";
        PlatD3D9SetFrameDump(m_sFrames.c_str());
    }
    void TearDown() override {
        PlatD3D9SetFrameDump(nullptr);
        GameLoopTest::TearDown();
    }
    // Frame n (from 1) of the dump.
    Png Frame(int n) {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame-%06d.png", n);
        Png png;
        EXPECT_TRUE(ReadPng(m_sFrames + name, &png)) << name;
        return png;
    }
    static bool AllBlack(const Png& png) {
        // An image that could not be read has no pixels and would pass the loop below, so it
        // counts as not black.
        if (png.rgb.empty()) return false;
        for (BYTE b : png.rgb)
            if (b) return false;
        return true;
    }
    // Takes the device's call log and empties it under the video lock, so a later call returns
    // newer entries only.
    std::string Log() {
        eVideoPlatform::Lock(true);
        std::string log = PlatD3D9GetCallLog(eVideoPlatform::GetDevice());
        PlatD3D9ClearCallLog(eVideoPlatform::GetDevice());
        eVideoPlatform::Lock(false);
        return log;
    }
    void LogLines(bool on) {
        eVideoPlatform::Lock(true);
        // Clearing before the switch makes a recording start empty, and also drops what is left
        // when it is turned off.
        PlatD3D9ClearCallLog(eVideoPlatform::GetDevice());
        PlatD3D9SetCallLog(eVideoPlatform::GetDevice(), on ? TRUE : FALSE);
        eVideoPlatform::Lock(false);
    }
    std::string m_sFrames;
};

TEST_F(UIBlockingScreen, WithoutADialogTwoBlackFramesEachWay) {
    const int presents = eVideoPlatform::GetPresentCount();
    {
        gcUIBlockingScreen screen(nullptr);
        EXPECT_EQ(screen.GetDialog(), nullptr);
        // Counts are relative to the value taken at the start: two presents from the constructor
        // and, when the scope ends, two more from the destructor.
        EXPECT_EQ(eVideoPlatform::GetPresentCount(), presents + 2);
    }
    EXPECT_EQ(eVideoPlatform::GetPresentCount(), presents + 4);
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(AllBlack(Frame(n))) << n;
}

TEST_F(UIBlockingScreen, ADialogAloneInBothBuffersAndEachRedraw) {
    gcUIDialog dialog;
    dialog.SetDialogFlags(gcUIDialog::DLGF_BACKGROUND);
    const int presents = eVideoPlatform::GetPresentCount();
    {
        gcUIBlockingScreen screen(&dialog);
        EXPECT_EQ(screen.GetDialog(), &dialog);
        EXPECT_TRUE(gcUI::GetGlobal().IsDialogOpen(&dialog));
        EXPECT_EQ(eVideoPlatform::GetPresentCount(), presents + 2);
        // Recording starts after the constructor has drawn, so the Clear found in the log must
        // come from Redraw.
        LogLines(true);
        screen.Redraw();
        const std::string log = Log();
        LogLines(false);
        EXPECT_EQ(eVideoPlatform::GetPresentCount(), presents + 3);
        // Colour, depth and stencil: black, 1.0 and 0.
        EXPECT_NE(log.find("Clear(0, 0x7, 0x00000000, 1, 0)"), std::string::npos) << log;
    }
    EXPECT_FALSE(gcUI::GetGlobal().IsDialogOpen(&dialog)) << "closed without transition";
    // Two presents on opening, one for Redraw and two on closing make five, which is why the
    // closing black frames are numbers 4 and 5.
    EXPECT_EQ(eVideoPlatform::GetPresentCount(), presents + 5);
    EXPECT_EQ(Frame(1).rgb, Frame(2).rgb) << "both buffers show the same frame";
    EXPECT_TRUE(AllBlack(Frame(4)));
    EXPECT_TRUE(AllBlack(Frame(5)));
}

// The game reaches it through its interface layer.
TEST_F(UIBlockingScreen, TheGlobalLayerRunsIt) {
    gcUILayer& layer = gcUI::GetGlobal();
    const int presents = eVideoPlatform::GetPresentCount();
    layer.BeginBlockingScreen(nullptr);
    layer.RedrawBlockingScreen();
    EXPECT_EQ(eVideoPlatform::GetPresentCount(), presents + 3);
    layer.EndBlockingScreen();
    // Begin gave two presents, the redraw one and End two. This redraw and the second End must be
    // harmless without a screen and leave the sum at 5.
    layer.RedrawBlockingScreen();
    layer.EndBlockingScreen();
    EXPECT_EQ(eVideoPlatform::GetPresentCount(), presents + 5) << "nothing once it ended";
}

}  // namespace
