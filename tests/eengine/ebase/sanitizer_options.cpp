// The engine's tests drive the sound server's client library (audio) and Mesa's software
// rasteriser (video); their own threads race among themselves, which is not ours to report.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libpulsecommon\nrace:libpulse.so\nrace:swrast_dri.so\n";
}
