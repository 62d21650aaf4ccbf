#pragma once

#include "netfile/notice.h"

#include <QDialog>

class QGroupBox;
class QPushButton;

namespace korvane::netfile {

class TextPanel;

// The notices Network, NetworkNew, NetworkUp and NetworkNo: a blue "Information" frame of text
// panels above an OK button. Each centres itself on the screen and restores the normal pointer
// when it loads; OK closes it. The object name is the notice's name.
class NoticeDialog : public QDialog {
    Q_OBJECT
public:
    explicit NoticeDialog(const Notice &notice, QWidget *parent = nullptr);

    QGroupBox *frame() const { return m_frame; }
    QPushButton *okButton() const { return m_ok; }
    const QList<TextPanel *> &panels() const { return m_panels; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QGroupBox *m_frame = nullptr;
    QPushButton *m_ok = nullptr;
    QList<TextPanel *> m_panels;
};

// Centres a top-level window on its screen: top = (screen height - own height) / 2, likewise left.
void centreOnScreen(QWidget *window);

} // namespace korvane::netfile
