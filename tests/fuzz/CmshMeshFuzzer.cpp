// libFuzzer target: arbitrary bytes as a CMSH mesh file.
#include "geometry/CmshMeshLoader.h"
#include "tests/fuzz/MeshFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CmshMeshLoader loader;
    fuzzMeshLoader(loader, "fuzz.cmsh", data, size);
    return 0;
}
