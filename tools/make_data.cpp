// make-data FOLDER: writes demo.xml, vorsel.zip and tulvo3.mp3 into FOLDER.
#include <cstdio>
#include <sys/stat.h>

#include "tools/DataBuilder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-data FOLDER\n");
        return 2;
    }
    mkdir(argv[1], 0755);  // an existing folder is fine
    DataBuilder builder;
    return builder.buildAll(argv[1]) ? 0 : 1;
}
