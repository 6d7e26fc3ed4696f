#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>

// What a running backup or restore is told from outside: where its progress goes and whether
// it should stop. The progress callback runs on the job's thread and may ask for the stop.
struct BackupControl {
    std::function<void(qint64 done, qint64 total)> progress;
    const std::atomic<bool>* cancel = nullptr;
    int pages_per_step = 256;

    bool cancelled() const { return cancel && cancel->load(); }
    void report(qint64 done, qint64 total) const {
        if (progress) progress(done, total);
    }
};
