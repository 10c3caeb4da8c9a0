#pragma once

#include <QHeaderView>

#include <cstdint>

namespace brivex {

// The list header of the phonebook and call-history lists: every section a
// raised button face filled pale yellow, its caption centred in dark blue
// with a semi-bold font.
class CUserHeaderCtrl : public QHeaderView {
    Q_OBJECT
public:
    static constexpr std::uint32_t kFill = 0xB3FFFF;
    static constexpr std::uint32_t kText = 0xA85959;

    explicit CUserHeaderCtrl(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    void SetHeaderFont(int height, int weight, const QString& face);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

}  // namespace brivex
