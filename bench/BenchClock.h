// The clocks the whole-show benchmarks read: a POSIX clock in seconds, and the
// machine's busy and total processor time, to tell how much of it other
// programs took during a run.
#pragma once

#include <ctime>
#include <fstream>
#include <string>

inline double clockSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Busy and total jiffies of the whole machine from /proc/stat.
inline bool machineJiffies(double& busy, double& total) {
    std::ifstream in("/proc/stat");
    std::string cpu;
    double values[8] = {};
    if (!(in >> cpu) || cpu != "cpu") return false;
    for (double& v : values) in >> v;
    total = 0;
    for (double v : values) total += v;
    busy = total - values[3] - values[4];  // minus idle and iowait
    return static_cast<bool>(in);
}
