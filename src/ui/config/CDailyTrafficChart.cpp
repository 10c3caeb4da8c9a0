/*
 * Draws a month of per-day received and sent byte totals as paired bars under a rounded value
 * scale. SetDays stores the days and today's number, clears the hover and repaints. paintEvent
 * takes the busiest value of either direction, rounds it through ScaleTop, lets PaintDays draw
 * bands, bars and day numbers, then lets PaintScale draw the grid and labels over them before the
 * bottom line gets the legend and FiguresText. Mouse moves go through DayAt into m_hovered, which
 * ShownDay prefers over today, and leaving the widget clears it; Plot and Slot recompute the
 * geometry from the current size on each call.
 */
#include "ui/config/CDailyTrafficChart.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>

namespace brivex {

namespace {

const QColor kDownload(0x1E, 0x88, 0xE5);
const QColor kUpload(0xF5, 0x7C, 0x00);
const QColor kAxis(0x12, 0x2E, 0x4A);
const QColor kGrid(0x12, 0x2E, 0x4A, 40);
const QColor kTodayBand(0xFF, 0xD2, 0x6A, 150);
const QColor kTodayInk(0xC0, 0x5A, 0x00);
const QColor kFigures(0xB4, 0xD9, 0xE8);  // pale blue on the dark band under the panel, as the page's note

QFont SmallFont(const QFont& base, int pixels, bool bold = false)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

CDailyTrafficChart::CDailyTrafficChart(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events arrive only while a button is held, so the hovered column
    // would not follow the pointer.
    setMouseTracking(true);
}

void CDailyTrafficChart::SetDays(std::vector<CTrafficMonth::SDay> days, int today)
{
    m_days = std::move(days);
    // A today outside 1..number of days drops to 0 (e.g. 31 with 30 entries), so no column is
    // marked and m_days is never indexed past its end.
    m_today = today >= 1 && today <= static_cast<int>(m_days.size()) ? today : 0;
    m_hovered = 0;
    update();
}

std::uint64_t CDailyTrafficChart::ScaleTop(std::uint64_t busiest)
{
    if (busiest == 0)
        return 1024;  // an empty month still gets a scale: 1 KB
    // The unit climbs by 1024 while the value reaches the next unit, stopping at GB, then 1, 2 and
    // 5 times 1, 10, 100... of it are tried; for 3,500,000 bytes the unit is 1,048,576, 1 MB and 2
    // MB fall short, and the top is 5,242,880.
    std::uint64_t unit = 1;
    while (unit < (std::uint64_t{1} << 30) && busiest >= unit * 1024)
        unit *= 1024;
    for (std::uint64_t power = 1;; power *= 10) {
        for (const std::uint64_t step : {1u, 2u, 5u}) {
            const std::uint64_t top = step * power * unit;
            if (top >= busiest)
                return top;
        }
    }
}

QString CDailyTrafficChart::Size(std::uint64_t bytes)
{
    static const std::array<const char*, 4> kUnits = {"B", "KB", "MB", "GB"};
    // Divides by 1024 until below 1024 or at GB: 1536 gives "1.5 KB", 157,286,400 gives "150 MB",
    // and 1000 stays "1000 B" with no decimal.
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (unit + 1 < kUnits.size() && value >= 1024) {
        value /= 1024;
        ++unit;
    }
    // One decimal below 100 units, where it still tells something.
    const bool whole = value >= 100 || value == static_cast<double>(static_cast<std::uint64_t>(value));
    return QString::number(value, 'f', unit == 0 || whole ? 0 : 1) + ' ' + QString::fromLatin1(kUnits[unit]);
}

QRect CDailyTrafficChart::Plot() const
{
    // A few pixels at the top keep the scale's top label inside the widget.
    return QRect(kScaleWidth, 5, width() - kScaleWidth - 2, height() - 5 - kDayLabels - kFiguresLine);
}

double CDailyTrafficChart::Slot() const
{
    // Fractional width per day: the traffic page's 328-pixel chart has a 288-pixel plot, so 30
    // days get 9.6 pixels each.
    return m_days.empty() ? 0 : static_cast<double>(Plot().width()) / static_cast<double>(m_days.size());
}

int CDailyTrafficChart::DayAt(const QPoint& point) const
{
    const QRect plot = Plot();
    if (m_days.empty() || point.x() < plot.left() || point.x() > plot.right() || point.y() < 0 ||
        point.y() > plot.bottom() + kDayLabels)
        return 0;
    // The clamp catches rounding at the right edge: the plot's last pixel, offset 287, gives 287 /
    // 9.6 = 29.9, day 30, and any drift past the last slot still maps to the last day.
    const int day = static_cast<int>((point.x() - plot.left()) / Slot()) + 1;
    return std::clamp(day, 1, static_cast<int>(m_days.size()));
}

QString CDailyTrafficChart::FiguresText() const
{
    const int day = ShownDay();
    if (day == 0)
        return QString();
    const CTrafficMonth::SDay& d = m_days[static_cast<std::size_t>(day - 1)];
    return QStringLiteral("Day %1%2: received %3, sent %4")
        .arg(day)
        .arg(day == m_today ? QStringLiteral(" (today)") : QString())
        .arg(Size(d.download), Size(d.upload));
}

void CDailyTrafficChart::mouseMoveEvent(QMouseEvent* event)
{
    const int day = DayAt(event->position().toPoint());
    if (day != m_hovered) {
        m_hovered = day;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void CDailyTrafficChart::leaveEvent(QEvent* event)
{
    if (m_hovered != 0) {
        m_hovered = 0;
        update();
    }
    QWidget::leaveEvent(event);
}

// Three lines from bottom to top: the axis labelled 0, then faint grid lines at half the top and
// at the top; with a 5 MB top the labels read 0, 2.5 MB and 5 MB, centred on their lines.
void CDailyTrafficChart::PaintScale(QPainter& painter, const QRect& plot, std::uint64_t top)
{
    painter.setFont(SmallFont(font(), 8));
    for (int step = 0; step <= 2; ++step) {
        const int y = plot.bottom() - plot.height() * step / 2;
        painter.setPen(step == 0 ? kAxis : kGrid);
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.setPen(kAxis);
        const QString label = step == 0 ? QStringLiteral("0") : Size(top * static_cast<std::uint64_t>(step) / 2);
        painter.drawText(QRect(0, y - 6, kScaleWidth - 3, 12), Qt::AlignRight | Qt::AlignVCenter, label);
    }
}

void CDailyTrafficChart::PaintDays(QPainter& painter, const QRect& plot, std::uint64_t top)
{
    const double slot = Slot();
    // Each bar is half a slot less one pixel, at least 1: a 9.6-pixel slot gives int(4.8) - 1 = 3,
    // and the pair is centred with (9 - 6) / 2 = 1 pixel to its left.
    const int barWidth = std::max(1, static_cast<int>(slot / 2) - 1);
    const int count = static_cast<int>(m_days.size());
    for (int i = 0; i < count; ++i) {
        const int day = i + 1;
        const int x = plot.left() + static_cast<int>(slot * i);
        // The column band reaches into the day-number strip; today's band wins over the hover
        // shade.
        const QRect column(x, plot.top(), static_cast<int>(slot), plot.height() + kDayLabels);
        if (day == m_today)
            painter.fillRect(column, kTodayBand);
        else if (day == m_hovered)
            painter.fillRect(column, kGrid);
        // Heights scale linearly to the top: on the page's 40-pixel plot, 1 MB against a 5 MB top
        // is 8 pixels.
        const auto barHeight = [&](std::uint64_t bytes) {
            // A day with any traffic keeps at least one pixel so it shows.
            const int h = static_cast<int>(static_cast<double>(bytes) / static_cast<double>(top) * plot.height());
            return bytes > 0 ? std::clamp(h, 1, plot.height()) : 0;
        };
        const CTrafficMonth::SDay& d = m_days[static_cast<std::size_t>(i)];
        const int down = barHeight(d.download);
        const int up = barHeight(d.upload);
        const int left = x + (static_cast<int>(slot) - 2 * barWidth) / 2;
        painter.fillRect(left, plot.bottom() + 1 - down, barWidth, down, kDownload);
        painter.fillRect(left + barWidth, plot.bottom() + 1 - up, barWidth, up, kUpload);
        // Every fifth day is numbered, and the 1st and today always.
        if (day == 1 || day % 5 == 0 || day == m_today) {
            const bool today = day == m_today;
            painter.setFont(SmallFont(font(), 8, today));
            painter.setPen(today ? kTodayInk : kAxis);
            painter.drawText(QRect(x - 6, plot.bottom() + 1, static_cast<int>(slot) + 12, kDayLabels),
                             Qt::AlignHCenter | Qt::AlignTop, QString::number(day));
        }
    }
}

void CDailyTrafficChart::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect plot = Plot();
    std::uint64_t busiest = 0;
    for (const auto& d : m_days)
        busiest = std::max({busiest, d.download, d.upload});
    const std::uint64_t top = ScaleTop(busiest);
    // Days are painted first so the grid lines and scale labels stay visible over the bars and
    // bands.
    PaintDays(painter, plot, top);
    PaintScale(painter, plot, top);
    // The legend's two colours and the day's figures share the line under the chart.
    const QRect line(0, height() - kFiguresLine, width(), kFiguresLine);
    painter.setFont(SmallFont(font(), 9));
    painter.fillRect(QRect(line.left() + 4, line.top() + 2, 7, 7), kDownload);
    painter.fillRect(QRect(line.left() + 12, line.top() + 2, 7, 7), kUpload);
    painter.setPen(kFigures);
    painter.drawText(line.adjusted(24, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, FiguresText());
}

}  // namespace brivex
