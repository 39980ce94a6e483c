#include "eengine/estartup.h"

#include "ccore/cstartup.h"
#include "eengine/enavmesh.h"
#include "eengine/epath.h"
#include "eengine/epoint.h"

namespace {

// Each engine subsystem adds its type records and globals here as it is built.
constexpr cStartupFunc ENGINE_ROUTINES[] = {
    // World and scene: paths, points and navigation meshes.
    &cStartupType<&ePath::Type>,       &cStartupType<&ePathGroup::Type>, &cStartupType<&ePoint::Type>,
    &cStartupType<&ePointGroup::Type>, &cStartupType<&eNavMesh::Type>,   &cStartupType<&eNavMeshGroup::Type>,
};

constexpr cStartupList ENGINE_LIST = {"engine", ENGINE_ROUTINES,
                                      sizeof(ENGINE_ROUTINES) / sizeof(ENGINE_ROUTINES[0])};

}  // namespace

const cStartupList& eStartup::GetEngineList() { return ENGINE_LIST; }
