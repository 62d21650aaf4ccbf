#include "instrument/widgets/captionedgrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace korvane::instrument {

QString selectedCellsText(const QTableView *view, const QModelIndex &fallback)
{
    QModelIndexList cells = view->selectionModel()->selectedIndexes();
    if (cells.isEmpty() && fallback.isValid())
        cells.append(fallback);
    std::sort(cells.begin(), cells.end());
    QString text;
    int row = -1;
    for (const QModelIndex &cell : cells) {
        if (row >= 0)
            text += cell.row() == row ? QLatin1Char('\t') : QLatin1Char('\n');
        row = cell.row();
        text += cell.data().toString();
    }
    return text;
}

CaptionedGrid::CaptionedGrid(QWidget *parent)
    : QFrame(parent), m_caption(new QLabel(this)), m_view(new QTableView(this))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // Its own text colours: a frame around the grid may colour its caption (Frame1 does).
    QPalette own = palette();
    own.setColor(QPalette::WindowText, QColor(64, 64, 64));
    setPalette(own);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAutoFillBackground(true);
    m_caption->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QPalette captionPalette = m_caption->palette();
    captionPalette.setColor(QPalette::WindowText, Qt::black);
    m_caption->setPalette(captionPalette);
    QFont bold = m_caption->font();
    bold.setBold(true);
    bold.setPointSizeF(7.5);
    m_caption->setFont(bold);
    m_caption->hide(); // shown while there is a caption
    layout->addWidget(m_caption);
    layout->addWidget(m_view, 1);

    // A small face, so that a short date fits the fixed 1000-twip columns.
    QFont gridFont = m_view->font();
    gridFont.setPointSizeF(7.5);
    m_view->setFont(gridFont);
    m_view->horizontalHeader()->setFont(gridFont);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    m_view->verticalHeader()->hide();
    // Fixed row heights: no pass over the rows to size them, whatever their number.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setHighlightSections(false);
}

QString CaptionedGrid::caption() const
{
    return m_caption->text();
}

void CaptionedGrid::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
    alignCaption();
}

void CaptionedGrid::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    alignCaption();
}

void CaptionedGrid::alignCaption()
{
    // Centred like a grid caption, but a caption wider than the grid keeps its start in view.
    const bool fits = m_caption->fontMetrics().horizontalAdvance(m_caption->text()) <=
                      width() - 2 * (frameWidth() + m_caption->frameWidth() + 2);
    m_caption->setAlignment((fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
}

} // namespace korvane::instrument
