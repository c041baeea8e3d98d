/*
 * Greedy angle search that holds no points itself: `misfit` rates a trial turn against the
 * caller's present state, and `turn` changes that state before the next axis is tried. The loop
 * ends only if shrink is below 1 and smallest is above 0.
 */
#include "geometry/trialfit.h"

#include <cmath>

namespace trialfit {

void search(const Steps& steps, const std::function<double(const Turn&)>& misfit,
            const std::function<void(const Turn&)>& turn)
{
    const int axes[3][2] = {{0, 2}, {2, 1}, {1, 0}};
    for (double step = steps.first; step >= steps.smallest; step *= steps.shrink) {
        double dmin = steps.misfit;
        for (int cycle = 0; cycle < 5; ++cycle) {
            bool lowered = false;
            for (const auto& ax : axes) {
                bool found = false;
                Turn best{ax[0], ax[1], 1.0, 0.0};
                for (double sign : {1.0, -1.0})
                    for (int j = 0; j < 19; ++j) {
                        // j = 0 rates the present placement, so a chosen turn is no worse than
                        // leaving it.
                        const double ang = j * step * sign;
                        const Turn t{ax[0], ax[1], std::cos(ang), std::sin(ang)};
                        const double s = misfit(t);
                        if (s < dmin) {
                            dmin = s;
                            best = t;
                            found = true;
                        }
                    }
                if (found) {
                    lowered = true;
                    turn(best);
                }
            }
            if (!lowered)
                break;
        }
    }
}

}  // namespace trialfit
