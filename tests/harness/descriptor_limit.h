// The soft limit on this process's descriptors, lowered for the scope that
// holds it and put back on every way out of it, an ASSERT's early return
// included. While it holds, no descriptor numbered at or above the limit
// can be opened, and a call given more descriptors than the limit (poll)
// fails.
#pragma once

#include <sys/resource.h>

namespace harness {

class SoftDescriptorLimit {
public:
    explicit SoftDescriptorLimit(rlim_t limit)
    {
        if (getrlimit(RLIMIT_NOFILE, &saved_) != 0) {
            return;
        }
        rlimit lowered = saved_;
        lowered.rlim_cur = limit;
        lowered_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    SoftDescriptorLimit(const SoftDescriptorLimit&) = delete;
    SoftDescriptorLimit& operator=(const SoftDescriptorLimit&) = delete;
    ~SoftDescriptorLimit()
    {
        if (lowered_) {
            setrlimit(RLIMIT_NOFILE, &saved_);
        }
    }

    // Whether the limit was lowered; a test that needs it asserts this first.
    bool lowered() const { return lowered_; }

private:
    rlimit saved_{};
    bool lowered_ = false;
};

}  // namespace harness
