/*
 * Throttles and formats the capture's progress line. update decides from the steady clock whether
 * to print, and print derives the rate and the time left from the time since construction. end
 * closes an in-place line before the caller writes its own.
 */
#include "capture/CaptureProgress.h"

#include <unistd.h>

CaptureProgress::CaptureProgress(int totalFrames, std::FILE* stream)
    : total(totalFrames),
      stream(stream),
      terminal(isatty(fileno(stream)) != 0),
      started(Clock::now()),
      lastPrint(started) {}

double CaptureProgress::elapsedSeconds() const {
    return std::chrono::duration<double>(Clock::now() - started).count();
}

void CaptureProgress::update(int frame, double time) {
    const Clock::time_point now = Clock::now();
    const double since = std::chrono::duration<double>(now - lastPrint).count();
    const bool firstOrLast = frame == 0 || frame + 1 == total;
    // Prints at most every 0.25 s on a terminal and every 5 s elsewhere, but the first and last
    // frames always print.
    if (since < (terminal ? 0.25 : 5.0) && !firstOrLast) return;
    lastPrint = now;
    print(frame, time);
}

void CaptureProgress::print(int frame, double time) {
    const double elapsed = elapsedSeconds();
    const int done = frame + 1;
    const double rate = elapsed > 0 ? done / elapsed : 0;
    // Rounded to whole seconds: 100 of 1000 frames in 10 s is 10 fps, and 900 / 10 gives 90 s,
    // shown as "1:30 left".
    const int left = rate > 0 ? static_cast<int>((total - done) / rate + 0.5) : 0;
    // On a terminal "\r" returns to the line's start and "\033[K" clears what is left of the
    // longer old line; elsewhere each print is a line of its own.
    std::fprintf(stream, "%sframe %d/%d  demo %.2f s  %.1f fps  %d:%02d left%s",
                 terminal ? "\r" : "", done, total, time, rate, left / 60, left % 60,
                 terminal ? "\033[K" : "\n");
    std::fflush(stream);
    printedInPlace = terminal;
}

void CaptureProgress::end() {
    if (printedInPlace) std::fputc('\n', stream);
    printedInPlace = false;
}
