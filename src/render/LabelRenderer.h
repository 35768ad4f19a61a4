#pragma once
// The one renderer of a label, for the preview and for the printer. It draws every item row
// in list order on a Graphics context and records each row's device rectangle.

#include "document/ItemRecords.h"
#include "platform/FontIndex.h"
#include "render/PictureCache.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

class Graphics;
class ItemRows;

// Device rectangles of the item rows, indexed by row. The arrays start with two zero
// entries and only ever grow. The preview and a print run each keep their own, so printing
// never disturbs the preview's hit test.
struct ItemBounds {
    QVector<qint64> x1{0, 0}, y1{0, 0}, x2{0, 0}, y2{0, 0};
    // Stores the rectangle of `row`, growing the arrays (new entries 0) when it lies past
    // their end. A "LINE" stores its start and end points, unsorted.
    void SetItemBounds(int row, qint64 left, qint64 top, qint64 right, qint64 bottom);
    int size() const { return int(x1.size()); }
};

// An item record as the renderer reads it: the record upper-cased whole (so font names and
// masks reach the context in capitals), read through ItemRecord; its kind is found once and
// its numbers are parsed on first use and kept, as a label run reads them for every label.
class RecordFields {
public:
    explicit RecordFields(const QString &cell = QString());
    ItemRecords::Kind kind() const { return m_kind; }
    QString text(int n) const { return m_record.field(n); }
    double number(int n) const;
    qint64 whole(int n) const;
    bool flag(int n) const { return number(n) != 0; }

private:
    ItemRecord m_record;
    ItemRecords::Kind m_kind = ItemRecords::Kind::Unknown;
    mutable QVector<double> m_numbers;
    mutable quint32 m_parsed = 0;  // bit n-1 set once field n (up to 32) is in m_numbers
};

// What the renderer keeps between calls for one design: decoded pictures by payload bytes
// (see PictureCache), so a run of thousands of labels decodes each picture once and the
// preview decodes a picture again only when its bytes change; and each row's record as read
// (RecordFields), read again only when the row's text changes.
class RenderCache {
public:
    explicit RenderCache(qint64 pictureBudget = PictureCache::DefaultBudget) : m_pictures(pictureBudget) {}
    // The font families this design's labels are drawn with, handed by whoever keeps the cache
    // (the design window: the installed families its font menus offer); the preview
    // draws with them. None until set: texts then keep the default family.
    void setFonts(const FontIndex &fonts) { m_fonts = fonts; }
    const FontIndex &fonts() const { return m_fonts; }
    // The picture of a payload cell (PNG bytes) as decoded; a null image when it holds no picture.
    QImage picture(const QString &payloadCell) { return m_pictures.image(payloadCell, QSize()); }
    // The picture of row `row`'s payload cell, reduced to at most `atMost` pixels on each side
    // unless `atMost` is empty. An unchanged row finds its picture without reading its bytes; a
    // row whose picture was drawn at another size just before is being resized (PictureCache).
    QImage picture(int row, const QString &payloadCell, QSize atMost);
    // The fields of `cell`, the record cell of row `row`.
    const RecordFields &record(int row, const QString &cell);
    // Forgets the records of `row` and the rows after it.
    void dropRecordsFrom(int row);
    // Around the drawing of one label: its pictures are kept until the next label is drawn.
    void beginLabel() { m_pictures.beginLabel(); }
    void endLabel() { m_pictures.endLabel(); }
    void clear();
    int decodeCount() const { return m_pictures.decodes(); }
    int splitCount() const { return m_splits; }
    int size() const { return m_pictures.size(); }
    qint64 pictureBytes() const { return m_pictures.bytes(); }
    // The pixel sizes of the pictures kept, most recently used first.
    QVector<QSize> pictureSizes() const { return m_pictures.sizes(); }

private:
    PictureCache m_pictures;
    FontIndex m_fonts;
    struct SplitRow {
        QString cell;  // held, so its buffer cannot be reused while we compare by address
        RecordFields fields;
        quint64 picture = 0;  // the row's picture in m_pictures, 0 for none yet
        QSize pictureRequest;
    };
    QVector<SplitRow> m_records;
    int m_splits = 0;
};

struct LabelPlacement {
    double x = 0, y = 0;            // label origin, sheet units (where the label's top-left lies)
    double xScale = 1, yScale = 1;  // device units per point
    double width = 0, height = 0;   // label size in sheet units (the width centres texts)
    qint64 labelIndex = 0;          // running label number of a print run (0 for the preview)
    double unitPixels = 72.0;       // points per sheet unit; nothing is drawn unless above 0
    // Pixels per point of its drawn size that a picture needs at most; 0 for the resolution of
    // the device drawn on. Every picture is drawn from a copy reduced to that (never enlarged).
    // The preview never shows more than ten pixels per point and asks for that whatever its
    // scale, so a new scale reduces nothing again; a print run asks for the printer's dots,
    // which it sends the device without loss.
    double picturePixelsPerPoint = 0;
};

// The serial number `labels` labels after `start` (the number on label `labels` of a run, and
// the start value after a run of that many), saturating at the limits.
qint64 SerialNumberAfter(qint64 start, qint64 labels);

// Draws every row of `rows` onto `g`. `bounds` and `cache` may be null (without a cache,
// each picture is decoded and each record read once for this call).
void DrawLabel(const ItemRows &rows, Graphics &g, const LabelPlacement &place, ItemBounds *bounds, RenderCache *cache);
// The same for the rows from `first` up to, not including, `end` only.
void DrawLabelRows(const ItemRows &rows, Graphics &g, const LabelPlacement &place, ItemBounds *bounds,
                   RenderCache *cache, int first, int end);
