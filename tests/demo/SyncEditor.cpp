// SyncEditor: blocking sockets, each wait bounded by poll.
#include "tests/demo/SyncEditor.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// The default wait, one minute in milliseconds, for both accepting and reading.
constexpr int waitMs = 60000;

// Appends the four bytes of value, most significant first; 1120 (0x460) gives 00 00 04 60.
void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// True only when poll reports readiness within ms. A timeout (0) and an error (-1) both give
// false. End of stream also counts as readable, so a following recv may return 0.
bool readable(int socket, int ms = waitMs) {
    pollfd ready = {socket, POLLIN, 0};
    return ::poll(&ready, 1, ms) > 0;
}

}  // namespace

// Port 0 lets the kernel pick a free loopback port, which getsockname then reads back. On any
// failure listenPort stays 0, which callers can test through port().
SyncEditor::SyncEditor() {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    listenPort = ntohs(address.sin_port);
}

SyncEditor::~SyncEditor() {
    drop();
    if (listener >= 0) close(listener);
}

bool SyncEditor::accept() {
    // Any earlier client is closed first, so only one client is held at a time.
    drop();
    if (listener < 0 || !readable(listener)) return false;
    client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    return client >= 0;
}

std::string SyncEditor::read(size_t count, int ms) {
    std::string bytes;
    // Stops at count bytes, at a wait longer than ms between chunks, or when recv returns 0
    // (closed) or fails. Each recv asks for at most 256 bytes and never more than are still
    // missing.
    while (client >= 0 && bytes.size() < count && readable(client, ms)) {
        char some[256];
        const ssize_t got = recv(client, some, std::min(sizeof some, count - bytes.size()), 0);
        if (got <= 0) break;
        bytes.append(some, size_t(got));
    }
    return bytes;
}

// Expects command byte 2, then a four-byte big-endian length, then that many name bytes. For
// example, the head 02 00 00 00 04 is followed by reading four bytes such as "SWAY"; a length over
// 256 gives "".
std::string SyncEditor::readTrackRequest() {
    const std::string head = read(5);
    if (head.size() != 5 || head[0] != 2) return "";
    const uint32_t length = uint32_t(uint8_t(head[1])) << 24 | uint32_t(uint8_t(head[2])) << 16 |
                            uint32_t(uint8_t(head[3])) << 8 | uint32_t(uint8_t(head[4]));
    if (length > 256) return "";
    return read(length);
}

bool SyncEditor::clientClosed() {
    if (client < 0 || !readable(client)) return false;
    char byte;
    // MSG_PEEK leaves the byte queued for later reads; a result of 0 means the peer closed its
    // end.
    return recv(client, &byte, 1, MSG_PEEK) == 0;
}

void SyncEditor::send(const std::vector<uint8_t>& bytes) {
    // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE.
    if (client >= 0) ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void SyncEditor::send(const std::string& bytes) {
    send(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void SyncEditor::drop() {
    if (client >= 0) close(client);
    client = -1;
}

// Fourteen bytes: command 0, then track, row and the float's IEEE bits, each big-endian, then the
// interpolation byte.
std::vector<uint8_t> SyncEditor::setKey(uint32_t track, uint32_t row, float value,
                                        uint8_t interpolation) {
    std::vector<uint8_t> bytes{0};
    putBigEndian(bytes, track);
    putBigEndian(bytes, row);
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putBigEndian(bytes, bits);
    bytes.push_back(interpolation);
    return bytes;
}

// Nine bytes: command 1, then track and row.
std::vector<uint8_t> SyncEditor::deleteKey(uint32_t track, uint32_t row) {
    std::vector<uint8_t> bytes{1};
    putBigEndian(bytes, track);
    putBigEndian(bytes, row);
    return bytes;
}

std::vector<uint8_t> SyncEditor::setRow(uint32_t row) {
    std::vector<uint8_t> bytes{3};
    putBigEndian(bytes, row);
    return bytes;
}

// Two bytes: command 4, then 1 to hold or 0 to play.
std::vector<uint8_t> SyncEditor::pause(bool hold) { return {4, uint8_t(hold ? 1 : 0)}; }

std::vector<uint8_t> SyncEditor::saveTracks() { return {5}; }
