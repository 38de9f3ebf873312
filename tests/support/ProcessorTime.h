// The processor time a piece of work takes on the calling thread, for tests
// that check how the work grows with its input (a ratio of two sizes measured
// in the same run) rather than how long it takes: other processes competing
// for the cores do not count, and the fewest seconds of a few repeats leave
// out the odd interruption.
#pragma once

#include <functional>

// The least processor time of the calling thread, in seconds, that `work`
// took over `repeats` runs.
double leastProcessorSeconds(const std::function<void()>& work, int repeats = 3);
