#pragma once
// A label-sheet template: a named set of sheet geometry that the templates window writes into a
// design window's sheet fields in one step. The values carry no unit of their own.

#include <QSharedPointer>
#include <QString>
#include <QtGlobal>

struct TemplateClass {
    QString name;
    qint64 columns = 0;        // labels across
    qint64 rows = 0;           // labels down
    double columnSpacing = 0;  // horizontal pitch, origin to origin
    double rowSpacing = 0;     // vertical pitch, origin to origin
    double width = 0;          // label width
    double height = 0;         // label height
    double leftMargin = 0;     // left edge of the first column
    double topMargin = 0;      // top edge of the first row
    double paperWidth = 0;     // only a value above 0 gives a paper size
    double paperHeight = 0;

    bool operator==(const TemplateClass &o) const {
        return name == o.name && columns == o.columns && rows == o.rows && columnSpacing == o.columnSpacing &&
               rowSpacing == o.rowSpacing && width == o.width && height == o.height && leftMargin == o.leftMargin &&
               topMargin == o.topMargin && paperWidth == o.paperWidth && paperHeight == o.paperHeight;
    }
    bool operator!=(const TemplateClass &o) const { return !(*this == o); }
};

// Records are shared: the list holds them, and a template editor keeps hold of the very record
// it was opened on, so it can tell whether that record is still in the list.
using TemplateRef = QSharedPointer<TemplateClass>;
