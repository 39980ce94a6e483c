#pragma once
// The wait screen: the subject of RunFrameLoop while the game waits for something outside the
// running map (the loader, storage, the start screens, the lobby, a region set). It keeps the game,
// the network, input, audio and the interface running, shows its dialog or else the viewports, and
// asks its own subject after every update whether the wait is over.
//
// T needs `bool IsDone()`. The loop opens its dialog on the global interface layer when made and
// closes it when destroyed.

#include "ccore/cassert.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcgame/gcuilayer.h"

class gcUIDialog;

namespace gcFullscreen {
// One tick of the wait without the subject's test: clocks, input, game, network, the dialog (or the
// viewports), audio and the file system.
void Update(cTime dt, gcUIDialog* dialog);
// One frame of the dialog (or the viewports and the global layer) on a cleared target.
void Draw(gcUIDialog* dialog);
}  // namespace gcFullscreen

template <class T>
class gcUIFullscreenRenderLoop {
public:
    // Opens the dialog when there is one; a refused dialog (always, without an interface) leaves the
    // loop without one.
    gcUIFullscreenRenderLoop(T* subject, gcUIDialog* dialog) : m_pT(subject), m_pDialog(dialog) {
        cASSERTEXPR(m_pT != nullptr, "pT != NULL", nullptr);
        if (m_pDialog) m_pDialog = gcUILayer::GetGlobal().OpenDialog(m_pDialog, nullptr);
    }
    ~gcUIFullscreenRenderLoop() {
        if (m_pDialog) gcUILayer::GetGlobal().CloseDialog(m_pDialog);
    }
    gcUIFullscreenRenderLoop(const gcUIFullscreenRenderLoop&) = delete;
    gcUIFullscreenRenderLoop& operator=(const gcUIFullscreenRenderLoop&) = delete;

    // One tick; false once the subject is done (at once without a subject).
    bool Update(cTime dt) {
        gcFullscreen::Update(dt, m_pDialog);
        return m_pT && !m_pT->IsDone();
    }
    void PostUpdate() {}
    // One frame, not presented.
    void Draw() { gcFullscreen::Draw(m_pDialog); }
    // The open dialog; null when none was given or it was refused.
    gcUIDialog* GetDialog() const { return m_pDialog; }

private:
    T* m_pT;
    gcUIDialog* m_pDialog;
};

// Storage failed: waits until the file system is ready again (status 5).
class gcFileSystemErrorWait : public gcUIFullscreenRenderLoop<gcFileSystemErrorWait> {
public:
    explicit gcFileSystemErrorWait(gcUIDialog* dialog) : gcUIFullscreenRenderLoop(this, dialog) {}
    bool IsDone();
};

// After "OnGameStarted": waits until no open dialog can take the focus.
class gcStartScreenWait {
public:
    bool IsDone();
};

// A network map start: waits until no dialog pauses the game and the map may start.
class gcLobbyWait {
public:
    bool IsDone();
};

// A region set streams in: waits until the loader is idle.
class gcRegionLoadWait {
public:
    bool IsDone();
};
