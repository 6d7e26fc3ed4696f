/*
 * Admits jobs in two lanes and runs them on a small thread pool. submit() queues a job and
 * dispatch() starts what fits, clean before suspect; a finished job reports back to this object's
 * thread, which runs its callback and dispatches again. The counters and queues have no lock, so
 * submit() must be called on that thread too.
 */
#include "verification_queue.h"

#include <QThread>
#include <algorithm>

VerificationQueue::VerificationQueue(int suspect_waiting, QObject* parent)
    : QObject(parent), suspect_waiting_max_(std::max(0, suspect_waiting)) {
    // A few threads are enough to keep logins flowing; more would only let a flood of wrong
    // passwords take every core.
    threads_ = std::clamp(QThread::idealThreadCount() / 2, 2, 4);
    // An ideal count of 8 gives 4 threads with 3 for suspects; a count of 1 gives 2 and 1.
    suspect_running_max_ = std::max(1, threads_ - 1);
    pool_.setMaxThreadCount(threads_);
}

VerificationQueue::~VerificationQueue() {
    // Results still queued for this object are dropped with it.
    pool_.waitForDone();
}

bool VerificationQueue::submit(Lane lane, std::function<void()> work, std::function<void()> done) {
    Job job{lane, std::move(work), std::move(done)};
    if (lane == Lane::Clean) {
        clean_.push_back(std::move(job));
    } else {
        // A job that can start at once is accepted even when the waiting limit is 0.
        const bool runs_now = running_ < threads_ && running_suspect_ < suspect_running_max_;
        if (!runs_now && qsizetype(suspect_.size()) >= suspect_waiting_max_) return false;
        suspect_.push_back(std::move(job));
    }
    dispatch();
    return true;
}

void VerificationQueue::dispatch() {
    while (running_ < threads_) {
        if (!clean_.empty()) {
            Job job = std::move(clean_.front());
            clean_.pop_front();
            run(std::move(job));
        } else if (!suspect_.empty() && running_suspect_ < suspect_running_max_) {
            Job job = std::move(suspect_.front());
            suspect_.pop_front();
            run(std::move(job));
        } else {
            return;
        }
    }
}

void VerificationQueue::run(Job job) {
    ++running_;
    const bool suspect = job.lane == Lane::Suspect;
    if (suspect) ++running_suspect_;
    pool_.start([this, suspect, work = std::move(job.work), done = std::move(job.done)] {
        work();
        QMetaObject::invokeMethod(
            this,
            [this, suspect, done] {
                // The slot is freed before done(), so a submit() made inside it sees current
                // counts.
                --running_;
                if (suspect) --running_suspect_;
                done();
                dispatch();
            },
            Qt::QueuedConnection);
    });
}
