#pragma once

#include <QFrame>

class QModelIndex;
class QTableView;

namespace korvane::core {
class FittedLabel;
}

namespace korvane::instrument {

// What Copy puts on the clipboard: the selected cells of view in row order, tab between cells of
// a row and a new line between rows; `fallback` alone when nothing is selected (if valid).
QString selectedCellsText(const QTableView *view, const QModelIndex &fallback);

// A read-only grid with a caption bar above its rows, as the window's two grids are drawn. The
// caption is fitted to the bar's width, never cut.
class CaptionedGrid : public QFrame {
    Q_OBJECT
public:
    explicit CaptionedGrid(QWidget *parent = nullptr);

    QString caption() const;
    void setCaption(const QString &caption);
    QTableView *view() const { return m_view; }
    core::FittedLabel *captionLabel() const { return m_caption; }

    // The fonts of the caption bar and of the rows and headings (the window zooms them).
    void setFonts(const QFont &caption, const QFont &cells);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitCaption();

    core::FittedLabel *m_caption;
    QTableView *m_view;
};

} // namespace korvane::instrument
