/*
 * Drives the objects registered for video work and closes each frame. Registrations link
 * themselves into a ring as they are constructed, and CreateAll, ReleaseAll and EndFrame walk that
 * ring from its head. EndFrame also turns the frame's statistics into text lines, clears them,
 * advances the video time and frame counter, and checks the debug buttons. The remaining functions
 * pick a memory pool, work out the virtual screen size and present blank frames.
 */
#include "eengine/erender/evideo.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/ccore.h"
#include "ccore/cguid.h"
#include "ccore/cmempool.h"
#include "ccore/cprofiler.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/ebase/evideoslots.h"
#include "eengine/einput/einputjoystick.h"
#include "eengine/erender/evideo_pc.h"

namespace {

// An entry stays null until its line is first set, so readers must check it.
cProfiler* s_pLines[eVideo::NUM_TEXT_LINES] = {};

// Lines are made on first use, on the primary thread.
void SetLine(int i, const char* text) {
    if (!s_pLines[i]) s_pLines[i] = new cProfiler(cProfiler::LEVEL_INFO);
    s_pLines[i]->SetText(text);
}

}  // namespace

eIVideoRegisterInit::eIVideoRegisterInit() {
    // The first registration forms a ring by itself, with both links pointing back to it.
    if (!s_pHead) {
        m_pNext = m_pPrev = this;
        s_pHead = this;
        return;
    }
    // Later ones go in just before the head, which is the end of the ring, so walks follow
    // construction order: A, B, C are visited as A, B, C.
    m_pPrev = s_pHead->m_pPrev;
    m_pNext = s_pHead;
    // The head's m_pPrev must still be the old last node here; setting it first would leave that
    // node without a link to this one.
    s_pHead->m_pPrev->m_pNext = this;
    s_pHead->m_pPrev = this;
}

bool eVideo::CreateAll() {
    eIVideoRegisterInit* head = eIVideoRegisterInit::GetHead();
    if (!head) return true;
    eIVideoRegisterInit* node = head;
    do {
        // The first failure ends the walk; objects created before it are not released here.
        if (!node->Create()) return false;
        node = node->GetNext();
    } while (node != head);
    return true;
}

// Objects are released in the same order as they were created, not in reverse.
void eVideo::ReleaseAll() {
    eIVideoRegisterInit* head = eIVideoRegisterInit::GetHead();
    if (!head) return;
    eIVideoRegisterInit* node = head;
    do {
        node->Release();
        node = node->GetNext();
    } while (node != head);
}

void eVideo::EndFrame(cTime frameTime) {
    eIVideoRegisterInit* head = eIVideoRegisterInit::GetHead();
    if (head) {
        eIVideoRegisterInit* node = head;
        do {
            node->OnFrameEnd();
            node = node->GetNext();
        } while (node != head);
    }
    uint64_t now = eVideoPlatform::GetTime();
    // The lines must be built before the statistics are cleared below, or they would show only
    // zeros.
    SetTextLines(now);
    for (int32_t& stat : s_nStats) stat = 0;
    s_videoTime += frameTime.GetTicks();
    // Wraps past the largest count to 1, never 0.
    s_nFrameCounter = s_nFrameCounter == INT32_MAX ? 1 : s_nFrameCounter + 1;
    CheckDebugKeys();
}

void eVideo::SetTextLines(uint64_t now) {
    const int32_t* s = s_nStats;
    int32_t triangles = s[STAT_STATIC_TRIANGLES] + s[STAT_DYNAMIC_TRIANGLES];
    char text[cProfiler::TEXT_SIZE];
    std::snprintf(text, sizeof(text), "Triangles = %i, Static = %i, Dynamic = %i", triangles,
                  s[STAT_STATIC_TRIANGLES], s[STAT_DYNAMIC_TRIANGLES]);
    SetLine(0, text);
    // With 300 static and 100 dynamic triangles in 8 calls this shows 50 per call; a frame without
    // draw calls shows 0 and avoids the division.
    std::snprintf(text, sizeof(text), "Draw Calls = %i, Tris/Calls = %i", s[STAT_DRAW_CALLS],
                  s[STAT_DRAW_CALLS] ? triangles / s[STAT_DRAW_CALLS] : 0);
    SetLine(1, text);
    std::snprintf(text, sizeof(text), "DrawInfos = %i, ShaderSwitches = %i", s[STAT_DRAW_INFOS],
                  s[STAT_SHADER_SWITCHES]);
    SetLine(2, text);
    std::snprintf(text, sizeof(text), "Dynamic Lights = %i", s[STAT_DYNAMIC_LIGHTS]);
    SetLine(3, text);
    double seconds = cCore::TicksToSeconds(now - s_nLastFrameTime);
    // A step of 0.02 seconds gives 50 frames per second; a step of zero gives 0 instead of a
    // division by zero.
    double fps = now == s_nLastFrameTime || seconds <= 0.0 ? 0.0 : 1.0 / seconds;
    // The first frame has no previous one.
    if (s_nLastFrameTime == 0) fps = 0.0;
    std::snprintf(text, sizeof(text), "FPS = %5.2f", fps);
    SetLine(4, text);
    // Stored last, since the rate above needs the time of the previous frame.
    s_nLastFrameTime = now;
}

// The debug button triggers the check, and the other two select what is logged. With both held,
// one press gives both reports.
void eVideo::CheckDebugKeys() {
    if (!eInputJoystick::GetButton(0, DEBUG_BUTTON).IsPressed()) return;
    if (eInputJoystick::GetButton(0, PROFILE_BUTTON).IsHeld()) {
        cProfiler::LogReport();
        cProfiler::CaptureTimings();
    }
    if (eInputJoystick::GetButton(0, POOLS_BUTTON).IsHeld()) cMemPool::LogUsage();
}

const char* eVideo::GetTextLine(int i) {
    // An index out of range or a line not yet set gives an empty string, not a null pointer.
    if (i < 0 || i >= NUM_TEXT_LINES || !s_pLines[i]) return "";
    return s_pLines[i]->GetText();
}

// Looks for the video pool among the children of the object's own pool. If it is not found, the
// object's pool is used, and failing that the global one.
cMemPool* eVideo::GetVideoPool(const void* object) {
    cMemPool* pool = cMemPool::GetPool(object);
    cMemPool* pVideoPool = nullptr;
    if (pool) pool->FindChild(cGUID(VIDEO_POOL_ID_FIRST, VIDEO_POOL_ID_SECOND), pVideoPool);
    cASSERT(pVideoPool != NULL);
    if (pVideoPool) return pVideoPool;
    return pool ? pool : cMemPool::GetGlobal();
}

// Without a config, or with virtual resolution turned off, the real screen size is returned. Both
// pointers are written unconditionally and must not be null.
void eVideo::GetVirtualScreenSize(int* width, int* height) {
    eVideoPlatform::GetScreenSize(width, height);
    const eConfigBase* config = eConfigBase::Instance();
    if (!config || !config->m_bUseVirtualResolution) return;
    int screenWidth = *width, screenHeight = *height;
    config->GetResolution(width, height);
    if (!config->m_bFitAspect) return;
    // The configured size becomes the target and the outputs go back to the screen size, because
    // FitAspect takes the target by value and adjusts the screen size through the pointers.
    int targetWidth = *width, targetHeight = *height;
    *width = screenWidth;
    *height = screenHeight;
    FitAspect(targetWidth, targetHeight, width, height);
}

void eVideo::FitAspect(int targetWidth, int targetHeight, int* width, int* height) {
    eVideoSlots::FitAspect(targetWidth, targetHeight, width, height);
}

// Runs two complete frames that contain only a clear. Each clear lies between BeginScene and
// EndScene, and Present follows once the scene has ended.
void eVideo::ResetFrame() {
    for (int i = 0; i < 2; ++i) {
        eVideoPlatform::Update();
        eVideoPlatform::BeginScene();
        eVideoPlatform::Clear(true, false, 0x00000000u, 1.0f, nullptr);
        eVideoPlatform::EndScene();
        eVideoPlatform::Present();
    }
}
