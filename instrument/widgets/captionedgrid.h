#pragma once

#include <QFrame>

class QLabel;
class QTableView;

namespace korvane::instrument {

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
