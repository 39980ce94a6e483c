// Frame announcements: every listener hears each presented frame, in the order added, and a
// listener may leave while a frame is announced.
#include <gtest/gtest.h>

#include <string>

#include "win32/winframe.h"

namespace {

struct Heard {
    std::string calls;
};

void ListenA(void* user) { static_cast<Heard*>(user)->calls += "A"; }
void ListenB(void* user) { static_cast<Heard*>(user)->calls += "B"; }
void LeaveAtOnce(void* user) {
    static_cast<Heard*>(user)->calls += "L";
    PlatRemoveFrameListener(&LeaveAtOnce, user);
}

TEST(FrameListeners, HearEachFrameInOrderUntilRemoved) {
    Heard heard;
    PlatAddFrameListener(&ListenA, &heard);
    PlatAddFrameListener(&ListenB, &heard);
    PlatAddFrameListener(&ListenA, &heard);  // twice: heard twice
    PlatNotifyFramePresented();
    EXPECT_EQ(heard.calls, "ABA");
    PlatRemoveFrameListener(&ListenA, &heard);  // one registration of the two
    PlatNotifyFramePresented();
    EXPECT_EQ(heard.calls, "ABABA");
    PlatRemoveFrameListener(&ListenA, &heard);
    PlatRemoveFrameListener(&ListenB, &heard);
    PlatRemoveFrameListener(&ListenB, &heard);  // none left: nothing happens
    PlatNotifyFramePresented();
    EXPECT_EQ(heard.calls, "ABABA");
}

TEST(FrameListeners, ListenerMayLeaveWhileTheFrameIsAnnounced) {
    Heard heard;
    PlatAddFrameListener(&LeaveAtOnce, &heard);
    PlatAddFrameListener(&ListenB, &heard);
    PlatNotifyFramePresented();
    PlatNotifyFramePresented();
    EXPECT_EQ(heard.calls, "LBB");
    PlatRemoveFrameListener(&ListenB, &heard);
    PlatAddFrameListener(nullptr, &heard);  // refused
    PlatNotifyFramePresented();
    EXPECT_EQ(heard.calls, "LBB");
}

}  // namespace
