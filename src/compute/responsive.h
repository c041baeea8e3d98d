#pragma once
// Long runs in the GUI thread (docking, dynamics) let the event loop of their
// progress window run now and then, so that the window repaints and its stop
// button is heard.

#include <chrono>

class Compute;
class Progress;

// Lets the event loop of `out` run when 0.1 s has passed since `lastYield`
// (or at once with `force`), then records the time in `lastYield`; a stop
// asked for in the window sets the stop flag of `compute`. Without a window
// only the time is recorded.
void keep_responsive(std::chrono::steady_clock::time_point& lastYield, Progress* out,
                     Compute* compute, bool force);
