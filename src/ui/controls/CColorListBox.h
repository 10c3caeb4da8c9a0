#pragma once

#include <QListWidget>

#include <cstdint>

namespace brivex {

// A list box whose lines carry their own text colour (0x00BBGGRR). A selected
// line is filled with its colour and written in the inverse colour; lines
// with colour 0 use the system colours.
class CColorListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kColorRole = Qt::UserRole + 1;

    explicit CColorListBox(QWidget* parent = nullptr);

    // Returns the new line's index.
    int AddColorString(const QString& text, std::uint32_t colorref);
    int InsertColorString(int index, const QString& text, std::uint32_t colorref);
    // 0 for an index that is not in the list.
    std::uint32_t ItemColor(int index) const;
    bool SetItemColor(int index, std::uint32_t colorref);
    // Tab stops in pixels; 0 writes tabs as blanks.
    void SetTabStop(int pixels);
    int TabStop() const { return m_tabStop; }
    void SetListFont(int height, int weight, const QString& face);

private:
    int m_tabStop = 0;
};

}  // namespace brivex
