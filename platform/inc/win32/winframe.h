#pragma once
// Frames shown: the video stand-in announces each successful present, and stand-ins that keep time
// with the frames listen (the sound capture of a test run mixes what each frame's time played).

// A listener, called on the presenting thread after the frame is shown.
typedef void (*PLATFRAMELISTENER)(void* user);

// Adds a listener; one added twice with the same user is called twice.
void PlatAddFrameListener(PLATFRAMELISTENER listener, void* user);
// Removes one registration of the listener and user; nothing when there is none.
void PlatRemoveFrameListener(PLATFRAMELISTENER listener, void* user);
// Calls every listener in the order they were added.
void PlatNotifyFramePresented();
