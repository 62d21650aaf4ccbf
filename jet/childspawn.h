#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace korvane::jet {

// A program to start under the kernel's limits: the reader process, and in the tests the
// programs that are fed damaged files.
struct SpawnRequest {
    std::vector<std::string> argv;        // argv[0]: the program's path
    std::vector<std::string> environment; // "NAME=value": all the child's environment
    std::uint64_t addressSpaceBytes = 0;  // RLIMIT_AS; 0 leaves it off (AddressSanitizer builds)
    std::uint64_t cpuSeconds = 0;         // RLIMIT_CPU, the hard limit a second later; 0: none
    int descriptor3 = -1;                 // given to the child as its descriptor 3
    bool ownProcessGroup = false;         // the child leads a group, so a kill takes its children
    std::string execFailure;              // its standard error's line when it cannot be started
};

// The started child: its id and the read ends (close-on-exec) of its output and error pipes.
struct SpawnedChild {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

// Starts the program with standard input on /dev/null, its output and errors on fresh pipes, every
// other descriptor closed and no core file. Throws std::system_error when the pipes or the process
// cannot be made (nothing is left open then). The caller reaps the child.
SpawnedChild spawnChild(SpawnRequest request);

} // namespace korvane::jet
