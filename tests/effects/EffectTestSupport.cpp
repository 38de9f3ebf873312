// Shared pieces of the effect tests.
#include "tests/effects/EffectTestSupport.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "resources/FileData.h"

// Appends only while recording is true, with unused operands left at zero; every override below
// calls this before forwarding to HarnessEngine, so the record keeps the effect's call order and
// the harness still sees each call when recording is off.
void RecordingEngine::note(RecordedCall::Op op, float a, float b, float c, float d) {
    if (recording) calls.push_back({op, a, b, c, d});
}

void RecordingEngine::pushMatrix() {
    note(RecordedCall::push);
    HarnessEngine::pushMatrix();
}

void RecordingEngine::popMatrix() {
    note(RecordedCall::pop);
    HarnessEngine::popMatrix();
}

void RecordingEngine::translate(float x, float y, float z) {
    note(RecordedCall::translate, x, y, z);
    HarnessEngine::translate(x, y, z);
}

void RecordingEngine::rotate(float angle, float x, float y, float z) {
    note(RecordedCall::rotate, angle, x, y, z);
    HarnessEngine::rotate(angle, x, y, z);
}

// Reads v[0], v[1] and v[2], so v must point at three vertices; the calls entry carries no
// operands, and the geometry goes to triangles.
void RecordingEngine::drawTriangle(const Vertex* v) {
    note(RecordedCall::triangle);
    if (recording) triangles.push_back({v[0], v[1], v[2]});
    HarnessEngine::drawTriangle(v);
}

void RecordingEngine::setRenderState(int type, int value) {
    note(RecordedCall::renderState, static_cast<float>(type), static_cast<float>(value));
    HarnessEngine::setRenderState(type, value);
}

// Only whether a texture was passed is kept, as 1 or 0, not which one.
void RecordingEngine::setTexture(Texture* texture) {
    note(RecordedCall::setTexture, texture ? 1.0f : 0.0f);
    HarnessEngine::setTexture(texture);
}

// Light presence and the enable flag are stored as 1 or 0 in a and b, so a test can find a light
// switched off by b == 0.
void RecordingEngine::setLight(Light* light, bool enable) {
    note(RecordedCall::setLight, light ? 1.0f : 0.0f, enable ? 1.0f : 0.0f);
    HarnessEngine::setLight(light, enable);
}

// Empties both records but leaves the recording flag as it was.
void RecordingEngine::clearRecord() {
    calls.clear();
    triangles.clear();
}

// Counts non-null entries only, so a slot emptied to nullptr no longer counts as live.
int RecordingEngine::liveTextures() const {
    int count = 0;
    for (Texture* texture : textures) count += texture != nullptr;
    return count;
}

int RecordingEngine::liveLights() const {
    int count = 0;
    for (Light* light : lights) count += light != nullptr;
    return count;
}

// Installs itself as the current file system and remembers the previous one, which the destructor
// puts back; nested fixtures restore correctly only when destroyed in reverse order.
FixtureFileSystem::FixtureFileSystem() : previous(currentFileSystem()) {
    setCurrentFileSystem(this);
}

FixtureFileSystem::~FixtureFileSystem() { setCurrentFileSystem(previous); }

// A second add under the same name replaces the earlier bytes.
void FixtureFileSystem::add(const std::string& name, std::vector<uint8_t> bytes) {
    files[name] = std::move(bytes);
}

// An exact name wins; otherwise a name longer than four characters ending in the lower-case ".jpg"
// gets imageForAnyJpeg when that is non-empty. Anything else yields nullptr, and each hit
// allocates a new FileData.
FileData* FixtureFileSystem::read(const char* name) {
    const std::vector<uint8_t>* bytes = nullptr;
    auto it = files.find(name);
    if (it != files.end()) {
        bytes = &it->second;
    } else {
        const std::string text = name;
        const bool jpeg = text.size() > 4 && text.compare(text.size() - 4, 4, ".jpg") == 0;
        if (jpeg && !imageForAnyJpeg.empty()) bytes = &imageForAnyJpeg;
    }
    if (!bytes) return nullptr;
    return new FileData(name, bytes->data(), static_cast<uint32_t>(bytes->size()));
}

// mkstemp only reserves a unique name; convert writes to that name plus the extension, its errors
// are discarded, a non-zero exit leaves the result empty, and both files are removed either way.
std::vector<uint8_t> makeImage(const std::string& convertArguments, const std::string& extension) {
    char path[] = "/tmp/effect-fixture-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    const std::string target = std::string(path) + "." + extension;
    const std::string command = "convert " + convertArguments + " " + target + " 2>/dev/null";
    std::vector<uint8_t> bytes;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(target, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(target.c_str());
    std::remove(path);
    return bytes;
}

// Yields the path only when the file can be opened.
std::string showArchive() {
    const std::string path = std::string(DOZIVI_DATA_DIR) + "/vorsel.zip";
    std::ifstream in(path, std::ios::binary);
    return in ? path : std::string();
}

// The tolerance is inclusive: a difference exactly equal to it counts as near.
bool near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }
