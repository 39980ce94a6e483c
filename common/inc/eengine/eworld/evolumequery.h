#pragma once
// A move asked of the world's volumes: the previous and current point, the flags and mask, and the
// three lists of the volumes the move entered, stayed inside and left, 32 each. A result past 32
// in a list is dropped.

#include <cstdint>

#include "mmath/msegment.h"
#include "mmath/msphere.h"
#include "mmath/mvector3.h"

class eVolume;

class eVolumeQuery {
public:
    static constexpr int MAX_VOLUMES = 32;
    // m_nQueryFlags: volumes holding both points are also reported entered; or exited in place of
    // inside.
    static constexpr int QF_ENTERBOTH = 0x1;
    static constexpr int QF_EXITBOTH = 0x2;

    // The move from prev to cur: its bounding sphere and segment, the lists emptied.
    void Set(const mVector3& prev, const mVector3& cur, int flags, int mask);
    // Only this volume is tested by the world (null for all).
    void SetSingleVolume(eVolume* volume) { m_pSingleVolume = volume; }

    int GetNumEntered() const { return m_nEntered; }
    int GetNumInside() const { return m_nInside; }
    int GetNumExited() const { return m_nExited; }
    // The n-th entry of a list; asserts the index lies below the list's count (null beyond it).
    eVolume* GetEntered(int index) const;
    eVolume* GetInside(int index) const;
    eVolume* GetExited(int index) const;

    // The list additions of eVolume::ClassifyMove; each asserts room in its list.
    void AddEntered(eVolume* volume);
    void AddInside(eVolume* volume);
    void AddExited(eVolume* volume);

    const mVector3& GetPrevious() const { return m_prev; }
    const mVector3& GetCurrent() const { return m_cur; }
    int GetQueryFlags() const { return m_nQueryFlags; }
    int GetQueryMask() const { return m_nQueryMask; }
    const mSphere& GetSphere() const { return m_sphere; }
    const mSegment& GetSegment() const { return m_segment; }
    eVolume* GetSingleVolume() const { return m_pSingleVolume; }

private:
    mVector3 m_prev = mVector3::Zero();
    mVector3 m_cur = mVector3::Zero();
    int m_nQueryFlags = 0;
    int m_nQueryMask = 0;
    mSphere m_sphere;
    mSegment m_segment;
    int m_nEntered = 0;
    int m_nInside = 0;
    int m_nExited = 0;
    eVolume* m_entered[MAX_VOLUMES] = {};
    eVolume* m_inside[MAX_VOLUMES] = {};
    eVolume* m_exited[MAX_VOLUMES] = {};
    eVolume* m_pSingleVolume = nullptr;
};
