#include "ui/skin/CSkin.h"

#include "ui/skin/CBrandArt.h"
#include "ui/skin/CSkinCatalogue.h"

#include <QBitmap>
#include <QColor>
#include <QHash>

namespace brivex {

namespace {

// Drawn images by id; the skin is drawn lazily and only on the UI thread.
QHash<int, QPixmap>& Cache() {
    static QHash<int, QPixmap> cache;
    return cache;
}

}  // namespace

QPixmap CSkin::Bitmap(int id) {
    auto& cache = Cache();
    const auto found = cache.constFind(id);
    if (found != cache.constEnd()) {
        return *found;
    }
    const CSkinCatalogue::Entry* entry = CSkinCatalogue::Find(id);
    if (entry == nullptr) {
        return {};
    }
    QPixmap pixmap = QPixmap::fromImage(entry->draw());
    cache.insert(id, pixmap);
    return pixmap;
}

bool CSkin::Has(int id) {
    return CSkinCatalogue::Find(id) != nullptr;
}

QIcon CSkin::AppIcon() {
    static QIcon icon;
    if (icon.isNull()) {
        for (int size : {16, 32, 48}) {
            icon.addPixmap(QPixmap::fromImage(CBrandArt::Icon(size)));
        }
    }
    return icon;
}

QRegion CSkin::MaskRegion(const QPixmap& pixmap) {
    if (pixmap.isNull()) {
        return {};
    }
    // Magenta pixels become clear bits, every other pixel a set bit.
    const QBitmap mask = pixmap.createMaskFromColor(QColor::fromRgb(kMagenta), Qt::MaskInColor);
    return QRegion(mask);
}

}  // namespace brivex
