#include "ui/config/CDailyTrafficChart.h"

#include <QPainter>

#include <algorithm>

namespace brivex {

namespace {

const QColor kDownload(0x1E, 0x88, 0xE5);
const QColor kUpload(0xF5, 0x7C, 0x00);
const QColor kAxis(0x12, 0x2E, 0x4A);
constexpr int kLabelHeight = 10;

}  // namespace

CDailyTrafficChart::CDailyTrafficChart(QWidget* parent) : QWidget(parent) {}

void CDailyTrafficChart::SetDays(std::vector<CTrafficMonth::SDay> days)
{
    m_days = std::move(days);
    update();
}

void CDailyTrafficChart::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect plot(0, 0, width(), height() - kLabelHeight);
    painter.setPen(kAxis);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (m_days.empty())
        return;

    std::uint64_t busiest = 1;
    for (const auto& d : m_days)
        busiest = std::max({busiest, d.download, d.upload});

    const double slot = static_cast<double>(plot.width()) / static_cast<double>(m_days.size());
    const int barWidth = std::max(1, static_cast<int>(slot / 2) - 1);
    QFont font = painter.font();
    font.setPixelSize(8);
    painter.setFont(font);
    for (std::size_t i = 0; i < m_days.size(); ++i) {
        const int x = static_cast<int>(slot * static_cast<double>(i));
        const auto barHeight = [&](std::uint64_t bytes) {
            // A day with any traffic keeps at least one pixel so it shows.
            const int h = static_cast<int>(static_cast<double>(bytes) / static_cast<double>(busiest) * plot.height());
            return bytes > 0 ? std::max(1, h) : 0;
        };
        const int down = barHeight(m_days[i].download);
        const int up = barHeight(m_days[i].upload);
        painter.fillRect(x, plot.bottom() - down, barWidth, down, kDownload);
        painter.fillRect(x + barWidth, plot.bottom() - up, barWidth, up, kUpload);
        if (i == 0 || (i + 1) % 5 == 0) {
            painter.setPen(kAxis);
            painter.drawText(QRect(x - 4, plot.bottom() + 1, 16, kLabelHeight), Qt::AlignHCenter | Qt::AlignTop,
                             QString::number(i + 1));
        }
    }
}

}  // namespace brivex
