/*
 * Loads, saves and copies the shared data of a dynamic model: its mesh, skins, look-ats and
 * physics controllers. Read takes the stream apart in ReadBody and then calls Initialize, which
 * ties the loaded parts to the mesh. There the controllers receive the mesh, a missing state
 * controller is created, and the look-ats and override nodes are matched to what the mesh holds.
 * The names of the override nodes are streamed, while their indices are worked out again from the
 * mesh.
 */
#include "eengine/emodels/edynamicmodeltemplate.h"

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/eskin.h"
#include "eengine/ephysics/ekeyframedcontrollertemplate.h"

cCLASS_TYPE(eDynamicModelTemplate, "Dynamic Model Template", 44, eDynamicGeomTemplate);

eDynamicModelTemplate::eDynamicModelTemplate(cBase* owner)
    : eDynamicGeomTemplate(owner), m_lookAts(this), m_controllers(this) {}

eDynamicModelTemplate::~eDynamicModelTemplate() {
    // The state controller belongs to this template alone, so copies must not share the pointer.
    delete m_pStateController;
    m_pStateController = nullptr;
}

#if !defined(KG_FINAL)
void eDynamicModelTemplate::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    eDynamicGeomTemplate::Write(file);
    // ReadBody takes the fields in this same order; a change here needs a new version and a
    // matching branch there.
    block << m_hMesh << m_skins << m_bFlag << m_fPassFadeDistance << m_nPartialChannels;
    m_lookAts.Write(block);
    block << m_overrideNodeNames << m_bLightNotShared;
    m_controllers.Write(block);
    block << m_fShadowLength;
    block.WriteObjectRef(m_pStateController);
    block.End();
}
#endif

bool eDynamicModelTemplate::ReadBody(cReadBlock& block, uint32_t version, cMemPool* pool) {
    block >> m_hMesh;
    // Once an array fails to read, ok stays false and the later fields are left unread, as the
    // stream position can no longer be relied on.
    bool ok = m_skins.Read(block);
    if (ok) block >> m_bFlag >> m_fPassFadeDistance >> m_nPartialChannels;
    ok = ok && m_lookAts.Read(block) && m_overrideNodeNames.Read(block);
    if (ok) block >> m_bLightNotShared;
    // Fields that Write no longer stores still have to be consumed at their old place, or the
    // controllers after them would be read from the wrong offset.
    if (ok && version <= 18) block >> m_fNearFadeEnd;
    ok = ok && m_controllers.Read(block);
    if (ok) block >> m_fShadowLength;
    if (ok && (version == 17 || version == 18)) block >> m_bCameraYCull;
    if (ok && version == 18) block >> m_nFadeAxes;
    return ok && block.ReadObject(pool, this, m_pStateController);
}

bool eDynamicModelTemplate::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST_VERSION) && eDynamicGeomTemplate::Read(file, pool);
    if (ok) ok = ReadBody(block, block.GetVersion(), pool);
    if (ok && block.HasFailed()) ok = false;
    if (!ok) cRecordReadFailed(block, Type(), OLDEST_VERSION);
    block.End();
    // Runs after the block is closed and only on success, so a half-read template is not tied to
    // its mesh.
    if (ok) Initialize(pool, false);
    return ok;
}

void eDynamicModelTemplate::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eDynamicGeomTemplate::Initialize(pool, true);
    for (int i = 0; i < m_controllers.GetSize(); ++i)
        if (ePhysicsControllerTemplate* controller = m_controllers.GetAt(i)) controller->SetMesh(m_hMesh);
    // A controller that came from the stream is kept. Otherwise a keyframed one is made in the
    // given pool, or in the pool that holds this template; with neither, the pointer stays null.
    if (!m_pStateController) {
        cMemPool* target = pool ? pool : cMemPool::GetPool(this);
        if (target)
            m_pStateController = static_cast<ePhysicsControllerTemplate*>(
                cNewObject<eKeyframedControllerTemplate>(target, this));
    }
    if (m_pStateController) m_pStateController->SetMesh(m_hMesh);
    const eDynamicMesh* mesh = m_hMesh.Get();
    if (!mesh) {
        m_lookAts.RemoveAll();
        return;
    }
    // A placeholder does not describe the real model, so the look-ats and node indices stay as
    // they are.
    if (mesh->IsPlaceholder()) return;
    NameLookAts(*mesh);
    FindOverrideNodes(*mesh);
}

void eDynamicModelTemplate::NameLookAts(const eDynamicMesh& mesh) {
    // The mesh decides the count, and entry i takes the name of the mesh's look-at i; empty slots
    // are skipped.
    m_lookAts.SetSize(mesh.GetNumLookAts());
    for (int i = 0; i < m_lookAts.GetSize(); ++i)
        if (eDynamicModelLookAtTemplate* lookAt = m_lookAts.GetAt(i))
            lookAt->SetName("%s", mesh.GetLookAt(i).m_name.c_str());
}

void eDynamicModelTemplate::FindOverrideNodes(const eDynamicMesh& mesh) {
    const int count = m_overrideNodeNames.GetSize();
    // Runs parallel to the name array: index i holds the node found for name i.
    m_overrideNodes.SetSize(count, int16_t(0));
    for (int i = 0; i < count; ++i) m_overrideNodes[i] = int16_t(mesh.FindNode(m_overrideNodeNames[i], 0));
}

bool eDynamicModelTemplate::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                                    uint32_t options) {
    bool result = cObject::ForEach(mark, parent, visitor, userValue, options);
    const cRecordVisit visit{mark, this, visitor, userValue, options};
    cRecordMember<cHandleT<eDynamicMesh>>::Visit(m_hMesh, visit);
    cRecordMember<cArray<cHandleT<eSkin>>>::Visit(m_skins, visit);
    cRecordMember<cBaseArray<eDynamicModelLookAtTemplate>>::Visit(m_lookAts, visit);
    cRecordMember<cBaseArray<ePhysicsControllerTemplate>>::Visit(m_controllers, visit);
    return result;
}

void eDynamicModelTemplate::CopyFrom(const cBase* source) {
    const eDynamicModelTemplate* other = DynamicCast<eDynamicModelTemplate>(source);
    if (!other || other == this) return;
    eDynamicGeomTemplate::CopyFrom(source);
    m_hMesh = other->m_hMesh;
    m_skins = other->m_skins;
    m_fPassFadeDistance = other->m_fPassFadeDistance;
    m_fShadowLength = other->m_fShadowLength;
    m_nPartialChannels = other->m_nPartialChannels;
    m_bFlag = other->m_bFlag;
    m_bLightNotShared = other->m_bLightNotShared;
    m_lookAts.Copy(other->m_lookAts);
    m_controllers.Copy(other->m_controllers);
    // Goes through the record helper with this template as owner; a plain assignment would leave
    // two templates deleting one controller.
    cRecordMember<ePhysicsControllerTemplate*>::Copy(m_pStateController, other->m_pStateController, *this);
    m_overrideNodeNames = other->m_overrideNodeNames;
    // The indices can be copied without a new search because the mesh handle and the names were
    // copied too.
    m_overrideNodes = other->m_overrideNodes;
}

cType* eDynamicModelTemplate::GetInstanceType() const { return eDynamicModel::Type(); }

eDynamicMesh* eDynamicModelTemplate::GetMesh() const { return m_hMesh.Get(); }

eSkin* eDynamicModelTemplate::GetSkin(int i) const {
    return i >= 0 && i < m_skins.GetSize() ? m_skins[i].Get() : nullptr;
}
