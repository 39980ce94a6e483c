#pragma once
// Removes from a movement every component that pushes into a set of contact planes: the nearest
// vector v' = v + sum f_i N_i with f_i >= 0 and N_i . v' >= 0, found by driving each violated
// plane to zero while keeping the clamped ones at zero (a complementarity pivot). Fixed-size,
// on the stack of one call.

class mVector3;

class eContactSolver {
public:
    static constexpr int MAX_PLANES = 32;

    // One plane: v loses its component along the normal, whatever its sign. More: the solve above
    // over the first MAX_PLANES normals; a failed solve zeroes v.
    static void Solve(mVector3& v, const mVector3* planes, int count);
    // x solving the n x n system m x = rhs (rows scaled, partial pivoting); false for a zero row or
    // a singular matrix (logging "!mApproxZero( AB[ ps[ j ] ][ j ] )" for a pivot within 1e-5 of 0).
    static bool SolveLinear(int n, const float (*m)[MAX_PLANES], const float* rhs, float* x);

private:
    eContactSolver() = default;

    // Drives a_d to zero; false (the failure flag set) when it cannot.
    bool DriveToZero(int d);
    // df for a unit change of f_d that keeps the clamped a_i at zero; false when singular.
    bool ComputeDirection(int d);
    // The largest step along df before an index changes state; its index in j (-1 for none).
    float MaxStep(int d, int& j) const;

    int m_nCount;
    bool m_bFailed;
    float m_a[MAX_PLANES][MAX_PLANES];  // N_i . N_j
    float m_fA[MAX_PLANES];             // N_i . v'
    float m_f[MAX_PLANES];
    float m_df[MAX_PLANES];
    float m_da[MAX_PLANES];
    bool m_bClamped[MAX_PLANES];
    bool m_bNotClamped[MAX_PLANES];
};
