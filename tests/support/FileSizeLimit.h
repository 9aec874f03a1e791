// A limit on the size of files the test process writes, for writes cut short on purpose: a
// write past it fails (it holds for root as well) instead of raising SIGXFSZ, which is ignored
// meanwhile. Both are put back as they were when the limit ends.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace file_size_limit {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &signal_);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::sigaction(SIGXFSZ, &signal_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  /// Whether the limit holds.
  bool Set() const { return set_; }

 private:
  struct sigaction signal_ {};
  rlimit saved_{};
  bool set_ = false;
};

}  // namespace file_size_limit
