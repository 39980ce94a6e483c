#pragma once
// The worker that loads the game, loading screens, maps, region sets and streamed cinematics.
//
// TODO(background loader): the loader thread and its jobs; no job ever runs here.

class gcBackgroundLoader {
public:
    // True while the loader reads the game itself (its groups are not ready then).
    static bool IsGameJobRunning();
};
