// The show as a client of a sync editor over TCP, in the editor's published
// protocol. The client greets with the 19 bytes "hello, synctracker!" and the
// editor answers with the 12 bytes "hello, demo!"; then every message is a
// command byte and big-endian 32-bit numbers:
//   client to editor: GET_TRACK  2, name length, name bytes (the n-th asked
//                                for is track n)
//                     SET_ROW    3, row
//   editor to client: SET_KEY    0, track, row, value (a float's bits),
//                                interpolation byte
//                     DELETE_KEY 1, track, row
//                     SET_ROW    3, row
//                     PAUSE      4, one byte (1 holds, 0 plays)
//                     SAVE_TRACKS 5
// Nothing here waits: the connection is made and read a little every frame.
// A connection refused or lost, a wrong greeting, an unknown command or a
// track the client never asked for closes it with one line on standard
// error; the caller may connect again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "demo/Track.h"

class SyncEditorLink {
public:
    static constexpr int defaultPort = 1338;

    // What the editor asked for, in the order it came.
    struct Command {
        enum Kind {
            opened,      // the greeting was answered: the tracks are asked for anew
            setKey,      // track, key
            deleteKey,   // track, key.row
            setRow,      // row
            pause,       // hold
            saveTracks,  // (nothing)
        };
        Kind kind = opened;
        int track = 0;
        TrackKey key;
        int row = 0;
        bool hold = false;
    };

    // "[HOST:]PORT", the host 127.0.0.1 when not given, the port from 1 to
    // 65535. False, with what it should have been in `error`.
    static bool readAddress(const std::string& text, std::string& host, int& port,
                            std::string& error);

    // The tracks it asks the editor for, in this order once connected.
    explicit SyncEditorLink(std::vector<std::string> trackNames);
    ~SyncEditorLink();
    SyncEditorLink(const SyncEditorLink&) = delete;
    SyncEditorLink& operator=(const SyncEditorLink&) = delete;

    // Starts connecting to the editor (closing a connection there was). A
    // failure to start is one line, and the link stays closed.
    void connect(const std::string& host, int port);
    // Moves the connection on without waiting and answers the commands the
    // editor sent since the last call.
    std::vector<Command> poll();
    // Tells the editor the show is at `row` now.
    void sendRow(int row);
    // Closes without a word.
    void close();

    bool isOpen() const { return state == State::open; }
    bool isClosed() const { return state == State::closed; }
    // "127.0.0.1:1338"
    std::string address() const;

    // Decodes whole messages from the start of `bytes` into `out`, for a
    // client that asked for `trackCount` tracks. Answers how many bytes they
    // took (a message cut short waits for the rest); stops with `problem`
    // set, to follow "the editor ... sent", at a message it cannot take.
    static size_t decode(const uint8_t* bytes, size_t size, int trackCount,
                         std::vector<Command>& out, std::string& problem);

private:
    enum class State { closed, connecting, greeting, open };

    // Closes with one line: what happened, then what the show does.
    void fail(const std::string& what);
    bool flush();
    void queue(const std::vector<uint8_t>& bytes);
    void finishConnecting();
    void readGreeting();
    void readCommands(std::vector<Command>& commands);

    std::vector<std::string> names;
    std::string host;
    int port = defaultPort;
    int socket = -1;
    State state = State::closed;
    std::vector<uint8_t> incoming;
    std::vector<uint8_t> outgoing;
};
