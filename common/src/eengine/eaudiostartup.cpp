// The start-up sub-list of audio, input, movies and save storage.
#include "ccore/cstartup.h"
#include "eengine/estartup.h"

// TODO(audio and input): the type records and globals, in the order of their files.
constinit const cStartupList eStartup::AUDIO_INPUT = {"audio and input"};
