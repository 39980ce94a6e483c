#pragma once
// An entity's progress along a path: the parameter it heads for (the current one), where the
// follow ends and the parameter nearest the follower at the last update. On bit streams: the path's network
// id, then the three parameters each quantized with 10 integer and 10 fraction bits in the short form.

#include "ccore/chandle.h"
#include "ccore/ctime.h"
#include "eengine/eworld/epath.h"
#include "mmath/mvector3.h"

class cBitStreamWriter;
class cBitStreamReader;

// Puts a follower on a path.
struct ePathStart {
    cHandleT<ePath> m_hPath;
    mVector3 m_follower = mVector3::Zero();
    float m_fStart = 0.0f;  // fractions of the path's length
    float m_fEnd = 1.0f;
    bool m_bStartAtNearest = false;
    bool m_b3D = false;
};

// One update of a follower.
struct ePathAdvance {
    cTime m_step;
    // How far the current point leads the nearest point, in units (at least 0.01 when it moves).
    float m_fLead = 0.0f;
    mVector3 m_follower = mVector3::Zero();
    bool m_b3D = false;
    float m_fTolerance = 0.0f;
};

class ePathFollower {
public:
    static constexpr int PARAM_INT_BITS = 10;
    static constexpr int PARAM_FRAC_BITS = 10;

    // The end at the end fraction of the length; the current parameter at the start fraction, or
    // the nearest one (kept when the follower already is on this path).
    void Start(const ePathStart& request);
    // False for a lead of 0 (nothing changes); true once the follower has arrived, or when there
    // is nothing to follow.
    bool Advance(const ePathAdvance& request);

    bool WriteBits(cBitStreamWriter& stream) const;
    void ReadBits(cBitStreamReader& stream);

    cHandleT<ePath> m_hPath;
    float m_fParam = 0.0f;
    float m_fEndParam = 0.0f;
    float m_fClosestParam = 0.0f;
};
