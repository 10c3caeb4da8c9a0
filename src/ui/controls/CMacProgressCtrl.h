#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>

namespace brivex {

// A bevelled progress bar drawn in shades of one base colour: three lighter
// and two darker shades give it its rounded look. In indeterminate mode
// diagonal stripes move along the whole bar.
class CMacProgressCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShadeStep = 51;
    static constexpr int kPhaseCount = 20;      // stripes are 20 pixels apart
    static constexpr int kPhasePeriodMs = 25;

    explicit CMacProgressCtrl(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    void SetPos(int position);
    // Returns the old position.
    int OffsetPos(int delta);
    void SetStep(int step);
    int StepIt();
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    int Pos() const { return m_pos; }

    // Rebuilds the shades from a new base colour (0x00BBGGRR) and redraws.
    void SetBarColor(std::uint32_t colorref);
    std::uint32_t BarColor() const { return m_base; }
    void SetIndeterminate(bool on);
    bool IsIndeterminate() const { return m_indeterminate; }
    int Phase() const { return m_phase; }
    void SetVertical(bool on);
    bool IsVertical() const { return m_vertical; }

    // Shades: lighter raises every channel that stays within 255 by 51,
    // darker lowers every channel of at least 51 by 51; the others are left.
    static std::uint32_t Lighter(std::uint32_t colorref);
    static std::uint32_t Darker(std::uint32_t colorref);
    // Per channel: shadow plus half the way to the dark shadow.
    static std::uint32_t ShadowMidTone(std::uint32_t shadow, std::uint32_t darkShadow);
    // Light 1..3 then dark 1..2 of a base colour.
    static std::array<std::uint32_t, 5> Shades(std::uint32_t base);
    // The filled length of a bar `length` pixels long.
    static int FilledLength(int length, int lower, int upper, int position);

public slots:
    // The stripe step of indeterminate mode.
    void OnPhaseTick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Row (or column) colour of the bevel at offset i of `thickness`.
    QColor BevelColor(int i, int thickness) const;
    void DrawBar(QPainter& painter, const QRect& bar) const;
    void DrawStripes(QPainter& painter, const QRect& bar) const;

    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    int m_step = 10;
    std::uint32_t m_base = 0;
    std::array<std::uint32_t, 5> m_shades{};
    bool m_indeterminate = false;
    bool m_vertical = false;
    int m_phase = 0;
    QTimer m_phaseTimer;
};

}  // namespace brivex
