/*
 * Holds one move between two points and collects the volumes it entered, stayed inside or left, in
 * three lists of fixed capacity. Set comes first: it derives the bounding sphere that volumes test
 * against and empties the lists. Volumes then add themselves in eVolume::ClassifyMove, and the
 * getters read them back by index.
 */
#include "eengine/eworld/evolumequery.h"

#include "ccore/cassert.h"

void eVolumeQuery::Set(const mVector3& prev, const mVector3& cur, int flags, int mask) {
    m_prev = prev;
    m_cur = cur;
    m_nQueryFlags = flags;
    m_nQueryMask = mask;
    mVector3 centre;
    centre.Lerp(prev, cur, 0.5f);
    // A move from x = 0 to x = 6 gives centre 3 and radius 3, which just covers both ends.
    m_sphere = mSphere(centre, 0.5f * mVector3::Distance(prev, cur));
    m_segment = mSegment(prev, cur);
    // Old pointers stay in the arrays, but the getters check against these counts and so cannot
    // return them.
    m_nEntered = m_nInside = m_nExited = 0;
}

eVolume* eVolumeQuery::GetEntered(int index) const {
    cASSERTEXPR(index >= 0 && index < m_nEntered, "nIndex < m_nEntered", nullptr);
    // The range is tested again so that a bad index yields null even where the assertion lets
    // execution continue.
    return index >= 0 && index < m_nEntered ? m_entered[index] : nullptr;
}

eVolume* eVolumeQuery::GetInside(int index) const {
    cASSERTEXPR(index >= 0 && index < m_nInside, "nIndex < m_nInside", nullptr);
    return index >= 0 && index < m_nInside ? m_inside[index] : nullptr;
}

eVolume* eVolumeQuery::GetExited(int index) const {
    cASSERTEXPR(index >= 0 && index < m_nExited, "nIndex < m_nExited", nullptr);
    return index >= 0 && index < m_nExited ? m_exited[index] : nullptr;
}

// A result past the list's end is dropped.
void eVolumeQuery::AddEntered(eVolume* volume) {
    cASSERTEXPR(m_nEntered + 1 <= MAX_VOLUMES, "pVolQuery->m_nEntered + 1 <= eVolumeQuery::MAX_VOLUMES",
                nullptr);
    if (m_nEntered < MAX_VOLUMES) m_entered[m_nEntered++] = volume;
}

void eVolumeQuery::AddInside(eVolume* volume) {
    cASSERTEXPR(m_nInside + 1 <= MAX_VOLUMES, "pVolQuery->m_nInside + 1 <= eVolumeQuery::MAX_VOLUMES",
                nullptr);
    if (m_nInside < MAX_VOLUMES) m_inside[m_nInside++] = volume;
}

void eVolumeQuery::AddExited(eVolume* volume) {
    cASSERTEXPR(m_nExited + 1 <= MAX_VOLUMES, "pVolQuery->m_nExited + 1 <= eVolumeQuery::MAX_VOLUMES",
                nullptr);
    if (m_nExited < MAX_VOLUMES) m_exited[m_nExited++] = volume;
}
