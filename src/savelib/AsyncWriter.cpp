#include "savelib/AsyncWriter.h"

#include "savelib/FileIo.h"
#include "savelib/NrbfWriter.h"

namespace savelib {

AsyncWriter::~AsyncWriter() {
    if (worker_.joinable()) worker_.join();
}

void AsyncWriter::Start(Job job, NrbfEntries encrypted) {
    job_ = std::move(job);
    finished_ = false;
    worker_ = std::thread([this, path = job_->path, stored = std::move(encrypted)] {
        std::string error;
        bool ok = false;
        try {
            ok = FileIo::WriteAtomic(path, NrbfWriter::WriteStringDictionary(stored), &error);
        } catch (const std::exception& e) {
            error = e.what();
        }
        std::lock_guard lock(mutex_);
        ok_ = ok;
        error_ = std::move(error);
        finished_ = true;
        finishedCv_.notify_all();
    });
}

std::optional<AsyncWriter::Completion> AsyncWriter::Poll(bool wait) {
    if (!job_) return std::nullopt;
    {
        std::unique_lock lock(mutex_);
        if (wait) {
            finishedCv_.wait(lock, [this] { return finished_; });
        } else if (!finished_) {
            return std::nullopt;
        }
    }
    worker_.join();
    Completion done{std::move(*job_), ok_, std::move(error_)};
    job_.reset();
    return done;
}

}  // namespace savelib
