/*
 * Keeps track of the one current map: construction makes a gcMap current, and destruction clears
 * the pointer again. Beside that it scales and advances the clocks, looks up map files, and has
 * the background loader carry out Load.
 */
#include "gcgamecore/gcmap.h"

#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/cobject.h"
#include "ccore/cobjectfileheader.h"
#include "eengine/evideo_pc.h"
#include "gcgamecore/gcbackgroundloader.h"
#include "gcgamecore/gcconfig.h"
#include "gcgamecore/gcgame.h"

gcMap::gcMap(gcGame* owner, int preset)
    : m_pOwner(owner), m_nPreset(preset), m_aRegionPools{"Region[0]", "Region[1]"} {
    s_pCurrent = this;
}

gcMap::~gcMap() {
    // A map constructed later may have taken the pointer over, and must then stay current.
    if (s_pCurrent == this) s_pCurrent = nullptr;
}

gcMap* gcMap::Get() { return s_pCurrent; }
void gcMap::DeleteCurrent() { delete Get(); }

cTime gcMap::ScaleFrameTime(cTime dt) {
    // The cast drops the fraction: 33 ticks at a scale of 0.5 are 16.5 and become 16.
    return cTime(static_cast<int32_t>(static_cast<float>(dt.GetTicks()) * gcConfig::GetTimeScale()));
}

void gcMap::AdvanceRealClock(cTime dt) { eVideoPlatform::AdvanceRealClock(dt); }
void gcMap::AdvanceGameClock(cTime dt) { eVideoPlatform::AdvanceGameClock(dt); }

// The preset is 0 when the file is missing and also when its header holds a value out of range;
// the second case still returns true, so only the result tells whether the file exists.
bool gcMap::MapFileExists(const cGUID& guid, int* preset) {
    if (preset) *preset = 0;
    char text[CGUID_TEXT_SIZE];
    cFixedString path;
    path.Format("%s/%s/%s.%s", cFileSystem::GetDataRoot(), TYPE_DIRECTORY, guid.Format(text), TYPE_EXTENSION);
    cObjectFileHeader header;
    if (!cObject::PeekFileHeader(path.c_str(), header)) return false;
    if (preset && header.nHeaderValue >= 0 && header.nHeaderValue < gcConfig::NUM_PRESETS)
        *preset = header.nHeaderValue;
    return true;
}

gcMap* gcMap::Load(const cGUID& guid, const cGUID& loadingScreen, uint32_t) {
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.LoadMap(guid, loadingScreen);
    gcMap* map = loader.TakeMapResult();
    loader.ClearFrameCounter();
    return map;
}

// TODO(maps): the map's groups; until then the game's factory holds what a map loads.
cFactory* gcMap::GetFactory() const { return m_pOwner; }

// TODO(maps): the map record and its regions; no map content loads yet.
bool gcMap::LoadMapContent(uint32_t) { return false; }
void gcMap::WaitForLoads() {}
void gcMap::Run() {}
gcRegion* gcMap::LoadRegionIntoSlot(const cGUID&, int) { return nullptr; }
void gcMap::DestroyRegion(gcRegion*) {}
