// Ending a program on SIGINT, SIGTERM or SIGHUP at any moment, loading and
// decoding included. The three signals are blocked in every thread and taken
// by one thread of their own, so nothing runs inside a signal handler: the
// program polls requested() where it can stop in order (its main loop, the
// image decoders, between the steps of loading), and when it has not ended
// `grace` seconds after the signal (a library busy in a loop of its own), the
// signal thread removes the files being written (OutputFile's temporaries)
// and ends the process itself, with one line. A second signal ends it at once
// the same way.
//
// It sits with the loaders, the lowest floor, because they are what polls it.
#pragma once

class StopSignals {
public:
    // Call first thing in main, before any other thread exists (threads
    // inherit the blocked signals). `program` starts the line a forced end
    // writes; `forcedStatus` is that end's exit status.
    static void install(const char* program, int forcedStatus, double graceSeconds = 0.5);

    // Whether a stop signal has arrived (always false when not installed).
    static bool requested();
    // The signal that arrived, 0 for none.
    static int signalNumber();
    // The program is ending in order: the signal thread no longer ends it.
    static void finish();

    // Acts as if `signal` had arrived (for tests of the stopping points).
    static void request(int signal);
    // Forgets a request made with request().
    static void clear();
};
