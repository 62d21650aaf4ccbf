/*
 * Builds the modal window that shows what installing a downloaded network file would do, or why
 * the file cannot be installed. One constructor lays out a preview from values worked out
 * beforehand, the other a refusal with a reason; both create the m_warnings container first and
 * then fill it through addWarning. The static confirm and showRefusal put the dialog on the stack
 * and run it. The answer leaves only as the dialog's result code, and the code here touches no
 * file.
 */
#include "installer/widgets/installdialog.h"

#include "installer/archivefolder.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace korvane::installer {

namespace {

// Plain text format keeps characters such as < or & in paths and file contents from being read as
// markup, while line breaks still show. The text can be selected, so a path or a reason can be
// copied.
QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Shows only the file name and keeps the full source in the tooltip, so a long path does not widen
// the window. A 10 point font becomes a bold 12 point one.
QLabel *heading(const QString &source, QWidget *parent)
{
    auto *label = new QLabel(QFileInfo(source).fileName(), parent);
    label->setObjectName(QStringLiteral("Heading"));
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    label->setToolTip(source);
    return label;
}

} // namespace

InstallDialog::InstallDialog(const Preview &preview, const InstallTarget &target, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InstallDialog"));
    setWindowTitle(tr("Install a downloaded file"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(QString::fromStdString(preview.source), this));

    // The container and its layout must exist before the first addWarning, which parents its rows
    // to m_warnings and adds them to that layout.
    m_warnings = new QWidget(this);
    m_warnings->setObjectName(QStringLiteral("Warnings"));
    auto *warningLayout = new QVBoxLayout(m_warnings);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_warnings);
    // Only a file of the Older kind gets the critical icon; the other kinds get the ordinary
    // warning icon.
    for (const Warning &w : preview.warnings)
        addWarning(w.text, w.kind == WarningKind::Older);
    // This row is not part of preview.warnings, so the tests below ask for identical separately
    // wherever they ask whether there is a warning.
    if (preview.identical)
        addWarning(tr("This file is the installed file: there is nothing to install."), false);
    // Hidden when it holds no row, so that the layout leaves no empty strip below the heading.
    m_warnings->setVisible(!preview.warnings.empty() || preview.identical);

    auto *facts = new QFormLayout;
    // Without this some styles keep fields at their size hint; growing gives the wrapped labels
    // the width of the window.
    facts->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    facts->addRow(tr("New file:"), wrapped(factsLine(preview.incoming), this));
    if (!preview.incoming.newTraining.empty()) {
        QStringList lines;
        for (const std::string &line : preview.incoming.newTraining)
            lines << QString::fromStdString(line);
        facts->addRow(tr("Newly trained:"), wrapped(lines.join(QLatin1Char('\n')), this));
    }
    const QString installedPath = QString::fromStdString(preview.installedPath);
    // Three cases: an installed file that was read, one that is there but could not be read, and
    // none at all.
    if (preview.installed)
        facts->addRow(
            tr("Installed file:"),
            wrapped(installedPath + QLatin1Char('\n') + factsLine(*preview.installed), this));
    else if (!preview.installedProblem.isEmpty())
        facts->addRow(
            tr("Installed file:"),
            wrapped(tr("%1 cannot be read: %2").arg(installedPath, preview.installedProblem),
                    this));
    else
        facts->addRow(tr("Installed file:"), wrapped(tr("none"), this));
    QString into = QString::fromStdString(target.path);
    if (target.movedToUserData)
        into += tr("\n(your data folder: the folder of the installed file cannot be written)");
    // The archive name is built from the newest date of the installed file, so the line appears
    // only when that file could be read.
    if (preview.installed)
        into += tr("\nThe installed file is kept as %1")
                    .arg(QString::fromLatin1(archiveFolderName) + QLatin1Char('/') +
                         QString::fromStdString(archiveFileName({preview.installed->newest, 1})));
    facts->addRow(tr("Installs into:"), wrapped(into, this));
    layout->addLayout(facts);

    // Without a comparison, or with identical files, the box is left out and m_details stays null,
    // which changeDetails() hands on to its caller.
    if (preview.diff && !preview.identical) {
        auto *changes = new QGroupBox(tr("Changes against the installed file"), this);
        auto *changeLayout = new QVBoxLayout(changes);
        auto *summary = wrapped(changeSummary(*preview.diff).join(QLatin1Char('\n')), changes);
        summary->setObjectName(QStringLiteral("ChangeSummary"));
        changeLayout->addWidget(summary);
        m_details = new QPlainTextEdit(changes);
        m_details->setObjectName(QStringLiteral("ChangeDetails"));
        m_details->setReadOnly(true);
        // diffText ends each line with a line break; trimming drops the last one, which would show
        // as an empty line.
        m_details->setPlainText(instrument::diffText(*preview.diff).trimmed());
        m_details->setMinimumHeight(fontMetrics().lineSpacing() * 6);
        changeLayout->addWidget(m_details, 1);
        layout->addWidget(changes, 1);
    }

    auto *buttons = new QDialogButtonBox(this);
    m_install = buttons->addButton(tr("Install"), QDialogButtonBox::AcceptRole);
    m_install->setObjectName(QStringLiteral("Install"));
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    // Install is the one button that emits accepted, so with it disabled confirm can only return
    // false.
    m_install->setEnabled(!preview.identical);
    // With a warning, a press of Return does not install.
    const bool careful = !preview.warnings.empty() || preview.identical;
    (careful ? cancel : m_install)->setDefault(true);
    (careful ? cancel : m_install)->setFocus();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(sizeHint().expandedTo(QSize(640, 420)));
    // The list of changes scrolls: the window leaves room around it on a small screen.
    if (const QScreen *shown = parent ? parent->screen() : screen()) {
        // At most 85 percent of the usable screen: 1280 by 700 gives a limit of 1088 by 595. The
        // minimum size hint is applied last and so wins over the limit, since a smaller window
        // would cut off its contents.
        const QSize room = shown->availableGeometry().size() * 0.85;
        resize(size().boundedTo(room).expandedTo(minimumSizeHint()));
    }
}

// The refusal leaves m_install and m_details null. Its Close button has the reject role, so
// rejected is the one signal to connect.
InstallDialog::InstallDialog(const QString &source, const QString &reason, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InstallDialog"));
    setWindowTitle(tr("Install a downloaded file"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(source, this));
    m_warnings = new QWidget(this);
    m_warnings->setObjectName(QStringLiteral("Warnings"));
    auto *warningLayout = new QVBoxLayout(m_warnings);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_warnings);
    addWarning(tr("This file cannot be installed: %1.").arg(reason), true);
    layout->addWidget(wrapped(tr("Nothing was changed: the installed file is as it was."), this));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // A height of 0 leaves the height to the size hint; only the width has a lower bound.
    resize(sizeHint().expandedTo(QSize(560, 0)));
}

// Needs m_warnings with its layout in place. The object name given to the text label is what
// warningTexts searches for; the icon is a QLabel too but has no name, so it is passed over.
void InstallDialog::addWarning(const QString &text, bool severe)
{
    auto *row = new QWidget(m_warnings);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(row);
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(
        style()
            ->standardIcon(severe ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning)
            .pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    rowLayout->addWidget(icon);
    QLabel *label = wrapped(text, row);
    label->setObjectName(QStringLiteral("Warning"));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    rowLayout->addWidget(label, 1);
    m_warnings->layout()->addWidget(row);
}

QStringList InstallDialog::warningTexts() const
{
    QStringList texts;
    for (const QLabel *label : m_warnings->findChildren<QLabel *>(QStringLiteral("Warning")))
        texts << label->text();
    return texts;
}

// exec blocks until the dialog closes. Cancel, Escape and closing the window all end as Rejected,
// so only Install gives true.
bool InstallDialog::confirm(const Preview &preview, const InstallTarget &target, QWidget *parent)
{
    InstallDialog dialog(preview, target, parent);
    return dialog.exec() == QDialog::Accepted;
}

void InstallDialog::showRefusal(const QString &source, const QString &reason, QWidget *parent)
{
    InstallDialog dialog(source, reason, parent);
    dialog.exec();
}

} // namespace korvane::installer
