// libFuzzer entry for the parsers of untrusted bytes that are ours: the PNG and
// JPEG structure check and the XML document model. The first byte chooses.
#include <cstddef>
#include <cstdint>

#include "resources/FileData.h"
#include "resources/ImageHeader.h"
#include "resources/XmlDocument.h"

namespace {

// Walks the whole tree, so every link the loader set is followed once.
size_t countNodes(const XmlNode* node) {
    size_t count = 1;
    for (int i = 0; i < node->childCount(); ++i) count += countNodes(node->childAt(i));
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    if (data[0] & 1) {
        const ImageHeader header = inspectImageHeader(body, bodySize);
        if (header.verdict == ImageHeader::Complete && (header.width < 0 || header.height < 0))
            __builtin_trap();
    } else {
        FileData file("fuzz.xml", body, static_cast<uint32_t>(bodySize));
        XmlDocument* document = parseXmlDocument(&file);
        if (document->root()) countNodes(document->root());
        delete document;
    }
    return 0;
}
