#pragma once

#include "installer/archivefolder.h"

#include <QDialog>
#include <optional>
#include <vector>

class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace korvane::installer {

// The earlier network files kept in the archive, newest first: the date their data end on, their
// size and when they were installed; the one chosen is installed again the same way as a
// download. Also how many earlier files are kept.
class ArchiveDialog : public QDialog {
    Q_OBJECT
public:
    ArchiveDialog(const std::vector<ArchivedFile> &files, const QString &folder, int keep,
                  QWidget *parent = nullptr);

    struct Choice {
        std::optional<ArchivedFile> file; // none: Close
        int keep = defaultArchiveKeep;    // as set in the dialog
    };
    // Shows the list modally.
    static Choice choose(const std::vector<ArchivedFile> &files, const QString &folder, int keep,
                         QWidget *parent);

    QTreeWidget *list() const { return m_list; }
    QSpinBox *keepBox() const { return m_keep; }
    QPushButton *goBackButton() const { return m_goBack; }
    std::optional<ArchivedFile> chosen() const;

private:
    std::vector<ArchivedFile> m_files;
    QTreeWidget *m_list = nullptr;
    QSpinBox *m_keep = nullptr;
    QPushButton *m_goBack = nullptr;
};

} // namespace korvane::installer
