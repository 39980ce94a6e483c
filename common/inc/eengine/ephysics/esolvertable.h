#pragma once
// The constraint rows of one physics substep and their sequential-impulse solver. Pairs add rows
// through the builders (contact, penetration, friction, rolling); the world warm-starts the table
// with the impulses carried over from the last substep and then sweeps it until no row changes.
// Rows stay in the order they were added, and every sweep runs to the table's current end, so rows
// added while it is solved take part from the running sweep on. The rows are carved once, with a
// fixed capacity; a full table drops further rows with a warning. Main thread only.

#include <cstdint>

#include "eengine/ephysics/esolverrow.h"

class cMemPool;
class eRigidBodyState;

class eSolverTable {
public:
    static constexpr int DEFAULT_CAPACITY = 4096;
    // Passes of one sweep over a group of rows.
    static constexpr int GROUP_PASSES = 4;
    // Penetration up to this depth is left alone.
    static constexpr float PENETRATION_SLOP = 0.001f;

    // Room for capacity rows from the pool (the global pool when none is given); empty.
    explicit eSolverTable(int capacity = DEFAULT_CAPACITY, cMemPool* pool = nullptr);
    ~eSolverTable();
    eSolverTable(const eSolverTable&) = delete;
    eSolverTable& operator=(const eSolverTable&) = delete;

    // Empties the table for the next substep.
    void Clear() { m_nRows = 0; }
    int GetNumRows() const { return m_nRows; }
    // Rows refused for want of room since the table was made.
    int64_t GetDroppedRows() const { return m_nDropped; }
    int GetCapacity() const { return m_nCapacity; }
    eSolverRow& GetRow(int i) { return m_pRows[i]; }
    // Bytes of the rows of a table of the capacity.
    static uint32_t GetMemorySize(int capacity);

    // Contact normal row along n (pointing from B to A) at pA and pB: a target of -vn x restitution
    // when the bodies close faster than the restitution threshold, else 0; impulse at the pointer
    // (the row's own when null).
    eSolverRow* AddContactRow(eRigidBodyState* a, eRigidBodyState* b, float restitution, const mVector3& n,
                              const mVector3& pointA, const mVector3& pointB, float* impulse);
    // Contact row of a pair still apart by gap along n: it lets the points close at gap per
    // substep and no faster, so the bodies meet within the substep without bouncing.
    eSolverRow* AddAheadRow(eRigidBodyState* a, eRigidBodyState* b, const mVector3& n, const mVector3& pointA,
                            const mVector3& pointB, float gap, float* impulse);
    // Penetration row: removes the depth beyond PENETRATION_SLOP at one nominal 1/30 s substep,
    // shared between two simulated bodies; its own impulse.
    eSolverRow* AddPenetrationRow(eRigidBodyState* a, eRigidBodyState* b, const mVector3& n,
                                  const mVector3& pointA, const mVector3& pointB, float depth);
    // The torsional row about n and two tangential rows (against the sliding first), bounded by the
    // count normal rows from bounds; impulses in store[2], store[0], store[1] (their own when null).
    void AddFrictionRows(eRigidBodyState* a, eRigidBodyState* b, float friction, const mVector3& n,
                         const mVector3& pointA, const mVector3& pointB, float* store, float torsionalArm,
                         const eSolverRow* bounds, int count);
    // Rolling resistance about the unit axis j, bounded like friction by rolling friction x arm.
    eSolverRow* AddRollingRow(eRigidBodyState* a, eRigidBodyState* b, float rollingFriction,
                              const mVector3& j, const mVector3& pointA, const mVector3& pointB,
                              float* impulse, float arm, const eSolverRow* bounds, int count);

    // The last substep's impulses applied once, to every row but the penetration rows.
    void WarmStart();
    // At most iterations sweeps, ending after a sweep in which no row changed. A sweep takes the rows
    // in groups (a run of rows of one kind between the same bodies: a pair's contacts, its
    // penetrations) and passes over each group up to GROUP_PASSES times while it changes.
    void Solve(int iterations);

    // -4 g / (30 x substeps) of the live world (or the defaults): closing faster bounces.
    static float GetRestitutionThreshold();

private:
    // The two bodies prepared for rows at one pair of points: the points in each body's frame and
    // the masses; and one row's velocity changes per unit impulse with its effective mass.
    struct Bodies;
    struct Parts;

    eSolverRow* AddRow(const mVector3& axis, float target, float effectiveMass, float friction,
                       float* impulse, const eSolverRow* bounds, int count, eSolverRow::Kind kind,
                       eRigidBodyState* a, eRigidBodyState* b, const mVector3& linearA,
                       const mVector3& linearB, const mVector3& angularA, const mVector3& angularB,
                       const mVector3& armA, const mVector3& armB);
    // AddRow with the prepared bodies and parts.
    eSolverRow* AddRow(const Bodies& bodies, const Parts& parts, const mVector3& axis, float target,
                       float effectiveMass, float friction, float* impulse, const eSolverRow* bounds,
                       int count, eSolverRow::Kind kind);

    // The end of the group of rows that starts at first.
    int GroupEnd(int first) const;
    // Up to GROUP_PASSES passes over rows first to end - 1; true when a row changed.
    bool SolveGroup(int first, int end);

    eSolverRow* m_pRows;
    int32_t m_nRows;
    int32_t m_nCapacity;
    int64_t m_nDropped = 0;
};
