#pragma once

#include "app/ProfileKeys.h"
#include "ui/config/CTrafficMonth.h"

#include <QWidget>

#include <cstdint>
#include <ctime>

namespace brivex {

struct CTrafficCounters;
class CDailyTrafficChart;
class CEditEx;
class CHoverButton;
class CMacProgressCtrl;
class CTextStatic;

// The current month's traffic page of the settings window: the period, the
// two limits with their Apply buttons, the month's sums, a bar per limit,
// the running session's total and a per-day chart. It is a transparent
// child of the settings window over its page panel.
class CTrafficPage : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kNote = "It is not commercial information.";

    // `counters` may be null (no connection thread): the session total is 0.
    CTrafficPage(CTrafficCounters* counters, QWidget* parent);

    // Rescans the month file and fills every field (the page was shown or a
    // session record was written).
    void Refresh(std::time_t now);
    void Refresh();
    // The running session's total (the live counters changed).
    void UpdateLive();

    // The limit Apply buttons.
    void ApplyDownloadLimit();
    void ApplyUploadLimit();

    // For the window's tests.
    CEditEx* DownloadLimitField() const { return m_limitField[0]; }
    CEditEx* UploadLimitField() const { return m_limitField[1]; }
    CHoverButton* DownloadApply() const { return m_limitApply[0]; }
    CHoverButton* UploadApply() const { return m_limitApply[1]; }
    CMacProgressCtrl* DownloadBar() const { return m_bar[0]; }
    CMacProgressCtrl* UploadBar() const { return m_bar[1]; }
    QString Text(const char* name) const;
    const CDailyTrafficChart* Chart() const { return m_chart; }

private:
    enum Side { kDown = 0, kUp = 1 };
    CTextStatic* Label(const QString& text, int x, int y, int w, const char* name = nullptr);
    CTextStatic* Heading(const QString& text, int y, int w);
    void BuildPeriodAndLimits();
    void BuildTransfer();
    void BuildBars();
    void ApplyLimit(Side side);
    void SetText(const char* name, const std::string& text);

    CTrafficCounters* m_counters;
    double m_limit[2];
    std::uint64_t m_sum[2] = {0, 0};
    CEditEx* m_limitField[2] = {nullptr, nullptr};
    CHoverButton* m_limitApply[2] = {nullptr, nullptr};
    CMacProgressCtrl* m_bar[2] = {nullptr, nullptr};
    CDailyTrafficChart* m_chart = nullptr;
};

}  // namespace brivex
