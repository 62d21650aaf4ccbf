#pragma once

#include "app/eventpump.h"
#include "app/programend.h"
#include "netfile/noticepresenter.h"

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <vector>

// Test doubles for the program's seams: notices are recorded instead of shown, the program's end
// is recorded instead of done, and the event pump tells the test when it runs.
namespace korvane::testsupport {

class RecordingNotices : public netfile::NoticePresenter {
public:
    void present(const netfile::Notice &notice) override
    {
        shown.push_back(notice);
        if (onPresent)
            onPresent(notice);
    }
    std::vector<netfile::Notice> shown;
    std::function<void(const netfile::Notice &)> onPresent;
};

// Remembers that the program was ended, and with which status, and leaves the event loop alone.
class ObservedEnd : public app::ProgramEnd {
protected:
    void onEnd(int) override {}
};

// Counts its runs and calls onPump at each, then lets pending events run (unless letEventsRun is
// false, for tests that follow the order of steps only).
class ObservedPump : public app::EventPump {
public:
    void processPendingEvents() override
    {
        ++calls;
        if (onPump)
            onPump();
        if (letEventsRun)
            QCoreApplication::processEvents();
    }
    int calls = 0;
    std::function<void()> onPump;
    bool letEventsRun = true;
};

// What a menu text shows: the mnemonic markers dropped, "&&" shown as "&".
inline QString shownCaption(const QString &menuText)
{
    QString text;
    for (qsizetype i = 0; i < menuText.size(); ++i) {
        if (menuText[i] == QLatin1Char('&') && i + 1 < menuText.size())
            ++i;
        text += menuText[i];
    }
    return text;
}

} // namespace korvane::testsupport
