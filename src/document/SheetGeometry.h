#pragma once
// The sheet geometry of a design as the renderer and the print loop read it: parsed from the
// design window's fields by ReadGUIValues. Lengths in sheet units, paper in points.

#include <QtGlobal>

struct SheetGeometry {
    qint64 paperWidth = 0;  // points, orientation applied
    qint64 paperHeight = 0;
    double leftMargin = 0;
    double topMargin = 0;
    double columnSpacing = 0;  // pitch, origin to origin
    double rowSpacing = 0;
    double labelWidth = 0;
    double labelHeight = 0;
    double printerLeft = 0;
    double printerTop = 0;
    double unitPixels = 0;  // points per sheet unit: 72.0 or 28.346457
};

namespace Units {
constexpr double PointsPerInch = 72.0;
constexpr double PointsPerCmGeometry = 28.346457;
constexpr double PointsPerCmCustomPaper = 28.3464567;
constexpr double CmPerInch = 2.54;
}  // namespace Units
