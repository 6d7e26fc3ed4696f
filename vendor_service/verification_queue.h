#pragma once

#include <QObject>
#include <QThreadPool>
#include <deque>
#include <functional>

// The door to the password-hashing threads. Requests from addresses with recent wrong
// passwords ("suspect") may use all threads but one and wait in a short line; one that finds
// the line full is turned away at once. The others ("clean") always go first, so a flood of
// guesses from many addresses cannot make a real login wait for more than the hashes already
// running.
class VerificationQueue : public QObject {
public:
    enum class Lane { Clean, Suspect };

    static constexpr int DEFAULT_SUSPECT_WAITING = 16;

    // `suspect_waiting`: how many suspect jobs may wait; one more is turned away.
    explicit VerificationQueue(int suspect_waiting = DEFAULT_SUSPECT_WAITING,
                               QObject* parent = nullptr);
    ~VerificationQueue() override;

    // Runs `work` on a hashing thread and then `done` on this object's thread. Returns false,
    // running neither, when a suspect job finds its line full.
    bool submit(Lane lane, std::function<void()> work, std::function<void()> done);

    int threads() const { return threads_; }
    int suspect_waiting_limit() const { return suspect_waiting_max_; }

private:
    struct Job {
        Lane lane = Lane::Clean;
        std::function<void()> work;
        std::function<void()> done;
    };

    void dispatch();
    void run(Job job);

    int threads_ = 2;
    int suspect_running_max_ = 1;
    int suspect_waiting_max_ = DEFAULT_SUSPECT_WAITING;
    int running_ = 0;
    int running_suspect_ = 0;
    std::deque<Job> clean_;
    std::deque<Job> suspect_;
    QThreadPool pool_;
};
