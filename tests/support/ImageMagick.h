// Test images made by ImageMagick's convert, so that the loaders meet files
// written by a real encoder.
//
//     makeImage("-size 4x4 xc:white")                  // a 4 x 4 white PNG
//     makeImage("-size 2x2 -depth 8 rgb:rgb.raw", "PNG8:palette.png", folder.path())
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs `convert arguments output` and returns the bytes of the file it wrote;
// empty when convert fails. `output` names that file, after an optional format
// prefix such as "PNG32:" that picks the encoding. With a folder the command
// runs there, so relative input names are found there and the file stays;
// without one it runs in a temporary folder that goes away again.
std::vector<uint8_t> makeImage(const std::string& arguments,
                               const std::string& output = "image.png",
                               const std::string& folder = "");
