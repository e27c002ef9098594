#pragma once
// The worker side of Quillvault::ApplyAsync: serialises an already encrypted copy of the entries
// and writes it to its file on a thread of its own. At most one job runs at a time. Start, Poll
// and the destructor are called on the main thread; the worker touches only its own job. A build
// without threads (PD_NO_THREADS, the browser) writes on the main thread instead, at the first Poll
// after Start, so the write is one step of the next frame rather than part of the caller's.

#include "savelib/AsyncOperation.h"
#include "savelib/EntryMap.h"
#include "savelib/NrbfEntries.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace savelib {

class AsyncWriter {
public:
    struct Job {
        std::shared_ptr<AsyncOperation> operation;
        EntryMap entries;  // the entries as written, before encryption
        std::string path;
    };
    struct Completion {
        Job job;
        bool ok = false;
        std::string error;
    };

    AsyncWriter() = default;
    AsyncWriter(const AsyncWriter&) = delete;
    AsyncWriter& operator=(const AsyncWriter&) = delete;
    ~AsyncWriter();

    bool Busy() const { return job_.has_value(); }
    void Start(Job job, NrbfEntries encrypted);
    // The finished job, if the worker is done (waiting for it when `wait` is true).
    std::optional<Completion> Poll(bool wait);

private:
    std::optional<Job> job_;
    void Write();
    std::thread worker_;
    NrbfEntries pending_;  // kept for the first Poll where there is no worker
    std::mutex mutex_;
    std::condition_variable finishedCv_;
    bool finished_ = false;
    bool ok_ = false;
    std::string error_;
};

}  // namespace savelib
