/*
 * Carries two region ids and a restore flag; a null array leaves the ids at their defaults.
 */
#include "gcgamecore/gcgame/gcmsgloadregions.h"

gcMsgLoadRegions::gcMsgLoadRegions(const cGUID* regions, bool restore) : m_bRestore(restore) {
    if (!regions) return;
    m_aRegions[0] = regions[0];
    m_aRegions[1] = regions[1];
}
