// The design window's item list and preview: add-item buttons, list rebuild, swatches,
// editor dispatch, Cut, the preview painting, the view scale and the double-click hit test.

#include <QtTest>

#include <QAbstractItemDelegate>
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>

#include "app/App.h"
#include "document/ItemRecords.h"
#include "document/ItemRows.h"
#include "editors/ItemEditor.h"
#include "mainwindow/MainWindow.h"
#include "platform/NumberText.h"
#include "support/ScriptedPlatform.h"

namespace {

QString rec(const QStringList &fields) { return fields.join(QLatin1Char('\t')); }

const QString kRedBox = rec({"RECTANGLE", "1", "0.5", "0.5", "0.25", "1", "1", "0", "0", "1"});

// The kind of item an editor edits, by the record it builds.
QString kindOf(const ItemEditor *editor) { return ItemRecords::KindWord(ItemRecord(editor->buildRecord()).kind()); }

}  // namespace

class TestItemList : public QObject {
    Q_OBJECT

    ScriptedPlatform *sp = nullptr;
    App *application = nullptr;
    MainWindow *w = nullptr;
    // The item editors opened since the test began, in the order they showed.
    QList<QPointer<ItemEditor>> editors;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show)
            if (auto *editor = qobject_cast<ItemEditor *>(watched); editor && !editors.contains(editor))
                editors.append(editor);
        return QObject::eventFilter(watched, event);
    }

    ItemRows &rows() { return *w->itemRows(); }

    void select(int row) {
        w->ListBox1()->clearSelection();
        if (row >= 0)
            w->ListBox1()->selectRow(row);
    }

    // Paints the preview into an image the size of the canvas.
    QImage paintCanvas(QSize size = QSize(640, 400)) {
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(200, 200, 200));
        QPainter painter(&img);
        w->Canvas1()->paintPreview(painter);
        return img;
    }

    // A click on the canvas at (x, y), `after` ticks after the previous one.
    void click(int x, int y, qint64 after = 5) {
        sp->advanceTicks(after);
        QTest::mousePress(w->Canvas1(), Qt::LeftButton, {}, QPoint(x, y));
        QTest::mouseRelease(w->Canvas1(), Qt::LeftButton, {}, QPoint(x, y));
    }

private slots:
    void init() {
        sp = new ScriptedPlatform;
        sp->doubleClickInterval = 30;
        application = new App;
        application->quitWhenLastWindowCloses = false;
        w = application->NewDocument();
        QVERIFY(w);
        editors.clear();
        qApp->installEventFilter(this);
    }
    void cleanup() {
        qApp->removeEventFilter(this);
        // The add buttons open editor windows of their own, which outlive the design window
        // unless they are closed.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<ItemEditor *>(top))
                delete top;
        for (MainWindow *window : application->windows()) {
            window->markUnchangedForTest();
            delete window;
        }
        delete application;
        delete sp;
    }

    void addButtonsAppendABlankRow_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("kind");
        QTest::newRow("Line") << 1 << "LINE";
        QTest::newRow("Circle") << 2 << "CIRCLE";
        QTest::newRow("Rectangle") << 3 << "RECTANGLE";
        QTest::newRow("Text") << 4 << "TEXT";
        QTest::newRow("Picture") << 5 << "PICTURE";
        QTest::newRow("Serial Number") << 6 << "SERIAL";
    }
    void addButtonsAppendABlankRow() {
        QFETCH(int, button);
        QFETCH(QString, kind);
        rows().addRow(kRedBox, "1\t0\t0", "Rectangle 1 , 0.5 , 0.5 , 0.25");
        select(0);
        QPushButton *buttons[] = {w->BevelButton1(), w->BevelButton2(), w->BevelButton3(),
                                  w->BevelButton4(), w->BevelButton5(), w->BevelButton6()};
        QVERIFY(!w->isDirty());
        buttons[button - 1]->click();
        QCOMPARE(rows().count(), 2);
        QCOMPARE(rows().cell(1, 0), QStringLiteral(" "));
        for (int c = 1; c < 4; ++c)
            QCOMPARE(rows().cell(1, c), QString());
        QVERIFY(w->isDirty());
        QCOMPARE(w->selectedRow(), 0);  // the selection stays
        QCOMPARE(editors.size(), 1);
        QCOMPARE(kindOf(editors[0]), kind);
        QCOMPARE(editors[0]->box(), w->itemRows());
        QCOMPARE(editors[0]->row(), 1);
        QVERIFY(editors[0]->newRow());
        // The blank row opens no editor.
        w->DisplayEditWindow(1);
        QCOMPARE(editors.size(), 1);
    }

    void populateListBox() {
        const QString serial = rec({"serial", "2", "3", "12", "Dejavu Sans", "0", "0", "0", "0", "0", "0", "0", "0",
                                    "0", "", "7.9", "no. 000"});
        rows().addRow(rec({"LINE", "1", "2", "3", "4", "1", "0", "0", "0"}));
        rows().addRow(rec({"line", "0.50", "", "3", "4", "1", "1", "0", "0"}));
        rows().addRow(rec({"TEXT", "1", "1", "12", "x", "0", "0", "0", "1"}), QString(), QString(),
                      QStringLiteral("Mixed Case"));
        rows().addRow(rec({"PICTURE", "1", "1", "2", "2", "0", "0", "0", "0"}));
        rows().addRow(QStringLiteral(" "), QStringLiteral("1\t0\t0"));
        rows().addRow(QStringLiteral("BANANA\t1"), QString(), QStringLiteral("kept"));
        rows().addRow(serial);
        w->PopulateListBox();
        QCOMPARE(rows().cell(0, 2), QStringLiteral("Line 1 , 2 - 3 , 4"));
        QCOMPARE(rows().cell(1, 2), QStringLiteral("Line 0.5 , 0 - 3 , 4"));
        QCOMPARE(rows().cell(2, 2), QStringLiteral("Text 1 , 1 Mixed Case"));
        QCOMPARE(rows().cell(5, 2), QStringLiteral("kept"));
        QCOMPARE(rows().cell(6, 2), QStringLiteral("Serial 2 , 3 ") + NumberText::Format(7.9, "NO. 000"));
        QCOMPARE(rows().cell(6, 2), ItemRecords::ListDisplayText(serial));
        QCOMPARE(rows().cell(4, 2), QString());
        // Swatches: the record's colour; white for a picture; black for a blank row, even
        // after a red item; records and payloads untouched.
        const QColor expected[] = {Qt::black, Qt::red, QColor(0, 0, 255), Qt::white, Qt::black, Qt::black, Qt::black};
        for (int i = 0; i < rows().count(); ++i)
            QCOMPARE(ItemRecords::ColourFromCell(rows().cell(i, 1)), expected[i]);
        QCOMPARE(rows().cell(4, 0), QStringLiteral(" "));
        QCOMPARE(rows().cell(2, 3), QStringLiteral("Mixed Case"));
        QCOMPARE(rows().cell(6, 0), serial);
    }

    // A cell 20 wide and 16 high: a black outline at (2, 0) of 18 x 15, filled at (3, 1) with
    // 16 x 13 in the item's colour.
    void swatchPainting() {
        rows().addRow(kRedBox, ItemRecords::ColourCell(QColor(10, 200, 30)));
        QImage img(20, 16, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        // The list's painting of a colour cell: no text of the cell's own over the swatch.
        QAbstractItemDelegate *swatches = w->ListBox1()->itemDelegateForColumn(ItemRows::ColourCell);
        QVERIFY(swatches);
        auto paintCell = [&](QImage &on, const QModelIndex &index) {
            QStyleOptionViewItem option;
            option.initFrom(w->ListBox1()->viewport());
            option.rect = QRect(0, 0, 20, 16);
            QPainter painter(&on);
            swatches->paint(&painter, option, index);
        };
        paintCell(img, rows().index(0, ItemRows::ColourCell));
        const QColor swatch(10, 200, 30);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x) {
                QColor want = Qt::white;
                if (x >= 2 && y <= 14)
                    want = (x == 2 || x == 19 || y == 0 || y == 14) ? QColor(Qt::black) : swatch;
                QCOMPARE(QColor(img.pixel(x, y)), want);
            }
        // Below the rows no swatch is painted; the display texts are the list's own.
        QImage below(20, 16, QImage::Format_ARGB32_Premultiplied);
        below.fill(Qt::white);
        paintCell(below, rows().index(1, ItemRows::ColourCell));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x)
                QCOMPARE(QColor(below.pixel(x, y)), QColor(Qt::white));
        QVERIFY(w->ListBox1()->itemDelegateForColumn(ItemRows::DisplayCell) != swatches);
        // The list itself paints its swatches through the same handler.
        w->resize(700, 500);
        w->TabPanel1()->setCurrentIndex(1);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QImage shown = w->ListBox1()->viewport()->grab().toImage();
        const QRect cell = w->ListBox1()->visualRect(rows().index(0, 1));
        QCOMPARE(QColor(shown.pixel(cell.x() + cell.width() / 2, cell.y() + cell.height() / 2)), swatch);
    }

    // Clicking a row's text selects it without scrolling the swatches out of sight, and the
    // list shows more than a handful of rows.
    void listKeepsItsSwatchesInSight() {
        for (int i = 0; i < 12; ++i)
            rows().addRow(kRedBox, "1\t0\t0",
                          QStringLiteral("Rectangle %1 with a display text too long for the list").arg(i));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTableView *list = w->ListBox1();
        QVERIFY(list->verticalScrollBar()->isVisible());
        for (const int row : {1, 11, 3}) {
            const QRect text = list->visualRect(rows().index(row, 2));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, text.center());
            QCOMPARE(w->selectedRow(), row);
            // What the list does for a new current row, whichever way it came.
            list->scrollTo(rows().index(row, 2));
            QCOMPARE(list->horizontalScrollBar()->value(), 0);
            QCOMPARE(list->visualRect(rows().index(row, 1)).left(), 0);
        }
        QVERIFY(list->viewport()->height() / list->rowHeight(0) >= 7);
    }

    void displayEditWindow() {
        rows().addRow(rec({"circle", "1", "1", "1", "1"}));
        rows().addRow(QStringLiteral(" "));
        rows().addRow(QStringLiteral("BANANA\t1"));
        w->DisplayEditWindow(0);
        w->DisplayEditWindow(0);  // every call opens one more
        w->DisplayEditWindow(1);
        w->DisplayEditWindow(2);
        w->DisplayEditWindow(3);
        w->DisplayEditWindow(-1);
        QCOMPARE(editors.size(), 2);
        QCOMPARE(kindOf(editors[1]), QStringLiteral("CIRCLE"));
        QCOMPARE(editors[1]->row(), 0);
        QVERIFY(!editors[1]->newRow());
        QVERIFY(!w->isDirty());

        // A double click in the list opens the selected row's editor, and nothing without one.
        select(-1);
        emit w->ListBox1()->doubleClicked(rows().index(0, ItemRows::DisplayCell));
        QCOMPARE(editors.size(), 2);
        select(0);
        emit w->ListBox1()->doubleClicked(rows().index(0, ItemRows::DisplayCell));
        QCOMPARE(editors.size(), 3);
    }

    void cut() {
        rows().addRow(kRedBox);
        rows().addRow(rec({"LINE", "0", "0", "1", "1", "1"}), QString(), QStringLiteral("second"));
        select(-1);
        QAction *cutItem = w->EditCut();
        QVERIFY(cutItem);
        QVERIFY(!cutItem->isEnabled());
        cutItem->trigger();
        QCOMPARE(rows().count(), 2);
        QVERIFY(!w->isDirty());

        select(0);
        QVERIFY(cutItem->isEnabled());
        cutItem->trigger();
        QCOMPARE(rows().count(), 1);
        QCOMPARE(rows().cell(0, 2), QStringLiteral("second"));
        QVERIFY(w->isDirty());
        // Cut through the menu item removes the only row.
        select(0);
        cutItem->trigger();
        QCOMPARE(rows().count(), 0);
    }

    // A Cut leaves no row selected: pressing Cmd+X again removes nothing more. The same holds
    // whenever the selected row goes away; removing another row keeps the selected item.
    void cutLeavesNoRowSelected() {
        QVERIFY(QTest::qWaitForWindowActive(w));
        for (const char *name : {"first", "second", "third", "fourth"})
            rows().addRow(rec({"LINE", "0", "0", "1", "1", "1"}), QString(), QString::fromLatin1(name));
        select(1);
        QTest::keyClick(w->ListBox1(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(rows().count(), 3);
        QCOMPARE(w->selectedRow(), -1);
        QVERIFY(!w->EditCut()->isEnabled());
        QTest::keyClick(w->ListBox1(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(rows().count(), 3);
        QCOMPARE(rows().cell(1, 2), QStringLiteral("third"));

        // An editor's Cancel removes its row through the model, selected or not.
        select(1);
        rows().removeRowAt(0);
        QCOMPARE(w->selectedRow(), 0);
        QCOMPARE(rows().cell(0, 2), QStringLiteral("third"));
        rows().removeRowAt(0);
        QCOMPARE(w->selectedRow(), -1);
        QVERIFY(!w->EditCut()->isEnabled());
        QCOMPARE(rows().count(), 1);
    }

    void previewPaintsTheLabel() {
        rows().addRow(kRedBox);
        w->EditViewScale()->setText("200");
        const QImage img = paintCanvas();
        // The box is 540..900 x 270..450 in the picture, 108..180 x 54..90 on the canvas.
        QCOMPARE(w->Canvas1()->itemBounds().x1[0], qint64(540));
        QCOMPARE(w->Canvas1()->itemBounds().y2[0], qint64(450));
        QCOMPARE(QColor(img.pixel(144, 72)), QColor(Qt::red));
        QCOMPARE(QColor(img.pixel(60, 72)), QColor(Qt::white));        // the label's inside
        QCOMPARE(QColor(img.pixel(540, 100)), QColor(200, 200, 200));  // past 2.675 in x 200 %

        // Without a label width nothing is drawn, and the bounds stay.
        w->EditLabelWidth()->setText("");
        rows().setCell(0, 0, rec({"RECTANGLE", "0.2", "0.2", "0.1", "0.1", "1", "1", "0", "0", "1"}));
        const QImage none = paintCanvas();
        QCOMPARE(QColor(none.pixel(144, 72)), QColor(200, 200, 200));
        QCOMPARE(w->Canvas1()->itemBounds().x1[0], qint64(540));
    }

    // The preview draws the sheet fields as they stand, and painting leaves the geometry
    // properties as the last ReadGUIValues set them.
    void previewReadsFieldsWithoutWritingGeometry() {
        rows().addRow(kRedBox);
        w->EditViewScale()->setText("200");
        w->ReadGUIValues();
        QCOMPARE(w->sheetGeometry().labelWidth, 2.675);
        w->EditLabelWidth()->setText("1");
        w->EditLabelHeight()->setText("0.5");
        const QImage img = paintCanvas();
        QCOMPARE(QColor(img.pixel(60, 30)), QColor(Qt::white));       // the label's inside
        QCOMPARE(QColor(img.pixel(300, 30)), QColor(200, 200, 200));  // past 1 in x 200 %
        QCOMPARE(w->sheetGeometry().labelWidth, 2.675);
        QCOMPARE(w->sheetGeometry().labelHeight, 1.0);
        w->ReadGUIValues();
        QCOMPARE(w->sheetGeometry().labelWidth, 1.0);
    }

    // The preview keeps its picture between paints; a changed row shows at once, and the
    // hit test finds it where it now is.
    void previewFollowsTheRows() {
        rows().addRow(kRedBox);
        w->EditViewScale()->setText("200");
        QCOMPARE(QColor(paintCanvas().pixel(144, 72)), QColor(Qt::red));
        rows().setCell(0, 0, rec({"RECTANGLE", "2", "0.5", "0.5", "0.25", "1", "1", "0", "0", "1"}));
        const QImage moved = paintCanvas();
        QCOMPARE(QColor(moved.pixel(144, 72)), QColor(Qt::white));
        QCOMPARE(QColor(moved.pixel(288, 72)), QColor(Qt::red));
        QCOMPARE(w->Canvas1()->itemBounds().x1[0], qint64(1260));
        click(288, 72, 100);
        click(288, 72);
        QCOMPARE(editors.size(), 1);
        // A wider label is drawn anew.
        w->EditLabelWidth()->setText("3");
        QCOMPARE(QColor(paintCanvas().pixel(420, 40)), QColor(Qt::white));
    }

    void viewScaleFieldAndSlider() {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->TabPanel1()->setCurrentIndex(1);
        QLineEdit *field = w->EditViewScale();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "150.5");
        QCOMPARE(field->text(), QStringLiteral("150.5"));
        QCOMPARE(w->Slider1()->value(), 150);
        field->selectAll();
        QTest::keyClicks(field, "1000");
        QCOMPARE(w->Slider1()->value(), 800);
        QCOMPARE(field->text(), QStringLiteral("1000"));
        // Moving the slider writes its whole number into the field.
        w->Slider1()->setValue(0);
        QCOMPARE(field->text(), QStringLiteral("0"));
        w->Slider1()->setValue(230);
        QCOMPARE(field->text(), QStringLiteral("230"));
    }

    void doubleClickOnThePreview() {
        rows().addRow(kRedBox);
        rows().addRow(rec({"CIRCLE", "1.1111111", "0.375", "0.5", "0.25", "1", "0", "0", "1", "1"}));
        w->EditViewScale()->setText("200");
        paintCanvas();

        click(144, 72);  // the first click of a window is never a double click
        QCOMPARE(editors.size(), 0);
        click(146, 75);
        QCOMPARE(editors.size(), 1);
        QCOMPARE(editors[0]->row(), 0);
        QVERIFY(!editors[0]->newRow());
        click(147, 76);  // a third click soon after, near the first: another editor
        QCOMPARE(editors.size(), 2);

        // The overlap goes to the lower row; the later row alone to itself.
        click(170, 72, 100);
        click(170, 72);
        QCOMPARE(editors.last()->row(), 0);
        click(200, 72, 100);
        click(200, 72);
        QCOMPARE(editors.last()->row(), 1);
        const int opened = editors.size();

        // 6 pixels apart, too late, 10 pixels outside: nothing.
        click(144, 60, 100);
        click(150, 60);
        click(144, 60, 31);
        click(98, 72, 100);
        click(98, 72);
        QCOMPARE(editors.size(), opened);
        // A click too late becomes the new first click.
        click(144, 72, 100);
        click(144, 72, 31);
        QCOMPARE(editors.size(), opened);
        click(144, 72, 2);
        QCOMPARE(editors.size(), opened + 1);

        // After the rows are cut, a double click where they were opens nothing.
        rows().removeRowAt(1);
        rows().removeRowAt(0);
        click(144, 72, 100);
        click(144, 72);
        QCOMPARE(editors.size(), opened + 1);
    }

    // The preview draws texts in the families the platform lists, the ones the font menus
    // offer: a family missing from that list is drawn in the default family, installed or not.
    void previewDrawsInThePlatformsFonts() {
        const QString serif = rec({"TEXT", "0.1", "0.5", "24", "DEJAVU SERIF", "0", "0", "0", "0", "0", "0", "0", "0"});
        const auto preview = [&](MainWindow *window) {
            window->itemRows()->addRow(serif, QString(), QString(), QStringLiteral("Quillet"));
            window->EditViewScale()->setText("200");
            QImage img(640, 400, QImage::Format_ARGB32_Premultiplied);
            img.fill(QColor(200, 200, 200));
            QPainter painter(&img);
            window->Canvas1()->paintPreview(painter);
            return img;
        };
        QVERIFY(sp->fonts.contains("DejaVu Serif"));
        const QImage listed = preview(w);
        sp->fonts = QStringList{"DejaVu Sans"};
        MainWindow *other = application->NewDocument();
        QVERIFY(other);
        QVERIFY(preview(other) != listed);
    }

    // The preview follows the sheet's unit as it follows the label's fields: the label drawn in
    // centimetres, and a double click finds the item where it is now shown.
    void previewFollowsTheUnit() {
        rows().addRow(kRedBox);
        w->EditViewScale()->setText("200");
        QCOMPARE(QColor(paintCanvas().pixel(144, 72)), QColor(Qt::red));
        w->PopupUnits()->setCurrentIndex(1);
        // The box is now 0.75 .. 1.25 x 0.375 .. 0.625 cm, about 43 .. 71 x 21 .. 35 on the canvas.
        const QImage img = paintCanvas();
        QCOMPARE(QColor(img.pixel(57, 28)), QColor(Qt::red));
        QCOMPARE(QColor(img.pixel(144, 72)), QColor(200, 200, 200));  // past 1 cm x 200 %
        QSignalSpy activated(w->Canvas1(), &PreviewCanvas::itemActivated);
        click(144, 72, 100);
        click(144, 72);
        QCOMPARE(activated.size(), 0);
        click(57, 28, 100);
        click(57, 28);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).toInt(), 0);
    }

    // Printing draws every label of a sheet at other places and another scale; the preview's
    // hit test still finds the items where the preview shows them.
    void printingLeavesThePreviewsHitTest() {
        rows().addRow(kRedBox);
        w->EditViewScale()->setText("200");
        paintCanvas();
        w->EditColumns()->setText("3");
        w->EditRows()->setText("10");
        w->EditLabelWidth()->setText("2.625");
        w->EditLabelHeight()->setText("1");
        w->EditColumnSpacing()->setText("2.75");
        w->EditRowSpacing()->setText("1");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("sheet.pdf");
        sp->pageSetupAnswers << ScriptedPlatform::accept();
        sp->printAnswers << [pdf](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        w->PrintButton()->click();
        QVERIFY(QFileInfo(pdf).size() > 0);
        click(144, 72, 100);
        click(144, 72);
        QCOMPARE(editors.size(), 1);
        QCOMPARE(editors[0]->row(), 0);
    }
};

QTEST_MAIN(TestItemList)
#include "tst_itemlist.moc"
