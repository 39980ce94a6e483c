/*
 * Implements the factory that owns the loading screen's resource groups and refers to its dialog,
 * with one instance allowed at a time. Construction installs it as the factory of its own memory
 * pool and that pool's video and audio children, then makes a group for each slot that has a
 * maker; destruction deletes the groups and withdraws it from the pools. Write and Read must keep
 * the same order: base data, groups, dialog.
 */
#include "gcgamecore/gcloadingscreen.h"

#include <new>

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/egeomtemplate.h"
#include "eengine/ematerial.h"
#include "eengine/eskin.h"
#include "eengine/esounddata.h"
#include "eengine/esurface.h"
#include "eengine/esurfaceset.h"
#include "eengine/etexture.h"
#include "gcgamecore/gcconstant.h"
#include "gcgamecore/gcentitycustomanimation.h"
#include "gcgamecore/gcentitytemplate.h"
#include "gcgamecore/gcenumeration.h"
#include "gcgamecore/gcfunction.h"
#include "gcgamecore/gcgame.h"
#include "gcgamecore/gcstatemachine.h"
#include "gcgamecore/gcstringtable.h"
#include "gcgamecore/gcuidialog.h"

cCLASS_TYPE(gcLoadingScreen, "Loading Screen", 399, cFactory);

gcLoadingScreen* gcLoadingScreen::s_pLoadingScreen = nullptr;

namespace {

using GroupMaker = cGroup* (*)(cMemPool* pool, cBase* owner);

// Builds the group in memory from the pool's allocator, aligned to at least 16: a class aligned to
// 8 gets 16, one aligned to 32 keeps 32. A failed allocation gives null, which leaves the slot
// empty.
template <class G>
cGroup* MakeGroup(cMemPool* pool, cBase* owner) {
    constexpr uint32_t ALIGN = alignof(G) > 16 ? static_cast<uint32_t>(alignof(G)) : 16u;
    void* memory = pool->GetAllocator()->Alloc(sizeof(G), ALIGN, cSOURCE_FILE, __LINE__);
    return memory ? new (memory) G(owner, false) : nullptr;
}

// The loading screen's groups in slot order; null where the group's class does not exist yet.
constexpr GroupMaker GROUP_MAKERS[gcLoadingScreen::NUM_GROUPS] = {
    &MakeGroup<eTextureGroup>,
    &MakeGroup<eMaterialGroup>,
    nullptr,  // TODO(effects): eSpriteGroup
    &MakeGroup<gcUIDialogGroup>,
    &MakeGroup<gcFunctionGroup>,
    &MakeGroup<gcStringTableGroup>,
    &MakeGroup<eSoundDataGroup>,
    nullptr,  // TODO(effects): eFontGroup
    nullptr,  // TODO(models): eAnimationGroup
    &MakeGroup<gcEntityCustomAnimationGroup>,
    &MakeGroup<eMaterialSetGroup>,
    nullptr,  // TODO(models): eMeshGroup
    &MakeGroup<eSurfaceGroup>,
    &MakeGroup<eSurfaceSetGroup>,
    &MakeGroup<eSkinGroup>,
    &MakeGroup<gcConstantGroup>,
    &MakeGroup<gcEnumerationGroup>,
    &MakeGroup<gcStateMachineGroup>,
    &MakeGroup<eGeomTemplateGroup>,
    &MakeGroup<gcEntityTemplateGroup>,
};

}  // namespace

gcLoadingScreen::gcLoadingScreen(cBase* owner) : cFactory(owner) {
    cASSERT(s_pLoadingScreen == NULL);
    s_pLoadingScreen = this;
    // ForEachPool takes a plain function pointer, so the lambda cannot capture this and gets the
    // screen as an argument.
    ForEachPool([](cMemPool* pool, gcLoadingScreen* screen) { pool->SetFactory(screen); });
    cMemPool* pool = cMemPool::GetPool(this);
    // A screen that lies in no pool takes its groups from the global one.
    if (!pool) pool = cMemPool::GetGlobal();
    for (int i = 0; i < NUM_GROUPS; ++i)
        m_apGroups[i] = GROUP_MAKERS[i] ? GROUP_MAKERS[i](pool, this) : nullptr;
}

gcLoadingScreen::~gcLoadingScreen() {
    DeleteGroups();
    ForEachPool([](cMemPool* pool, gcLoadingScreen* screen) {
        // A pool that has been given another factory since then keeps it.
        if (pool->GetFactory() == screen) pool->SetFactory(nullptr);
    });
    if (s_pLoadingScreen == this) s_pLoadingScreen = nullptr;
}

// Without a pool of its own the screen touches none, and a child pool that is not found is
// skipped.
void gcLoadingScreen::ForEachPool(void (*apply)(cMemPool* pool, gcLoadingScreen* screen)) {
    cMemPool* pool = cMemPool::GetPool(this);
    if (!pool) return;
    apply(pool, this);
    cMemPool* child = nullptr;
    if (pool->FindChild(gcGame::GetVideoKey(), child)) apply(child, this);
    if (pool->FindChild(gcGame::GetAudioKey(), child)) apply(child, this);
}

// Hands out the member array itself, not a copy. The count includes empty slots, so callers must
// test each entry for null.
cGroup** gcLoadingScreen::GetGroups(int& count) const {
    count = NUM_GROUPS;
    return const_cast<cGroup**>(m_apGroups);
}

void gcLoadingScreen::CopyFrom(const cBase*) { cASSERTFALSE("Not implemented"); }

bool gcLoadingScreen::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                              uint32_t options) {
    const bool result = cFactory::ForEach(mark, parent, visitor, userValue, options);
    // The dialog is visited even when the base returned false; the result is the base's alone.
    cRecordVisit(mark, this, visitor, userValue, options).Reference(m_hDialog);
    return result;
}

#if !defined(KG_FINAL)
void gcLoadingScreen::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cFactory::Write(file);
    WriteGroups(block);
    block << m_hDialog;
    block.End();
}
#endif

bool gcLoadingScreen::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST) && cFactory::Read(file, pool);
    // Files before version 2 hold no groups here, so the dialog follows the base data directly.
    if (ok && block.GetVersion() >= 2) ok = ReadGroups(block, pool);
    if (ok) {
        block >> m_hDialog;
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type()->GetTypeName(), OLDEST);
    // The block is ended after a failure too.
    block.End();
    return ok;
}
