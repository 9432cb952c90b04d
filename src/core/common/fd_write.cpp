/*
 * Loops write(2) until the view is drained, retrying on EINTR; fsync runs only after a clean
 * write, close always runs, and the first errno wins.
 */
#include "core/common/fd_write.h"

#include <unistd.h>

#include <cerrno>

namespace trelvo {

int WriteSyncAndClose(int fd, std::string_view data) {
  int failure = 0;
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  return failure;
}

}  // namespace trelvo
