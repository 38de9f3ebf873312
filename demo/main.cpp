// Program entry: the command line, then one Demo, configured from "demo.xml"
// in the data folder found (DataFolder) and the options over it.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "demo/CommandLine.h"
#include "demo/Demo.h"
#include "resources/StopSignals.h"
#include "resources/DataFolder.h"

int main(int argc, char** argv) {
    // Ctrl-C, SIGTERM and a closed terminal end the show as Escape does, at
    // any moment, loading included.
    StopSignals::install("dozivi", 0);
    // A write that cannot be done (standard output to a closed pipe, a file
    // past the size limit) fails and is reported; it does not end the show.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    CommandLine line;
    std::string error;
    if (!line.read(std::vector<std::string>(argv + 1, argv + argc), error)) {
        std::fprintf(stderr, "dozivi: %s (dozivi --help lists the options)\n", error.c_str());
        return 1;
    }
    if (line.help) {
        std::fputs(CommandLine::usage().c_str(), stdout);
        return 0;
    }
    DataFolder data;
    if (!DataFolder::find(line.dataFolder, data, error)) {
        std::fprintf(stderr, "dozivi: %s\n", error.c_str());
        return 1;
    }
    Demo demo(data);
    if (!demo.isConfigured()) return 1;
    // No size opens the desktop's own: fullscreen without a mode switch.
    if (line.fullscreen) demo.setWindow(0, 0, true);
    if (line.windowWidth > 0) demo.setWindow(line.windowWidth, line.windowHeight, false);
    if (line.noVsync) demo.setVsync(false);
    if (line.start) demo.setStart(*line.start);
    if (line.volume) demo.setVolume(*line.volume);
    if (line.mute) demo.setMuted(true);
    demo.setLooping(line.loop);
    demo.setDevelopmentMode(line.dev);
    if (line.sync) demo.setSyncEditor(line.syncHost, line.syncPort);
    // The title says which mode runs, so nobody takes one for the other.
    demo.run(demo.configuredWidth(), demo.configuredHeight(), demo.isFullscreen(),
             line.dev ? "dozivi --dev" : "dozivi", demo.isVsync(), true);
    StopSignals::finish();
    return demo.failed() ? 1 : 0;
}
