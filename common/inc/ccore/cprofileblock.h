#pragma once
// One measured thing of a profile group: its name and its figures over the capture, per call and
// per frame. Blocks are made during a capture and deleted by the next reset.

#include <cstdint>

#include "ccore/cprofilestats.h"
#include "ccore/csharedtext.h"

class cProfileGroup;

class cProfileBlock {
public:
    // A block of group with a copy of name; every figure 0.
    cProfileBlock(const char* name, cProfileGroup* group) : m_name(name), m_pGroup(group) {}

    // The block's name.
    const char* GetName() const { return m_name.c_str(); }
    // The group that owns the block.
    cProfileGroup* GetGroup() const { return m_pGroup; }
    // Sums over the capture.
    const cProfileStats& GetRun() const { return m_run; }
    // The largest exclusive and inclusive ticks of a single call (the call count is unused).
    const cProfileStats& GetCallMax() const { return m_callMax; }
    // Per figure, the largest per-frame sum of the capture.
    const cProfileStats& GetFramePeak() const { return m_framePeak; }
    // Sums over the current frame.
    const cProfileStats& GetThisFrame() const { return m_thisFrame; }

    // Records one call into the run, the call maxima and the frame.
    void AddSample(uint64_t exclusive, uint64_t inclusive);
    // Folds the frame into the frame peak and starts a new frame.
    void EndFrame() {
        m_framePeak.TakeMax(m_thisFrame);
        m_thisFrame.Clear();
    }

private:
    cSharedText m_name;
    cProfileGroup* m_pGroup;
    cProfileStats m_run;
    cProfileStats m_callMax;
    cProfileStats m_framePeak;
    cProfileStats m_thisFrame;
};
