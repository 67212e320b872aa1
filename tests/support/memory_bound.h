// Bounds on the work a test's code does, without clocks: the address space it may take (a child
// process under RLIMIT_AS), the heap it holds (glibc) and the bytes the process has read (Linux's
// /proc/self/io).
#pragma once
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <malloc.h>

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace mivo::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Runs `body` in a child process whose address space may grow by at most `headroom` bytes beyond
// what it holds at the fork, for at most `seconds`; true when the child ended with `body` true.
// An allocation past the limit fails there (an uncaught bad_alloc ends the child, failing).
inline bool RunsWithinMemory(size_t headroom, unsigned seconds, const std::function<bool()>& body) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
        const rlimit rl{limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &rl) != 0) _exit(3);
        alarm(seconds);
        try {
            _exit(body() ? 0 : 1);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
            _exit(4);
        }
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    if (WIFSIGNALED(status)) ADD_FAILURE() << "child ended by signal " << WTERMSIG(status);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts threads that wait until this object goes, until no more can be started (each thread's
// stack takes address space: under RunsWithinMemory this comes soon; stacks of ended threads are
// reused first). While it lives, starting a thread fails.
class ThreadsExhausted {
public:
    ThreadsExhausted() {
        try {
            for (int i = 0; i < 4096; ++i) {
                threads_.emplace_back([this] {
                    std::unique_lock lock(mutex_);
                    release_.wait(lock, [this] { return released_; });
                });
            }
        } catch (const std::system_error&) {
            exhausted_ = true;
        }
    }
    ~ThreadsExhausted() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        release_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    ThreadsExhausted(const ThreadsExhausted&) = delete;
    ThreadsExhausted& operator=(const ThreadsExhausted&) = delete;
    bool Exhausted() const { return exhausted_; }

private:
    std::mutex mutex_;
    std::condition_variable release_;
    bool released_ = false;
    bool exhausted_ = false;
    std::vector<std::thread> threads_;
};

// The bytes this process has read through read calls so far (files, pipes, /proc alike); nothing
// where the kernel does not count them.
inline std::optional<unsigned long long> BytesReadSoFar() {
    std::optional<unsigned long long> result;
    if (FILE* f = std::fopen("/proc/self/io", "r")) {
        unsigned long long rchar = 0;
        if (std::fscanf(f, "rchar: %llu", &rchar) == 1) result = rchar;
        std::fclose(f);
    }
    return result;
}

// The heap memory the process holds in allocations now (glibc's count; 0 where it keeps none, as
// under the address sanitizer's allocator).
inline size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace mivo::test
