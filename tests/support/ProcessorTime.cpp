/*
 * Times a piece of work by the calling thread's CPU clock and keeps the smallest duration over the
 * repeats.
 */
#include "tests/support/ProcessorTime.h"

#include <time.h>

#include <algorithm>
#include <limits>

namespace {

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

// A repeats value below 1 still runs the work once, so the result is never the starting infinity.
double leastProcessorSeconds(const std::function<void()>& work, int repeats) {
    double least = std::numeric_limits<double>::infinity();
    for (int i = 0; i < std::max(1, repeats); ++i) {
        const double start = threadSeconds();
        work();
        least = std::min(least, threadSeconds() - start);
    }
    return least;
}
