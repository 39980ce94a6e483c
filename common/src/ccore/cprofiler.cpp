/*
 * Holds text lines that expire after a number of frames, and captures scope timings over a fixed
 * run of frames. StartCapture only files the request: the next NextFrame switches timing on, and
 * later ones each close a frame until the wanted count is reached and the report function runs. In
 * between, scopes fetch their block through GetBlock and book times with AddSample. The capture
 * state and the lists are shared and have no lock here, so this work belongs on the primary
 * thread.
 */
#include "ccore/cprofiler.h"

#include <new>

#include "ccore/cassert.h"
#include "ccore/cbase.h"
#include "ccore/ccore.h"
#include "ccore/cexittrace.h"
#include "ccore/cfixedstring.h"
#include "ccore/clog.h"
#include "ccore/cprofileblock.h"
#include "ccore/cprofilecompare.h"
#include "ccore/cprofilegroup.h"
#include "ccore/cprofilescope.h"
#include "ccore/csort.h"
#include "ccore/cstrutil.h"
#include "ccore/cthread.h"
#include "ccore/cvector.h"

// An assertion whose reported expression is the given text.
#if defined(KG_FINAL)
#define PROFILER_ASSERT(cond, text) ((void)0)
#else
#define PROFILER_ASSERT(cond, text) cASSERT_IMPL(cond, text, nullptr)
#endif

namespace {

const char* const PROFILER_RULE =
    "--------------------------------------------------------------------------------------------------------"
    "--";
// Must match the %-64s in the header of LogTimings, or the rows drift from their titles.
constexpr int PROFILER_NAME_WIDTH = 64;

// The name an object's block takes when no name is given.
void GetObjectName(const cBase* object, cFixedString& name) {
    name.Clear();
#if !defined(KG_FINAL)
    object->GetName(name.GetBuffer(), cFixedString::cFIXEDSTRING_SIZE);
    name.GetBuffer()[cFixedString::cFIXEDSTRING_SIZE - 1] = 0;
#else
    (void)object;  // Final keeps no object names
#endif
}

const char* LevelText(int level) {
    switch (level) {
        case cProfiler::LEVEL_WARNING:
            return " Warn";
        case cProfiler::LEVEL_ERROR:
            return "Error";
        default:
            return " Info";
    }
}

void SortByPeak(cVector<cProfileBlock*>& blocks) {
    HeapSort(blocks.GetData(), blocks.GetSize(), cProfileCompare(cProfileCompare::SORT_PEAK_INCLUSIVE));
}

struct cProfilerRecord {
    ~cProfilerRecord() {
        cProfiler::ResetCapture();
        cExitTraceNote("profiler record");
    }
};

}  // namespace

// The record is a local static, so its destructor runs at exit and frees the blocks of a capture
// that was never reported.
void cProfiler::InitRecord() { static cProfilerRecord s_record; }

cProfiler::cProfiler(int level) : m_sText{}, m_nLevel(level), m_nFramesLeft(0), m_pNext(s_pFirstLine) {
    PROFILER_ASSERT(cThread::InPrimary(), "cThread::InPrimary( )");
    s_pFirstLine = this;
}

cProfiler::~cProfiler() {
    for (cProfiler** link = &s_pFirstLine; *link; link = &(*link)->m_pNext) {
        if (*link == this) {
            *link = m_pNext;
            break;
        }
    }
}

void cProfiler::SetText(const char* text) {
    cStrCopyN(m_sText, text, TEXT_SIZE);
    // Plain text replaces a writer that has not run yet.
    m_pWrite = nullptr;
    m_nFramesLeft = TEXT_FRAMES;
}

// Needs a writer to be set. The pointer is cleared first, so the writer runs once per request; the
// text starts out empty in case it writes nothing, and the last byte is forced to zero in case it
// fills the buffer.
void cProfiler::WritePending() const {
    const WriteFunc write = m_pWrite;
    m_pWrite = nullptr;
    m_sText[0] = '\0';
    write(m_sText, TEXT_SIZE);
    m_sText[TEXT_SIZE - 1] = '\0';
}

void cProfiler::LogReport() {
    cLogInfo("%s", PROFILER_RULE);
    for (const cProfiler* line = s_pFirstLine; line; line = line->m_pNext)
        if (line->m_nFramesLeft > 0) cLogInfo("[%s] %s", LevelText(line->m_nLevel), line->GetText());
}

void cProfiler::PauseCurrent() {
    // The chain of open scopes belongs to the primary thread, since GetBlock gives other threads
    // no block and their scopes never join it.
    if (s_bEnabled && s_pCurrent && cThread::InPrimary()) s_pCurrent->Pause();
}

void cProfiler::ResumeCurrent() {
    if (s_bEnabled && s_pCurrent && cThread::InPrimary()) s_pCurrent->Resume();
}

void cProfiler::NextFrame() {
    // Stops the clock of the open scope so that the bookkeeping and the report below are not
    // charged to it.
    PauseCurrent();
    for (cProfiler* line = s_pFirstLine; line; line = line->m_pNext)
        if (line->m_nFramesLeft > 0) --line->m_nFramesLeft;
    if (s_bEnabled) {
        EndFrame();
    } else if (s_nFramesWanted != 0) {
        s_bEnabled = true;  // a capture starts at the frame boundary after its request
    }
    ResumeCurrent();
}

void cProfiler::EndFrame() {
    for (cProfileGroup* group = cProfileGroup::GetFirst(); group; group = group->GetNext())
        for (cProfileGroup::cBlockSet::cIterator it(group->GetBlocks()); it.IsValid(); it.Next())
            it->m_pBlock->EndFrame();
    // For 3 wanted frames the counter goes 1, 2, 3, and the third call falls through to the
    // report.
    if (++s_nFrame != s_nFramesWanted) return;
    // The report must run before the wanted count is cleared, because LogBlock divides by it.
    if (s_pReport) s_pReport(s_nReportUser);
    s_bEnabled = false;
    s_nFramesWanted = 0;
}

void cProfiler::StartCapture(int frames, ReportFunc report, uint32_t userValue) {
    if (s_nFramesWanted != 0 || report == nullptr) return;
    ResetCapture();
    s_pReport = report;
    s_nReportUser = userValue;
    s_nFrame = 0;
    s_nFramesWanted = frames;
    s_bEnabled = false;
}

void cProfiler::CaptureTimings() { StartCapture(CAPTURE_FRAMES, &cProfiler::LogTimings, 0); }

void cProfiler::ResetCapture() {
    for (cProfileGroup* group = cProfileGroup::GetFirst(); group; group = group->GetNext())
        group->DeleteBlocks();
    // Scopes still open hold pointers to the blocks just deleted; the new generation makes their
    // Close drop the sample instead of using them.
    ++s_nGeneration;
    s_pReport = nullptr;
    s_nReportUser = 0;
    s_nFrame = 0;
    s_nFramesWanted = 0;
    s_bEnabled = false;
}

void cProfiler::LogTimings(uint32_t) {
    cLogInfo("%s", PROFILER_RULE);
    cLogInfo("%-64s | %7s | %6s | %7s | %6s |", "Name", "Max", "Calls", "Avg", "Calls");
    cVector<cProfileBlock*> groups;
    // The block under the null key stands for the group itself; a group without one is left out
    // together with its children.
    for (cProfileGroup* group = cProfileGroup::GetFirst(); group; group = group->GetNext())
        if (cProfileBlock* own = group->FindBlock(nullptr)) groups.Add(own);
    SortByPeak(groups);
    for (int i = 0; i < groups.GetSize(); ++i) {
        LogBlock(groups[i], 0);
        LogGroupChildren(groups[i]->GetGroup());
    }
    // Comes last, as it deletes the blocks that the sorted list points to.
    ResetCapture();
}

void cProfiler::LogGroupChildren(const cProfileGroup* group) {
    cVector<cProfileBlock*> children;
    for (cProfileGroup::cBlockSet::cIterator it(group->GetBlocks()); it.IsValid(); it.Next())
        if (it->m_pKey != nullptr) children.Add(it->m_pBlock);
    SortByPeak(children);
    for (int i = 0; i < children.GetSize(); ++i) LogBlock(children[i], 1);
}

void cProfiler::LogBlock(const cProfileBlock* block, int indent) {
    const double peakMs = cCore::TicksToSeconds(block->GetFramePeak().m_nInclusive) * 1000.0;
    // Rows that would show almost nothing are dropped, but the children of such a group are still
    // listed by LogTimings.
    if (peakMs < 0.01) return;
    const double frames = s_nFramesWanted > 0 ? s_nFramesWanted : 1;
    // This is the average per frame, not per call: 0.25 s over 100 frames gives 2.5 ms.
    const double averageMs = cCore::TicksToSeconds(block->GetRun().m_nInclusive) / frames * 1000.0;
    // The indent is taken off the name column: at indent 1, two spaces and 62 characters still
    // fill 64.
    const int width = PROFILER_NAME_WIDTH - 2 * indent;
    cLogInfo("%*s%-*.*s | %7.3f | %6i | %7.3f | %6.2f |", 2 * indent, "", width, width, block->GetName(),
             peakMs, static_cast<int>(block->GetFramePeak().m_nCalls), averageMs,
             block->GetRun().m_nCalls / frames);
}

cProfileBlock* cProfiler::GetBlock(cProfileGroup* group, const cBase* object, const char* name) {
    const bool bPrimary = cThread::InPrimary();
    PROFILER_ASSERT(bPrimary, "cThread::InPrimary( )");
    PROFILER_ASSERT(group != nullptr, "pBlock != NULL");
    // Tested again because the assertions expand to nothing in final builds.
    if (!bPrimary || group == nullptr) return nullptr;
    if (cProfileBlock* block = group->FindBlock(object)) return block;
    return MakeBlock(group, object, name);
}

cProfileBlock* cProfiler::MakeBlock(cProfileGroup* group, const cBase* object, const char* name) {
    // Declared outside the branch because name may point into it until the end of the method.
    cFixedString objectName;
    if ((name == nullptr || *name == 0) && object != nullptr) {
        GetObjectName(object, objectName);
        name = objectName.c_str();
    }
    // The last fallback, also reached in final builds, where GetObjectName leaves the name empty.
    if (name == nullptr || *name == 0) name = group->GetName();
    cProfileBlock* block = new (std::nothrow) cProfileBlock(name, group);
    // A block the group did not take has no owner, so it is deleted here and the caller gets null,
    // which cProfileScope treats as nothing to measure.
    if (block && !group->AddBlock(object, block)) {
        delete block;
        block = nullptr;
    }
    if (!block) cLogError("cProfiler: no memory for the block [%s]", name);
    return block;
}

void cProfiler::AddSample(cProfileBlock* block, uint64_t exclusive, uint64_t inclusive) {
    PROFILER_ASSERT(block != nullptr, "pBlockInfo != NULL");
    if (block) block->AddSample(exclusive, inclusive);
}

#undef PROFILER_ASSERT
