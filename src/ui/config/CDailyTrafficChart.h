#pragma once

#include "ui/config/CTrafficMonth.h"

#include <QWidget>

#include <vector>

namespace brivex {

// A small chart of the month's traffic: for every day a download bar and an
// upload bar side by side, scaled to the busiest day.
class CDailyTrafficChart : public QWidget {
    Q_OBJECT
public:
    explicit CDailyTrafficChart(QWidget* parent = nullptr);

    void SetDays(std::vector<CTrafficMonth::SDay> days);
    const std::vector<CTrafficMonth::SDay>& Days() const { return m_days; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<CTrafficMonth::SDay> m_days;
};

}  // namespace brivex
