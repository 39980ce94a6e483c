/*
 * Changes a velocity by multiples of plane normals so that it does not run into the planes. Solve
 * sets up the dot products, then lets DriveToZero bring one violated plane at a time to zero
 * normal speed. Each step there takes its direction from ComputeDirection, which uses SolveLinear,
 * and its length from MaxStep. A clamped plane is held at normal speed 0 and a not clamped one at
 * multiplier 0; a plane changes sets when it reaches its limit.
 */
#include "eengine/ephysics/econtactsolver.h"

#include <cmath>

#include "ccore/cassert.h"
#include "mmath/mlimits.h"
#include "mmath/mvector3.h"

namespace {

constexpr int MAX_PASSES = 16;
constexpr int MAX_DRIVE_STEPS = 22;
constexpr float VIOLATION = -0.00001f;

}  // namespace

void eContactSolver::Solve(mVector3& v, const mVector3* planes, int count) {
    if (count <= 0 || !planes) return;
    if (count == 1) {
        // One plane takes away the whole normal component, whichever its sign: against (0, 0, 1)
        // both (1, 0, -2) and (1, 0, 2) become (1, 0, 0).
        v.AddScaled(planes[0], -planes[0].Dot(v));
        return;
    }
    eContactSolver s;
    s.m_nCount = count > MAX_PLANES ? MAX_PLANES : count;
    s.m_bFailed = false;
    for (int i = 0; i < s.m_nCount; ++i) {
        s.m_bClamped[i] = s.m_bNotClamped[i] = false;
        s.m_f[i] = 0.0f;
        s.m_fA[i] = planes[i].Dot(v);
        for (int j = 0; j < s.m_nCount; ++j) s.m_a[i][j] = planes[i].Dot(planes[j]);
    }
    // Planes in neither set do not limit the steps, so driving one can push another below zero;
    // the passes repeat until none is violated.
    for (int pass = 0; pass < MAX_PASSES && !s.m_bFailed; ++pass) {
        bool driven = false;
        for (int i = 0; i < s.m_nCount && !s.m_bFailed; ++i) {
            if (s.m_fA[i] >= VIOLATION) continue;
            driven = true;
            s.DriveToZero(i);
        }
        if (!driven) break;
    }
    if (s.m_bFailed) {
        // Without a solution the movement stops altogether.
        v.Set(0.0f, 0.0f, 0.0f);
        return;
    }
    for (int i = 0; i < s.m_nCount; ++i) v.AddScaled(planes[i], s.m_f[i]);
}

bool eContactSolver::DriveToZero(int d) {
    for (int step = 0; step < MAX_DRIVE_STEPS; ++step) {
        if (!ComputeDirection(d)) break;
        for (int i = 0; i < m_nCount; ++i) {
            m_da[i] = 0.0f;
            for (int j = 0; j < m_nCount; ++j) m_da[i] += m_a[i][j] * m_df[j];
        }
        int j;
        const float s = MaxStep(d, j);
        if (j < 0) break;
        for (int i = 0; i < m_nCount; ++i) {
            m_f[i] += s * m_df[i];
            m_fA[i] += s * m_da[i];
        }
        if (m_bClamped[j]) {
            m_bClamped[j] = false;
            m_bNotClamped[j] = true;
        } else if (m_bNotClamped[j]) {
            m_bNotClamped[j] = false;
            m_bClamped[j] = true;
        } else {
            // MaxStep picks d or a plane from one of the sets, so a plane in neither can only be
            // d, now at zero.
            m_bClamped[d] = true;
            return true;
        }
    }
    m_bFailed = true;
    return false;
}

bool eContactSolver::ComputeDirection(int d) {
    int set[MAX_PLANES];
    int n = 0;
    for (int i = 0; i < m_nCount; ++i) {
        m_df[i] = 0.0f;
        if (m_bClamped[i]) set[n++] = i;
    }
    m_df[d] = 1.0f;
    if (n == 0) return true;
    float m[MAX_PLANES][MAX_PLANES], rhs[MAX_PLANES], x[MAX_PLANES];
    for (int r = 0; r < n; ++r) {
        // Asks for changes that leave the clamped speeds alone while the multiplier of d rises by
        // 1. With plane 0 clamped and a dot product of 0.6 between the unit normals, m_df[0] is
        // -0.6: plane 0 changes by -0.6 + 0.6 = 0 and d by 1 - 0.36 = 0.64.
        rhs[r] = -m_a[set[r]][d];
        for (int c = 0; c < n; ++c) m[r][c] = m_a[set[r]][set[c]];
    }
    if (!SolveLinear(n, m, rhs, x)) {
        m_bFailed = true;
        return false;
    }
    for (int r = 0; r < n; ++r) m_df[set[r]] = x[r];
    return true;
}

float eContactSolver::MaxStep(int d, int& j) const {
    float s = mFLOAT_MAX;
    j = -1;
    if (m_da[d] > 0.0f) {
        s = -m_fA[d] / m_da[d];
        j = d;
    }
    for (int i = 0; i < m_nCount; ++i) {
        float limit = mFLOAT_MAX;
        if (m_bClamped[i] && m_df[i] < 0.0f)
            limit = -m_f[i] / m_df[i];
        else if (m_bNotClamped[i] && m_da[i] < 0.0f)
            limit = -m_fA[i] / m_da[i];
        if (limit < s) {
            s = limit;
            j = i;
        }
    }
    return s;
}

bool eContactSolver::SolveLinear(int n, const float (*m)[MAX_PLANES], const float* rhs, float* x) {
    if (n <= 0 || n > MAX_PLANES) return false;
    float AB[MAX_PLANES][MAX_PLANES + 1];
    int ps[MAX_PLANES];
    for (int r = 0; r < n; ++r) {
        float largest = 0.0f;
        for (int c = 0; c < n; ++c) largest = std::fmax(largest, std::fabs(m[r][c]));
        if (largest == 0.0f) return false;
        for (int c = 0; c < n; ++c) AB[r][c] = m[r][c] / largest;
        AB[r][n] = rhs[r] / largest;
        ps[r] = r;
    }
    for (int j = 0; j < n; ++j) {
        int best = j;
        for (int r = j + 1; r < n; ++r)
            if (std::fabs(AB[ps[r]][j]) > std::fabs(AB[ps[best]][j])) best = r;
        // Rows change places only in ps, so each later access has to go through it.
        std::swap(ps[j], ps[best]);
        if (j == n - 1) {
            if (AB[ps[j]][j] == 0.0f) return false;
            break;
        }
        const bool singular = std::fabs(AB[ps[j]][j]) <= 0.00001f;
        cASSERTEXPR(!singular, "!mApproxZero( AB[ ps[ j ] ][ j ] )", nullptr);
        if (singular) return false;
        for (int r = j + 1; r < n; ++r) {
            const float factor = AB[ps[r]][j] / AB[ps[j]][j];
            for (int c = j; c <= n; ++c) AB[ps[r]][c] -= factor * AB[ps[j]][c];
        }
    }
    for (int r = n - 1; r >= 0; --r) {
        float sum = AB[ps[r]][n];
        for (int c = r + 1; c < n; ++c) sum -= AB[ps[r]][c] * x[c];
        x[r] = sum / AB[ps[r]][r];
    }
    return true;
}
