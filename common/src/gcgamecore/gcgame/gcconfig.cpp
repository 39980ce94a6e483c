/*
 * Keeps the memory sizes of the game, loading screen, maps and regions as one record, and works
 * out from them the map presets and the total budget. A read record goes through OnRead, which has
 * the sizes checked, then rebuilds the presets and resets the time scale. The current record and
 * the time scale are static, so they are shared by the whole program. The static Load,
 * LoadOrCreate and Unload manage the gcConfiguration that owns this record, and each load first
 * removes the previous one.
 */
#include "gcgamecore/gcgame/gcconfig.h"

#include "ccore/cassert.h"
#include "ccore/cclass.h"
#include "ccore/ccore.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/crecord.h"
#include "eengine/ebase/eengineconfig.h"
#include "gcgamecore/gcgame/gcconfiguration.h"
#include "mmath/mscalar.h"
#include "nwnetwork/nwconfigbase.h"

using G = gcConfig;

// The preset arrays are not listed, since OnRead derives them again from these fields. A new field
// belongs in CopyFrom as well, which copies them one by one.
cCLASS_NOCOPY(
    gcConfig, "GameCore Config", 653,
    cRecord<G, cBase, G::VERSION, 1, cField<&G::m_nGamePoolSize>, cField<&G::m_nGameVideoSize>,
            cField<&G::m_nGameAudioSeconds>, cField<&G::m_nLoadingPoolSize>, cField<&G::m_nLoadingVideoSize>,
            cField<&G::m_nLoadingAudioSeconds>, cField<&G::m_nMapPoolSize>, cField<&G::m_nMapVideoSize>,
            cField<&G::m_nMapAudioSeconds>, cField<&G::m_nRegionPoolSize>,
            cField<&G::m_nDynamicInstancesSize>, cField<&G::m_nGameSaveSize>, cField<&G::m_nRegionStateSize>,
            cField<&G::m_nProfileBufferSize>, cOnRead<&G::OnRead>>);

// Set by the constructor, which allows one record at a time, and cleared by the destructor of that
// same record.
gcConfig* gcConfig::s_pInstance = nullptr;
float gcConfig::s_fTimeScale = 1.0f;
// Holds the frame step times s_fTimeScale, rounded to whole ticks. Change the scale through
// SetTimeScale only, or the two drift apart.
int32_t gcConfig::s_nScaledFrameStep = cTime::GetFrameStep().GetTicks();

namespace {

// The fixed sizes of the presets without a map budget of their own.
constexpr uint32_t PRESET2[3] = {133040, 8192, 8192};
// The entries are pool, video and audio size, in the order in which DerivePresets reads them.
constexpr uint32_t PRESET3[3] = {33556400, 0x2000000, 0x2000000};

}  // namespace

// The presets are derived here as well, so a record that is never read from a file can still
// answer for them.
gcConfig::gcConfig(cBase* owner) : cBase(owner) {
    cASSERT(s_pInstance == NULL);
    s_pInstance = this;
    DerivePresets();
}

// Another record may have taken the place meanwhile; only its own is cleared.
gcConfig::~gcConfig() {
    if (s_pInstance == this) s_pInstance = nullptr;
}

// Ignores null, a source of another class and the record itself. The presets are copied rather
// than derived; the static instance and time scale stay untouched.
void gcConfig::CopyFrom(const cBase* source) {
    const gcConfig* other = source && source->IsA(Type()) ? static_cast<const gcConfig*>(source) : nullptr;
    if (!other || other == this) return;
    m_nGamePoolSize = other->m_nGamePoolSize;
    m_nGameVideoSize = other->m_nGameVideoSize;
    m_nGameAudioSeconds = other->m_nGameAudioSeconds;
    m_nLoadingPoolSize = other->m_nLoadingPoolSize;
    m_nLoadingVideoSize = other->m_nLoadingVideoSize;
    m_nLoadingAudioSeconds = other->m_nLoadingAudioSeconds;
    m_nMapPoolSize = other->m_nMapPoolSize;
    m_nMapVideoSize = other->m_nMapVideoSize;
    m_nMapAudioSeconds = other->m_nMapAudioSeconds;
    m_nRegionPoolSize = other->m_nRegionPoolSize;
    m_nDynamicInstancesSize = other->m_nDynamicInstancesSize;
    m_nGameSaveSize = other->m_nGameSaveSize;
    m_nRegionStateSize = other->m_nRegionStateSize;
    m_nProfileBufferSize = other->m_nProfileBufferSize;
    for (int i = 0; i < NUM_PRESETS; ++i) {
        m_anMapPoolSizes[i] = other->m_anMapPoolSizes[i];
        m_anMapVideoSizes[i] = other->m_anMapVideoSizes[i];
        m_anMapAudioSizes[i] = other->m_anMapAudioSizes[i];
    }
}

// Also puts the time scale back to 1, so a scale set earlier does not survive reading or
// initializing a record.
void gcConfig::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) cBase::Initialize(pool, callBase);
    DerivePresets();
    SetTimeScale(1.0f);
}

// Sizes are checked at read, so the presets never go negative here.
void gcConfig::DerivePresets() {
    const uint32_t mapAudio = GetAudioBytes(m_nMapAudioSeconds);
    for (int preset = 0; preset <= MRP_WITHREGIONS; ++preset) {
        m_anMapVideoSizes[preset] = static_cast<uint32_t>(m_nMapVideoSize);
        m_anMapAudioSizes[preset] = mapAudio;
    }
    m_anMapPoolSizes[0] = static_cast<uint32_t>(m_nMapPoolSize);
    // This preset gives up room for two regions: a map pool of 1000 with regions of 300 leaves
    // 400. The subtraction is unsigned and would wrap if the regions took more than the map pool,
    // which is why FindBadField refuses such a record.
    m_anMapPoolSizes[MRP_WITHREGIONS] =
        static_cast<uint32_t>(m_nMapPoolSize) - 2u * static_cast<uint32_t>(m_nRegionPoolSize);
    const uint32_t* fixed[2] = {PRESET2, PRESET3};
    for (int i = 0; i < 2; ++i) {
        // These presets come from the tables alone, so changing the record's map sizes has no
        // effect on them.
        m_anMapPoolSizes[2 + i] = fixed[i][0];
        m_anMapVideoSizes[2 + i] = fixed[i][1];
        m_anMapAudioSizes[2 + i] = fixed[i][2];
    }
}

// Returns the name of the first field that cannot stand, or null if none is found. The name goes
// into the warning of CheckSizes.
const char* gcConfig::FindBadField() const {
    const struct {
        const char* name;
        int32_t value;
    } sizes[] = {
        {"Game pool size", m_nGamePoolSize},
        {"Game video size", m_nGameVideoSize},
        {"Game audio seconds", m_nGameAudioSeconds},
        {"Loading pool size", m_nLoadingPoolSize},
        {"Loading video size", m_nLoadingVideoSize},
        {"Loading audio seconds", m_nLoadingAudioSeconds},
        {"Map pool size", m_nMapPoolSize},
        {"Map video size", m_nMapVideoSize},
        {"Map audio seconds", m_nMapAudioSeconds},
        {"Region pool size", m_nRegionPoolSize},
        {"Dynamic-instances size", m_nDynamicInstancesSize},
    };
    // Runs first because the audio check below casts the seconds to unsigned, where a negative
    // number would turn into a huge one.
    for (const auto& size : sizes)
        if (size.value < 0) return size.name;
    // Doubled in 64 bits: 1200000000 twice is 2400000000, which no longer fits an int32_t. Exactly
    // half the map pool is allowed and leaves a preset of 0.
    if (2 * static_cast<int64_t>(m_nRegionPoolSize) > m_nMapPoolSize) return "Region pool size";
    const int32_t seconds[3] = {m_nGameAudioSeconds, m_nLoadingAudioSeconds, m_nMapAudioSeconds};
    const char* names[3] = {"Game audio seconds", "Loading audio seconds", "Map audio seconds"};
    // The limit depends on the platform. At 88200 bytes a second 48695 seconds still fit 32 bits,
    // while 48696 give 4294987200 and are refused.
    for (int i = 0; i < 3; ++i)
        if (static_cast<uint64_t>(seconds[i]) * GetAudioRate(cCore::GetPlatform()) > UINT32_MAX)
            return names[i];
    if (static_cast<uint64_t>(m_nGameSaveSize) + m_nRegionStateSize > MAX_SAVE_BUFFER_SIZE)
        return "Game save size";
    if (m_nProfileBufferSize > MAX_OPTIONS_BUFFER_SIZE) return "m_nProfileBufferSize";
    return nullptr;
}

// A size read from a file sizes pools and buffers: one that cannot stand is refused here rather
// than asserted (or overflowing) when the pool or buffer is made.
void gcConfig::CheckSizes(cReadBlock& block) {
    if (const char* field = FindBadField()) {
        cLogWarning("gcConfig: invalid value of [%s]", field);
        block.FailBlock();
    }
}

void gcConfig::OnRead(cReadBlock& block) {
    CheckSizes(block);
    // The base part is left out and no pool is needed: only the values derived from the fields
    // have to be renewed.
    Initialize(nullptr, false);
}

// Bytes of audio per second by platform number. Numbers without a case of their own take the
// default, the highest rate here, so their budgets come out largest.
uint32_t gcConfig::GetAudioRate(int platform) {
    switch (platform) {
        case 1:
            return 128;
        case 2:
        case 7:
            return 24840;
        case 3:
        case 4:
            return static_cast<uint32_t>(mRoundToInt(12600.001f));
        case 6:
            return 25200;
        case 8:
            return 0x4800;
        default:
            return 88200;
    }
}

// Zero or negative seconds give 0, and a product beyond 32 bits is held at the maximum instead of
// wrapping. At a rate of 25200, 10 seconds give 252000.
uint32_t gcConfig::GetAudioBytes(int32_t seconds, int platform) {
    if (seconds <= 0) return 0;
    const uint64_t bytes = static_cast<uint64_t>(seconds) * GetAudioRate(platform);
    return bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
}

void gcConfig::SetTimeScale(float scale) {
    s_fTimeScale = scale;
    // With a frame step of 40 ticks a scale of 0.25 gives 10. A scale small enough rounds the step
    // down to 0.
    s_nScaledFrameStep = mRoundToInt(static_cast<float>(cTime::GetFrameStep().GetTicks()) * scale);
}

uint32_t gcConfig::GetMemoryBudget() const {
    // The first cast makes the whole sum 64 bits wide, so it cannot wrap on the way; only the
    // final result is cut to 32 bits.
    uint64_t total = static_cast<uint64_t>(m_nGamePoolSize) + m_nLoadingPoolSize + m_nMapPoolSize +
                     2 * static_cast<uint64_t>(m_nRegionPoolSize) + m_nDynamicInstancesSize +
                     m_nGameSaveSize + m_nRegionStateSize;
    // The network and engine parts count only if their records exist, so the result depends on
    // what is loaded at the time. A network buffer of 1000 adds 6000 + 86016 = 92016.
    if (const nwConfigBase* network = nwConfigBase::Get())
        total += 6 * static_cast<uint64_t>(network->m_nBufferSize) + 0x15000;
    if (const eConfigBase* engine = eConfigBase::Instance())
        total += static_cast<uint64_t>(engine->GetPhysicsMemory());
    total += static_cast<uint64_t>(m_nGameVideoSize) + m_nLoadingVideoSize + m_nMapVideoSize;
    const int platform = cCore::GetPlatform();
    total += static_cast<uint64_t>(GetAudioBytes(m_nGameAudioSeconds, platform)) +
             GetAudioBytes(m_nLoadingAudioSeconds, platform) + GetAudioBytes(m_nMapAudioSeconds, platform);
    return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

// This getter and the two below answer 0 for a preset outside the table instead of reading past
// it.
uint32_t gcConfig::GetMapPoolSize(int preset) const {
    return preset >= 0 && preset < NUM_PRESETS ? m_anMapPoolSizes[preset] : 0;
}
uint32_t gcConfig::GetMapVideoSize(int preset) const {
    return preset >= 0 && preset < NUM_PRESETS ? m_anMapVideoSizes[preset] : 0;
}
uint32_t gcConfig::GetMapAudioSize(int preset) const {
    return preset >= 0 && preset < NUM_PRESETS ? m_anMapAudioSizes[preset] : 0;
}

// The old configuration has to go first, because the constructor of gcConfiguration asserts that
// there is no other. After a failed load the new object is not deleted; it stays in place as the
// current one.
bool gcConfig::Load() {
    Unload();
    gcConfiguration* configuration = gcConfiguration::Create(cMemPool::GetGlobal());
    if (configuration && configuration->Load()) return true;
    cLogWarning("Failed to load configuration [%s]!", configuration ? configuration->GetName() : "???");
    return false;
}

// True means that the values came from a file. False covers both a failed creation and a run on
// defaults, so it does not tell whether a configuration exists.
bool gcConfig::LoadOrCreate() {
    Unload();
    gcConfiguration* configuration = gcConfiguration::Create(cMemPool::GetGlobal());
    if (!configuration) return false;
    if (configuration->Load()) return true;
    cLogInfo("gcConfiguration: [%s] does not yet exist. Using defaults.",
             cCore::GetPlatformName(cCore::GetPlatform()));
    cASSERTEXPR(configuration->HasOwnFile(), "IsExternal( )", nullptr);
    configuration->AddFlags(cObject::OF_PLATFORMSPECIFIC);
    cFixedString path;
    configuration->GetFilePath(path);
    // Marked for writing only when no file is there: one that exists but did not load is not
    // marked to be replaced.
    if (!cCore::FileExists(path.c_str())) configuration->SetDirty();
    return false;
}

// Deletes the records along with the configuration, so pointers to them, this class's included,
// must not be used afterwards. Without a configuration this does nothing.
void gcConfig::Unload() { delete gcConfiguration::Get(); }
