#pragma once
// The profiler of the primary thread, and its text lines.
//
// Timings: code opens a cProfileScope for the length of a step. Nothing is measured outside a
// capture (a scope then costs one flag test each way). StartCapture requests one; the next
// NextFrame switches profiling on, the figures of the wanted number of frames are collected, and at
// the frame step that completes them the report function runs and profiling stops. CaptureTimings
// does so for 120 frames with LogTimings, which logs the blocks most expensive frame first.
//
// Text lines: a cProfiler object holds the latest text of one statistic with a level; a text counts
// as current for 90 frame steps after it was set, and LogReport logs the current ones.

#include <cstdint>

class cBase;
class cProfileBlock;
class cProfileGroup;
class cProfileScope;

class cProfiler {
public:
    static constexpr int TEXT_SIZE = 256;
    static constexpr int TEXT_FRAMES = 90;
    static constexpr int CAPTURE_FRAMES = 120;
    enum eLevel : int { LEVEL_INFO = 0, LEVEL_WARNING = 1, LEVEL_ERROR = 2 };

    using ReportFunc = void (*)(uint32_t userValue);

    // An empty line of the level (0 info, 1 warning, 2 error), put at the head of the lines; asserts
    // that it runs on the primary thread.
    explicit cProfiler(int level);
    // Leaves the list of lines.
    ~cProfiler();
    cProfiler(const cProfiler&) = delete;
    cProfiler& operator=(const cProfiler&) = delete;

    // Keeps at most 255 characters of text (null as ""); current for the next 90 frame steps.
    void SetText(const char* text);
    // A text that changes more often than it is read: the line is current for the next 90 frame
    // steps as after SetText, but write makes the text (at most 255 characters and the null into
    // size bytes) only when GetText or LogReport next reads it.
    using WriteFunc = void (*)(char* text, int size);
    void SetTextLater(WriteFunc write) {
        m_pWrite = write;
        m_nFramesLeft = TEXT_FRAMES;
    }
    const char* GetText() const {
        if (m_pWrite) WritePending();
        return m_sText;
    }
    int GetLevel() const { return m_nLevel; }
    // Frame steps for which the text still counts as current.
    int GetFramesLeft() const { return m_nFramesLeft; }

    // Logs a rule and "[level] text" for every current line, newest first.
    static void LogReport();

    // Start-up: makes the profiler's process-wide record, which ends a capture still in progress
    // when exit destroys it (ResetCapture). Later calls do nothing.
    static void InitRecord();

    // True while a capture is collecting figures.
    static bool IsEnabled() { return s_bEnabled; }
    // Stops / restarts the clock of the open scope, so that work between the two is not counted.
    static void PauseCurrent();
    static void ResumeCurrent();
    // The per-frame step; every frame loop calls it once per frame, outside any scope.
    static void NextFrame();
    // Requests a capture of frames frames reported through report; ignored while one is requested
    // or running, or without a function.
    static void StartCapture(int frames, ReportFunc report, uint32_t userValue);
    // StartCapture(120, LogTimings, 0).
    static void CaptureTimings();
    // Deletes every block of every group and forgets the capture; open scopes then record nothing.
    static void ResetCapture();
    // Logs the timing table of the capture, then ResetCapture.
    static void LogTimings(uint32_t userValue);
    // The block of group for object (null for the group's own), made on first request and named
    // name, else the object's name, else the group's. Null off the primary thread or without group.
    static cProfileBlock* GetBlock(cProfileGroup* group, const cBase* object, const char* name);
    // Records one call of the block.
    static void AddSample(cProfileBlock* block, uint64_t exclusive, uint64_t inclusive);

private:
    friend class cProfileScope;

    static void EndFrame();
    static void LogBlock(const cProfileBlock* block, int indent);
    static void LogGroupChildren(const cProfileGroup* group);
    static cProfileBlock* MakeBlock(cProfileGroup* group, const cBase* object, const char* name);

    void WritePending() const;

    mutable char m_sText[TEXT_SIZE];
    mutable WriteFunc m_pWrite = nullptr;
    int m_nLevel;
    int m_nFramesLeft;
    cProfiler* m_pNext;

    static inline bool s_bEnabled = false;
    static inline int s_nFrame = 0;
    static inline int s_nFramesWanted = 0;
    static inline ReportFunc s_pReport = nullptr;
    static inline uint32_t s_nReportUser = 0;
    static inline cProfileScope* s_pCurrent = nullptr;
    static inline cProfiler* s_pFirstLine = nullptr;
    // Counts resets; a scope records only into the blocks of the capture it opened in.
    static inline uint32_t s_nGeneration = 0;
};
