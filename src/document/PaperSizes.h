#pragma once
// The paper table. The design window's paper-size popup lists these rows, in this order, and
// nothing else. Sizes are whole points as stored, before orientation. "Custom" is always the
// last row; its size comes from the two custom size fields.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace PaperSizes {

struct PaperSize {
    const char *caption;
    qint64 width;  // points; 0 for "Custom"
    qint64 height;
};

constexpr int Count = 13;
constexpr int CustomRow = Count - 1;  // "Custom", the last row

// The captions of all rows, in order: what the popup lists.
QStringList Captions();

// Width and height in points of a preset row (0..11). False, leaving both untouched, for
// "Custom" and for any row outside the table.
bool PresetSize(int row, qint64 &width, qint64 &height);

// A custom paper length typed in the sheet unit, in whole points: the lenient parse of the
// text times 72 (inches) or 28.3464567 (centimetres), truncated toward zero, saturating.
qint64 CustomPoints(const QString &text, bool inches);

// A paper length in points shown in the sheet unit, as the custom size fields show it:
// points / 72 for inches, points * 2.54 / 72 for centimetres, written with mystring.
QString PointsAsUnitText(qint64 points, bool inches);

}  // namespace PaperSizes
