/*
 * Registers the mesh class and its record: material count, radius, position scale with its
 * inverse, and two lighting fields.
 */
#include "eengine/emodels/emesh.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

cCLASS(
    eMesh, "Mesh", 14,
    cRecord<eMesh, cObject, eMesh::VERSION, eMesh::OLDEST_VERSION, cField<&eMesh::m_nMaterials>,
            cField<&eMesh::m_fRadius>, cField<&eMesh::m_fPositionScale>, cField<&eMesh::m_fInvPositionScale>,
            cField<&eMesh::m_bLit, 4>, cField<&eMesh::m_nLightId, 5>>);
cCLASS_STARTUP(eMeshGroup);
