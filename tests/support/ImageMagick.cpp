// The one place the tests run ImageMagick to make an image.
#include "tests/support/ImageMagick.h"

#include <cstdlib>
#include <memory>

#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"

std::vector<uint8_t> makeImage(const std::string& arguments, const std::string& output,
                               const std::string& folder) {
    std::unique_ptr<TemporaryFolder> scratch;
    if (folder.empty()) scratch = std::make_unique<TemporaryFolder>();
    const std::string where = scratch ? scratch->path() : folder;
    if (where.empty()) return {};
    // Without the date chunks ImageMagick writes into a PNG, the same
    // arguments give the same bytes on every run.
    const std::string command = "cd '" + where + "' && convert " + arguments +
                                " -define png:exclude-chunk=date,time '" + output + "'";
    if (std::system(command.c_str()) != 0) return {};
    const size_t prefix = output.rfind(':');
    return readFileBytes(where + "/" + output.substr(prefix == std::string::npos ? 0 : prefix + 1));
}
