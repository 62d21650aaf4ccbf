#pragma once

#include <QCoreApplication>

namespace korvane::app {

// Ends the program with an exit status. end() remembers that it was called, so that start-up
// stops at once and main() returns before the event loop when start-up ended the program.
// Production leaves the event loop; tests override onEnd() to observe only.
class ProgramEnd {
public:
    virtual ~ProgramEnd() = default;

    void end(int status)
    {
        m_ended = true;
        m_status = status;
        onEnd(status);
    }
    bool hasEnded() const { return m_ended; }
    int status() const { return m_status; }

protected:
    virtual void onEnd(int status) { QCoreApplication::exit(status); }

private:
    bool m_ended = false;
    int m_status = 0;
};

} // namespace korvane::app
