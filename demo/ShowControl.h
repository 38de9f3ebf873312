// What a driver of the running show (development mode) may do to it beyond
// reading its parts: jump, hold a picture still, let it go, draw the
// backdrop again, and load a changed file again. Demo implements it; its
// driver knows only this.
#pragma once

#include <cstdint>

class ShowControl {
public:
    // The reference run's frame the next frame shows: the one a jump or a
    // held picture fixed, otherwise the run's frame at or before the time.
    virtual int64_t frameShown() const = 0;
    // Whether a jump or a held picture fixed the next frame.
    virtual bool frameFixed() const = 0;
    virtual bool isHeldStill() const = 0;
    virtual bool isPaused() const = 0;
    // The next frame drawn is the run's frame `frame`, with the music at its
    // time; a picture held still moves with it.
    virtual void reachFrame(int64_t frame) = 0;
    // Holds the picture still on that frame, the music paused.
    virtual void holdStill(int64_t frame) = 0;
    virtual void letGo() = 0;
    // The look of the capture frame changed: the backdrop is drawn again with
    // it before the next frame that shows it.
    virtual void redrawBackdrop() = 0;
    // Each file loaded again; false, with one line and nothing changed, when
    // the new one cannot be used.
    virtual bool reloadSettings() = 0;
    virtual bool reloadArchive() = 0;
    virtual bool reloadMusic() = 0;

protected:
    ~ShowControl() = default;
};
