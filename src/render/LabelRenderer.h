#pragma once
// The one renderer of a label, for the preview and for the printer. It draws every item row
// in list order on a Graphics context and records each row's device rectangle.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QVector>
#include <QtGlobal>

class Graphics;
class ItemRows;

// Device rectangles of the item rows, indexed by row. The arrays start with two zero
// entries and only ever grow. The preview and a print run each keep their own.
struct ItemBounds {
    QVector<qint64> x1{0, 0}, y1{0, 0}, x2{0, 0}, y2{0, 0};
    void SetItemBounds(int row, qint64 left, qint64 top, qint64 right, qint64 bottom);
};

// Decoded pictures by payload bytes: a run of thousands of labels decodes each picture once.
class PictureCache {
public:
    // The picture of a payload cell (PNG bytes); a null image when it holds no picture.
    const QImage &picture(const QString &payloadCell);
    void clear();
private:
    QHash<QString, QImage> m_images;
};

struct LabelPlacement {
    double x = 0, y = 0;           // label origin on the device
    double xScale = 1, yScale = 1; // device units per point
    double width = 0, height = 0;  // label size in sheet units
    qint64 labelIndex = 0;         // running label number of a print run (0 for the preview)
    double unitPixels = 72.0;      // points per sheet unit
};

// Draws every row of `rows` onto `g`. `bounds` and `pictures` may be null.
void DrawLabel(const ItemRows &rows, Graphics &g, const LabelPlacement &place, ItemBounds *bounds,
               PictureCache *pictures);
