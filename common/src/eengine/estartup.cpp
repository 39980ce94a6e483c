#include "eengine/estartup.h"

#include "ccore/cstartup.h"

namespace {

// One sub-list per subsystem, in subsystem order; each subsystem fills its own.
constexpr const cStartupList* SUBLISTS[] = {&eStartup::RENDERING, &eStartup::WORLD, &eStartup::MODELS,
                                            &eStartup::PHYSICS, &eStartup::AUDIO_INPUT};

constexpr cStartupList ENGINE_LIST = cMakeStartupList("engine", SUBLISTS);

}  // namespace

const cStartupList& eStartup::GetEngineList() { return ENGINE_LIST; }
