// The start-up sub-list of audio: sounds, sound data and the world's sound ring.
#include "ccore/cstartup.h"
#include "eengine/eaudio/eworldsounds.h"
#include "eengine/ebase/estartup.h"

// The world's release of its sounds, then the type records and globals, in the order of their files.
constexpr cStartupFunc eAUDIO_ROUTINES[] = {
    &eWorldSounds::InstallRelease,   cSTARTUP_CLASS(eSound),        cSTARTUP_CLASS(eSoundData),
    cSTARTUP_CLASS(eSoundDataGroup), cSTARTUP_CLASS(eSoundDataMap),
};
constinit const cStartupList eStartup::AUDIO = cMakeStartupList("audio", eAUDIO_ROUTINES);
