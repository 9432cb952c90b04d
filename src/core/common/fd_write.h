// Writing a whole buffer to an open file descriptor, for the files that are
// written with open(2) to control their mode and flushing.
#pragma once

#include <string_view>

namespace trelvo {

// Writes all of data to fd (again after an interruption), then flushes it to
// the disk and closes fd, whatever happened. 0 when all of it went well, else
// the errno of the first failure.
int WriteSyncAndClose(int fd, std::string_view data);

}  // namespace trelvo
