#include "eengine/estartup.h"

#include "ccore/cstartup.h"
#include "eengine/ecollision.h"
#include "eengine/eshape.h"
#include "eengine/esphereshape.h"

namespace {

// Each engine subsystem adds its type records and globals here as it is built.
constexpr cStartupFunc ENGINE_ROUTINES[] = {
    // Physics: shapes and the narrow phase's contact table.
    &cStartupType<&eShape::Type>,
    &cStartupType<&eSphereShape::Type>,
    &eCollision::InitContactTable,
};

constexpr cStartupList ENGINE_LIST = {"engine", ENGINE_ROUTINES,
                                      static_cast<int>(sizeof(ENGINE_ROUTINES) / sizeof(ENGINE_ROUTINES[0]))};

}  // namespace

const cStartupList& eStartup::GetEngineList() { return ENGINE_LIST; }
