#pragma once

#include "netfile/notice.h"

namespace korvane::netfile {

// Shows a notice modally: present() returns once the user has closed it. The program shows the
// notice windows; tests record what would have been shown and answer at once.
class NoticePresenter {
public:
    virtual ~NoticePresenter() = default;
    virtual void present(const Notice &notice) = 0;
};

} // namespace korvane::netfile
