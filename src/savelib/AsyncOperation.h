#pragma once
// The state of one asynchronous write request, as seen from the main thread. It changes only
// inside Quillvault::Pump (or Quillvault::WaitForAsyncWrites), never on the worker thread.

#include <string>

namespace savelib {

class AsyncOperation {
public:
    bool IsDone() const { return done_; }
    // Done without an error. A request that was only counted into the queue, or made before Init,
    // finishes at once and succeeds without writing anything itself.
    bool Succeeded() const { return done_ && error_.empty(); }
    const std::string& Error() const { return error_; }

    void Finish() { done_ = true; }
    void Fail(std::string error) {
        error_ = error.empty() ? "failed" : std::move(error);
        done_ = true;
    }

private:
    bool done_ = false;
    std::string error_;
};

}  // namespace savelib
