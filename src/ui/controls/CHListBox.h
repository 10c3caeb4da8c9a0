#pragma once

#include <QListWidget>

namespace brivex {

// A list box whose horizontal scroll range always covers its widest line
// (plus three border widths), so long log lines can be scrolled to. Adding a
// line widens the range when needed; removing one measures all lines again.
class CHListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CHListBox(QWidget* parent = nullptr);
    ~CHListBox() override;

    int AddString(const QString& text);
    int InsertString(int index, const QString& text);
    // False for an index that is not in the list.
    bool DeleteString(int index);
    void ResetContent();

    // Widest line in pixels plus three border widths; 0 when empty.
    int HorizontalExtent() const { return m_extent; }

protected:
    void updateGeometries() override;

private:
    int TextWidth(const QString& text) const;
    void Widen(int first, int last);
    void Recompute();
    void ApplyExtent();

    int m_extent = 0;
};

}  // namespace brivex
