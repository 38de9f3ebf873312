// TweakOverlay: the command line's key handling with its repeat blocks, the
// bar drawn over the finished frame, and the variables document it edits.
#include "overlay/TweakOverlay.h"

#include <cstdio>
#include <cstring>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "overlay/Font.h"
#include "overlay/FontImage.h"
#include "resources/FileData.h"
#include "resources/Image.h"
#include "resources/XmlAttribute.h"
#include "resources/XmlDocument.h"
#include "resources/XmlNode.h"

namespace {

// A handled key is ignored until this many seconds have passed, so a key the
// engine reports in every frame while held acts five times a second.
constexpr float repeatSeconds = 0.2f;

constexpr int barHeight = 32;
constexpr int barAlpha = 176;  // black at 176/255 leaves 31% of the picture

// Appends a new element and links it into the tree the way the XML loader
// links parsed elements: its parent, and the previous last child's next.
XmlNode* appendElement(XmlNode* parent, const std::string& name) {
    XmlNode* child = parent->createChild(name);
    child->setParent(parent);
    if (XmlNode* previous = parent->childAt(parent->childCount() - 2)) previous->setNext(child);
    return child;
}

bool inCharset(char c) {
    return c != 0 && std::memchr(overlayCharset, c, overlayCharsetLength) != nullptr;
}

}  // namespace

char characterOfAction(int action) {
    switch (action) {
    case ActionCode::backspace: return 8;
    case ActionCode::tab: return 9;
    case ActionCode::returnKey: return 13;
    case ActionCode::escape: return 27;
    case ActionCode::space: return ' ';
    case ActionCode::deleteKey: return 127;
    default: break;
    }
    if (action >= ActionCode::digit0 && action <= ActionCode::digit9)
        return static_cast<char>('0' + action - ActionCode::digit0);
    if (action >= ActionCode::letterA && action <= ActionCode::letterZ)
        return static_cast<char>('a' + action - ActionCode::letterA);
    return 0;
}

TweakOverlay::TweakOverlay(XmlDocument* variables) : variables(variables) {}

// The engine calls shutdown before releaseAll destroys the remaining textures;
// deleting the font here could free its glyph textures a second time.
TweakOverlay::~TweakOverlay() = default;

void TweakOverlay::start() {
    shutdown();  // a second start builds afresh

    const FileData file(fontImageName, fontImagePng, fontImagePngSize);
    if (Image* image = loadImage(&file, true)) {
        font = buildGlyphGridFont(image, overlayCharset, fontCellWidth, fontCellHeight);
        delete image;
    }
    if (!font) std::fprintf(stderr, "overlay: cannot decode the embedded \"%s\"\n", fontImageName);

    background = createTexture(false, nullptr, 1, 1);
    if (background) background->setAlpha(barAlpha, false);

    active = false;
    clock = 0;
    command.clear();
    repeatBlocks.clear();
}

void TweakOverlay::shutdown() {
    delete font;
    font = nullptr;
    delete background;
    background = nullptr;
}

std::string TweakOverlay::displayedText() const {
    // Shown while the integer part of clock x 2 is odd: half a second on, half off.
    const long long halfSeconds = static_cast<long long>(clock * 2.0f);
    return halfSeconds % 2 != 0 ? command + "#" : command;
}

void TweakOverlay::update(float dt) {
    clock += dt;
    if (!active || !background) return;
    Engine* engine = currentEngine();
    if (!engine) return;

    const int width = engine->getWidth();
    const int height = engine->getHeight();
    // The application gets its render states and texture stage back, so the
    // overlay never changes how its next frame draws. Blending is a stage-0
    // state; at a higher stage the same setting would pick a combine mode.
    const int stage = engine->getTextureStage();
    engine->pushRenderStates();
    engine->setTextureStage(0);
    // Binding re-applies the blend and texture settings made since the last
    // bind. Do it here, at stage 0: the rectangle drawing below unbinds stage
    // 1 first, and a "blending off" still waiting there would switch it off
    // for the bar.
    engine->setTexture(nullptr);
    engine->setRenderState(RenderState::fill, RenderState::fillSolid);
    engine->setRenderState(RenderState::blend, RenderState::blendAlpha);

    background->drawRect(0, height - barHeight, width, height, 0, 0, 1, 1);
    if (font) {
        // A line wider than the window shows its end, where the typing is.
        std::string text = displayedText();
        const size_t fits = static_cast<size_t>(width > 0 ? width / fontCellWidth : 0);
        if (text.size() > fits) text.erase(0, text.size() - fits);
        font->drawText(0, height - barHeight, text);
    }

    engine->popRenderStates();
    engine->setTextureStage(stage);
}

bool TweakOverlay::blockedByRepeat(int action) {
    bool blocked = false;
    for (size_t i = 0; i < repeatBlocks.size();) {
        if (repeatBlocks[i].action != action) {
            ++i;
        } else if (repeatBlocks[i].expiry <= clock) {
            repeatBlocks.erase(repeatBlocks.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            blocked = true;
            ++i;
        }
    }
    return blocked;
}

void TweakOverlay::onKey(int action) {
    if (blockedByRepeat(action)) return;
    if (action == ActionCode::tab)
        active = !active;
    else if (active)
        typeKey(action);
    // Keys handled while inactive block too: the application already acted on them.
    repeatBlocks.push_back({action, clock + repeatSeconds});
}

void TweakOverlay::onPress(int action) {
    if (action == ActionCode::tab)
        active = !active;
    else if (active && action == ActionCode::escape)
        active = false;
    else if (active)
        typeKey(action);
}

void TweakOverlay::typeKey(int action) {
    if (action == ActionCode::backspace) {
        if (!command.empty()) command.pop_back();
        return;
    }
    if (action == ActionCode::returnKey) {
        const size_t space = command.find(' ');
        if (space == std::string::npos) {
            if (commandHandler && !command.empty() && commandHandler(command)) command.clear();
            return;
        }
        setVariable(command.substr(0, space), command.substr(space + 1));
        command.clear();
        return;
    }
    char c = characterOfAction(action);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (inCharset(c)) command += c;
}

XmlNode* TweakOverlay::variablesElement() {
    XmlNode* root = variables ? variables->root() : nullptr;
    if (!root) return nullptr;
    if (root->name() == "variables") return root;
    if (XmlNode* list = root->findElement("variables")) return list;
    return appendElement(root, "variables");
}

void TweakOverlay::setVariable(const std::string& name, const std::string& value) {
    // An element needs a name: a command that starts with a space sets nothing.
    if (name.empty()) return;
    XmlNode* list = variablesElement();
    if (!list) return;
    XmlNode* element = list->findElement(name);
    if (!element) element = appendElement(list, name);
    if (XmlAttribute* attribute = element->findAttribute("value"))
        attribute->setValue(value);
    else
        element->addAttribute(new XmlAttribute("value", value));
}
