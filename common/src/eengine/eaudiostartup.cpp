// The start-up sub-list of audio, input, movies and save storage.
#include "ccore/cstartup.h"
#include "eengine/estartup.h"

// The type records and globals, in the order of their files.
constexpr cStartupFunc eAUDIO_INPUT_ROUTINES[] = {
    cSTARTUP_CLASS(eSound),
    cSTARTUP_CLASS(eSoundData),
    cSTARTUP_CLASS(eSoundDataGroup),
    cSTARTUP_CLASS(eSoundDataMap),
};
constinit const cStartupList eStartup::AUDIO_INPUT =
    cMakeStartupList("audio and input", eAUDIO_INPUT_ROUTINES);
