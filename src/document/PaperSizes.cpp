/*
 * Holds the fixed paper-size table behind the popup and converts paper lengths between whole
 * points and the sheet unit in both directions.
 */
#include "document/PaperSizes.h"

#include "document/SheetGeometry.h"
#include "platform/NumberText.h"

namespace PaperSizes {

namespace {
// "Ledger" and "B (USA)" are stored wider than tall; every other preset taller than wide.
const PaperSize kRows[Count] = {
    {"Letter", 612, 792}, {"Legal", 612, 1008},   {"Ledger", 1224, 792}, {"A0", 2380, 3368}, {"A1", 1684, 2380},
    {"A2", 1190, 1684},   {"A3", 842, 1190},      {"A4", 595, 842},      {"A5", 421, 595},   {"A6", 297, 421},
    {"B5", 501, 709},     {"B (USA)", 1224, 792}, {"Custom", 0, 0},
};
}  // namespace

QStringList Captions() {
    QStringList captions;
    for (const PaperSize &size : kRows)
        captions << QString::fromLatin1(size.caption);
    return captions;
}

bool PresetSize(int row, qint64 &width, qint64 &height) {
    // Checking against CustomRow rejects "Custom" (row 12) along with rows past the end, since its
    // 0 by 0 entry is not a size.
    if (row < 0 || row >= CustomRow)
        return false;
    width = kRows[row].width;
    height = kRows[row].height;
    return true;
}

qint64 CustomPoints(const QString &text, bool inches) {
    const double factor = inches ? Units::PointsPerInch : Units::PointsPerCmCustomPaper;
    // With 72 points per inch, "8.5" in inches gives 8.5 * 72 = 612, the Letter width.
    return NumberText::ToInt64(NumberText::Val(text) * factor);
}

QString PointsAsUnitText(qint64 points, bool inches) {
    const double value = double(points);
    // Centimetres go through inches: 595 points * 2.54 / 72 is about 20.99, the A4 width.
    return NumberText::mystring(inches ? value / Units::PointsPerInch
                                       : value * Units::CmPerInch / Units::PointsPerInch);
}

}  // namespace PaperSizes
