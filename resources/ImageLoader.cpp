// ImageLoader: the structure of the bytes looked at first, then the decoder
// of their format.
#include "resources/ImageLoader.h"

#include "resources/BmpDecoder.h"
#include "resources/FileData.h"
#include "resources/Image.h"
#include "resources/ImageHeader.h"
#include "resources/JpegDecoder.h"
#include "resources/PngDecoder.h"

ImageLoader::~ImageLoader() = default;

// Decoded images are opaque whether or not the caller forces it.
Image* ImageLoader::load(const FileData* file, bool /*forceOpaque*/) {
    // The reason for a refusal is thrown away here.
    std::string problem;
    return decodeImage(file, problem);
}

Image* decodeImage(const FileData* file, std::string& problem) {
    // Cleared so that a successful decode leaves no stale text and each early return sets its own
    // reason.
    problem.clear();
    if (!file || file->size() == 0) {
        problem = "is empty";
        return nullptr;
    }
    const ImageHeader header = inspectImageHeader(file->data(), file->size());
    if (header.verdict == ImageHeader::Unknown) {
        problem = "is not a PNG, JPEG or BMP image";
        return nullptr;
    }
    // The BMP decoder checks every field itself and says which is wrong.
    if (header.verdict == ImageHeader::Broken && header.kind != ImageHeader::Bmp) {
        problem = header.kind == ImageHeader::Png ? "is cut short or has a broken chunk"
                                                  : "is cut short or has a broken segment";
        return nullptr;
    }
    // A declared side of zero, for example from a PNG IHDR or a JPEG frame header, is refused here
    // too, with the same message.
    if (header.verdict == ImageHeader::Complete &&
        (header.width <= 0 || header.height <= 0 ||
         !isAllowedImageFileSize(header.width, header.height))) {
        problem = "is too large";
        return nullptr;
    }
    Image* image = nullptr;
    switch (header.kind) {
    case ImageHeader::Png: {
        PngDecoder decoder;
        image = decoder.decode(file->data(), file->size());
        problem = decoder.problem();
        break;
    }
    case ImageHeader::Jpeg: {
        JpegDecoder decoder;
        image = decoder.decode(file->data(), file->size());
        problem = decoder.problem();
        break;
    }
    case ImageHeader::Bmp: {
        BmpDecoder decoder;
        image = decoder.decode(file->data(), file->size());
        problem = decoder.problem();
        break;
    }
    case ImageHeader::None: problem = "is not a PNG, JPEG or BMP image"; break;
    }
    // On failure the image is null, and problem holds the decoder's own reason.
    return image;
}
