/*
 * Turns a Notice into a Qt dialog chosen by its kind and runs it modally. Building is kept apart
 * from running: createDialog returns a window that has not been shown, and only present blocks, in
 * exec().
 */
#include "netfile/widgets/dialognoticepresenter.h"

#include "core/installpaths.h"
#include "netfile/widgets/newtrainingdialog.h"
#include "netfile/widgets/noticedialog.h"

#include <QMessageBox>

namespace korvane::netfile {

QString DialogNoticePresenter::installationText(const Notice &notice)
{
    // Several problems share their opening words once, each problem on a line of its own.
    const QString opening = QString::fromLatin1(core::notInstalledCompletely);
    QStringList lines;
    for (const std::string &line : notice.lines)
        lines << QString::fromStdString(line);
    // With one problem there is nothing to share, so its line stays whole; with none the text is
    // empty.
    if (lines.size() < 2)
        return lines.join(QLatin1Char('\n'));
    // Only the heading is trimmed. Lines are matched against the untrimmed opening, so its outer
    // blanks are cut along with it: for an opening "O ", the lines "O a" and "O b" become "O" with
    // "a" and "b" as bullets. A line that begins differently is kept whole.
    QString text = opening.trimmed();
    for (const QString &line : lines)
        text += QStringLiteral("\n\u2022 ") +
                (line.startsWith(opening) ? line.mid(opening.size()) : line);
    return text;
}

std::unique_ptr<QDialog> DialogNoticePresenter::createDialog(const Notice &notice, QWidget *parent)
{
    if (notice.kind == NoticeKind::NewTraining) {
        QStringList lines;
        for (const std::string &line : notice.listLines)
            lines << QString::fromStdString(line);
        return std::make_unique<NewTrainingDialog>(lines, parent);
    }
    if (notice.kind == NoticeKind::Installation) {
        auto box = std::make_unique<QMessageBox>(QMessageBox::Warning,
                                                 QString::fromStdString(notice.caption),
                                                 installationText(notice), QMessageBox::Ok, parent);
        box->setObjectName(QString::fromLatin1(noticeName(notice.kind)));
        return box;
    }
    return std::make_unique<NoticeDialog>(notice, parent);
}

void DialogNoticePresenter::present(const Notice &notice)
{
    // The unique_ptr destroys the dialog on return, which also detaches it from m_parent. The
    // result of exec() is not used, so every way of closing counts the same.
    const auto dialog = createDialog(notice, m_parent);
    dialog->exec();
}

} // namespace korvane::netfile
