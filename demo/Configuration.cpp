// Configuration: reads the show's settings from the parsed "demo.xml". Each
// element may sit at any depth below the one named before it; the first match
// counts, and flags are true only for the exact text "true".
#include "demo/Configuration.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <utility>

#include "resources/XmlAttribute.h"
#include "resources/XmlDocument.h"
#include "resources/XmlNode.h"

namespace {

bool isTrue(const XmlAttribute* attribute) { return attribute && attribute->value() == "true"; }

}  // namespace

// The code is the name's index in the table: "red" is 0 and "white" is 6. Any other spelling,
// capitals included, falls through to 7.
int colourCode(const std::string& name) {
    static const char* const names[] = {"red",     "green",  "blue", "cyan",
                                        "magenta", "yellow", "white"};
    for (int code = 0; code < 7; ++code)
        if (name == names[code]) return code;
    return 7;
}

bool Configuration::fail(const std::string& what) const {
    // program_invocation_short_name is the GNU C library's base name of the running program; each
    // message is one line naming the file.
    std::fprintf(stderr, "%s: \"%s\" %s\n", program_invocation_short_name, name.c_str(),
                 what.c_str());
    return false;
}

bool Configuration::read(XmlDocument* document, const std::string& fileName) {
    name = fileName;
    // A null document is reported the same as a missing root.
    XmlNode* root = document ? document->root() : nullptr;
    if (!root) return fail("has no root element");

    XmlNode* init = root->findElement("init");
    if (!init) return fail("has no <init> element");
    XmlNode* screen = init->findElement("screen");
    if (!screen) return fail("has no <screen> element inside <init>");
    // All four attributes are checked before any is read, so the calls below never reach a missing
    // attribute.
    for (const char* attribute : {"x", "y", "fullscreen", "vsync"})
        if (!screen->findAttribute(attribute))
            return fail(std::string("has no \"") + attribute + "\" attribute on <screen>");
    width = screen->findAttribute("x")->asInt();
    height = screen->findAttribute("y")->asInt();
    // Width is checked before height, so a file where both are wrong is told only of the width.
    for (const auto& [side, value] :
         {std::pair{"width (\"x\")", width}, {"height (\"y\")", height}}) {
        if (value <= 0)
            return fail(std::string("gives a window ") + side + " that is not positive");
        if (value > maxWindowSide)
            return fail(std::string("gives a window ") + side + " larger than " +
                        std::to_string(maxWindowSide) + " pixels");
    }

    if (XmlNode* stereoElement = screen->findElement("stereo")) {
        stereo = true;
        // Without the attribute, focalLength keeps its current value (40 unless set before), and
        // that value is still checked.
        if (XmlAttribute* focal = stereoElement->findAttribute("focallength"))
            focalLength = static_cast<float>(focal->asFloat());
        // Written as !(x > 0), so a NaN fails as well.
        if (!(focalLength > 0)) return fail("gives a stereo \"focallength\" that is not above 0");
        if (!(focalLength <= maxFocalLength))
            return fail("gives a stereo \"focallength\" above " +
                        std::to_string(int(maxFocalLength)));
        if (XmlAttribute* left = stereoElement->findAttribute("left"))
            leftColour = colourCode(left->value());
        if (XmlAttribute* right = stereoElement->findAttribute("right"))
            rightColour = colourCode(right->value());
    }
    fullscreen = isTrue(screen->findAttribute("fullscreen"));
    vsync = isTrue(screen->findAttribute("vsync"));

    XmlNode* stuff = root->findElement("stuff");
    if (!stuff) return fail("has no <stuff> element");
    XmlAttribute* startAttribute = stuff->findAttribute("start");
    if (!startAttribute) return fail("has no \"start\" attribute on <stuff>");
    // The check below runs on the float value, and its negated form refuses a NaN as well as
    // anything beyond an hour either way.
    start = static_cast<float>(startAttribute->asFloat());
    // Far from zero a float clock no longer moves by a frame's time.
    if (!(std::fabs(start) <= maxStartSeconds))
        return fail("gives a \"start\" that is not a number from -" +
                    std::to_string(int(maxStartSeconds)) + " to " +
                    std::to_string(int(maxStartSeconds)));

    XmlNode* effect = stuff->findElement("effect");
    if (!effect) return fail("has no <effect> element inside <stuff>");
    for (const char* attribute : {"num", "cam"})
        if (!effect->findAttribute(attribute))
            return fail(std::string("has no \"") + attribute + "\" attribute on <effect>");
    // The messages quote the attribute's own text, so a bad "num" or "cam" shows as it was
    // written, not as the number parsed from it.
    scene = effect->findAttribute("num")->asInt();
    cameraMode = effect->findAttribute("cam")->asInt();
    // Any other scene draws nothing but the flashes, any other camera leaves
    // it unset, until the timeline's first switch: a slip of the pen, refused.
    if (scene < 0 || scene > maxScene)
        return fail("gives a scene (\"num\") of " + effect->findAttribute("num")->value() +
                    "; the scenes are 0 to " + std::to_string(maxScene));
    // Same as the scene: 0 to maxCameraMode inclusive.
    if (cameraMode < 0 || cameraMode > maxCameraMode)
        return fail("gives a camera (\"cam\") of " + effect->findAttribute("cam")->value() +
                    "; the cameras are 0 to " + std::to_string(maxCameraMode));

    // The music's rate for sync tracks, as the data builder measured it.
    XmlNode* tracks = stuff->findElement("tracks");
    // Optional: with no <tracks> element or no attribute, rowsPerMinute keeps its value (0 by
    // default), and Demo then leaves the tracks' rate alone.
    if (XmlAttribute* rate = tracks ? tracks->findAttribute("rowsPerMinute") : nullptr) {
        rowsPerMinute = rate->asFloat();
        // Negated so that a NaN fails; 1 and 60000 themselves pass.
        if (!(rowsPerMinute >= minRowsPerMinute && rowsPerMinute <= maxRowsPerMinute))
            return fail("gives a \"rowsPerMinute\" on <tracks> that is not a number from " +
                        std::to_string(int(minRowsPerMinute)) + " to " +
                        std::to_string(int(maxRowsPerMinute)));
    }
    return true;
}
