/*
 * Holds what static models of one kind share: handles to mesh, material set and surface set, the
 * near fade distance and a draw distance per detail level. Read brings older records to the
 * present form, then calls Initialize to fit the distances to the mesh's levels. Models reach
 * these members through their template pointer while drawing and colliding, so a change here
 * affects all models that use the template.
 */
#include "eengine/emodels/estaticmodeltemplate.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/erender/ematerial.h"

cCLASS_TYPE(eStaticModelTemplate, "Static Model Template", 30, eStaticGeomTemplate);

namespace {

// The smallest reference record: the u32 of none.
constexpr uint32_t REFERENCE_MIN_BYTES = 4;

}  // namespace

cType* eStaticModelTemplate::GetInstanceType() const { return eStaticModel::Type(); }

eStaticMesh* eStaticModelTemplate::GetMesh() const { return m_hMesh.Get(); }
eMaterialSet* eStaticModelTemplate::GetMaterialSet() const { return m_hMaterialSet.Get(); }
eSurfaceSet* eStaticModelTemplate::GetSurfaceSet() const { return m_hSurfaceSet.Get(); }

#if !defined(KG_FINAL)
void eStaticModelTemplate::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eStaticGeomTemplate::Write(file);
    m_hMesh.Write(block);
    m_hMaterialSet.Write(block);
    m_hSurfaceSet.Write(block);
    block.WriteFloat(m_fNearDistance);
    block << m_lodDistances;
    block.End();
}
#endif

// Reads a stored list of references into a single handle. The later ones are read and dropped,
// because the block must move past them to reach the next field.
template <class T>
bool eStaticModelTemplate::ReadFirstOfList(cReadBlock& block, cMemPool* pool, cHandleT<T>& out) {
    const uint32_t count = block.ReadU32();
    // Each reference takes at least 4 bytes, so a count of 3 needs 12 bytes left; a larger count
    // than fits fails before the loop.
    if (block.HasFailed() || uint64_t(count) * REFERENCE_MIN_BYTES > block.GetBytesLeft()) {
        block.FailBlock();
        return false;
    }
    // An empty list therefore leaves an empty handle and still succeeds.
    out.Clear();
    for (uint32_t i = 0; i < count && !block.HasFailed(); ++i) {
        cHandle reference;
        reference.Read(block, pool);
        if (i == 0) out = cHandleT<T>(static_cast<T*>(reference.Get()));
    }
    return !block.HasFailed();
}

bool eStaticModelTemplate::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST_VERSION) && eStaticGeomTemplate::Read(file, pool);
    if (ok) {
        m_hMesh.Clear();
        m_hMesh.Read(block, pool);
        // From version 4 on there is one reference each; before that, a list each.
        if (block.GetVersion() >= 4) {
            m_hMaterialSet.Clear();
            m_hMaterialSet.Read(block, pool);
            m_hSurfaceSet.Clear();
            m_hSurfaceSet.Read(block, pool);
        } else {
            ok = ReadFirstOfList(block, pool, m_hMaterialSet) && ReadFirstOfList(block, pool, m_hSurfaceSet);
        }
    }
    if (ok) {
        m_fNearDistance = block.ReadFloat();
        block >> m_lodDistances;
        if (block.GetVersion() <= 4) {
            // Up to version 4 the lit flag was stored with the template, so it is handed to the
            // mesh. It can only switch lighting on: a mesh already lit by another template stays
            // lit.
            const bool lit = block.ReadBool();
            eStaticMesh* mesh = GetMesh();
            if (mesh && !mesh->m_bLit) mesh->m_bLit = lit;
        }
    }
    ok = ok && !block.HasFailed();
    if (!ok) block.ReadFailed(Type()->GetTypeName(), OLDEST_VERSION);
    block.End();
    // Runs last, as it needs both the mesh handle and the stored distances.
    if (ok) Initialize(pool, false);
    return ok;
}

void eStaticModelTemplate::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eStaticGeomTemplate::Initialize(pool, true);
    const eStaticMesh* mesh = GetMesh();
    if (!mesh) {
        // Without a mesh there are no levels for distances to belong to.
        m_lodDistances.SetSize(0, 0.0f);
        return;
    }
    // A placeholder's level count must not cut or extend the stored distances.
    if (mesh->IsPlaceholder()) return;
    // Taken before the resize, which would hide whether any distances were stored.
    const bool none = m_lodDistances.GetSize() == 0;
    const int old = m_lodDistances.GetSize();
    m_lodDistances.SetSize(mesh->GetNumLods(), 0.0f);
    for (int i = 0; i < m_lodDistances.GetSize(); ++i)
        if (none)
            m_lodDistances[i] = DEFAULT_LOD_STEP * float(i + 1);
        else if (i >= old)
            m_lodDistances[i] = 0.0f;
}

bool eStaticModelTemplate::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                   uint32_t options) {
    // The base class alone decides the result; visiting the three references does not change it.
    const bool result = eStaticGeomTemplate::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    visit.Reference(m_hMesh);
    visit.Reference(m_hMaterialSet);
    visit.Reference(m_hSurfaceSet);
    return result;
}

void eStaticModelTemplate::CopyFrom(const cBase* source) {
    const eStaticModelTemplate* from = DynamicCast<eStaticModelTemplate>(source);
    if (!from || from == this) return;
    eStaticGeomTemplate::CopyFrom(source);
    // Handles are copied, not the objects behind them, so both templates refer to the same mesh
    // and sets.
    m_hMesh = from->m_hMesh;
    m_hMaterialSet = from->m_hMaterialSet;
    m_hSurfaceSet = from->m_hSurfaceSet;
    m_fNearDistance = from->m_fNearDistance;
    m_lodDistances = from->m_lodDistances;
}
