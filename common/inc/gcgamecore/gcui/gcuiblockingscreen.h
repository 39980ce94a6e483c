#pragma once
// Keeps one dialog alone on the screen while the main thread is busy with work that draws no
// frames (the map's cinematic skip). Made, the dialog is opened on the global manager without
// transition parameters and its frame is presented twice, so that both buffers show it; Redraw
// presents one more frame; destroyed, the dialog closes without transition and both buffers are
// cleared to black. Main thread only.

class gcUIDialog;

class gcUIBlockingScreen {
public:
    // The dialog may be null: the frames are then black.
    explicit gcUIBlockingScreen(gcUIDialog* dialog);
    ~gcUIBlockingScreen();
    gcUIBlockingScreen(const gcUIBlockingScreen&) = delete;
    gcUIBlockingScreen& operator=(const gcUIBlockingScreen&) = delete;

    // One whole frame: the full viewport cleared (black, depth 1.0, stencil 0), the dialog drawn,
    // presented.
    void Redraw();
    // The opened instance; null without a dialog or when the manager refused it.
    gcUIDialog* GetDialog() const { return m_pDialog; }

private:
    gcUIDialog* m_pDialog = nullptr;
};
