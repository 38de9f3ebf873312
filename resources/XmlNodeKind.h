// The kinds of node in the XML document model; the values are fixed.
#pragma once

#include <cstdint>

enum class XmlNodeKind : int32_t {
    Other = 0,
    Element = 2,
    Comment = 3,
    Text = 4,
};
