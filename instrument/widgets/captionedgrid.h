#pragma once

#include <QFrame>

class QLabel;
class QModelIndex;
class QTableView;

namespace korvane::instrument {

// What Copy puts on the clipboard: the selected cells of view in row order, tab between cells of
// a row and a new line between rows; `fallback` alone when nothing is selected (if valid).
QString selectedCellsText(const QTableView *view, const QModelIndex &fallback);

// A read-only grid with a caption bar above its rows, as the window's two grids are drawn.
class CaptionedGrid : public QFrame {
    Q_OBJECT
public:
    explicit CaptionedGrid(QWidget *parent = nullptr);

    QString caption() const;
    void setCaption(const QString &caption);
    QTableView *view() const { return m_view; }
    QLabel *captionLabel() const { return m_caption; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void alignCaption();

    QLabel *m_caption;
    QTableView *m_view;
};

} // namespace korvane::instrument
