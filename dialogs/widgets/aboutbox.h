#pragma once

#include <QWidget>

namespace korvane::dialogs {

// `About1`: a window of its own beside the main window (not modal, not a child of the frame, no
// title-bar buttons); its OK, Return or Escape closes and deletes it.
class AboutBox : public QWidget {
    Q_OBJECT

public:
    explicit AboutBox(const QString &fullAddress, QWidget *parent = nullptr);

    // Shows the one About box: creates it centred on the screen the first time, and raises the
    // same box while it is open. Returns it.
    static AboutBox *showSingle();

    // The box currently open, or null.
    static AboutBox *instance();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void colourLabels();
};

} // namespace korvane::dialogs
