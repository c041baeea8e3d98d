/*
 * Rate-limits the event handling of a progress window with a clock time that the caller keeps
 * between calls.
 */
#include "compute/responsive.h"

#include "compute/compute.h"
#include "model/progress.h"

void keep_responsive(std::chrono::steady_clock::time_point& lastYield, Progress* out,
                     Compute* compute, bool force)
{
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastYield < std::chrono::milliseconds(100))
        return;
    // Stored before the yield, so time spent handling events counts towards the next 0.1 s.
    lastYield = now;
    if (!out)
        return;
    out->yield();
    if (out->stop_requested())
        compute->set_stopJob(1);
}
