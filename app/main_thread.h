// Work handed to the main thread by other threads (the host's native callbacks). The frame
// driver runs the queue at the start of each frame, before the director's frame, so queued
// work sees and changes game state exactly like a touch handler would.
#pragma once

#include <functional>

// Any thread.
void runOnMainThread(std::function<void()> task);
// Main thread: runs everything queued so far, in order. Tasks queued while it runs wait for
// the next call.
void runMainThreadTasks();
