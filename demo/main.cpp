// Program entry: one Demo, configured from "demo.xml" in the working directory.
#include "demo/Demo.h"

int main() {
    Demo demo;
    if (!demo.isConfigured()) return 1;
    demo.run(demo.configuredWidth(), demo.configuredHeight(), demo.isFullscreen(), "dozivi",
             demo.isVsync(), true);
    return demo.failed() ? 1 : 0;
}
