#pragma once

#include "ui/config/CTrafficMonth.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace brivex {

// The month's traffic day by day: for every day of the month a received
// (download) bar and a sent (upload) bar side by side, on a value scale
// that rounds the busiest day up to a plain figure, today's column marked,
// and a line under the chart with the figures of the day under the pointer
// (today's when the pointer is elsewhere).
class CDailyTrafficChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScaleWidth = 38;   // the value labels left of the bars
    static constexpr int kDayLabels = 10;    // the day numbers under the bars
    static constexpr int kFiguresLine = 11;  // the day's figures at the bottom, on the dark band

    explicit CDailyTrafficChart(QWidget* parent = nullptr);

    // One entry per day of the month from the 1st; `today` is the day of the
    // month to mark (0: none).
    void SetDays(std::vector<CTrafficMonth::SDay> days, int today = 0);
    const std::vector<CTrafficMonth::SDay>& Days() const { return m_days; }
    int Today() const { return m_today; }

    // The day of the month whose column holds the point, or 0.
    int DayAt(const QPoint& point) const;
    // The day the figures line shows: the one under the pointer, else today.
    int ShownDay() const { return m_hovered != 0 ? m_hovered : m_today; }
    // "Day 13 (today): received 12.3 MB, sent 1.2 MB" for the shown day.
    QString FiguresText() const;

    // The top of the value scale: the busiest day's bytes rounded up to 1, 2
    // or 5 times a power of ten of its unit (B, KB, MB, GB).
    static std::uint64_t ScaleTop(std::uint64_t busiest);
    // A byte count in the largest unit that keeps it at 1 or more ("1.5 MB").
    static QString Size(std::uint64_t bytes);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect Plot() const;
    double Slot() const;
    void PaintScale(QPainter& painter, const QRect& plot, std::uint64_t top);
    void PaintDays(QPainter& painter, const QRect& plot, std::uint64_t top);

    std::vector<CTrafficMonth::SDay> m_days;
    int m_today = 0;
    int m_hovered = 0;
};

}  // namespace brivex
