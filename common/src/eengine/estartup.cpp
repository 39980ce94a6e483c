#include "eengine/estartup.h"

#include "ccore/cstartup.h"

namespace {

// Each engine subsystem adds its type records and globals here as it is built.
constexpr cStartupList ENGINE_LIST = {"engine", nullptr, 0};

}  // namespace

const cStartupList& eStartup::GetEngineList() { return ENGINE_LIST; }
