#include "netfile/widgets/dialognoticepresenter.h"

#include "netfile/widgets/newtrainingdialog.h"
#include "netfile/widgets/noticedialog.h"

namespace korvane::netfile {

std::unique_ptr<QDialog> DialogNoticePresenter::createDialog(const Notice &notice, QWidget *parent)
{
    if (notice.kind == NoticeKind::NewTraining) {
        QStringList lines;
        for (const std::string &line : notice.listLines)
            lines << QString::fromStdString(line);
        return std::make_unique<NewTrainingDialog>(lines, parent);
    }
    return std::make_unique<NoticeDialog>(notice, parent);
}

void DialogNoticePresenter::present(const Notice &notice)
{
    const auto dialog = createDialog(notice, m_parent);
    dialog->exec();
}

} // namespace korvane::netfile
