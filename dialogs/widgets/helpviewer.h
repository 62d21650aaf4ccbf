#pragma once

#include <QWidget>

class QTextBrowser;
class QAction;

namespace korvane::dialogs {

// The help viewer: shows the help file (HTML) at its contents, with Back, Forward and Contents.
// A file that cannot be read is reported in the viewer's own window, naming the path.
class HelpViewer : public QWidget {
    Q_OBJECT

public:
    explicit HelpViewer(QWidget *parent = nullptr);

    // Shows the one help viewer (non-modal, deleted on close) with path opened at its contents,
    // creating it the first time and raising it afterwards. Returns it.
    static HelpViewer *showSingle(const QString &path);

    // The viewer currently open, or null.
    static HelpViewer *instance();

    // Loads path and moves to its contents. Returns false, and shows why in the window, when the
    // file cannot be read.
    bool openFile(const QString &path);

    QString path() const { return m_path; }
    bool hasFile() const { return m_loaded; }
    QTextBrowser *browser() const { return m_browser; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showContents();
    void fitLinkColour();

    QTextBrowser *m_browser = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QAction *m_home = nullptr;
    QString m_path;
    bool m_loaded = false;
};

} // namespace korvane::dialogs
