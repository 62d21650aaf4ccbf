#pragma once

#include "netfile/noticepresenter.h"

#include <QDialog>
#include <memory>

namespace korvane::netfile {

// Shows each notice as its window and waits until the user closes it.
class DialogNoticePresenter : public NoticePresenter {
public:
    explicit DialogNoticePresenter(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void present(const Notice &notice) override;

    // The window that shows notice (NoticeDialog, NewTrainingDialog for NewTraining, a message box
    // for Installation).
    static std::unique_ptr<QDialog> createDialog(const Notice &notice, QWidget *parent = nullptr);

    // The text of the Installation message: one line for one problem; for several, the opening
    // words once and each problem below them.
    static QString installationText(const Notice &notice);

private:
    QWidget *m_parent = nullptr;
};

} // namespace korvane::netfile
