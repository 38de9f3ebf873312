// SyncEditorLink: a non-blocking socket moved on once a frame, a buffer of
// the bytes that have come in and one of those still to go out.
#include "demo/SyncEditorLink.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Each greeting goes on the wire without its terminating zero, hence the sizeof minus one wherever
// it is used.
const char clientGreeting[] = "hello, synctracker!";  // 19 bytes, sent
const char editorGreeting[] = "hello, demo!";         // 12 bytes, expected back

// Command bytes as the editor numbers them; the client sends only getTrack and setRow, and the
// others only arrive.
enum : uint8_t {
    setKeyCommand = 0,
    deleteKeyCommand = 1,
    getTrackCommand = 2,
    setRowCommand = 3,
    pauseCommand = 4,
    saveTracksCommand = 5,
};

// What one poll reads at most: an editor that sends without end cannot hold
// a frame up.
constexpr size_t readPerPoll = size_t(1) << 20;
// Bytes waiting to go out to an editor that does not read them.
constexpr size_t mostOutgoing = size_t(1) << 16;

// Reads four bytes, most significant first: 00 00 01 02 gives 258; putBigEndian writes them back
// the same way.
uint32_t bigEndian(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

const char* const andThen = "the show plays on with the tracks it has (C connects again)";

}  // namespace

bool SyncEditorLink::readAddress(const std::string& text, std::string& host, int& port,
                                 std::string& error) {
    const size_t colon = text.rfind(':');
    const std::string portText = colon == std::string::npos ? text : text.substr(colon + 1);
    std::string hostText = colon == std::string::npos ? "127.0.0.1" : text.substr(0, colon);
    // An IPv6 address in brackets, as in a URL: [::1]:1338.
    if (hostText.size() > 2 && hostText.front() == '[' && hostText.back() == ']')
        hostText = hostText.substr(1, hostText.size() - 2);
    long number = 0;
    // At most five digits keeps strtol far from overflow; "99999" passes this test and is refused
    // by the range check, while "080" reads as 80.
    const bool digits = !portText.empty() && portText.size() <= 5 &&
                        portText.find_first_not_of("0123456789") == std::string::npos;
    if (digits) number = std::strtol(portText.c_str(), nullptr, 10);
    if (!digits || number < 1 || number > 65535 || hostText.empty()) {
        error = "--sync takes [HOST:]PORT, the port from 1 to 65535, not \"" + text + "\"";
        return false;
    }
    host = hostText;
    port = static_cast<int>(number);
    return true;
}

SyncEditorLink::SyncEditorLink(std::vector<std::string> trackNames)
    : names(std::move(trackNames)) {}

SyncEditorLink::~SyncEditorLink() { close(); }

std::string SyncEditorLink::address() const { return host + ":" + std::to_string(port); }

// Both buffers go with the socket, so a later connect starts with no half message in either
// direction.
void SyncEditorLink::close() {
    if (socket >= 0) ::close(socket);
    socket = -1;
    state = State::closed;
    incoming.clear();
    outgoing.clear();
}

// Closes before writing, so the link is already closed when the caller sees the line.
void SyncEditorLink::fail(const std::string& what) {
    close();
    std::fprintf(stderr, "sync: %s; %s\n", what.c_str(), andThen);
}

// Host and port are stored before the lookup so that every failure line can name the address.
void SyncEditorLink::connect(const std::string& toHost, int toPort) {
    close();
    host = toHost;
    port = toPort;
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int lookup = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (lookup != 0 || !found) {
        fail("cannot find the editor's host \"" + host + "\" (" + gai_strerror(lookup) + ")");
        return;
    }
    // Only the first address found is tried; being non-blocking, connect below returns at once,
    // usually with EINPROGRESS.
    socket = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                      found->ai_protocol);
    if (socket < 0) {
        freeaddrinfo(found);
        fail(std::string("cannot make a socket for the editor (") + std::strerror(errno) + ")");
        return;
    }
    // Small messages, each wanted at once.
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const int result = ::connect(socket, found->ai_addr, found->ai_addrlen);
    // errno is kept before freeaddrinfo can change it.
    const int error = errno;
    freeaddrinfo(found);
    if (result != 0 && error != EINPROGRESS) {
        fail("cannot connect to the editor at " + address() + " (" + std::strerror(error) + ")");
        return;
    }
    state = State::connecting;
    // The greeting waits in outgoing until the connection is known to be made, since only
    // finishConnecting and later states flush.
    queue(std::vector<uint8_t>(clientGreeting, clientGreeting + sizeof clientGreeting - 1));
    // A connect that finished at once still goes through finishConnecting for its SO_ERROR check
    // and its first flush.
    if (result == 0) finishConnecting();
}

void SyncEditorLink::queue(const std::vector<uint8_t>& bytes) {
    outgoing.insert(outgoing.end(), bytes.begin(), bytes.end());
}

// Sends as much as the socket takes, and a partial send removes only the bytes sent; answers false
// once it has failed and closed the link.
bool SyncEditorLink::flush() {
    while (!outgoing.empty()) {
        // MSG_NOSIGNAL makes a write to a closed peer an error here rather than a SIGPIPE.
        const ssize_t sent = send(socket, outgoing.data(), outgoing.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            outgoing.erase(outgoing.begin(), outgoing.begin() + sent);
            continue;
        }
        // A full socket buffer is no failure: what is left stays queued for the next poll.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        fail("lost the connection to the editor at " + address() + " (" + std::strerror(errno) +
             ")");
        return false;
    }
    // Checked after sending, so only bytes the editor has not taken count: more than 64 KiB still
    // waiting closes the link.
    if (outgoing.size() > mostOutgoing) {
        fail("the editor at " + address() + " takes nothing the show sends");
        return false;
    }
    return true;
}

void SyncEditorLink::finishConnecting() {
    pollfd ready = {socket, POLLOUT, 0};
    // Zero timeout: while the socket is not yet writable the link stays connecting and the next
    // poll asks again.
    if (::poll(&ready, 1, 0) <= 0) return;
    int error = 0;
    socklen_t length = sizeof error;
    // Writable only means the attempt ended; SO_ERROR says whether it succeeded.
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) {
        fail("cannot connect to the editor at " + address() + " (" + std::strerror(error) + ")");
        return;
    }
    state = State::greeting;
    flush();
}

void SyncEditorLink::readGreeting() {
    const size_t wanted = sizeof editorGreeting - 1;
    while (incoming.size() < wanted) {
        uint8_t bytes[16];
        // Asks only for what the greeting still lacks, so commands sent right after it stay in the
        // socket for readCommands.
        const ssize_t got = recv(socket, bytes, wanted - incoming.size(), 0);
        if (got > 0) {
            incoming.insert(incoming.end(), bytes, bytes + got);
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        fail(got == 0 ? "the editor at " + address() + " closed the connection before greeting"
                      : "lost the connection to the editor at " + address() + " (" +
                            std::strerror(errno) + ")");
        return;
    }
    if (std::memcmp(incoming.data(), editorGreeting, wanted) != 0) {
        fail("the editor at " + address() + " answered the greeting with something else");
        return;
    }
    // The greeting's bytes must go before incoming holds commands, since decode reads from its
    // start.
    incoming.clear();
    state = State::open;
    // The n-th track asked for is track n to the editor.
    for (const std::string& name : names) {
        // For a 3-byte name the request is 02, 00 00 00 03, then the three name bytes; the flush
        // that ends this poll sends them.
        std::vector<uint8_t> request{getTrackCommand};
        putBigEndian(request, static_cast<uint32_t>(name.size()));
        request.insert(request.end(), name.begin(), name.end());
        queue(request);
    }
}

// A message's length follows from its command byte: 14 for setKey (1+4+4+4+1), 9 for deleteKey, 5
// for setRow, 2 for pause, 1 for saveTracks.
size_t SyncEditorLink::decode(const uint8_t* bytes, size_t size, int trackCount,
                              std::vector<Command>& out, std::string& problem) {
    size_t at = 0;
    while (at < size) {
        const uint8_t* message = bytes + at;
        const size_t left = size - at;
        size_t length = 0;
        switch (message[0]) {
        case setKeyCommand: length = 14; break;
        case deleteKeyCommand: length = 9; break;
        case setRowCommand: length = 5; break;
        case pauseCommand: length = 2; break;
        case saveTracksCommand: length = 1; break;
        default: problem = "an unknown command (" + std::to_string(message[0]) + ")"; return at;
        }
        // A message cut short is left whole for the next call, everything before it already taken.
        if (left < length) return at;
        Command command;
        switch (message[0]) {
        case setKeyCommand:
        case deleteKeyCommand: {
            const uint32_t track = bigEndian(message + 1);
            const uint32_t row = bigEndian(message + 5);
            if (track >= static_cast<uint32_t>(trackCount)) {
                problem = "a key for track " + std::to_string(track) + ", of the " +
                          std::to_string(trackCount) + " asked for";
                return at;
            }
            // A row above 0x7fffffff would not fit an int; here it ends decoding, where a setRow
            // that high is clamped instead.
            if (row > 0x7fffffffu) {
                problem = "a key on row " + std::to_string(row) + ", past the rows it can have";
                return at;
            }
            command.kind = message[0] == setKeyCommand ? Command::setKey : Command::deleteKey;
            command.track = static_cast<int>(track);
            command.key.row = static_cast<int>(row);
            if (command.kind == Command::setKey) {
                const uint32_t bits = bigEndian(message + 9);
                // The four bytes are the float's bits, copied, not converted.
                std::memcpy(&command.key.value, &bits, sizeof bits);
                if (!std::isfinite(command.key.value)) {
                    problem = "a key whose value is not a finite number";
                    return at;
                }
                const uint8_t interpolation = message[13];
                if (interpolation > 3) {
                    problem = "a key of interpolation " + std::to_string(interpolation) +
                              ", none of 0 step, 1 linear, 2 smooth, 3 ramp";
                    return at;
                }
                command.key.interpolation = static_cast<Interpolation>(interpolation);
            }
            break;
        }
        case setRowCommand: {
            const uint32_t row = bigEndian(message + 1);
            command.kind = Command::setRow;
            // Clamped rather than refused: row 0x80000000 becomes 0x7fffffff.
            command.row = row > 0x7fffffffu ? 0x7fffffff : static_cast<int>(row);
            break;
        }
        case pauseCommand:
            command.kind = Command::pause;
            command.hold = message[1] != 0;
            break;
        default: command.kind = Command::saveTracks; break;
        }
        out.push_back(command);
        at += length;
    }
    return at;
}

// Decodes after each chunk so that messages are answered even while more keep coming; one poll
// stops after 1 MiB.
void SyncEditorLink::readCommands(std::vector<Command>& commands) {
    size_t read = 0;
    while (read < readPerPoll) {
        uint8_t bytes[4096];
        const ssize_t got = recv(socket, bytes, sizeof bytes, 0);
        if (got > 0) {
            incoming.insert(incoming.end(), bytes, bytes + got);
            read += static_cast<size_t>(got);
            std::string problem;
            const size_t used = decode(incoming.data(), incoming.size(),
                                       static_cast<int>(names.size()), commands, problem);
            // Taken bytes go even when decoding stopped at a problem; the start of a cut message
            // stays for the next chunk.
            incoming.erase(incoming.begin(), incoming.begin() + static_cast<std::ptrdiff_t>(used));
            if (!problem.empty()) {
                fail("the editor at " + address() + " sent " + problem);
                return;
            }
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        fail(got == 0 ? "the editor at " + address() + " closed the connection"
                      : "lost the connection to the editor at " + address() + " (" +
                            std::strerror(errno) + ")");
        return;
    }
}

// Steps through the states in one call: a connection that completes may have its greeting read and
// its first commands taken in the same poll.
std::vector<SyncEditorLink::Command> SyncEditorLink::poll() {
    std::vector<Command> commands;
    if (state == State::connecting) finishConnecting();
    if (state == State::greeting) {
        readGreeting();
        // The opened command comes before any of the editor's, telling the caller the tracks are
        // asked for anew.
        if (state == State::open) commands.push_back(Command());
    }
    if (state == State::open) readCommands(commands);
    // Sends the greeting, track requests and rows queued since the last poll; a connecting link
    // may send nothing yet.
    if (state != State::closed && state != State::connecting) flush();
    return commands;
}

void SyncEditorLink::sendRow(int row) {
    // Rows set before the greeting is answered are dropped, not queued.
    if (state != State::open || row < 0) return;
    std::vector<uint8_t> message{setRowCommand};
    putBigEndian(message, static_cast<uint32_t>(row));
    queue(message);
    flush();
}
