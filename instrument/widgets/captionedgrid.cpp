#include "instrument/widgets/captionedgrid.h"

#include "core/widgets/fittedlabel.h"
#include "core/widgets/layoutfont.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace korvane::instrument {

namespace {

// The caption bar keeps its own light face whatever the desktop's palette: its text is black.
const QColor captionFace(224, 224, 224);

// The grids' cells hold one line of plain text each. The style's general item painter lays
// every cell's text out twice (to size it, then to draw it); this one draws it once, with the
// style's background, colours, margins, elision and focus frame. Whether a text fits its cell
// is told from the advances of its characters where it is plain ASCII and clearly shorter.
class LineCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        painter->save();
        painter->setClipRect(opt.rect);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

        QPalette::ColorGroup group =
            opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        if (!opt.text.isEmpty()) {
            painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected
                                                         ? QPalette::HighlightedText
                                                         : QPalette::Text));
            painter->setFont(opt.font);
            const int margin =
                style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
            const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
            QString text = opt.text;
            if (!fitsClearly(opt.font, text, textRect.width()) &&
                opt.fontMetrics.horizontalAdvance(text) > textRect.width())
                text = opt.fontMetrics.elidedText(text, opt.textElideMode, textRect.width());
            painter->drawText(
                textRect,
                static_cast<int>(QStyle::visualAlignment(opt.direction, opt.displayAlignment)) |
                    Qt::TextSingleLine,
                text);
        }
        if (opt.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(opt);
            focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor = opt.palette.color(
                group, opt.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
        painter->restore();
    }

private:
    // Whether text, all ASCII, is narrower than width with room to spare for kerning.
    bool fitsClearly(const QFont &font, const QString &text, int width) const
    {
        if (!m_measured || !(font == m_font)) {
            m_measured = true;
            m_font = font;
            const QFontMetricsF metrics(font);
            for (std::size_t c = 0; c < m_advances.size(); ++c)
                m_advances[c] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(c)));
        }
        qreal total = 0;
        for (const QChar c : text) {
            if (c.unicode() < 32 || c.unicode() >= m_advances.size())
                return false;
            total += m_advances[c.unicode()];
        }
        return total * 1.05 + 2 <= width;
    }

    mutable bool m_measured = false;
    mutable QFont m_font;
    mutable std::array<qreal, 128> m_advances{};
};

} // namespace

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
    : QFrame(parent), m_caption(new core::FittedLabel(this)), m_view(new QTableView(this))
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
    m_caption->setMaxLines(1);
    QPalette captionPalette = m_caption->palette();
    captionPalette.setColor(QPalette::Window, captionFace);
    captionPalette.setColor(QPalette::WindowText, Qt::black);
    m_caption->setPalette(captionPalette);
    m_caption->hide(); // shown while there is a caption
    layout->addWidget(m_caption);
    layout->addWidget(m_view, 1);

    m_view->setItemDelegate(new LineCellDelegate(m_view));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setWordWrap(false);
    m_view->setCornerButtonEnabled(false);
    m_view->verticalHeader()->hide();
    // Fixed row heights: no pass over the rows to size them, whatever their number.
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setHighlightSections(false);
    // A small face, so that a short date fits the fixed 1000-twip columns.
    const QFont cells = core::layoutFont(QStringLiteral("MS Sans Serif"), 7.5);
    QFont caption = cells;
    caption.setBold(true);
    setFonts(caption, cells);
}

QString CaptionedGrid::caption() const
{
    return m_caption->text();
}

void CaptionedGrid::setCaption(const QString &caption)
{
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
    fitCaption();
}

void CaptionedGrid::setFonts(const QFont &caption, const QFont &cells)
{
    m_caption->setDesignedFont(caption);
    m_view->setFont(cells);
    m_view->horizontalHeader()->setFont(cells);
    m_view->verticalHeader()->setDefaultSectionSize(QFontMetrics(cells).height() + 4);
    fitCaption();
}

void CaptionedGrid::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    fitCaption();
}

void CaptionedGrid::fitCaption()
{
    // One line of the caption's font high; a caption that cannot be shrunk onto one line gets
    // the lines it needs.
    const int frame = 2 * m_caption->frameWidth();
    const int line = QFontMetrics(m_caption->designedFont()).height() + frame + 2;
    m_caption->setFixedHeight(line);
    m_caption->resize(width() - 2 * (frameWidth() + 1), line);
    const int growth = core::fitTogether({m_caption}).front();
    if (growth > 0)
        m_caption->setFixedHeight(line + growth);
}

} // namespace korvane::instrument
