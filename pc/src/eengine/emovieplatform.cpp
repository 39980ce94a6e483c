#include "eengine/emovieplatform.h"

#include <cmath>

#include "com/objbase.h"

namespace {

// TODO(audio): the audio system's master volume (eAudio::GetMasterVolume) once it is built.
float MasterVolume() { return 1.0f; }

}  // namespace

bool eMoviePlatform::InitCOM() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return true;
}

void eMoviePlatform::ShutdownCOM() { CoUninitialize(); }

int32_t eMoviePlatform::GetAudioLevel() { return AudioLevel(s_fVolume, MasterVolume()); }

int32_t eMoviePlatform::AudioLevel(float movieVolume, float masterVolume) {
    float volume = movieVolume * masterVolume;
    // Out-of-range or NaN products would give no level at all.
    if (!(volume > 0.0f)) return VOLUME_SILENT;
    if (volume > 1.0f) volume = 1.0f;
    double level = VOLUME_SILENT + 10000.0 * std::pow(static_cast<double>(volume), 0.1);
    return static_cast<int32_t>(level);
}
