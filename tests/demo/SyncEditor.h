// A small sync editor for the tests, written from the protocol's bytes: it
// listens on a free port of 127.0.0.1, takes one client, greets it (or does
// not), reads what the client sends and sends the editor's commands. Every
// read waits for its bytes, up to a minute, and answers what came.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class SyncEditor {
public:
    SyncEditor();
    ~SyncEditor();
    SyncEditor(const SyncEditor&) = delete;
    SyncEditor& operator=(const SyncEditor&) = delete;

    int port() const { return listenPort; }
    // Takes the client that connects; false when none came.
    bool accept();
    // The next `count` bytes from the client, fewer when it closed or none
    // came within `waitMs` of the last.
    std::string read(size_t count, int waitMs = 60000);
    // The client's GET_TRACK request: the name asked for, "" for anything else.
    std::string readTrackRequest();
    // Whether the client has closed its end: the next read finds the end.
    bool clientClosed();
    void send(const std::vector<uint8_t>& bytes);
    void send(const std::string& bytes);
    // Closes the connection to the client.
    void drop();

    // The editor's commands as bytes.
    static std::vector<uint8_t> setKey(uint32_t track, uint32_t row, float value,
                                       uint8_t interpolation);
    static std::vector<uint8_t> deleteKey(uint32_t track, uint32_t row);
    static std::vector<uint8_t> setRow(uint32_t row);
    static std::vector<uint8_t> pause(bool hold);
    static std::vector<uint8_t> saveTracks();

private:
    int listener = -1;
    int client = -1;
    int listenPort = 0;
};
