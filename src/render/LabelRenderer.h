#pragma once
// The one renderer of a label, for the preview and for the printer. It draws every item row
// in list order on a Graphics context and records each row's device rectangle.

#include <QHash>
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

// An item record as the renderer reads it: upper-cased whole and split at TABs, field n
// counted from 1 (empty past the end). Numbers are parsed on first use and kept.
class RecordFields {
public:
    explicit RecordFields(const QString &cell = QString());
    QString text(int n) const { return n >= 1 && n <= m_fields.size() ? m_fields.at(n - 1) : QString(); }
    double number(int n) const;
    qint64 whole(int n) const;
    bool flag(int n) const { return number(n) != 0; }
private:
    QStringList m_fields;
    mutable QVector<double> m_numbers;
    mutable quint32 m_parsed = 0;  // bit n-1 set once field n (up to 32) is in m_numbers
};

// What the renderer keeps between calls for one design: decoded pictures by payload bytes,
// so a run of thousands of labels decodes each picture once and the preview decodes a
// picture again only when its bytes change; and each row's record split into its fields,
// split again only when the row's text changes.
class RenderCache {
public:
    // The picture of a payload cell (PNG bytes); a null image when it holds no picture.
    QImage picture(const QString &payloadCell);
    // The fields of `cell`, the record cell of row `row`.
    const RecordFields &record(int row, const QString &cell);
    // Forgets the records of `row` and the rows after it.
    void dropRecordsFrom(int row);
    void clear();
    int decodeCount() const { return m_decodes; }
    int splitCount() const { return m_splits; }
    int size() const { return int(m_images.size()); }
private:
    QHash<QString, QImage> m_images;
    QString m_lastKey;   // held, so its buffer cannot be reused while we compare by address
    QImage m_lastImage;
    qint64 m_bytes = 0;  // decoded images and their keys
    int m_decodes = 0;
    struct SplitRow {
        QString cell;    // held, as m_lastKey
        RecordFields fields;
    };
    QVector<SplitRow> m_records;
    int m_splits = 0;
};

struct LabelPlacement {
    double x = 0, y = 0;           // label origin, sheet units (where the label's top-left lies)
    double xScale = 1, yScale = 1; // device units per point
    double width = 0, height = 0;  // label size in sheet units (the width centres texts)
    qint64 labelIndex = 0;         // running label number of a print run (0 for the preview)
    double unitPixels = 72.0;      // points per sheet unit; nothing is drawn unless above 0
};

// The serial number `labels` labels after `start` (the number on label `labels` of a run, and
// the start value after a run of that many), saturating at the limits.
qint64 SerialNumberAfter(qint64 start, qint64 labels);

// Draws every row of `rows` onto `g`. `bounds` and `cache` may be null (without a cache,
// each picture is decoded and each record split once for this call).
void DrawLabel(const ItemRows &rows, Graphics &g, const LabelPlacement &place, ItemBounds *bounds,
               RenderCache *cache);
// The same for the rows from `first` up to, not including, `end` only.
void DrawLabelRows(const ItemRows &rows, Graphics &g, const LabelPlacement &place, ItemBounds *bounds,
                   RenderCache *cache, int first, int end);
