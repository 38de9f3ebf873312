// libFuzzer target: arbitrary bytes as an XML mesh document.
#include "geometry/XmlMeshLoader.h"
#include "tests/fuzz/MeshFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XmlMeshLoader loader;
    fuzzMeshLoader(loader, "fuzz.msh", data, size);
    return 0;
}
