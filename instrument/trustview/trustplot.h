#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

namespace korvane::instrument {

// A light line chart for the trust view: a few series over the same rows, drawn with one
// vertical stroke per pixel column where rows outnumber pixels, so thirty years of days draw at
// once. Rows without a value leave a gap.
class TrustPlot : public QWidget {
    Q_OBJECT
public:
    struct Series {
        std::vector<std::optional<double>> values;
        QColor colour;
        bool area = false;  // filled down (or up) to zero
        bool steps = false; // each value held until the next row
        QString name;
    };

    explicit TrustPlot(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // The series and the texts under the first and last row (dates).
    void setSeries(std::vector<Series> series, const QString &firstLabel, const QString &lastLabel);
    void clear();

    const std::vector<Series> &series() const { return m_series; }
    QString title() const { return m_title; }
    // The range of the values drawn (none when there is no value).
    std::optional<std::pair<double, double>> valueRange() const;

    QSize sizeHint() const override { return {420, 160}; }
    QSize minimumSizeHint() const override { return {160, 80}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    std::vector<Series> m_series;
    QString m_firstLabel;
    QString m_lastLabel;
};

} // namespace korvane::instrument
