#include "mainwindow/MainWindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include "mainwindow/PreviewCanvas.h"
#include "render/Preview.h"

// The label preview as the window sees it: what the canvas is handed, the view scale's field
// and slider, and the editor a double click on an item opens. The canvas keeps the rest.

void MainWindow::connectPreview() {
    PreviewCanvas *canvas = Canvas1();
    canvas->setRenderCache(&m_renderCache);
    canvas->setRows(m_itemRows);
    showLabelInPreview();
    // What the label's picture depends on: its size, its unit and the view scale, however a
    // field changes (typing, a loaded design, a template, the slider).
    for (QLineEdit *field : {EditLabelWidth(), EditLabelHeight(), EditViewScale()})
        connect(field, &QLineEdit::textChanged, this, [this] { showLabelInPreview(); });
    connect(PopupUnits(), &QComboBox::currentIndexChanged, this, [this] { showLabelInPreview(); });
    connect(canvas, &PreviewCanvas::itemActivated, this, [this](int row) { DisplayEditWindow(row); });
}

// The label as the fields describe it now. The geometry properties stay as the last
// ReadGUIValues left them.
void MainWindow::showLabelInPreview() {
    const SheetGeometry sheet = geometryFromFields();
    Canvas1()->setView(
        LabelView{sheet.labelWidth, sheet.labelHeight, sheet.unitPixels, ViewScale::Factor(EditViewScale()->text())});
}

// The slider follows the typed scale without writing back into the field, which may hold a
// fraction ("150.5") or a value beyond the slider's range.
void MainWindow::EditViewScale_KeyUp(const QString &) {
    const QSignalBlocker quiet(Slider1());
    Slider1()->setValue(ViewScale::SliderValue(EditViewScale()->text()));
}

void MainWindow::Slider1_ValueChanged() { EditViewScale()->setText(QString::number(Slider1()->value())); }
