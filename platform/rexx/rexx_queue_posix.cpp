// The data-queue service of a macro run over POSIX sockets. The interpreter sends every
// queue, push, queued() and pull of a macro whose current queue is NAME@HOST:PORT to that
// address; this service answers them through the host's handlers. It listens on 127.0.0.1
// only, and acts only on connections that have selected its random token: nothing else on
// the machine can make the host write to the debugger.
#include "platform/rexx/rexx_queue_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kHeaderSize = 7;
constexpr size_t kMaxData = 0xFFFFFF; // six hexadecimal digits
// A connection that has not named the token may send nothing longer than a queue name.
constexpr size_t kMaxNameData = 256;
// Connections are few: the interpreter keeps one per run. Strangers beyond this, and those
// that have not named the token within the grace time, are dropped.
constexpr size_t kMaxConnections = 8;
constexpr auto kSelectGrace = std::chrono::seconds(5);

struct Connection {
    int fd = -1;
    std::string in;
    bool trusted = false; // has selected the token
    Clock::time_point since = Clock::now();
};

std::string hex_token() {
    unsigned char raw[16];
    size_t got = 0;
    while (got < sizeof raw) {
        ssize_t n = getrandom(raw + got, sizeof raw - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        got += size_t(n);
    }
    std::string token = "ZELVON";
    static const char digits[] = "0123456789ABCDEF";
    for (unsigned char c : raw) {
        token.push_back(digits[c >> 4]);
        token.push_back(digits[c & 15]);
    }
    return token;
}

long data_length(const char *header) {
    long n = 0;
    for (size_t i = 1; i < kHeaderSize; ++i) {
        char c = header[i];
        int v = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                       : -1;
        if (v < 0)
            return -1;
        n = n * 16 + v;
    }
    return n;
}

std::string answer(char status, size_t number, std::string_view data = {}) {
    char head[kHeaderSize + 1];
    std::snprintf(head, sizeof head, "%c%06zX", status, number > kMaxData ? kMaxData : number);
    return std::string(head, kHeaderSize) + std::string(data);
}

void close_fd(int &fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

struct RexxQueueServer::Impl {
    RexxHandlers handlers;
    std::string token, name;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::vector<Connection> connections;
    std::thread thread;

    void serve();
    void accept_one();
    // False when the connection is to be dropped.
    bool receive(Connection &c);
    bool handle(Connection &c, char letter, std::string_view data);
    void expire_strangers();
};

RexxQueueServer::RexxQueueServer(const RexxHandlers &handlers) : impl_(std::make_unique<Impl>()) {
    impl_->handlers = handlers;
}

RexxQueueServer::~RexxQueueServer() {
    stop();
}

const std::string &RexxQueueServer::queueName() const {
    return impl_->name;
}

const std::string &RexxQueueServer::token() const {
    return impl_->token;
}

bool RexxQueueServer::start() {
    Impl &s = *impl_;
    s.token = hex_token();
    if (s.token.empty())
        return false;
    s.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (s.listener < 0 || ::bind(s.listener, reinterpret_cast<sockaddr *>(&addr), len) != 0 ||
        ::listen(s.listener, 8) != 0 ||
        ::getsockname(s.listener, reinterpret_cast<sockaddr *>(&addr), &len) != 0 ||
        ::pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        stop();
        return false;
    }
    s.name = s.token + "@127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    s.thread = std::thread([&s] { s.serve(); });
    return true;
}

void RexxQueueServer::stop() {
    Impl &s = *impl_;
    if (s.thread.joinable()) {
        char c = 1;
        [[maybe_unused]] ssize_t w = ::write(s.wake[1], &c, 1);
        s.thread.join();
    }
    for (Connection &c : s.connections)
        close_fd(c.fd);
    s.connections.clear();
    close_fd(s.listener);
    close_fd(s.wake[0]);
    close_fd(s.wake[1]);
    s.name.clear();
}

void RexxQueueServer::Impl::serve() {
    for (;;) {
        std::vector<pollfd> p;
        p.push_back({wake[0], POLLIN, 0});
        p.push_back({listener, POLLIN, 0});
        for (Connection &c : connections)
            p.push_back({c.fd, POLLIN, 0});
        int rc = ::poll(p.data(), p.size(), 1000);
        if (rc < 0 && errno != EINTR)
            return;
        if (p[0].revents)
            return;
        for (size_t i = 0; i < connections.size(); ++i)
            if (p[i + 2].revents && !receive(connections[i]))
                close_fd(connections[i].fd);
        std::erase_if(connections, [](const Connection &c) { return c.fd < 0; });
        if (p[1].revents & POLLIN)
            accept_one();
        expire_strangers();
    }
}

void RexxQueueServer::Impl::accept_one() {
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    if (connections.size() >= kMaxConnections) {
        // Make room by dropping the oldest stranger; with none, the newcomer goes.
        auto stranger = std::find_if(connections.begin(), connections.end(),
                                     [](const Connection &c) { return !c.trusted; });
        if (stranger == connections.end()) {
            ::close(fd);
            return;
        }
        close_fd(stranger->fd);
        connections.erase(stranger);
    }
    Connection c;
    c.fd = fd;
    connections.push_back(std::move(c));
}

void RexxQueueServer::Impl::expire_strangers() {
    auto now = Clock::now();
    for (Connection &c : connections)
        if (!c.trusted && now - c.since > kSelectGrace)
            close_fd(c.fd);
    std::erase_if(connections, [](const Connection &c) { return c.fd < 0; });
}

bool RexxQueueServer::Impl::receive(Connection &c) {
    char buf[65536];
    ssize_t got = ::recv(c.fd, buf, sizeof buf, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return true;
    if (got <= 0)
        return false;
    c.in.append(buf, size_t(got));
    while (c.in.size() >= kHeaderSize) {
        long n = data_length(c.in.data());
        if (n < 0 || (!c.trusted && size_t(n) > kMaxNameData))
            return false;
        if (c.in.size() < kHeaderSize + size_t(n))
            return true;
        std::string data = c.in.substr(kHeaderSize, size_t(n));
        char letter = c.in[0];
        c.in.erase(0, kHeaderSize + size_t(n));
        if (!handle(c, letter, data))
            return false;
    }
    return true;
}

// Sends a whole answer; the interpreter waits for it, so a peer that does not read is dropped.
static bool send_all(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t put = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
            continue;
        }
        if (put <= 0)
            return false;
        done += size_t(put);
    }
    return true;
}

bool RexxQueueServer::Impl::handle(Connection &c, char letter, std::string_view data) {
    // Before anything else a connection must select the token's queue.
    if (!c.trusted) {
        if (letter != 'S' || data != token)
            return false;
        c.trusted = true;
        return send_all(c.fd, answer('0', 0));
    }
    switch (letter) {
    case 'S': // select a queue: only this one is served
        return send_all(c.fd, answer(data == token ? '0' : '2', 0));
    case 'G': // the current queue's name
        return send_all(c.fd, answer('0', token.size(), token));
    case 'F': // queue (first in, first out)
    case 'L': // push (last in, first out)
        if (handlers.push)
            handlers.push(data);
        return send_all(c.fd, answer('0', 0));
    case 'N': // queued(): the count travels in the length field
        return send_all(c.fd, answer('0', handlers.queued ? handlers.queued() : 0));
    case 'p': // pull: the queue is always empty, so the interpreter reads the terminal
        return send_all(c.fd, answer('1', 0));
    case 'X': // the interpreter leaves the queue, and expects no answer
        return false;
    default: // creating, deleting, time-outs: not offered
        return send_all(c.fd, answer('2', 0));
    }
}
