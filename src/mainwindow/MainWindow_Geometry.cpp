#include "mainwindow/MainWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "document/PaperSizes.h"
#include "platform/NumberText.h"

// The sheet geometry: the page-settings fields are the truth. The preview is handed the label
// they describe whenever its fields change (geometryFromFields), leaving the properties alone;
// ReadGUIValues copies the same into the geometry properties before a print.

SheetGeometry MainWindow::geometryFromFields() const {
    SheetGeometry g = sheetGeometry();
    g.unitPixels = PopupUnits()->currentIndex() == 0 ? Units::PointsPerInch : Units::PointsPerCmGeometry;
    g.leftMargin = NumberText::Val(EditLeftMargin()->text());
    g.topMargin = NumberText::Val(EditTopMargin()->text());
    g.columnSpacing = NumberText::Val(EditColumnSpacing()->text());
    g.rowSpacing = NumberText::Val(EditRowSpacing()->text());
    g.labelWidth = NumberText::Val(EditLabelWidth()->text());
    g.labelHeight = NumberText::Val(EditLabelHeight()->text());
    g.printerTop = NumberText::Val(EditPrinterTop()->text());
    g.printerLeft = NumberText::Val(EditPrinterLeft()->text());
    paperSizeFromFields(g.paperWidth, g.paperHeight);
    if (PopupOrientation()->currentIndex() == 1)
        qSwap(g.paperWidth, g.paperHeight);
    return g;
}

void MainWindow::ReadGUIValues() {
    const SheetGeometry g = geometryFromFields();
    paperWidth = g.paperWidth;
    paperHeight = g.paperHeight;
    leftMargin = g.leftMargin;
    topMargin = g.topMargin;
    columnSpacing = g.columnSpacing;
    rowSpacing = g.rowSpacing;
    labelWidth = g.labelWidth;
    labelHeight = g.labelHeight;
    printerLeft = g.printerLeft;
    printerTop = g.printerTop;
    unitPixels = g.unitPixels;
}

void MainWindow::paperSizeFromFields(qint64 &width, qint64 &height) const {
    const int row = PopupPaperSize()->currentIndex();
    if (row == PaperSizes::CustomRow) {
        const bool inches = PopupUnits()->currentIndex() == 0;
        width = PaperSizes::CustomPoints(EditCustomWidth()->text(), inches);
        height = PaperSizes::CustomPoints(EditCustomHeight()->text(), inches);
    } else {
        // Rows outside the table (none selected) keep the values.
        PaperSizes::PresetSize(row, width, height);
    }
}

void MainWindow::GetPaperSize() { paperSizeFromFields(paperWidth, paperHeight); }

void MainWindow::SetPaperSize() {
    // The height field first, then the width field.
    const bool inches = PopupUnits()->currentIndex() == 0;
    EditCustomHeight()->setText(PaperSizes::PointsAsUnitText(paperHeight, inches));
    EditCustomWidth()->setText(PaperSizes::PointsAsUnitText(paperWidth, inches));
}

void MainWindow::PopupPaperSize_Change() {
    GetPaperSize();
    const bool custom = PopupPaperSize()->currentIndex() == PaperSizes::CustomRow;
    EditCustomHeight()->setEnabled(custom);
    EditCustomWidth()->setEnabled(custom);
    StaticBy()->setEnabled(custom);
    if (!custom)
        SetPaperSize();
    dirty = true;
}

void MainWindow::PopupOrientation_Change() { dirty = true; }

void MainWindow::PopupUnits_Change() {
    const bool inches = PopupUnits()->currentIndex() == 0;
    StaticTextUnits()->setText(inches ? QStringLiteral("in") : QStringLiteral("cm"));
    // Exactly the margins and pitches convert; label size, offsets and items keep their texts.
    for (QLineEdit *field : {EditTopMargin(), EditColumnSpacing(), EditLeftMargin(), EditRowSpacing()}) {
        const double value = NumberText::Val(field->text());
        field->setText(NumberText::Str(inches ? value / Units::CmPerInch : value * Units::CmPerInch));
    }
    GetPaperSize();
    SetPaperSize();
    dirty = true;
}

void MainWindow::EditCustomWidth_TextChange() { dirty = true; }

void MainWindow::EditCustomHeight_TextChange() { dirty = true; }
