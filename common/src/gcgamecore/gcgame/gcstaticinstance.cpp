/*
 * Holds a template handle, an owned geometry, a scale and a flag, and keeps the geometry in step
 * with the template. Read fills the fields, then Initialize attaches or creates the geometry and
 * puts scale, flag and placement on it. CopyFrom goes through Initialize as well, and SetInWorld
 * shows or hides the result in the map's world.
 */
#include "gcgamecore/gcgame/gcstaticinstance.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcgame/gcmap.h"

cCLASS_TYPE(gcStaticInstance, "Static Instance", 103, cObject);
cCLASS_STARTUP(gcStaticInstanceGroup);

gcStaticInstance::~gcStaticInstance() { delete m_pGeometry; }

#if !defined(KG_FINAL)
void gcStaticInstance::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    block << m_hTemplate;
    block.WriteObjectRef(m_pGeometry);
    block << m_fScale << m_bFlag;
    block.End();
}
#endif

// Reads one object reference: a type id, with -1 for no geometry, then the object. Geometry of the
// same type is read in place, while another type replaces it. A false result makes Read fail the
// block.
bool gcStaticInstance::ReadGeometry(cReadBlock& block, cMemPool* pool) {
    cFile& file = block.GetFile();
    const uint32_t at = file.GetCurrentPos();
    const int32_t typeId = block.ReadInt();
    if (typeId == -1) {
        delete m_pGeometry;
        m_pGeometry = nullptr;
        return true;
    }
    const cType* type = cType::Get(typeId);
    if (!type || !type->IsDerivedFrom(eGeom::Type()) || !type->CanCreate()) {
        // Only a geom may stand here; the geometry the instance has stays.
        cLogWarning("Static instance [%s] stores geometry of type id [%d], which is not a geom; skipped.",
                    GetName(), typeId);
        // The type id has been consumed, so the position goes back to the start of the reference,
        // which is then skipped as a whole.
        file.Seek(at);
        block.SkipObjectRef();
        return false;
    }
    if (!m_pGeometry || !m_pGeometry->IsType(type)) {
        delete m_pGeometry;
        m_pGeometry = static_cast<eGeom*>(type->New(pool, this));
        if (!m_pGeometry) return false;
    }
    if (m_hTemplate.Get()) m_pGeometry->SetTemplate(m_hTemplate, false);
    return m_pGeometry->Read(file, pool);
}

bool gcStaticInstance::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST) && cObject::Read(file, pool);
    if (ok) {
        block >> m_hTemplate;
        ok = ReadGeometry(block, pool);
        if (!ok) block.FailBlock();
        block >> m_fScale;
        // Version 9 holds two floats here that have no member. They must be consumed, or m_bFlag
        // would be read from their bytes.
        if (block.GetVersion() == 9) {
            float dropped[2];
            block >> dropped[0] >> dropped[1];
        }
        block >> m_bFlag;
        ok = ok && !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type()->GetTypeName(), OLDEST);
    block.End();
    if (ok) Initialize(pool, false);
    return ok;
}

void gcStaticInstance::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cObject::Initialize(pool, true);
    eGeomTemplate* geomTemplate = m_hTemplate.Get();
    cASSERTEXPR(!geomTemplate || geomTemplate->IsA(eStaticGeomTemplate::Type()),
                "!hTemplate || hTemplate->IsA( eStaticGeomTemplate::Type( ) )", nullptr);
    // The placement is taken before the geometry may be replaced and is put back below. Without
    // any geometry it is the identity.
    const mMatrix4 placement = m_pGeometry ? m_pGeometry->GetLocalToWorld() : mMatrix4::Identity();
    // Geometry already on this template is kept and only attached again; for a different template
    // CreateInstance fills m_pGeometry. Without a template the geometry stays as it is.
    if (m_pGeometry && geomTemplate && m_pGeometry->GetTemplate() == geomTemplate)
        m_pGeometry->SetTemplate(m_hTemplate, true);
    else if (geomTemplate)
        eGeomTemplate::CreateInstance(pool, this, geomTemplate, &m_pGeometry);
    if (m_pGeometry) {
        m_pGeometry->SetLocalToWorld(placement);
        m_pGeometry->SetScaleAndFlags(m_fScale, eGeom::GF_SCALEXYZ);
        m_pGeometry->SetGeomFlags(m_bFlag ? GEOMETRY_FLAG : 0, m_bFlag ? 0 : GEOMETRY_FLAG);
    }
    if (geomTemplate) SetName(geomTemplate->GetName());
}

bool gcStaticInstance::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                               uint32_t options) {
    const bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit(mark, this, visitor, userValue, options);
    visit.Child(m_pGeometry);
    return result;
}

void gcStaticInstance::CopyFrom(const cBase* source) {
    const gcStaticInstance* other = DynamicCast<gcStaticInstance>(source);
    if (!other || other == this) return;
    cObject::operator=(*other);
    m_hTemplate = other->m_hTemplate;
    m_fScale = other->m_fScale;
    Initialize(cMemPool::GetPool(this), false);
    // Initialize has just restored this instance's own earlier placement, so the source's
    // placement has to be set after it.
    if (m_pGeometry && other->m_pGeometry)
        m_pGeometry->SetLocalToWorld(other->m_pGeometry->GetLocalToWorld());
}

void gcStaticInstance::SetInWorld(bool bInWorld) {
    if (!m_pGeometry) return;
    constexpr uint32_t IN_WORLD = eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE;
    // On entry the world is set, if there is a map, before the geometry becomes visible and
    // collidable; on exit the flags drop before the world is cleared.
    if (bInWorld) {
        if (gcMap* map = gcMap::Get()) m_pGeometry->SetWorld(map->GetWorld());
        m_pGeometry->SetGeomFlags(IN_WORLD, 0);
    } else {
        m_pGeometry->SetGeomFlags(0, IN_WORLD);
        m_pGeometry->ClearWorld();
    }
}
