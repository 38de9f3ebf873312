// The clocks the whole-show benchmarks read: a POSIX clock in seconds, the
// moment the process started, and the machine's busy and total processor
// time, to tell how much of it other programs took during a run; and the
// median the figures are given as.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// Seconds since boot at which this process started (100 Hz resolution).
inline double processStartSeconds() {
    std::ifstream in("/proc/self/stat");
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    // Field 22 (starttime); the state is field 3, the first after the name.
    for (int i = 3; i <= 22 && (fields >> field); ++i) {
    }
    return std::atof(field.c_str()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The middle value; of an even count, the mean of the middle two.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}
