// An opaque handle to a piece of loaded music. Its address is the key the
// sound system that loaded it knows it by; it plays and stops itself through
// the current sound system. The caller owns it and deletes it after the
// sound system is done with it.
#pragma once

class Music {
public:
    Music() = default;
    virtual ~Music();
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;

    // Each does nothing while no sound system is current.
    void play();
    void stop();
    void setPaused(bool paused);
    void setTime(double seconds);
};
