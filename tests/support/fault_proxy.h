#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// A loopback TCP relay between the program and a MariaDB server that can cut the connection
// at a chosen client command. It understands just enough of the MySQL wire format to count
// commands: every packet the client starts with sequence number 0 (COM_QUERY, COM_PING,
// COM_STMT_PREPARE, COM_STMT_EXECUTE, ...) is one command; the handshake is not counted.
//
// It runs on its own thread with plain sockets, since the database driver blocks the
// thread that calls it.
class FaultProxy {
public:
    enum class Cut {
        BeforeSent,  // the command never reaches the server
        AfterSent,   // the server gets the command, the client never sees the answer
        AfterAnswer, // the answer's first bytes reach the client, then the link drops
        Stall,       // the server gets the command, then the whole relay stalls (see stall())
    };

    struct Command {
        int index = 0;   // counted over all connections since the last reset
        quint8 type = 0; // first payload byte (0x03 = COM_QUERY, ...)
        QByteArray text; // the statement text for COM_QUERY / COM_STMT_PREPARE
    };

    // Listens on 127.0.0.1 (an ephemeral port) and relays to target_port.
    explicit FaultProxy(quint16 target_port);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    quint16 port() const { return port_; }

    // Arms a one-shot cut at the command with the given index (see commands()).
    void cut_at(int command_index, Cut how);
    // Arms a one-shot cut at the command `commands_from_now` places after the last one seen
    // (1: the next command).
    void cut_after(int commands_from_now, Cut how);
    // Arms a one-shot cut at the next COM_QUERY or COM_STMT_PREPARE whose text starts with
    // `prefix` (case-insensitive), for example "COMMIT".
    void cut_at_statement(const QByteArray& prefix, Cut how);
    // After the armed cut has fired, arms this one (a second fault in the retry).
    void then_cut_at_statement(const QByteArray& prefix, Cut how);
    void disarm();
    bool fired() const { return fired_; }
    int fired_count() const { return fired_count_; } // since the last arming

    // Cuts every open link now (a dropped network), keeping the listener.
    void drop_all();

    // A server that stops answering without closing anything: while stalled, no byte is
    // relayed either way and new connections are accepted but get no greeting.
    void stall();
    void resume();

    // A server that cannot be reached: while refusing, nothing listens on port() and every
    // connect is refused (the port stays the relay's and is listened on again afterwards).
    void refuse_connections(bool refuse);
    // A server that turns new connections away: while set (non-zero), each new connection gets
    // this MySQL error instead of the greeting, as a server at max_connections answers 1040.
    void greet_with_error(int mysql_error, const QByteArray& message);

    // Commands seen since the last reset_log().
    QVector<Command> commands() const;
    void reset_log();

private:
    struct Link;
    enum class After { Nothing, SwallowAnswer, PassAnswerThenCut };
    void accept_loop();
    bool open_listener(quint16 port);
    bool forward_commands(Link& link, QByteArray& pending, After* after,
                          std::chrono::steady_clock::time_point* deadline);
    void relay(std::shared_ptr<Link> link);
    bool should_cut(const Command& c, Cut* how);

    quint16 target_port_;
    quint16 port_ = 0;
    int listen_fd_ = -1;
    int wake_pipe_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;

    mutable std::mutex mutex_;
    std::vector<std::thread> relays_;
    std::vector<std::weak_ptr<Link>> links_;
    QVector<Command> log_;
    int next_index_ = 0;
    int armed_index_ = -1;
    QByteArray armed_prefix_;
    Cut armed_how_ = Cut::BeforeSent;
    std::atomic<bool> fired_{false};
    std::atomic<int> fired_count_{0};
    QByteArray then_prefix_;
    Cut then_how_ = Cut::BeforeSent;
    bool stalled_ = false;
    bool want_refusing_ = false; // set by refuse_connections, carried out by the acceptor
    bool refusing_ = false;
    std::condition_variable listener_changed_;
    int greeting_error_ = 0;
    QByteArray greeting_message_;
    std::condition_variable resumed_;
};
