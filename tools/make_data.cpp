// make-data FOLDER [NAME...]: writes demo.xml, vorsel.zip, tulvo3.mp3 and the
// icon dozivi.png into FOLDER, or only the ones named. The build runs it once per file, each when
// what that file is made from has changed.
#include <cstdio>
#include <sys/stat.h>

#include "tools/DataBuilder.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: make-data FOLDER [demo.xml|vorsel.zip|tulvo3.mp3|dozivi.png ...]\n");
        return 2;
    }
    mkdir(argv[1], 0755);  // an existing folder is fine
    DataBuilder builder;
    if (argc == 2) return builder.buildAll(argv[1]) ? 0 : 1;
    bool ok = true;
    for (int i = 2; i < argc; ++i) ok = builder.build(argv[1], argv[i]) && ok;
    return ok ? 0 : 1;
}
