#pragma once
// The common video facade: the registry of device resources that a device reset must release and
// make again, the frame statistics and their text lines, the end of frame, the frame counter and
// video time, the current viewport and the virtual screen size.

#include <cstdint>

#include "ccore/ctime.h"
#include "eengine/ebase/eviewport.h"

class cMemPool;

// One static object per kind of device resource; the objects form one ring in construction order,
// which is the order of creation, release and end-of-frame calls. They live for the whole process.
class eIVideoRegisterInit {
public:
    // Links this object at the tail of the ring.
    eIVideoRegisterInit();
    eIVideoRegisterInit(const eIVideoRegisterInit&) = delete;
    eIVideoRegisterInit& operator=(const eIVideoRegisterInit&) = delete;

    // Makes this kind's device resources; false on failure.
    virtual bool Create() = 0;
    // Releases them (before a reset and at shutdown).
    virtual void Release() = 0;
    virtual const char* GetName() const = 0;
    // Once at the end of every frame.
    virtual void OnFrameEnd() = 0;

    // The ring's head (null while empty) and the next object (the head again after the tail).
    static eIVideoRegisterInit* GetHead() { return s_pHead; }
    eIVideoRegisterInit* GetNext() const { return m_pNext; }

protected:
    virtual ~eIVideoRegisterInit() = default;

private:
    eIVideoRegisterInit* m_pNext;
    eIVideoRegisterInit* m_pPrev;
    static inline eIVideoRegisterInit* s_pHead = nullptr;
};

class eVideo {
public:
    // The frame statistics, zeroed at the end of every frame.
    enum eStat : int {
        STAT_STATIC_TRIANGLES,
        STAT_DYNAMIC_TRIANGLES,
        STAT_LINES,
        STAT_VERTICES,
        STAT_DRAW_CALLS,
        STAT_DRAW_INFOS,
        STAT_DYNAMIC_LIGHTS,
        STAT_SHADER_SWITCHES,
        NUM_STATS
    };
    static constexpr int NUM_TEXT_LINES = 5;
    // Pad 0's debug keys: the first held with the second or the third.
    static constexpr int DEBUG_BUTTON = 9;
    static constexpr int PROFILE_BUTTON = 10;
    static constexpr int POOLS_BUTTON = 12;

    // Create on every registered object from the head; false at the first that fails.
    static bool CreateAll();
    // Release on every registered object.
    static void ReleaseAll();
    // The end of a frame: end-of-frame calls, statistics lines, counters, video time, frame
    // counter, the frames-per-second line and pad 0's debug keys.
    static void EndFrame(cTime frameTime);

    static void SetCurrentViewport(const eViewport& viewport) { s_currentViewport = viewport; }
    static eViewport* GetCurrentViewport() { return &s_currentViewport; }
    // The back-buffer size, or the configuration's virtual resolution when it turns that on
    // (fitted to the back buffer's aspect when it asks).
    static void GetVirtualScreenSize(int* width, int* height);
    // Makes (width, height), the screen size on entry, the smallest rectangle of the screen's
    // aspect that holds the target; integer arithmetic.
    static void FitAspect(int targetWidth, int targetHeight, int* width, int* height);
    // Twice: begin, clear the colour to black, end, present; both swap-chain buffers end up black.
    static void ResetFrame();

    // Starts at 1 and never becomes 0 or negative.
    static int32_t GetFrameCounter() { return s_nFrameCounter; }
    static void SetFrameCounter(int32_t frame) { s_nFrameCounter = frame; }
    static cTime GetVideoTime() { return s_videoTime; }
    // Sets the clock, for runs that must start from a known time (frames compared with images).
    static void SetVideoTime(cTime time) { s_videoTime = time; }
    // The text of statistics line i (0 to 4); "" before the first end of frame.
    static const char* GetTextLine(int i);

    static inline int32_t s_nStats[NUM_STATS] = {};

    // The child pool that every loading pool keeps for the Direct3D-side records of its objects.
    static constexpr uint32_t VIDEO_POOL_ID_FIRST = 0x812D2B72u;
    static constexpr uint32_t VIDEO_POOL_ID_SECOND = 0xB1E8A1F9u;
    // The video child pool of the pool that holds the object; asserts "pVideoPool != NULL" and gives
    // the object's own pool (or the global one) when there is none.
    static cMemPool* GetVideoPool(const void* object);

private:
    static void SetTextLines(uint64_t now);
    static void CheckDebugKeys();

    static inline int32_t s_nFrameCounter = 1;
    static inline cTime s_videoTime;
    static inline eViewport s_currentViewport;
    static inline uint64_t s_nLastFrameTime = 0;
};
