#include "instrument/widgets/signalboardwindow.h"

#include "core/formats.h"
#include "instrument/widgets/captionedgrid.h"
#include "instrument/widgets/signalboardmodel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane::instrument {

namespace {

// The longest compared path the caption shows whole.
constexpr qsizetype comparedPathChars = 60;

// The sort the user chose last, kept while the program runs.
int rememberedColumn = -1;
Qt::SortOrder rememberedOrder = Qt::AscendingOrder;

// The header would give every heading the room of a sort arrow as wide as the header is high,
// enough to push the last columns off a 1600-pixel screen; the style's sort mark needs its own
// width only.
class BoardHeader : public QHeaderView {
public:
    explicit BoardHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        const QString heading = model()->headerData(logicalIndex, orientation()).toString();
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        const int mark = style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this);
        const int width = fontMetrics().size(0, heading).width() + mark + 2 * margin;
        return {std::min(size.width(), width), size.height()};
    }
};

} // namespace

void SignalBoardWindow::resetRememberedSort()
{
    rememberedColumn = -1;
    rememberedOrder = Qt::AscendingOrder;
}

SignalBoardWindow *SignalBoardWindow::open(QMdiArea *area, std::vector<BoardRow> rows,
                                           const QDate &today, const QString &comparedWith,
                                           const QString &changes)
{
    auto *window = new SignalBoardWindow(std::move(rows), today, comparedWith, changes);
    // A title only, as the instrument windows have: another window or command replaces it.
    QMdiSubWindow *sub =
        area->addSubWindow(window, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(title());
    sub->showMaximized();
    area->setActiveSubWindow(sub);
    window->m_view->setFocus();
    return window;
}

SignalBoardWindow::SignalBoardWindow(std::vector<BoardRow> rows, const QDate &today,
                                     const QString &comparedWith, const QString &changes)
{
    setObjectName(QStringLiteral("SignalBoard"));
    setWindowTitle(title());
    m_choosePath = [this](QWidget *parent) {
        return QFileDialog::getSaveFileName(
            parent, tr("Export the Signal Board"),
            QDir(m_folder).filePath(QStringLiteral("signal-board.csv")),
            tr("CSV files (*.csv);;All files (*)"));
    };
    m_present = [this](const QString &text) {
        QMessageBox::warning(this, QStringLiteral("KORVANE"), text);
    };

    QDate newest;
    for (const BoardRow &row : rows)
        if (row.newestDate.isValid() && (!newest.isValid() || row.newestDate > newest))
            newest = row.newestDate;
    m_model = new SignalBoardModel(std::move(rows), QLocale(), this);

    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("BoardCaption"));
    QString caption = tr("Data to %1; days late counted in trading days to %2.")
                          .arg(newest.isValid() ? core::formatShortDate(newest) : tr("no date"),
                               core::formatShortDate(today));
    // A long path loses its middle (the whole of it in the tool tip), and "(was ...)" is held
    // together by a non-breaking space: the caption breaks between words, never inside those.
    if (!comparedWith.isEmpty()) {
        caption += QLatin1Char(' ') + tr("Compared with %1: a changed signal reads %2.")
                                          .arg(core::elidedPath(comparedWith, comparedPathChars),
                                               QStringLiteral("\"(was\u00A0...)\""));
        m_caption->setToolTip(tr("Compared with %1").arg(comparedWith));
    }
    m_caption->setText(caption);
    m_caption->setWordWrap(true);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("BoardGrid"));
    m_view->setHorizontalHeader(new BoardHeader(m_view));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The board's own order until the user sorts; then the sort chosen last in this run.
    m_view->horizontalHeader()->setSortIndicator(rememberedColumn, rememberedOrder);
    m_view->setSortingEnabled(true);
    connect(m_view->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [](int column, Qt::SortOrder order) {
                rememberedColumn = column;
                rememberedOrder = order;
            });
    // The Live group stays out of sight until the ledger holds a day it can judge (or a signal
    // later rewritten): empty columns would only push the board past the screen's width.
    const bool live =
        std::any_of(m_model->rows().begin(), m_model->rows().end(), [](const BoardRow &row) {
            return row.liveHitRatio.has_value() || row.rewrittenCount.value_or(0) > 0;
        });
    for (const BoardColumn column : {BoardColumn::LiveHitRatio, BoardColumn::Rewritten})
        m_view->setColumnHidden(static_cast<int>(column), !live);
    m_view->resizeColumnsToContents();
    m_view->horizontalHeader()->setStretchLastSection(true);
    connect(m_view, &QTableView::activated, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit instrumentActivated(m_model->row(index.row()).id);
    });
    connect(m_view, &QWidget::customContextMenuRequested, this, &SignalBoardWindow::showMenu);
    auto *copy = new QAction(tr("&Copy"), m_view);
    copy->setObjectName(QStringLiteral("BoardCopy"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &SignalBoardWindow::copySelection);
    m_view->addAction(copy);

    m_changes = new QPlainTextEdit(this);
    m_changes->setObjectName(QStringLiteral("BoardChanges"));
    m_changes->setReadOnly(true);
    m_changes->setPlainText(changes);
    m_changes->setVisible(!changes.isEmpty());

    auto *copyButton = new QPushButton(tr("&Copy"), this);
    copyButton->setObjectName(QStringLiteral("BoardCopyButton"));
    connect(copyButton, &QPushButton::clicked, this, &SignalBoardWindow::copySelection);
    auto *exportButton = new QPushButton(tr("&Export CSV..."), this);
    exportButton->setObjectName(QStringLiteral("BoardExportButton"));
    connect(exportButton, &QPushButton::clicked, this, &SignalBoardWindow::exportCsv);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_caption, 1);
    buttons->addWidget(copyButton);
    buttons->addWidget(exportButton);
    // The board above what changed, the line between them dragged to give either more room.
    m_split = new QSplitter(Qt::Vertical, this);
    m_split->setObjectName(QStringLiteral("BoardSplit"));
    m_split->addWidget(m_view);
    m_split->addWidget(m_changes);
    m_split->setStretchFactor(0, 3);
    m_split->setStretchFactor(1, 1);
    m_split->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_split, 1);
}

void SignalBoardWindow::setFolder(const QString &folder)
{
    m_folder = folder;
}

QString SignalBoardWindow::caption() const
{
    return m_caption->text();
}

QString SignalBoardWindow::changes() const
{
    return m_changes->toPlainText();
}

QString SignalBoardWindow::selectedText() const
{
    return selectedCellsText(m_view, m_view->currentIndex());
}

void SignalBoardWindow::copySelection() const
{
    QApplication::clipboard()->setText(selectedText());
}

QString SignalBoardWindow::csv() const
{
    return boardCsv(m_model->rows());
}

bool SignalBoardWindow::exportCsv()
{
    const QString path = m_choosePath(this);
    if (path.isEmpty())
        return false;
    const QByteArray bytes = csv().toUtf8();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        m_present(
            tr("The Signal Board could not be written to %1: %2").arg(path, out.errorString()));
        return false;
    }
    return true;
}

void SignalBoardWindow::showMenu(const QPoint &pos)
{
    QMenu menu(m_view);
    QAction *copy = menu.addAction(tr("&Copy"));
    QAction *exportAction = menu.addAction(tr("&Export CSV..."));
    QAction *chosen = menu.exec(m_view->viewport()->mapToGlobal(pos));
    if (chosen == copy)
        copySelection();
    else if (chosen == exportAction)
        exportCsv();
}

} // namespace korvane::instrument
