/*
 * Lists the earlier network files that are kept, lets the user pick one to go back to and sets how
 * many to keep. choose() runs the dialog and hands both answers to its caller; nothing is restored
 * or removed here. The rows of the list stand in the same order as m_files, and chosen() depends
 * on that to turn the current row back into a file.
 */
#include "installer/widgets/archivedialog.h"

#include "core/formats.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane::installer {

ArchiveDialog::ArchiveDialog(const std::vector<ArchivedFile> &files, const QString &folder,
                             int keep, QWidget *parent)
    : QDialog(parent), m_files(files)
{
    setObjectName(QStringLiteral("ArchiveDialog"));
    setWindowTitle(tr("Go back to an earlier file"));
    auto *layout = new QVBoxLayout(this);
    // The folder as a user writes it: no separator before the sentence goes on.
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(folder));
    auto *intro =
        new QLabel(files.empty() ? tr("No earlier network file is kept in %1 yet.").arg(shown)
                                 : tr("Earlier network files kept in %1:").arg(shown),
                   this);
    intro->setObjectName(QStringLiteral("Intro"));
    intro->setWordWrap(true);
    // Plain text keeps characters such as < in a folder name from being read as markup.
    intro->setTextFormat(Qt::PlainText);
    layout->addWidget(intro);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ArchiveList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({tr("Data to"), tr("Size"), tr("Installed"), tr("File")});
    const QLocale locale;
    // Rows are added in the order of files and the list is not sortable; turning sorting on would
    // make chosen() return the wrong file.
    for (const ArchivedFile &f : files) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, f.name.newest.isValid() ? core::formatShortDate(f.name.newest, locale)
                                                 : tr("unknown"));
        // A MB is a million bytes here: 974,848 bytes show as 1.0 MB.
        item->setText(1,
                      tr("%1 MB").arg(locale.toString(static_cast<double>(f.size) / 1e6, 'f', 1)));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, locale.toString(f.installed.toLocalTime(), QLocale::ShortFormat));
        item->setText(3, QString::fromStdString(archiveFileName(f.name)));
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (!files.empty())
        m_list->setCurrentItem(m_list->topLevelItem(0));
    layout->addWidget(m_list, 1);

    auto *keepRow = new QHBoxLayout;
    auto *keepLabel = new QLabel(tr("Keep the newest"), this);
    m_keep = new QSpinBox(this);
    m_keep->setObjectName(QStringLiteral("Keep"));
    // The range comes before the value, because a spin box clamps to its current range, 0 to 99 by
    // default: a keep of 200 set first would become 99. A keep of 0 shows as 1.
    m_keep->setRange(1, 1000);
    m_keep->setValue(keep);
    keepLabel->setBuddy(m_keep);
    keepRow->addWidget(keepLabel);
    keepRow->addWidget(m_keep);
    keepRow->addWidget(new QLabel(tr("earlier files (each is tens of MB)"), this));
    keepRow->addStretch(1);
    layout->addLayout(keepRow);

    auto *buttons = new QDialogButtonBox(this);
    m_goBack = buttons->addButton(tr("Go back to this file..."), QDialogButtonBox::AcceptRole);
    m_goBack->setObjectName(QStringLiteral("GoBack"));
    buttons->addButton(QDialogButtonBox::Close);
    // The first row was made current before the signal below was connected, so the button's
    // starting state has to be set by hand.
    m_goBack->setEnabled(!files.empty());
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { m_goBack->setEnabled(current != nullptr); });
    // Activating a row, by double click or Enter depending on the platform, accepts the dialog
    // just as the button does.
    connect(m_list, &QTreeWidget::itemActivated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(sizeHint().expandedTo(QSize(560, 320)));
}

// With no current item the index is -1, which gives no file; the upper bound guards the lookup in
// m_files.
std::optional<ArchivedFile> ArchiveDialog::chosen() const
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0 || static_cast<std::size_t>(row) >= m_files.size())
        return std::nullopt;
    return m_files[static_cast<std::size_t>(row)];
}

// A file comes back only if the dialog was accepted, but the number to keep is returned after
// Close as well, so callers must not take a changed number as a wish to go back.
ArchiveDialog::Choice ArchiveDialog::choose(const std::vector<ArchivedFile> &files,
                                            const QString &folder, int keep, QWidget *parent)
{
    ArchiveDialog dialog(files, folder, keep, parent);
    Choice choice;
    if (dialog.exec() == QDialog::Accepted)
        choice.file = dialog.chosen();
    choice.keep = dialog.keepBox()->value();
    return choice;
}

} // namespace korvane::installer
