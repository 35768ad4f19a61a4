#include "mainwindow/MainWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "document/PaperSizes.h"
#include "platform/NumberText.h"

// The sheet geometry: the page-settings fields are the truth; ReadGUIValues parses them into
// the geometry properties whenever the preview paints or a print starts.

void MainWindow::ReadGUIValues() {
    unitPixels = PopupUnits()->currentIndex() == 0 ? Units::PointsPerInch : Units::PointsPerCmGeometry;
    leftMargin = NumberText::Val(EditLeftMargin()->text());
    topMargin = NumberText::Val(EditTopMargin()->text());
    columnSpacing = NumberText::Val(EditColumnSpacing()->text());
    rowSpacing = NumberText::Val(EditRowSpacing()->text());
    labelWidth = NumberText::Val(EditLabelWidth()->text());
    labelHeight = NumberText::Val(EditLabelHeight()->text());
    printerTop = NumberText::Val(EditPrinterTop()->text());
    printerLeft = NumberText::Val(EditPrinterLeft()->text());
    GetPaperSize();
    if (PopupOrientation()->currentIndex() == 1)
        qSwap(paperWidth, paperHeight);
}

void MainWindow::GetPaperSize() {
    const int row = PopupPaperSize()->currentIndex();
    if (row == PaperSizes::CustomRow) {
        const bool inches = PopupUnits()->currentIndex() == 0;
        paperWidth = PaperSizes::CustomPoints(EditCustomWidth()->text(), inches);
        paperHeight = PaperSizes::CustomPoints(EditCustomHeight()->text(), inches);
    } else {
        // Rows outside the table (none selected) keep the values.
        PaperSizes::PresetSize(row, paperWidth, paperHeight);
    }
}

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

void MainWindow::PopupOrientation_Change() {
    dirty = true;
}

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

void MainWindow::EditCustomWidth_TextChange() {
    dirty = true;
}

void MainWindow::EditCustomHeight_TextChange() {
    dirty = true;
}

// Every key a sheet field reports counts as a change; the key still reaches the field.
bool MainWindow::EditXScale_KeyDown(const QString &) { dirty = true; return false; }
bool MainWindow::EditYScale_KeyDown(const QString &) { dirty = true; return false; }
bool MainWindow::EditColumns_KeyDown(const QString &) { dirty = true; return false; }
bool MainWindow::EditRows_KeyDown(const QString &) { dirty = true; return false; }
bool MainWindow::EditColumnSpacing_KeyDown(const QString &) { dirty = true; return false; }
bool MainWindow::EditRowSpacing_KeyDown(const QString &) { dirty = true; return false; }
bool MainWindow::EditLabelWidth_KeyDown(const QString &) { dirty = true; return false; }
bool MainWindow::EditLabelHeight_KeyDown(const QString &) { dirty = true; return false; }
bool MainWindow::EditLeftMargin_KeyDown(const QString &) { dirty = true; return false; }
bool MainWindow::EditTopMargin_KeyDown(const QString &) { dirty = true; return false; }
bool MainWindow::EditPrinterLeft_KeyDown(const QString &) { dirty = true; return false; }
bool MainWindow::EditPrinterTop_KeyDown(const QString &) { dirty = true; return false; }
