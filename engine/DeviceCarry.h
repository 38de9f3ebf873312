// The few device settings one frame of a show hands on to the next. Every
// frame starts from the device as it was kept at the show's start
// (Engine::startFrameFrom) and then sets these again, so a frame's pixels
// depend on what it is given, never on what the frame before happened to
// leave behind.
#pragma once

struct DeviceCarry {
    // The global ambient light, once a frame has set one; until then GL's
    // own (a 0.2 grey), as the kept state has it.
    bool ambientSet = false;
    float ambient[3] = {0, 0, 0};

    bool operator==(const DeviceCarry& other) const {
        return ambientSet == other.ambientSet && ambient[0] == other.ambient[0] &&
               ambient[1] == other.ambient[1] && ambient[2] == other.ambient[2];
    }
    bool operator!=(const DeviceCarry& other) const { return !(*this == other); }
};
