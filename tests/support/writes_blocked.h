// Makes every file write of this process fail (a zero file-size limit) for the object's lifetime.
#pragma once
#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>

namespace mivo::test {

// A write that would grow a file fails with EFBIG instead of raising SIGXFSZ.
class WritesBlocked {
public:
    WritesBlocked() {
        ::getrlimit(RLIMIT_FSIZE, &old_limit_);
        rlimit none = old_limit_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~WritesBlocked() {
        ::setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_handler_);
    }
    WritesBlocked(const WritesBlocked&) = delete;
    WritesBlocked& operator=(const WritesBlocked&) = delete;

private:
    rlimit old_limit_{};
    void (*old_handler_)(int) = nullptr;
};

}  // namespace mivo::test
#endif
