#include "mainwindow/MainWindow.h"

#include <QComboBox>
#include <QLineEdit>

#include <cmath>

#include "document/PaperSizes.h"
#include "document/SheetGeometry.h"
#include "platform/NumberText.h"
#include "templatefiles/TemplateClass.h"

namespace {

constexpr int CentimetresRow = 1;  // of the units popup

// A length of the standard table (inches) in centimetres, to the micrometre: the table's
// metric sheets come back as their round millimetres (7.2 mm, not 0.7199884 cm).
QString inchesAsCentimetres(double inches) {
    return NumberText::Str(std::round(inches * Units::CmPerInch * 10000.0) / 10000.0);
}

}  // namespace

// "Templates...": asks for the program's templates window, bound to this design window (the
// application object answers, App::showTemplatesWindow), so a chosen template comes here.
void MainWindow::PushButton1_Action() { emit templatesWindowRequested(this); }

void MainWindow::applyTemplate(const TemplateClass &t, bool standard) {
    const bool toCentimetres = standard && PopupUnits()->currentIndex() == CentimetresRow;
    auto length = [toCentimetres](double v) { return toCentimetres ? inchesAsCentimetres(v) : NumberText::Str(v); };
    EditColumns()->setText(QString::number(t.columns));
    EditRows()->setText(QString::number(t.rows));
    EditColumnSpacing()->setText(length(t.columnSpacing));
    EditRowSpacing()->setText(length(t.rowSpacing));
    EditLabelWidth()->setText(length(t.width));
    EditLabelHeight()->setText(length(t.height));
    EditLeftMargin()->setText(length(t.leftMargin));
    EditTopMargin()->setText(length(t.topMargin));
    if (t.paperWidth > 0) {
        EditCustomWidth()->setText(length(t.paperWidth));
        PopupPaperSize()->setCurrentIndex(PaperSizes::CustomRow);
    }
    if (t.paperHeight > 0) {
        EditCustomHeight()->setText(length(t.paperHeight));
        PopupPaperSize()->setCurrentIndex(PaperSizes::CustomRow);
    }
    // The new sheet is a change of the design: a close must ask before it is lost. The preview
    // shows the new label size at once, as it follows the label's fields.
    dirty = true;
}
