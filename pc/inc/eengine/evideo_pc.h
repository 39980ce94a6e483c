#pragma once
// The Direct3D 9 video layer. So far only its present cadence setting.

class eVideoPlatform {
public:
    // Seconds a present waits at least after the one before: 1/29.97 s until the engine
    // configuration sets it.
    static double GetMinPresentInterval() { return s_fMinPresentInterval; }
    static void SetMinPresentInterval(double seconds) { s_fMinPresentInterval = seconds; }

private:
    // Set at start-up on the main thread, read afterwards.
    static inline double s_fMinPresentInterval = 1.0 / 29.97;
};
