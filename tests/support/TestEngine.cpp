// The tests' engine double: recording slots that reach GL only inside run.
#include "tests/support/TestEngine.h"

#include "engine/IndexBuffer.h"
#include "engine/VertexBuffer.h"
#include "tests/support/MemoryTexture.h"

namespace {

// Counts the non-null entries, because the engine's lists leave a null slot where an object
// unlisted itself.
template <typename T>
size_t live(const std::vector<T*>& list) {
    size_t count = 0;
    for (const T* entry : list) count += entry != nullptr;
    return count;
}

}  // namespace

// Builds the harness with an empty FrameBody, for an engine that is never run.
TestEngine::TestEngine() : HarnessEngine(FrameBody()) {}

// After a run the engine has released everything; an engine that never ran
// still owns its memory objects.
TestEngine::~TestEngine() { releaseAll(); }

// onDevice is true only while run is under way, so the recorded slots forward to the harness only
// then, when GL exists.
void TestEngine::run(int width, int height, bool fullscreen, const std::string& caption, bool vsync,
                     bool allowExtendedFeatures) {
    onDevice = true;
    HarnessEngine::run(width, height, fullscreen, caption, vsync, allowExtendedFeatures);
    onDevice = false;
}

// Before run, each texture is a MemoryTexture added to the textures list, so liveTextures counts
// it. Inside run, the harness makes the texture instead.
Texture* TestEngine::createTexture(bool singleLevel, const uint32_t* pixels, int width,
                                   int height) {
    if (onDevice) return HarnessEngine::createTexture(singleLevel, pixels, width, height);
    Texture* texture = new MemoryTexture(pixels, width, height);
    textures.push_back(texture);
    return texture;
}

// Every recorded slot notes its call through here. With recording false, nothing is stored, but
// the slots still forward to the device.
void TestEngine::note(RecordedCall::Op op, float a, float b, float c, float d) {
    if (recording) calls.push_back({op, a, b, c, d});
}

void TestEngine::pushMatrix() {
    note(RecordedCall::push);
    if (onDevice) HarnessEngine::pushMatrix();
}

void TestEngine::popMatrix() {
    note(RecordedCall::pop);
    if (onDevice) HarnessEngine::popMatrix();
}

void TestEngine::translate(float x, float y, float z) {
    note(RecordedCall::translate, x, y, z);
    if (onDevice) HarnessEngine::translate(x, y, z);
}

void TestEngine::rotate(float angle, float x, float y, float z) {
    note(RecordedCall::rotate, angle, x, y, z);
    if (onDevice) HarnessEngine::rotate(angle, x, y, z);
}

// Copies the three vertices, so the record keeps their values after the caller's array is gone. v
// must point at three vertices.
void TestEngine::drawTriangle(const Vertex* v) {
    note(RecordedCall::triangle);
    if (recording) triangles.push_back({v[0], v[1], v[2]});
    if (onDevice) HarnessEngine::drawTriangle(v);
}

// The current buffers are tracked even outside run, so indexed draws can be recorded without a
// device.
void TestEngine::setVertexBuffer(VertexBuffer* buffer) {
    currentVertices = buffer;
    if (onDevice) HarnessEngine::setVertexBuffer(buffer);
}

void TestEngine::setIndexBuffer(IndexBuffer* buffer) {
    currentIndices = buffer;
    if (onDevice) HarnessEngine::setIndexBuffer(buffer);
}

// Triangles come from indices firstIndex up to firstIndex + indexCount, read as 32-bit indices
// into the current vertex buffer. firstVertex and vertexCount play no part in the record. Indices
// left over that make no whole triangle are skipped: with firstIndex 0 and indexCount 7, i = 0 and
// 3 record two triangles, and i = 6 stops because 8 < 7 fails. Indexed draws add nothing to calls.
void TestEngine::drawIndexedTriangles(int firstVertex, int vertexCount, int firstIndex,
                                      int indexCount) {
    if (recording && currentVertices && currentIndices) {
        const Vertex* v = currentVertices->vertices();
        const uint32_t* index = static_cast<const uint32_t*>(currentIndices->lock());
        for (int i = firstIndex; i + 2 < firstIndex + indexCount; i += 3)
            indexedTriangles.push_back({v[index[i]], v[index[i + 1]], v[index[i + 2]]});
    }
    if (onDevice)
        HarnessEngine::drawIndexedTriangles(firstVertex, vertexCount, firstIndex, indexCount);
}

void TestEngine::setRenderState(int type, int value) {
    // The type and value are stored as floats in a and b.
    note(RecordedCall::renderState, static_cast<float>(type), static_cast<float>(value));
    if (onDevice) HarnessEngine::setRenderState(type, value);
}

// Only whether a texture was set is recorded, as 1 or 0, not which texture.
void TestEngine::setTexture(Texture* texture) {
    note(RecordedCall::setTexture, texture ? 1.0f : 0.0f);
    if (onDevice) HarnessEngine::setTexture(texture);
}

void TestEngine::setLight(Light* light, bool enable) {
    note(RecordedCall::setLight, light ? 1.0f : 0.0f, enable ? 1.0f : 0.0f);
    if (onDevice) HarnessEngine::setLight(light, enable);
}

// Leaves recording and the lists of live objects untouched.
void TestEngine::clearRecord() {
    calls.clear();
    triangles.clear();
    indexedTriangles.clear();
}

size_t TestEngine::liveVertexBuffers() const { return live(vertexBuffers); }

size_t TestEngine::liveIndexBuffers() const { return live(indexBuffers); }

size_t TestEngine::liveTextures() const { return live(textures); }

size_t TestEngine::liveLights() const { return live(lights); }
