/*
 * Tells scripts how far map loading has come and where a map stands in the game's map list.
 * Execute hands the value's initial flag to the reader its query selects; the readers combine
 * state from the game, the current map and the background loader. Readers that leave the parameter
 * unnamed give the same answer for either flag.
 */
#include "gcgamecore/gcvalue/gcvalmaploading.h"

#include "gcgamecore/gcgame/gcbackgroundloader.h"
#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcvalue/gcvaluecodes.h"

cCLASS_STARTUP(gcValMapLoading);

namespace {
namespace gcMapLoadingQueries {

float Truth(bool b) { return b ? 1.0f : 0.0f; }

float LoadingMap(bool initial) { return Truth(gcMap::IsLoading(initial)); }
float MapLoaded(bool initial) {
    const gcBackgroundLoader* loader = gcBackgroundLoader::Find();
    // Loaded means three things at once: the loader is absent or idle, a map exists, and that map
    // reports itself loaded. While the loader is busy the answer is 0 even if the map is ready.
    return Truth(!(loader && loader->IsBusy()) && gcMap::Get() && gcMap::IsLoaded(initial));
}
// Yields -1 when there is no game, or no current map to look up, since 0 is an index like others.
float MapPosition(bool initial) {
    const gcGame* game = gcGame::Get();
    if (!game) return -1.0f;
    // The flag chooses which map is looked up: set, it is the current map; clear, it is the one
    // named in the next map request.
    if (initial) {
        const gcMap* map = gcMap::Get();
        return map ? float(game->GetMapIndex(map->GetGUID())) : -1.0f;
    }
    return float(game->GetMapIndex(game->GetNextMapRequest().mapGUID));
}
// The map's count of regions still to load (gcMap::m_nRegionsToLoad).
float LoadingRegions(bool) {
    const gcMap* map = gcMap::Get();
    return Truth(map && map->IsLoadingRegions());
}
// The map's count of pending object batches, or the loader's current batch job
// (gcMap::s_nBatchCount, gcBackgroundLoader::GetObjectCount).
float LoadingObjects(bool) { return Truth(gcMap::IsLoadingObjects()); }
// The loader thread's running flag.
float LoaderBusy(bool) {
    const gcBackgroundLoader* loader = gcBackgroundLoader::Find();
    return Truth(loader && loader->IsBusy());
}
float Networked(bool) {
    const gcGame* game = gcGame::Get();
    return Truth(game && game->IsNetworked());
}

// Readers are called without a null test, so a row here may not leave its function out.
constexpr gcValueCode<float (*)(bool)> ENTRIES[] = {
    {gcValMapLoading::QUERY_LOADING_MAP, &LoadingMap},
    {gcValMapLoading::QUERY_MAP_LOADED, &MapLoaded},
    {gcValMapLoading::QUERY_MAP_POSITION, &MapPosition},
    {gcValMapLoading::QUERY_LOADING_REGIONS, &LoadingRegions},
    {gcValMapLoading::QUERY_LOADING_OBJECTS, &LoadingObjects},
    {gcValMapLoading::QUERY_LOADER_BUSY, &LoaderBusy},
    {gcValMapLoading::QUERY_NETWORKED, &Networked},
};
constexpr gcValueCodeTable CODES(ENTRIES);

}  // namespace gcMapLoadingQueries
}  // namespace

float gcValMapLoading::Execute() {
    const auto* entry = gcMapLoadingQueries::CODES.Find(m_nQuery);
    // An unlisted query gives 0, not the -1 that the position query uses for nothing found.
    return entry ? entry->m_pRead(m_bInitial) : 0.0f;
}
