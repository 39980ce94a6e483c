/*
 * Builds the factory that holds a loading screen's resource groups. Construction makes the object
 * the current screen and the factory of its memory pool and that pool's video and audio children,
 * then creates one group per slot; destruction undoes this. Reading and writing share one block
 * layout: factory data, groups, dialog. The static pointer and the pools' factory links are shared
 * state, so one screen has to be gone before the next is built.
 */
#include "gcgamecore/gcgame/gcloadingscreen.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/creadblock.h"
#include "ccore/crecordvisit.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "eengine/eaudio/esounddata.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/emodels/efont.h"
#include "eengine/emodels/emesh.h"
#include "eengine/emodels/eskin.h"
#include "eengine/emodels/esprite.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/erender/ematerial.h"
#include "eengine/erender/etexture.h"
#include "eengine/eworld/egeomtemplate.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgroupmaker.h"
#include "gcgamecore/gcgame/gcuilayer.h"
#include "gcgamecore/gcscript/gcconstant.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcfunction.h"
#include "gcgamecore/gcscript/gcstatemachine.h"
#include "gcgamecore/gcscript/gcstringtable.h"

cCLASS_TYPE(gcLoadingScreen, "Loading Screen", 399, cFactory);

gcLoadingScreen* gcLoadingScreen::s_pLoadingScreen = nullptr;

namespace {

// The loading screen's groups in slot order.
constexpr gcGroupMaker GROUP_MAKERS[gcLoadingScreen::NUM_GROUPS] = {
    &gcMakeGroup<eTextureGroup>,
    &gcMakeGroup<eMaterialGroup>,
    &gcMakeGroup<eSpriteGroup>,
    &gcMakeGroupById<gcUIDIALOG_GROUP_ID>,
    &gcMakeGroup<gcFunctionGroup>,
    &gcMakeGroup<gcStringTableGroup>,
    &gcMakeGroup<eSoundDataGroup>,
    &gcMakeGroup<eFontGroup>,
    &gcMakeGroup<eAnimationGroup>,
    &gcMakeGroupById<gcENTITYCUSTOMANIMATION_GROUP_ID>,
    &gcMakeGroup<eMaterialSetGroup>,
    &gcMakeGroup<eMeshGroup>,
    &gcMakeGroup<eSurfaceGroup>,
    &gcMakeGroup<eSurfaceSetGroup>,
    &gcMakeGroup<eSkinGroup>,
    &gcMakeGroup<gcConstantGroup>,
    &gcMakeGroup<gcEnumerationGroup>,
    &gcMakeGroup<gcStateMachineGroup>,
    &gcMakeGroup<eGeomTemplateGroup>,
    &gcMakeGroupById<gcENTITYTEMPLATE_GROUP_ID>,
};

}  // namespace

gcLoadingScreen::gcLoadingScreen(cBase* owner) : cFactory(owner) {
    cASSERT(s_pLoadingScreen == NULL);
    s_pLoadingScreen = this;
    ForEachPool([](cMemPool* pool, gcLoadingScreen* screen) { pool->SetFactory(screen); });
    // The table sets the slots: entry 0 gives the texture group, entry 19 the entity template
    // group.
    gcMakeGroups(GROUP_MAKERS, NUM_GROUPS, m_apGroups, this);
}

gcLoadingScreen::~gcLoadingScreen() {
    // The groups go while the pools still name this screen as their factory.
    DeleteGroups();
    ForEachPool([](cMemPool* pool, gcLoadingScreen* screen) {
        // A pool that has been given another factory since keeps it; clearing the link otherwise
        // leaves no pool pointing at a destroyed screen.
        if (pool->GetFactory() == screen) pool->SetFactory(nullptr);
    });
    if (s_pLoadingScreen == this) s_pLoadingScreen = nullptr;
}

void gcLoadingScreen::ForEachPool(void (*apply)(cMemPool* pool, gcLoadingScreen* screen)) {
    cMemPool* pool = cMemPool::GetPool(this);
    // Without a pool nothing is registered, and a missing video or audio child is simply skipped.
    if (!pool) return;
    apply(pool, this);
    cMemPool* child = nullptr;
    if (pool->FindChild(gcGame::GetVideoKey(), child)) apply(child, this);
    if (pool->FindChild(gcGame::GetAudioKey(), child)) apply(child, this);
}

cGroup** gcLoadingScreen::GetGroups(int& count) const {
    count = NUM_GROUPS;
    // Callers get the member array itself, so a slot changed through it changes this screen.
    return const_cast<cGroup**>(m_apGroups);
}

void gcLoadingScreen::CopyFrom(const cBase*) { cASSERTFALSE("Not implemented"); }

bool gcLoadingScreen::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                              uint32_t options) {
    const bool result = cFactory::ForEach(mark, parent, visitor, userValue, options);
    // The dialog is visited whatever the base visit returned, and does not alter the result.
    cRecordVisit(mark, this, visitor, userValue, options).Reference(m_hDialog);
    return result;
}

#if !defined(KG_FINAL)
void gcLoadingScreen::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    // Read takes the parts back in this same order, so both must change together.
    cFactory::Write(file);
    WriteGroups(block);
    block << m_hDialog;
    block.End();
}
#endif

bool gcLoadingScreen::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(OLDEST) && cFactory::Read(file, pool);
    // A block accepted with a version below 2 goes from the factory data straight to the dialog.
    if (ok && block.GetVersion() >= 2) ok = ReadGroups(block, pool);
    if (ok) {
        block >> m_hDialog;
        gcUILayer::KeepDialog(m_hDialog);
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type()->GetTypeName(), OLDEST);
    // Reached on success and failure alike, so the block is closed either way.
    block.End();
    return ok;
}
