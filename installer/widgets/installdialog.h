#pragma once

#include "installer/installplace.h"
#include "installer/preview.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace korvane::installer {

// The preview before a new network file replaces the installed one: what the file holds, what
// changed against the installed file, the warnings, where it goes; Install or Cancel. Or, for a
// file that cannot be installed, why, with Close alone. Shows what the values say; decides
// nothing.
class InstallDialog : public QDialog {
    Q_OBJECT
public:
    InstallDialog(const Preview &preview, const InstallTarget &target, QWidget *parent = nullptr);
    // A file that cannot be installed: its name and the reason.
    InstallDialog(const QString &source, const QString &reason, QWidget *parent = nullptr);

    // Shows the preview modally; true when Install was pressed.
    static bool confirm(const Preview &preview, const InstallTarget &target, QWidget *parent);
    // Shows why source cannot be installed, modally.
    static void showRefusal(const QString &source, const QString &reason, QWidget *parent);

    // Null in the refusal.
    QPushButton *installButton() const { return m_install; }
    // The warnings as shown, one line each.
    QStringList warningTexts() const;
    // The per-instrument changes; null without a comparison.
    QPlainTextEdit *changeDetails() const { return m_details; }

private:
    void addWarning(const QString &text, bool severe);
    QWidget *m_warnings = nullptr;
    QPushButton *m_install = nullptr;
    QPlainTextEdit *m_details = nullptr;
};

} // namespace korvane::installer
