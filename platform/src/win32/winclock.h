#pragma once
// The stepped clock of a test run (KG_STEPPED_CLOCK, see wintime.cpp), shared by the message
// queue, the waits and the threads (not part of the interface).

// A pump that emptied the queue: with the stepped clock, waits until no stand-in thread is busy
// (a few seconds at most), so that background work ends at the same pass in every run, then moves
// the held counter on by the step. Nothing without the stepped clock.
void PlatMoveSteppedClock();
// True while the stepped clock runs.
bool PlatIsClockStepped();
// Waits until no stand-in thread is busy, a few seconds at most.
void PlatWaitForSettledThreads();

// A thread started through the stand-in is busy from the moment it may run (counted by whoever
// launches or resumes it, as pending work) to its end, except while it waits or sleeps. Calls from
// other threads change nothing.
void PlatAdoptThreadWork();   // the thread starts: its launcher's count is now its own
void PlatEndThreadWork();     // the thread ends
void PlatPauseThreadWork();   // it begins a wait or a sleep
void PlatResumeThreadWork();  // it comes back from one
// After the pumping thread handed work over (an event set, a thread resumed): with the stepped
// clock, waits until the threads settle, so that the hand-over ends at the same point of every run.
void PlatSettleAfterHandOff();
// True when a wait in progress has an object signalled (its thread is about to wake).
bool PlatAnyRestingWaitSignalled();
// True when a thread rests on a critical section that no thread holds (it is about to enter).
bool PlatAnyRestingSectionFree();
// Work handed to a helper thread of the stand-in's own (an overlapped read): one more (1) or done (-1).
void PlatCountPendingWork(int delta);
