#include "eengine/ebase/estartup.h"

#include "ccore/cstartup.h"

namespace {

// One sub-list per engine library, in the libraries' order; each library fills its own.
constexpr const cStartupList* SUBLISTS[] = {&eStartup::BASE,      &eStartup::WORLD, &eStartup::PHYSICS,
                                            &eStartup::RENDERING, &eStartup::AUDIO, &eStartup::MODELS};

constexpr cStartupList ENGINE_LIST = cMakeStartupList("engine", SUBLISTS);

}  // namespace

const cStartupList& eStartup::GetEngineList() { return ENGINE_LIST; }
