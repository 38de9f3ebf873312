// StopSignals: the three signals blocked everywhere and waited for by one
// detached thread, which also keeps the time the program has to end in order.
#include "resources/StopSignals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "resources/OutputFile.h"

namespace {

std::atomic<int> arrived{0};
std::atomic<bool> inOrder{false};
std::atomic<bool> installed{false};
// Set once by install, before the thread starts; read only by the thread.
std::string programName;
int forcedExitStatus = 1;
std::chrono::nanoseconds grace{0};

sigset_t stopSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
    return set;
}

std::string nameOf(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation ? std::string("SIG") + abbreviation : std::to_string(signal);
}

[[noreturn]] void endNow(int signal) {
    // Files half written go first; nothing new can be created from here on.
    OutputFile::removeOpenTemporariesForGood();
    const std::string line =
        programName + ": ended on " + nameOf(signal) + " before it could stop in order\n";
    const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    (void)written;
    _exit(forcedExitStatus);
}

void watch() {
    const sigset_t set = stopSet();
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    arrived.store(signal);

    // The program's own stopping points end it in order; this waits for that,
    // or for a second signal, for the grace time.
    const auto deadline = std::chrono::steady_clock::now() + grace;
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds(0)) break;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec timeout = {static_cast<time_t>(seconds.count()),
                                  static_cast<long>((left - seconds).count())};
        const int again = sigtimedwait(&set, nullptr, &timeout);
        if (again > 0) break;
        if (errno != EINTR) break;  // EAGAIN: the time is up
    }
    if (inOrder.load()) return;
    endNow(signal);
}

}  // namespace

void StopSignals::install(const char* program, int forcedStatus, double graceSeconds) {
    if (installed.exchange(true)) return;
    programName = program ? program : "";
    forcedExitStatus = forcedStatus;
    grace = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(graceSeconds));
    const sigset_t set = stopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(watch).detach();
}

bool StopSignals::requested() { return arrived.load(std::memory_order_relaxed) != 0; }

int StopSignals::signalNumber() { return arrived.load(); }

void StopSignals::finish() { inOrder.store(true); }

void StopSignals::request(int signal) { arrived.store(signal); }

void StopSignals::clear() { arrived.store(0); }
