#include "netfile/widgets/dialognoticepresenter.h"

#include "netfile/widgets/newtrainingdialog.h"
#include "netfile/widgets/noticedialog.h"

#include <QMessageBox>

namespace korvane::netfile {

std::unique_ptr<QDialog> DialogNoticePresenter::createDialog(const Notice &notice, QWidget *parent)
{
    if (notice.kind == NoticeKind::NewTraining) {
        QStringList lines;
        for (const std::string &line : notice.listLines)
            lines << QString::fromStdString(line);
        return std::make_unique<NewTrainingDialog>(lines, parent);
    }
    if (notice.kind == NoticeKind::Installation) {
        QStringList lines;
        for (const std::string &line : notice.lines)
            lines << QString::fromStdString(line);
        auto box = std::make_unique<QMessageBox>(
            QMessageBox::Warning, QString::fromStdString(notice.caption),
            lines.join(QLatin1Char('\n')), QMessageBox::Ok, parent);
        box->setObjectName(QString::fromLatin1(noticeName(notice.kind)));
        return box;
    }
    return std::make_unique<NoticeDialog>(notice, parent);
}

void DialogNoticePresenter::present(const Notice &notice)
{
    const auto dialog = createDialog(notice, m_parent);
    dialog->exec();
}

} // namespace korvane::netfile
