/*
 * Holds the engine settings read from data, among them display modes, camera distances, dead
 * zones, channel counts and physics pool sizes. The latest object made is the shared instance
 * until it is destroyed. Reading a record applies the frame rate at once through Initialize, while
 * the other settings are only stored here.
 */
#include "eengine/ebase/eengineconfig.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "ccore/ctime.h"
#include "eengine/ebase/evideoslots.h"

using eCB = eConfigBase;

cCLASS(
    eConfigBase, "Engine Config", 651,
    cRecord<eCB, cBase, eCB::VERSION, eCB::OLDEST, cField<&eCB::m_nFrameRateMode>,
            cField<&eCB::m_nDynamicVertexCount>, cField<&eCB::m_nVertexCacheCount>,
            cField<&eCB::m_bFullScreen>, cField<&eCB::m_nDisplayMode>, cField<&eCB::m_nSafeAreaX>,
            cField<&eCB::m_nSafeAreaY>, cField<&eCB::m_bUseVirtualResolution, 4>,
            cField<&eCB::m_bFitAspect, 4>, cField<&eCB::m_bVirtualScreenRect, 4>,
            cField<&eCB::m_nVirtualDisplayMode, 4>, cField<&eCB::m_fReserved>, cField<&eCB::m_fFieldOfView>,
            cField<&eCB::m_fNearDistance>, cField<&eCB::m_fFarDistance>, cField<&eCB::m_fDrawDistance>,
            cField<&eCB::m_nStickDeadZone>, cField<&eCB::m_nTriggerDeadZone>,
            cField<&eCB::m_fStickCursorSpeed, 4>, cField<&eCB::m_nStreamedChannels, 2>,
            cField<&eCB::m_n2DChannels, 2>, cField<&eCB::m_n3DChannels, 2>, cField<&eCB::m_nAabbTreeNodes, 3>,
            cField<&eCB::m_nCollisionPairs, 3>, cField<&eCB::m_nCollisionConstraints, 3>,
            cOnRead<&eCB::OnRead>>);

eConfigBase* eConfigBase::s_pInstance = nullptr;

namespace {

struct cDisplayMode {
    int nWidth;
    int nHeight;
};

// Rows are found by the indices a record stores, so changing their order would change what
// existing data means.
constexpr cDisplayMode DISPLAY_MODES[eConfigBase::NUM_DISPLAY_MODES] = {
    {640, 480}, {800, 600},  {1024, 768}, {1280, 1024}, {640, 360},
    {800, 450}, {1024, 576}, {1280, 720}, {480, 272},
};

// Bytes per entry of the physics pools.
constexpr int AABB_NODE_BYTES = 80;
constexpr int COLLISION_PAIR_BYTES = 112;
constexpr int CONSTRAINT_BYTES = 16;
constexpr int PHYSICS_FIXED_BYTES = 5212;

}  // namespace

eConfigBase::eConfigBase(cBase* owner) : cBase(owner) {
    // One instance is expected; if a second is made, s_pInstance moves to it.
    cASSERT(s_pInstance == NULL);
    s_pInstance = this;
}

// Another record may have taken the place meanwhile; only its own is cleared.
eConfigBase::~eConfigBase() {
    if (s_pInstance == this) s_pInstance = nullptr;
}

// OnRead passes false for callBase because it only wants the timing applied again; pool is not
// used then.
void eConfigBase::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cBase::Initialize(pool, callBase);
    // Mode 1 runs at 60 frames a second, any other value at 30.
    bool sixty = m_nFrameRateMode == 1;
    cTime::SetFrameStep(sixty ? cTime::TICKS_PER_SECOND / 60 : cTime::TICKS_PER_SECOND / 30);
    // Has no effect until eVideoSlots::Fill has set the function behind it.
    eVideoSlots::SetMinPresentInterval(sixty ? PRESENT_INTERVAL_60 : PRESENT_INTERVAL_30);
}

// The frame step and present interval follow the data at once.
void eConfigBase::OnRead() { Initialize(nullptr, false); }

// Indices come from data: one outside the table takes the first row.
void eConfigBase::GetDisplayModeSize(int index, int* width, int* height) {
    if (index < 0 || index >= NUM_DISPLAY_MODES) index = 0;
    if (width) *width = DISPLAY_MODES[index].nWidth;
    if (height) *height = DISPLAY_MODES[index].nHeight;
}

void eConfigBase::GetResolution(int* width, int* height) const {
    GetDisplayModeSize(m_nVirtualDisplayMode, width, height);
}

void eConfigBase::GetDisplaySize(int* width, int* height) const {
    GetDisplayModeSize(m_nDisplayMode, width, height);
}

// Adds up the bytes for the physics pools: 100 constraints, 1000 nodes and 500 pairs need 1600 +
// 80000 + 56000 + 5212 = 142812.
int eConfigBase::GetPhysicsMemory() const {
    return m_nCollisionConstraints * CONSTRAINT_BYTES + m_nAabbTreeNodes * AABB_NODE_BYTES +
           m_nCollisionPairs * COLLISION_PAIR_BYTES + PHYSICS_FIXED_BYTES;
}
