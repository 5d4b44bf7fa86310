// Calls into the GUI thread from any thread. Widgets, message boxes and the
// clipboard may be used only there; workers hand such steps over with these.
#pragma once

#include <functional>

// True in the thread that runs the application's event loop (also true when
// no application object exists, so plain programs run everything in place).
bool IsGuiThread();

// Runs fn in the GUI thread and waits until it has returned. In the GUI
// thread itself fn runs at once. The GUI thread must not be waiting for the
// caller meanwhile (it stays in its event loop, e.g. a modal dialog's exec()).
void RunInGuiThread(const std::function<void()>& fn);

// Queues fn to run later in the GUI thread and returns at once.
void PostToGuiThread(std::function<void()> fn);
