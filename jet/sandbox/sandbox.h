#pragma once

#include <initializer_list>
#include <stdexcept>

// The reader process's confinement. Once it has opened its file, the reader parses bytes that
// anyone may have crafted, with a library written for trusted files; from then on it keeps only
// the rights that work needs, so that a memory fault turned into code execution finds no way to
// the network, the user's files or other programs.
namespace korvane::jet {

class SandboxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sets PR_SET_NO_NEW_PRIVS and loads a seccomp filter that lets the calling process (every
// thread of it) read and seek fileFd, write to outputFds, manage its memory (never executable),
// close descriptors, abort and exit. Any other system call kills the process with SIGSYS: no
// socket, no open or create, no exec, no fork. Throws SandboxError when the filter cannot be
// loaded. Sanitizer builds also allow what their runtime needs to report (see sandbox.cpp).
void enterReaderSandbox(int fileFd, std::initializer_list<int> outputFds);

} // namespace korvane::jet
