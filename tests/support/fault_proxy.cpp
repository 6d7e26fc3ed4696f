/*
 * One acceptor thread takes client connections and gives each accepted pair of sockets a relay
 * thread, which shuttles bytes until a peer closes, a cut fires or the link is dropped. Client
 * bytes are gathered into whole packets, logged as commands and checked against the armed cut
 * before they go on; server bytes pass through unparsed. The calling test thread steers this by
 * changing fields under mutex_, which the relays read between polls. Changes to the listener go
 * through a pipe that wakes the acceptor, since the listening socket is the acceptor's while it
 * runs.
 */
#include "fault_proxy.h"

#include "test_support.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

// The two sockets of one relayed connection. The relay thread holds it by shared_ptr and links_
// only by weak_ptr, so the descriptors close once the relay has ended and no drop_all is using
// them.
struct FaultProxy::Link {
    int client = -1;
    int server = -1;
    std::atomic<bool> closed{false};

    // Shuts the sockets down without closing them: a relay blocked in poll wakes up, while the
    // descriptor numbers stay reserved until the destructor. The exchange lets only the first of
    // several callers do the work.
    void cut() {
        if (closed.exchange(true)) return;
        ::shutdown(client, SHUT_RDWR);
        ::shutdown(server, SHUT_RDWR);
    }
    ~Link() {
        if (client >= 0) ::close(client);
        if (server >= 0) ::close(server);
    }
};

namespace {

// Sends the whole buffer however the kernel splits it, and returns false once the peer is gone.
// MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE would end
// the test process.
bool send_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Returns a connected descriptor that the caller must close, or -1.
int connect_loopback(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    // Without this, small packets could be held back to be merged, delaying each command and
    // answer.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace

// Port 0 lets the system choose; the number is then read back into port_, so a later call with
// port_ reopens the same one. On failure listen_fd_ is -1 and port_ keeps its old value.
bool FaultProxy::open_listener(quint16 port) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Lets the same port be bound again while earlier connections on it are still in TIME_WAIT.
    const int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 64) != 0) {
        ::close(listen_fd_);
        listen_fd_ = -1;
        return false;
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    return true;
}

// The listener is opened before the thread starts, so port() is valid as soon as the constructor
// returns, and the pipe exists before accept_loop polls it.
FaultProxy::FaultProxy(quint16 target_port) : target_port_(target_port) {
    if (!open_listener(0)) throw std::runtime_error("fault proxy: cannot listen");
    if (::pipe(wake_pipe_) != 0) throw std::runtime_error("fault proxy: pipe");
    acceptor_ = std::thread([this] { accept_loop(); });
}

// The order matters: the acceptor is joined first so that no new link can appear after drop_all,
// which then wakes the relays whether they are polling or stalled.
FaultProxy::~FaultProxy() {
    stopping_ = true;
    const char c = 'x';
    (void)!::write(wake_pipe_[1], &c, 1);
    acceptor_.join();
    drop_all();
    // The threads are moved out under the lock but joined without it, because a relay may need
    // mutex_ once more before it can finish.
    std::vector<std::thread> relays;
    {
        std::lock_guard lock(mutex_);
        relays.swap(relays_);
    }
    for (std::thread& t : relays)
        t.join();
    if (listen_fd_ >= 0) ::close(listen_fd_);
    ::close(wake_pipe_[0]);
    ::close(wake_pipe_[1]);
}

void FaultProxy::accept_loop() {
    while (!stopping_) {
        // A closed listener (-1) is left out by poll: only the wake pipe is watched then.
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The wake pipe is served before a waiting client. Each pass reads one byte and applies
        // the current wish, so several queued wakes just repeat a step that then changes nothing.
        if (fds[1].revents) {
            if (stopping_) return;
            char c;
            (void)!::read(wake_pipe_[0], &c, 1);
            std::lock_guard lock(mutex_);
            if (want_refusing_ && listen_fd_ >= 0) {
                ::close(listen_fd_);
                listen_fd_ = -1;
            } else if (!want_refusing_ && listen_fd_ < 0) {
                open_listener(port_);
            }
            // A port taken meanwhile is not waited for: the connects then fail as refused.
            refusing_ = want_refusing_;
            listener_changed_.notify_all();
            continue;
        }
        if (listen_fd_ < 0 || !(fds[0].revents & POLLIN)) continue;
        const int client = ::accept(listen_fd_, nullptr, nullptr);
        if (client < 0) continue;
        int greeting_error;
        QByteArray greeting_message;
        {
            // Copied so that the lock is not held while sending to the client.
            std::lock_guard lock(mutex_);
            greeting_error = greeting_error_;
            greeting_message = greeting_message_;
        }
        if (greeting_error != 0) {
            // An ERR packet (sequence 0) where the handshake would be: 0xff, the code in two
            // bytes, "#" and the SQL state, the message.
            QByteArray payload;
            payload.append(char(0xff));
            // Low byte first: 1040 is 0x0410 and goes out as 0x10, 0x04.
            payload.append(char(greeting_error & 0xff));
            payload.append(char((greeting_error >> 8) & 0xff));
            payload.append("#08004");
            payload.append(greeting_message);
            QByteArray packet;
            // The header is the payload length in three bytes, low byte first, then the sequence
            // number. A 20-byte message makes a payload of 1 + 2 + 6 + 20 = 29, so the header is
            // 1d 00 00 00.
            packet.append(char(payload.size() & 0xff));
            packet.append(char((payload.size() >> 8) & 0xff));
            packet.append(char((payload.size() >> 16) & 0xff));
            packet.append(char(0));
            packet.append(payload);
            send_all(client, packet.constData(), size_t(packet.size()));
            ::close(client);
            continue;
        }
        const int server = connect_loopback(target_port_);
        if (server < 0) {
            ::close(client);
            continue;
        }
        const int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto link = std::make_shared<Link>();
        link->client = client;
        link->server = server;
        // Link and thread are registered under one lock, so drop_all cannot run between the two.
        // The new relay waits for this lock before it handles any byte.
        std::lock_guard lock(mutex_);
        links_.push_back(link);
        relays_.emplace_back([this, link] { relay(link); });
    }
}

// Returns only after the acceptor has acted, so the caller's next connect already meets the new
// state. The wait releases mutex_, which the acceptor needs to do its part.
void FaultProxy::refuse_connections(bool refuse) {
    std::unique_lock lock(mutex_);
    want_refusing_ = refuse;
    const char c = 'r';
    (void)!::write(wake_pipe_[1], &c, 1);
    // The listener is the acceptor's: it closes or reopens it and says so.
    listener_changed_.wait(lock, [&] { return refusing_ == refuse || stopping_; });
}

// Read once per accepted connection, so links already open are unaffected; an error of 0 restores
// normal relaying.
void FaultProxy::greet_with_error(int mysql_error, const QByteArray& message) {
    std::lock_guard lock(mutex_);
    greeting_error_ = mysql_error;
    greeting_message_ = message;
}

// Arming replaces any earlier cut and also clears the follow-up, so then_cut_at_statement must be
// called after this, not before.
void FaultProxy::cut_at(int command_index, Cut how) {
    std::lock_guard lock(mutex_);
    fired_count_ = 0;
    then_prefix_.clear();
    armed_index_ = command_index;
    armed_prefix_.clear();
    armed_how_ = how;
    fired_ = false;
}

void FaultProxy::cut_after(int commands_from_now, Cut how) {
    std::lock_guard lock(mutex_);
    fired_count_ = 0;
    then_prefix_.clear();
    // next_index_ - 1 is the last command seen: with commands 0 to 4 logged, next_index_ is 5 and
    // a value of 1 arms index 5.
    armed_index_ = next_index_ - 1 + commands_from_now;
    armed_prefix_.clear();
    armed_how_ = how;
    fired_ = false;
}

void FaultProxy::cut_at_statement(const QByteArray& prefix, Cut how) {
    std::lock_guard lock(mutex_);
    fired_count_ = 0;
    then_prefix_.clear();
    armed_index_ = -1;
    armed_prefix_ = prefix.toUpper();
    armed_how_ = how;
    fired_ = false;
}

// Stays dormant until should_cut fires the current cut and moves this one into its place; fired_
// and the count are left alone.
void FaultProxy::then_cut_at_statement(const QByteArray& prefix, Cut how) {
    std::lock_guard lock(mutex_);
    then_prefix_ = prefix.toUpper();
    then_how_ = how;
}

// Leaves fired_ and fired_count_ as they are, so a test can still ask what happened.
void FaultProxy::disarm() {
    std::lock_guard lock(mutex_);
    armed_index_ = -1;
    armed_prefix_.clear();
    then_prefix_.clear();
}

void FaultProxy::drop_all() {
    std::lock_guard lock(mutex_);
    for (const auto& weak : links_)
        if (auto link = weak.lock()) link->cut();
    // Relays waiting out a stall are not in poll, so the shutdown alone would not wake them; they
    // see the closed flag after this.
    resumed_.notify_all();
}

void FaultProxy::stall() {
    std::lock_guard lock(mutex_);
    stalled_ = true;
}

void FaultProxy::resume() {
    std::lock_guard lock(mutex_);
    stalled_ = false;
    resumed_.notify_all();
}

QVector<FaultProxy::Command> FaultProxy::commands() const {
    std::lock_guard lock(mutex_);
    return log_;
}

// Numbering restarts at 0, but an armed index is kept and then refers to the new numbering.
void FaultProxy::reset_log() {
    std::lock_guard lock(mutex_);
    log_.clear();
    next_index_ = 0;
}

bool FaultProxy::should_cut(const Command& c, Cut* how) {
    // Called with mutex_ held.
    const bool by_index = armed_index_ >= 0 && c.index == armed_index_;
    // Only these two command types carry text in the log. Surrounding blanks and case are ignored,
    // so "  commit" matches an armed "COMMIT".
    const bool by_text = !armed_prefix_.isEmpty() && (c.type == 0x03 || c.type == 0x16) &&
                         c.text.trimmed().toUpper().startsWith(armed_prefix_);
    if (!by_index && !by_text) return false;
    armed_index_ = -1;
    armed_prefix_.clear();
    fired_ = true;
    ++fired_count_;
    *how = armed_how_;
    // The caller's copy of the cut kind is taken before this overwrites it. The follow-up can
    // match from the next command on, not the one that just fired.
    if (!then_prefix_.isEmpty()) {
        armed_prefix_ = then_prefix_;
        armed_how_ = then_how_;
        then_prefix_.clear();
    }
    return true;
}

// Forwards the whole client packets in `pending` (a stall or an armed cut may stop it early,
// leaving the rest in `pending`). Returns false when the link is to be cut now.
bool FaultProxy::forward_commands(Link& link, QByteArray& pending, After* after,
                                  std::chrono::steady_clock::time_point* deadline) {
    // Four bytes are the packet header; with fewer, the length cannot be read yet.
    while (pending.size() >= 4) {
        {
            std::lock_guard lock(mutex_);
            if (stalled_) return true;
        }
        const auto* p = reinterpret_cast<const uchar*>(pending.constData());
        // The length covers the payload alone: header bytes 05 00 00 mean 5, so the packet takes 9
        // bytes. An incomplete one stays in pending until more arrives.
        const int len = p[0] | (p[1] << 8) | (p[2] << 16);
        if (pending.size() < 4 + len) break;
        const QByteArray packet = pending.left(4 + len);
        pending.remove(0, 4 + len);
        Cut how = Cut::BeforeSent;
        bool cut = false;
        // The client's handshake reply follows the server's greeting and so has a non-zero
        // sequence number, which keeps it out of the count.
        if (packet[3] == 0 && len > 0) {
            Command c;
            c.type = quint8(packet[4]);
            if (c.type == 0x03 || c.type == 0x16) c.text = packet.mid(5);
            // Numbering, logging and the cut decision share one lock, so commands from parallel
            // links get distinct indices in log order. The lock ends with this block, since
            // stall() below takes the same mutex.
            std::lock_guard lock(mutex_);
            c.index = next_index_++;
            log_.append(c);
            cut = should_cut(c, &how);
        }
        // The command is already in the log here, although the server never receives it.
        if (cut && how == Cut::BeforeSent) return false;
        if (!send_all(link.server, packet.constData(), size_t(packet.size()))) return false;
        if (!cut) continue;
        if (how == Cut::Stall) {
            stall();
            return true;
        }
        // COM_QUIT, COM_STMT_SEND_LONG_DATA and COM_STMT_CLOSE get no answer.
        if (packet[4] == 0x01 || packet[4] == 0x18 || packet[4] == 0x19) return false;
        *after = how == Cut::AfterSent ? After::SwallowAnswer : After::PassAnswerThenCut;
        // Every command here gets an answer; the limit only ends a link whose server died.
        *deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::WAIT_MS);
        return true;
    }
    return true;
}

void FaultProxy::relay(std::shared_ptr<Link> link) {
    QByteArray pending; // client bytes not yet forwarded: whole packets only
    After after = After::Nothing;
    auto deadline = std::chrono::steady_clock::time_point::max();
    char buf[65536];

    while (!link->closed) {
        {
            // Stalled: leave every byte in the socket buffers until resumed or cut.
            std::unique_lock lock(mutex_);
            resumed_.wait(lock, [&] { return !stalled_ || link->closed || stopping_; });
        }
        if (link->closed) break;
        int timeout_ms = -1;
        if (after != After::Nothing) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            timeout_ms = int(left.count());
        }
        // Bounded so that a stall takes effect while the link is idle.
        constexpr int STALL_CHECK_MS = 20;
        // A pending cut also polls in short slices: with 500 ms left it waits 20 ms at a time,
        // recomputing the remainder on each pass.
        const bool cutting = timeout_ms >= 0;
        pollfd fds[2] = {{link->client, POLLIN, 0}, {link->server, POLLIN, 0}};
        const int r =
            ::poll(fds, 2, cutting ? std::min(timeout_ms, STALL_CHECK_MS) : STALL_CHECK_MS);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) break;
        if (r == 0) {
            if (cutting && timeout_ms <= STALL_CHECK_MS) break; // no answer in time: cut anyway
            // Packets held back by a stall have left the socket, so no poll event would announce
            // them; falling through gets them forwarded.
            if (cutting || pending.isEmpty()) continue;         // else: left over by a stall
        }
        {
            // A stall may have begun during the poll; checking again before recv leaves the bytes
            // unread in the socket.
            std::lock_guard lock(mutex_);
            if (stalled_) continue;
        }

        if (fds[1].revents) {
            const ssize_t n = ::recv(link->server, buf, sizeof buf, 0);
            if (n <= 0) break;
            // The answer's arrival shows that the server has handled the command, so the link
            // drops here without the client seeing it.
            if (after == After::SwallowAnswer) break;
            if (!send_all(link->client, buf, size_t(n))) break;
            if (after == After::PassAnswerThenCut) break;
        }
        // Once a cut awaits its answer, further client bytes are neither read nor forwarded.
        if (fds[0].revents && after == After::Nothing) {
            const ssize_t n = ::recv(link->client, buf, sizeof buf, 0);
            if (n <= 0) break;
            pending.append(buf, int(n));
        }
        if (after == After::Nothing && !pending.isEmpty() &&
            !forward_commands(*link, pending, &after, &deadline))
            break;
    }
    // Each way out of the loop ends here, so both peers see the connection close.
    link->cut();
}
