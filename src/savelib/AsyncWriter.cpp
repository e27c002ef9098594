/*
 * Carries one encrypted set of entries to disk at a time. Start stores the job and launches Write,
 * which saves it and publishes the result under the mutex; Poll collects that result and frees the
 * place for the next job.
 */
#include "savelib/AsyncWriter.h"

#include "savelib/FileIo.h"
#include "savelib/NrbfWriter.h"

namespace savelib {

AsyncWriter::~AsyncWriter() {
    if (worker_.joinable()) worker_.join();
}

// Must not be called while Busy: assigning to a std::thread that is still joinable ends the
// process.
void AsyncWriter::Start(Job job, NrbfEntries encrypted) {
    job_ = std::move(job);
    finished_ = false;
    pending_ = std::move(encrypted);
#if !defined(PD_NO_THREADS)
    worker_ = std::thread([this] { Write(); });
#endif
}

void AsyncWriter::Write() {
    std::string error;
    bool ok = false;
    try {
        ok = FileIo::WriteAtomic(job_->path, NrbfWriter::WriteStringDictionary(pending_), &error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    pending_ = {};
    std::lock_guard lock(mutex_);
    ok_ = ok;
    error_ = std::move(error);
    finished_ = true;
    finishedCv_.notify_all();
}

std::optional<AsyncWriter::Completion> AsyncWriter::Poll(bool wait) {
    if (!job_) return std::nullopt;
#if defined(PD_NO_THREADS)
    if (!finished_) Write();
#endif
    {
        std::unique_lock lock(mutex_);
        if (wait) {
            finishedCv_.wait(lock, [this] { return finished_; });
        } else if (!finished_) {
            return std::nullopt;
        }
    }
    // The worker has nothing left to do once finished_ is set, so this join is short.
    if (worker_.joinable()) worker_.join();
    Completion done{std::move(*job_), ok_, std::move(error_)};
    job_.reset();
    return done;
}

}  // namespace savelib
