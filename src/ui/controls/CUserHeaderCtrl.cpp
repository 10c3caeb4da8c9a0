/*
 * Draws a list header whose sections are raised button faces filled with the kFill colour and
 * captioned in kText, both converted from 0x00BBGGRR words, with each caption taken from the
 * model's header data.
 */
#include "ui/controls/CUserHeaderCtrl.h"

#include "ui/controls/ControlStyle.h"

#include <QPainter>
#include <qdrawutil.h>

namespace brivex {

CUserHeaderCtrl::CUserHeaderCtrl(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {
    // Height 14 becomes a 14-pixel font, and weight 600 makes it semi-bold.
    SetHeaderFont(14, 600, QStringLiteral("MS Sans Serif"));
    setSectionsClickable(true);
}

void CUserHeaderCtrl::SetHeaderFont(int height, int weight, const QString& face) {
    setFont(MakeControlFont(height, weight, face));
    viewport()->update();
}

void CUserHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) {
        return;
    }
    painter->save();
    // A raised push-button face in the header's own colours.
    const QBrush fill(FromColorRef(kFill));
    qDrawWinButton(painter, rect, palette(), false, &fill);
    const QString caption = model() != nullptr ? model()->headerData(logicalIndex, orientation()).toString()
                                               : QString();
    painter->setPen(FromColorRef(kText));
    painter->setFont(font());
    // Two pixels stay clear at each side, and without a model the caption is empty.
    painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine, caption);
    painter->restore();
}

}  // namespace brivex
