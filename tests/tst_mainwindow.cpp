// The design window: its form, its menus and their enabling, the sheet geometry and units,
// and the application object's start-up data, new-document and quit paths.

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

#include "DesignChange.h"
#include "app/App.h"
#include "document/ItemRows.h"
#include "document/PaperSizes.h"
#include "document/PreferencesFile.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MenuBar1.h"
#include "platform/NumberText.h"
#include "support/ScriptedPlatform.h"

namespace {
// The content area, where every measure of the form is taken.
QRect placeInContent(const MainWindow *w, const QWidget *control) {
    // The central widget is the frame every rectangle of the form is measured in. Mapping the
    // control's own origin into it gives the control's top-left there, whatever tab page lies
    // between, and the size is taken as it stands, so the result can be compared directly with the
    // rows of formControls_data.
    const QWidget *content = w->centralWidget();
    return QRect(control->mapTo(content, QPoint(0, 0)), control->size());
}

// Only line edits, labels and buttons give a text here. Combo boxes, sliders, tables and the
// canvas fall through to an empty string, which is why their rows in formControls_data expect "".
QString controlText(const QWidget *control) {
    if (auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->text();
    if (auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    return QString();
}

// Collects every entry of a popup in order, so a whole list of captions can be checked with one
// QCOMPARE.
QStringList rowsOf(const QComboBox *popup) {
    QStringList rows;
    for (int i = 0; i < popup->count(); ++i)
        rows << popup->itemText(i);
    return rows;
}

// Separators come out as "-" so an expected menu list can mark where a divider falls. Every other
// action gives its text as set, & mnemonic included.
QStringList actionTexts(const QMenu *menu) {
    QStringList texts;
    for (const QAction *a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}
}  // namespace

// init builds a fresh platform and application object for each test function, and cleanup destroys
// them. Windows, preferences and the shared menu actions therefore never carry over from one test
// to the next.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPlatform> m_platform;
    // Declared after m_platform, so as a member it is destroyed first. cleanup resets both
    // explicitly in the same order.
    std::unique_ptr<App> m_app;

    // The window is made 640 wide and 458 plus the menu bar's preferred height tall. That leaves
    // the central widget at exactly 640 by 458, the size the form's coordinates assume and
    // formDefaults checks.
    MainWindow *newWindow() {
        MainWindow *w = m_app->NewDocument();
        w->resize(640, 458 + w->menuBar()->sizeHint().height());
        return w;
    }

private slots:
    // The scripted platform is created before the application object. The application then gets
    // its version data, the shared menu bar and its handlers, in that order; later tests reach the
    // shared actions through MenuBar1::instance() and find them only because of these calls.
    void init() {
        m_platform = std::make_unique<ScriptedPlatform>();
        m_app = std::make_unique<App>();
        m_app->SetVersionData();
        m_app->InstallMenuBar();
        m_app->AddMenuHandlers();
        // Switched off so that a test closing its last window leaves the application object
        // running. lastWindowClosingQuits turns it back on for itself.
        m_app->quitWhenLastWindowCloses = false;
    }

    // Every window the application still lists is deleted before the application object, and the
    // application object before the platform. This is the reverse of the order in which init built
    // them.
    void cleanup() {
        for (MainWindow *w : m_app->windows())
            delete w;
        m_app.reset();
        m_platform.reset();
    }

    // ---- The form ----

    void formControls_data() {
        // Each row names a control by its object name, which is also the data tag. It then gives
        // the class the control must inherit, its tab page counted from 1, its rectangle in
        // content coordinates, its text, and whether it is shown and enabled.
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("page");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        // visible and enabled default to true. Only the exceptions pass them: the custom size
        // fields, disabled while Letter is chosen, and the scale fields and their labels, which
        // are hidden.
        const auto row = [](const char *name, const char *cls, int page, int x, int y, int w, int h,
                            const QString &text, bool visible = true, bool enabled = true) {
            QTest::newRow(name) << QString(cls) << page << QRect(x, y, w, h) << text << visible << enabled;
        };
        row("BevelButton1", "QPushButton", 1, 353, 46, 102, 22, "Line");
        row("BevelButton2", "QPushButton", 1, 353, 72, 102, 22, "Circle");
        row("BevelButton3", "QPushButton", 1, 353, 98, 102, 22, "Rectangle");
        row("BevelButton4", "QPushButton", 1, 353, 124, 102, 22, "Text");
        row("BevelButton5", "QPushButton", 1, 353, 176, 102, 22, "Picture");
        row("BevelButton6", "QPushButton", 1, 353, 150, 102, 22, "Serial Number");
        // The canvas, slider, table and popups have no text that controlText reads, so their rows
        // expect an empty string.
        row("Canvas1", "PreviewCanvas", 1, 39, 228, 577, 200, "");
        row("ListBox1", "QTableView", 1, 39, 46, 300, 152, "");
        row("StaticText17", "QLabel", 1, 39, 204, 100, 20, "Label Preview:");
        row("PrintButton", "QPushButton", 1, 533, 46, 83, 22, "Print Sheet");
        row("StaticText18", "QLabel", 1, 219, 204, 39, 20, "Scale:");
        row("EditViewScale", "QLineEdit", 1, 262, 202, 57, 22, "100");
        row("PrintLabelsButton", "QPushButton", 1, 533, 98, 83, 22, "Print Labels");
        row("NumLabelsToPrintTextField", "QLineEdit", 1, 473, 98, 59, 22, "");
        row("IncrementSerialCheckbox", "QCheckBox", 1, 473, 150, 143, 20, "Increment Serial");
        row("Label1", "QLabel", 1, 323, 204, 16, 20, "%");
        row("Slider1", "QSlider", 1, 353, 204, 254, 23, "");
        // Disabled because the first paper, Letter, is chosen by default; they show its 8.5 by 11
        // inches.
        row("EditCustomWidth", "QLineEdit", 2, 376, 57, 80, 22, "8.5", true, false);
        row("EditCustomHeight", "QLineEdit", 2, 489, 57, 80, 22, "11", true, false);
        // The two scale fields and their labels are laid out but hidden; their rows pass false for
        // visible.
        row("EditXScale", "QLineEdit", 2, 337, 90, 40, 22, "100", false);
        row("EditYScale", "QLineEdit", 2, 529, 91, 40, 22, "100", false);
        row("EditColumns", "QLineEdit", 2, 154, 170, 40, 22, "3");
        row("EditRows", "QLineEdit", 2, 381, 169, 40, 22, "10");
        row("EditColumnSpacing", "QLineEdit", 2, 154, 203, 80, 22, "2.78125");
        row("EditRowSpacing", "QLineEdit", 2, 381, 203, 60, 22, "1");
        row("EditLabelWidth", "QLineEdit", 2, 154, 236, 80, 22, "2.675");
        row("EditLabelHeight", "QLineEdit", 2, 381, 237, 80, 22, "1");
        row("EditLeftMargin", "QLineEdit", 2, 154, 271, 80, 22, ".125");
        row("EditTopMargin", "QLineEdit", 2, 381, 271, 80, 22, ".5");
        // The printer offsets come from the application object (0 here), not the form's 0.25.
        row("EditPrinterLeft", "QLineEdit", 2, 154, 369, 80, 22, "0");
        row("EditPrinterTop", "QLineEdit", 2, 381, 369, 80, 22, "0");
        row("StaticText1", "QLabel", 2, 41, 171, 63, 20, "Columns:");
        row("StaticText2", "QLabel", 2, 277, 171, 46, 20, "Rows:");
        row("StaticText3", "QLabel", 2, 41, 272, 100, 20, "LeftMargin:");
        row("StaticText4", "QLabel", 2, 277, 272, 100, 20, "TopMargin:");
        row("StaticText5", "QLabel", 2, 41, 204, 111, 20, "Column Spacing:");
        row("StaticText6", "QLabel", 2, 277, 204, 100, 20, "Row Spacing:");
        row("PopupPaperSize", "QComboBox", 2, 207, 57, 157, 21, "");
        row("StaticTextUnits", "QLabel", 2, 579, 57, 32, 20, "in");
        row("PopupOrientation", "QComboBox", 2, 41, 58, 126, 20, "");
        row("StaticBy", "QLabel", 2, 468, 58, 20, 20, "by");
        row("StaticText8", "QLabel", 2, 41, 91, 44, 20, "Units:");
        row("StaticText9", "QLabel", 2, 217, 91, 114, 20, "Horizontal Scale:", false);
        row("StaticText10", "QLabel", 2, 423, 91, 94, 20, "Vertical Scale:", false);
        row("PopupUnits", "QComboBox", 2, 91, 90, 80, 20, "");
        row("StaticText11", "QLabel", 2, 41, 238, 100, 20, "Label Width:");
        row("StaticText12", "QLabel", 2, 277, 239, 100, 20, "Label Height:");
        row("StaticText13", "QLabel", 2, 277, 370, 100, 20, "Top Offset:");
        row("StaticText14", "QLabel", 2, 41, 370, 100, 20, "Left Offset:");
        row("StaticText15", "QLabel", 2, 41, 133, 154, 20, "Label Configuration:");
        row("StaticText16", "QLabel", 2, 41, 338, 164, 20, "Printer Configuration:");
        row("PushButton1", "QPushButton", 2, 234, 133, 119, 20, "Templates...");
        row("CheckBoxPrintMarkers", "QCheckBox", 2, 489, 370, 113, 20, "Print Markers");
    }

    void formControls() {
        QFETCH(QString, className);
        QFETCH(int, page);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        MainWindow *w = newWindow();
        // The table counts pages from 1 while tab indexes count from 0. The page is made current
        // before the window is exposed, so its controls are laid out when their places are read.
        w->TabPanel1()->setCurrentIndex(page - 1);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The data tag is the object name searched for among all the window's descendants.
        auto *control = w->findChild<QWidget *>(QTest::currentDataTag());
        QVERIFY(control);
        // If the class does not match, the failure message shows the class the control really has.
        QVERIFY2(control->inherits(className.toLatin1()), control->metaObject()->className());
        // The control must sit directly on its page widget, not inside another container. Its
        // place is still measured against the content area, not the page.
        QCOMPARE(control->parentWidget(), w->TabPanel1()->widget(page - 1));
        QCOMPARE(placeInContent(w, control), place);
        QCOMPARE(controlText(control), text);
        // isHidden reports only an explicit hide, so a control on a shown or unshown page counts
        // as visible unless it was hidden itself.
        QCOMPARE(!control->isHidden(), visible);
        QCOMPARE(control->isEnabled(), enabled);
    }

    void formDefaults() {
        MainWindow *w = newWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QString("Quillet"));
        // This holds only because newWindow added the menu bar's height to 458.
        QCOMPARE(w->centralWidget()->size(), QSize(640, 458));
        QCOMPARE(w->minimumSize(), QSize(64, 64));
        QCOMPARE(w->maximumSize(), QSize(32000, 32000));
        QVERIFY(w->menuBar()->isVisible());

        QCOMPARE(w->TabPanel1()->count(), 2);
        QCOMPARE(w->TabPanel1()->tabText(0), QString("Label Design"));
        QCOMPARE(w->TabPanel1()->tabText(1), QString("Page Settings"));
        QCOMPARE(w->TabPanel1()->currentIndex(), 0);
        // The panel's right margin in the 640-pixel content area is 640 - 21 - 601 = 18, and its
        // bottom margin is 458 - 6 - 432 = 20. onlyPanelAndCanvasFollowTheWindowSize expects these
        // margins to be kept.
        QCOMPARE(placeInContent(w, w->TabPanel1()), QRect(21, 6, 601, 432));

        // The captions are compared with PaperSizes::Captions() and then with a literal list. A
        // change to either the caption table or the popup fails here. Row 12, "Custom", is the one
        // that enables the size fields elsewhere.
        QCOMPARE(rowsOf(w->PopupPaperSize()), PaperSizes::Captions());
        QCOMPARE(rowsOf(w->PopupPaperSize()), QStringList({"Letter", "Legal", "Ledger", "A0", "A1", "A2", "A3", "A4",
                                                           "A5", "A6", "B5", "B (USA)", "Custom"}));
        QCOMPARE(rowsOf(w->PopupOrientation()), QStringList({"Portrait", "Landscape"}));
        QCOMPARE(rowsOf(w->PopupUnits()), QStringList({"inches", "cm"}));
        // All three popups start on their first row: Letter, Portrait, inches.
        for (QComboBox *popup : {w->PopupPaperSize(), w->PopupOrientation(), w->PopupUnits()})
            QCOMPARE(popup->currentIndex(), 0);
        // Each of these controls must carry a 12-pixel font.
        for (QWidget *small : std::initializer_list<QWidget *>{w->EditCustomWidth(), w->EditCustomHeight(),
                                                               w->EditXScale(), w->EditYScale(), w->PopupPaperSize(),
                                                               w->PopupOrientation(), w->PopupUnits(), w->StaticBy()})
            QCOMPARE(small->font().pixelSize(), 12);

        QVERIFY(!w->IncrementSerialCheckbox()->isChecked());
        QVERIFY(!w->CheckBoxPrintMarkers()->isChecked());
        QVERIFY(!w->PushButton1()->isDefault());
        QVERIFY(!w->PushButton1()->autoDefault());
        QCOMPARE(w->Canvas1()->focusPolicy(), Qt::NoFocus);

        // The slider starts at 100, the same number EditViewScale shows, and runs from 0 to 800.
        // The arrow keys move it by 1 and a page step moves it by 20. Tracking means it reports
        // values while being dragged.
        QSlider *slider = w->Slider1();
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), 800);
        QCOMPARE(slider->value(), 100);
        QCOMPARE(slider->singleStep(), 1);
        QCOMPARE(slider->pageStep(), 20);
        QVERIFY(slider->hasTracking());

        // The table view shows the window's own item-row model, empty at first.
        QTableView *list = w->ListBox1();
        QCOMPARE(list->model(), w->itemRows());
        QCOMPARE(w->itemRows()->count(), 0);
        // Columns 0 and 3 are hidden. The two shown columns are 20 + 280 = 300 pixels wide,
        // exactly the width of ListBox1 in the form table, which is why the horizontal scroll bar
        // can stay off.
        QVERIFY(list->isColumnHidden(0));
        QVERIFY(list->isColumnHidden(3));
        QCOMPARE(list->columnWidth(1), 20);
        QCOMPARE(list->columnWidth(2), 280);
        QVERIFY(list->horizontalHeader()->isHidden());
        QVERIFY(list->verticalHeader()->isHidden());
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(list->horizontalHeader()->sectionResizeMode(2), QHeaderView::Fixed);
        // -1 means no row is selected.
        QCOMPARE(w->selectedRow(), -1);

        // Properties of a new window after its Open event.
        QCOMPARE(w->outputFileName(), QString("untitled.pdf"));
        QVERIFY(!w->isDirty());
        QVERIFY(w->file().isEmpty());
        QVERIFY(w->pageSetupSettings().isEmpty());
        QCOMPARE(w->Canvas1()->itemBounds().x1, QVector<qint64>({0, 0}));
        QCOMPARE(w->Canvas1()->itemBounds().y2, QVector<qint64>({0, 0}));
    }

    void openEventTakesOffsetsFromApp() {
        // Set before the window exists, so they are what its Open event copies into the offset
        // fields.
        m_app->preferences().printerLeft = 0.3175;
        m_app->preferences().printerTop = 1.0 / 3.0;
        MainWindow *w = newWindow();
        QCOMPARE(w->EditPrinterLeft()->text(), QString("0.3175"));
        // The third is compared through NumberText::Str rather than a literal, so the test does
        // not depend on how many digits the formatter writes.
        QCOMPARE(w->EditPrinterTop()->text(), NumberText::Str(1.0 / 3.0));
        // Filling the offset fields when the window opens does not count as a change.
        QVERIFY(!w->isDirty());

        // A window opened after another closed shows what the closed one handed back.
        w->EditPrinterLeft()->setText("0.5");
        w->EditPrinterTop()->setText("0.125");
        // The close has to go through for the window to hand its offsets back to the application
        // object.
        QVERIFY(w->close());
        MainWindow *next = newWindow();
        QCOMPARE(next->EditPrinterLeft()->text(), QString("0.5"));
        QCOMPARE(next->EditPrinterTop()->text(), QString("0.125"));
    }

    void onlyPanelAndCanvasFollowTheWindowSize() {
        MainWindow *w = newWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Snapshot of the geometry, relative to its parent, of every named widget whose parent is
        // one of the two page widgets.
        QHash<QWidget *, QRect> before;
        for (QWidget *c : w->TabPanel1()->findChildren<QWidget *>())
            if (!c->objectName().isEmpty() && c->parentWidget() &&
                (c->parentWidget()->objectName() == "LabelDesignPage" ||
                 c->parentWidget()->objectName() == "PageSettingsPage"))
                before.insert(c, c->QWidget::geometry());
        // 17 controls on the Label Design page plus 36 on Page Settings. This is the same count as
        // the rows of formControls_data, so every listed control is in the snapshot and no other
        // named control is.
        QCOMPARE(before.size(), 53);

        // 640 + 120 and 458 + 70 give a content area of 760 by 528 once the menu bar is taken off.
        w->resize(w->width() + 120, w->height() + 70);
        // QTRY_COMPARE keeps processing events until the resize has reached the layout.
        QTRY_COMPARE(w->centralWidget()->size(), QSize(760, 528));
        // The panel grows by the same 120 and 70: 601 + 120 = 721 and 432 + 70 = 502. Its 18-pixel
        // right margin and 20-pixel bottom margin are kept.
        QCOMPARE(placeInContent(w, w->TabPanel1()), QRect(21, 6, 721, 502));
        // The canvas grows the same way, 577 + 120 = 697 by 200 + 70 = 270. It keeps its right
        // margin of 640 - 39 - 577 = 24 and its bottom margin of 458 - 228 - 200 = 30.
        QCOMPARE(placeInContent(w, w->Canvas1()), QRect(39, 228, 697, 270));
        // Every other control keeps its rectangle within its page exactly, so nothing else
        // stretches or moves.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (it.key() != w->Canvas1())
                QCOMPARE(it.key()->QWidget::geometry(), it.value());

        // Shrunk below the form, the panel and the canvas keep their places and right margins
        // and run out of room: the canvas, below the bottom of the panel, is left no height.
        w->resize(200, 150);
        QTRY_COMPARE(w->centralWidget()->width(), 200);
        // 161 pixels: the panel keeps its left edge at 21 and its 18-pixel right margin even when
        // that leaves it narrower than its contents.
        QCOMPARE(w->TabPanel1()->width(), 200 - 21 - 18);
        // The width is 200 - 39 - 24 = 137. The height would be 150 - 228 - 30, which is negative,
        // so it stops at zero.
        QCOMPARE(placeInContent(w, w->Canvas1()), QRect(39, 228, 200 - 39 - 24, 0));
    }

    // ---- The sheet geometry ----

    void readGuiValues_data() {
        // Paper, orientation and units are popup indexes: orientation 0 is portrait and 1
        // landscape, units 0 is inches and 1 centimetres. The custom texts are typed only for row
        // 12. The expected sizes are whole points.
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("customWidth");
        QTest::addColumn<QString>("customHeight");
        QTest::addColumn<qint64>("paperWidth");
        QTest::addColumn<qint64>("paperHeight");
        QTest::addColumn<double>("unitPixels");
        // 8.5 × 72 = 612 and 11 × 72 = 792.
        QTest::newRow("Letter") << 0 << 0 << 0 << "8.5"
                                << "11" << qint64(612) << qint64(792) << 72.0;
        QTest::newRow("Letter landscape") << 0 << 1 << 0 << "8.5"
                                          << "11" << qint64(792) << qint64(612) << 72.0;
        // Ledger is 1224 by 792 points, so landscape turns it to 792 by 1224. The custom texts
        // stay empty because a fixed paper never reads them.
        QTest::newRow("Ledger landscape") << 2 << 1 << 0 << ""
                                          << "" << qint64(792) << qint64(1224) << 72.0;
        // A4's size in points does not depend on the unit. Only unitPixels changes, to 72 / 2.54,
        // about 28.346457 points per centimetre.
        QTest::newRow("A4 cm") << 7 << 0 << 1 << ""
                               << "" << qint64(595) << qint64(842) << 28.346457;
        QTest::newRow("B (USA)") << 11 << 0 << 0 << ""
                                 << "" << qint64(1224) << qint64(792) << 72.0;
        // 21 × 28.346457 ≈ 595.28 gives 595, and 29.7 × 28.346457 ≈ 841.89 gives 841. Points are
        // truncated, not rounded.
        QTest::newRow("Custom cm truncates") << 12 << 0 << 1 << "21"
                                             << "29.7" << qint64(595) << qint64(841) << 28.346457;
        QTest::newRow("Custom in") << 12 << 0 << 0 << "8.5"
                                   << "11" << qint64(612) << qint64(792) << 72.0;
        QTest::newRow("Custom landscape") << 12 << 1 << 0 << "4"
                                          << "6" << qint64(432) << qint64(288) << 72.0;
        // A text that is no number reads as 0 points. A negative one is taken as it stands: -2 ×
        // 72 = -144.
        QTest::newRow("Custom not a number") << 12 << 0 << 0 << "wide"
                                             << "-2" << qint64(0) << qint64(-144) << 72.0;
        // 1e300 inches is far beyond what qint64 holds. The width clamps to the largest qint64 and
        // the negative height to the smallest, instead of wrapping.
        QTest::newRow("Custom huge saturates")
            << 12 << 0 << 0 << "1e300"
            << "-1e300" << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::min() << 72.0;
    }

    void readGuiValues() {
        QFETCH(int, paper);
        QFETCH(int, orientation);
        QFETCH(int, units);
        QFETCH(QString, customWidth);
        QFETCH(QString, customHeight);
        QFETCH(qint64, paperWidth);
        QFETCH(qint64, paperHeight);
        QFETCH(double, unitPixels);
        MainWindow *w = newWindow();
        // Orientation and units are chosen before the paper, so the paper choice writes its size
        // fields in the final unit. The custom texts are typed only after Custom is chosen,
        // because choosing a paper rewrites those fields.
        w->PopupOrientation()->setCurrentIndex(orientation);
        w->PopupUnits()->setCurrentIndex(units);
        w->PopupPaperSize()->setCurrentIndex(paper);
        if (paper == PaperSizes::CustomRow) {
            w->EditCustomWidth()->setText(customWidth);
            w->EditCustomHeight()->setText(customHeight);
        }
        // The sheet geometry is read from the form here, and the checks look only at what this
        // call stored.
        w->ReadGUIValues();
        QCOMPARE(w->sheetGeometry().paperWidth, paperWidth);
        QCOMPARE(w->sheetGeometry().paperHeight, paperHeight);
        QCOMPARE(w->sheetGeometry().unitPixels, unitPixels);
    }

    void readGuiValuesParsesEveryField() {
        MainWindow *w = newWindow();
        // Leading spaces are skipped and the trailing letters ignored, so this reads as 0.25.
        w->EditLeftMargin()->setText("  .25xyz");
        w->EditTopMargin()->setText("-1");
        // An empty field reads as 0.
        w->EditColumnSpacing()->setText("");
        w->EditPrinterLeft()->setText("0.1");
        w->EditPrinterTop()->setText("0.2");
        w->ReadGUIValues();
        QCOMPARE(w->sheetGeometry().leftMargin, 0.25);
        QCOMPARE(w->sheetGeometry().topMargin, -1.0);
        QCOMPARE(w->sheetGeometry().columnSpacing, 0.0);
        // Fields left untouched give the form's defaults: row spacing 1, label width 2.675, label
        // height 1.
        QCOMPARE(w->sheetGeometry().rowSpacing, 1.0);
        QCOMPARE(w->sheetGeometry().labelWidth, 2.675);
        QCOMPARE(w->sheetGeometry().labelHeight, 1.0);
        QCOMPARE(w->sheetGeometry().printerLeft, 0.1);
        QCOMPARE(w->sheetGeometry().printerTop, 0.2);
        QCOMPARE(w->sheetGeometry().unitPixels, 72.0);
        // A copy of the geometry holds the same values as the window's own.
        const SheetGeometry g = w->sheetGeometry();
        QCOMPARE(g.leftMargin, 0.25);
        // Default paper Letter, portrait: 11 × 72 = 792 points.
        QCOMPARE(g.paperHeight, qint64(792));
        QCOMPARE(g.printerTop, 0.2);
    }

    void unitsConvertExactlyFourFields() {
        MainWindow *w = newWindow();
        // Switching to centimetres multiplies the margins and spacings by 2.54: 0.125 → 0.3175,
        // 0.5 → 1.27, 2.78125 → 7.064375, 1 → 2.54. The custom size fields show Letter's 612 by
        // 792 points in centimetres, 21.59 by 27.94.
        w->PopupUnits()->setCurrentIndex(1);
        QCOMPARE(w->StaticTextUnits()->text(), QString("cm"));
        QCOMPARE(w->EditCustomWidth()->text(), QString("21.59"));
        QCOMPARE(w->EditCustomHeight()->text(), QString("27.94"));
        QCOMPARE(w->EditLeftMargin()->text(), QString("0.3175"));
        QCOMPARE(w->EditTopMargin()->text(), QString("1.27"));
        QCOMPARE(w->EditColumnSpacing()->text(), QString("7.064375"));
        QCOMPARE(w->EditRowSpacing()->text(), QString("2.54"));
        // Label width and height keep their numbers unconverted. Columns, the scale and the
        // printer offset keep their text too; the offset's 0 would read the same in either unit.
        QCOMPARE(w->EditLabelWidth()->text(), QString("2.675"));
        QCOMPARE(w->EditLabelHeight()->text(), QString("1"));
        QCOMPARE(w->EditPrinterLeft()->text(), QString("0"));
        QCOMPARE(w->EditColumns()->text(), QString("3"));
        QCOMPARE(w->EditXScale()->text(), QString("100"));
        // The unit change itself marks the design changed.
        QVERIFY(w->isDirty());

        w->PopupUnits()->setCurrentIndex(0);
        QCOMPARE(w->StaticTextUnits()->text(), QString("in"));
        // Going back divides by 2.54 and restores the values. The texts are rewritten from the
        // numbers, so ".125" comes back as "0.125" and ".5" as "0.5".
        QCOMPARE(w->EditLeftMargin()->text(), QString("0.125"));
        QCOMPARE(w->EditTopMargin()->text(), QString("0.5"));
        QCOMPARE(w->EditColumnSpacing()->text(), QString("2.78125"));
        QCOMPARE(w->EditRowSpacing()->text(), QString("1"));
        QCOMPARE(w->EditCustomWidth()->text(), QString("8.5"));
        QCOMPARE(w->EditCustomHeight()->text(), QString("11"));
    }

    // Every paper a user can choose, found by the name the popup shows, in each unit and
    // orientation: the size fields show its size in the unit, and the sheet takes it, turned for
    // landscape. Sizes in whole points; "Ledger" and "B (USA)" are wider than tall.
    void choosingAPaperGivesTheSheetItsSize_data() {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<qint64>("width");
        QTest::addColumn<qint64>("height");
        const struct {
            const char *name;
            qint64 width, height;
        } papers[] = {{"Letter", 612, 792}, {"Legal", 612, 1008}, {"Ledger", 1224, 792}, {"A0", 2380, 3368},
                      {"A1", 1684, 2380},   {"A2", 1190, 1684},   {"A3", 842, 1190},     {"A4", 595, 842},
                      {"A5", 421, 595},     {"A6", 297, 421},     {"B5", 501, 709},      {"B (USA)", 1224, 792}};
        for (const auto &p : papers)
            QTest::newRow(p.name) << QString(p.name) << p.width << p.height;
    }

    void choosingAPaperGivesTheSheetItsSize() {
        QFETCH(QString, paper);
        QFETCH(qint64, width);
        QFETCH(qint64, height);
        MainWindow *w = newWindow();
        QComboBox *popup = w->PopupPaperSize();
        // All four unit and orientation pairs run in one window, so the fields left by the
        // previous pair are part of what is tested.
        for (int units : {0, 1}) {
            for (int orientation : {0, 1}) {
                const QString what = QString("units %1, orientation %2").arg(units).arg(orientation);
                w->PopupUnits()->setCurrentIndex(units);
                w->PopupOrientation()->setCurrentIndex(orientation);
                popup->setCurrentIndex(popup->findText("Custom"));  // so that even the first paper is a choice
                // The paper is found by its caption rather than a fixed index, so rows may move
                // without the test changing.
                const int row = popup->findText(paper);
                QVERIFY(row >= 0);
                popup->setCurrentIndex(row);
                // The text the window is expected to write for a size in points. For inches that
                // is points / 72, so Letter's 612 gives 8.5. For centimetres it is points × 2.54 /
                // 72, so A4's 595 gives 20.990277….
                const auto shown = [units](qint64 points) {
                    return NumberText::mystring(units == 0 ? points / 72.0 : points * 2.54 / 72);
                };
                // The fields show the paper's size as listed whatever the orientation; only the
                // sheet is turned.
                QCOMPARE(w->EditCustomWidth()->text(), shown(width));
                QCOMPARE(w->EditCustomHeight()->text(), shown(height));
                // A fixed paper leaves the size fields and the "by" label disabled.
                QVERIFY(!w->EditCustomWidth()->isEnabled());
                QVERIFY(!w->StaticBy()->isEnabled());
                w->ReadGUIValues();
                // Landscape swaps the listed size: width comes from height and height from width.
                QVERIFY2(w->sheetGeometry().paperWidth == (orientation == 0 ? width : height), qPrintable(what));
                QVERIFY2(w->sheetGeometry().paperHeight == (orientation == 0 ? height : width), qPrintable(what));
            }
        }
    }

    void customPaperFieldsAndUnitChange() {
        MainWindow *w = newWindow();
        // Row 12 is Custom.
        w->PopupPaperSize()->setCurrentIndex(12);
        QVERIFY(w->EditCustomWidth()->isEnabled());
        QVERIFY(w->EditCustomHeight()->isEnabled());
        QVERIFY(w->StaticBy()->isEnabled());
        QCOMPARE(w->EditCustomWidth()->text(), QString("8.5"));  // kept as typed
        // The custom numbers are read in the new unit, not converted.
        w->PopupUnits()->setCurrentIndex(1);
        // The typed 8.5 and 11 are now centimetres. 8.5 × 28.346457 ≈ 240.9 gives 240 points, and
        // 11 × 28.346457 ≈ 311.8 gives 311. The unit change rereads the sheet without an explicit
        // ReadGUIValues call.
        QCOMPARE(w->sheetGeometry().paperWidth, qint64(240));
        QCOMPARE(w->sheetGeometry().paperHeight, qint64(311));
        // The fields are then rewritten from those whole points: 240 × 2.54 / 72 = 8.4666… and 311
        // × 2.54 / 72 = 10.9713…. Only the leading digits are compared.
        QCOMPARE(w->EditCustomWidth()->text().left(6), QString("8.4666"));
        QCOMPARE(w->EditCustomHeight()->text().left(7), QString("10.9713"));

        w->PopupPaperSize()->setCurrentIndex(0);
        QVERIFY(!w->EditCustomWidth()->isEnabled());
        QVERIFY(!w->StaticBy()->isEnabled());
        // Letter in centimetres: 612 × 2.54 / 72 = 21.59.
        QCOMPARE(w->EditCustomWidth()->text(), QString("21.59"));
    }

    // Whatever the program writes into a field is shown from its first character, also where
    // the text is wider than the field: A4 in centimetres is "20.990277777777777" by
    // "29.703888888888887" in fields 80 pixels wide. Typing is left alone.
    void writtenFieldsShowTheirStart() {
        // What the field shows now, against what it shows scrolled to its start.
        const auto showsItsStart = [](QLineEdit *field) {
            // The field is grabbed as it is, then its cursor is moved to the start and it is
            // grabbed again. Equal images mean it was already scrolled to its first character. As
            // a side effect, the check leaves the cursor at 0.
            const QImage shown = field->grab().toImage();
            field->setCursorPosition(0);
            return shown == field->grab().toImage();
        };
        MainWindow *w = newWindow();
        const QList<QLineEdit *> fields = w->findChildren<QLineEdit *>();
        // 14 line edits on Page Settings plus the view scale and labels-to-print fields on Label
        // Design.
        QVERIFY(fields.size() >= 16);
        // Centimetres come first, so the fields start with the long texts that conversion by 2.54
        // produces.
        for (int units : {1, 0}) {
            w->PopupUnits()->setCurrentIndex(units);
            // Every paper is chosen in turn, Custom included, and after each choice every field is
            // checked.
            for (int paper = 0; paper < PaperSizes::Count; ++paper) {
                w->PopupPaperSize()->setCurrentIndex(paper);
                for (QLineEdit *field : fields)
                    QVERIFY2(showsItsStart(field), qPrintable(QString("%1 %2: %3 shows \"%4\"")
                                                                  .arg(units)
                                                                  .arg(paper)
                                                                  .arg(field->objectName(), field->text())));
            }
        }
        w->PopupUnits()->setCurrentIndex(1);
        // A4, row 7, in centimetres: 595 × 2.54 / 72 = 20.990277….
        w->PopupPaperSize()->setCurrentIndex(7);
        QCOMPARE(w->EditCustomWidth()->text(), QString("20.990277777777777"));
        QCOMPARE(w->EditCustomWidth()->width(), 80);
        // The text is wider than its 80-pixel field, so showing its start is not trivially true.
        QVERIFY(w->EditCustomWidth()->fontMetrics().horizontalAdvance(w->EditCustomWidth()->text()) > 80);

        // Any writer (a loaded document, a template): a new text, and the same text again.
        const QString wide("1234567890.1234567890123");
        // The second pass writes each field's text again unchanged, a write that alters nothing.
        for (int pass = 0; pass < 2; ++pass)
            for (QLineEdit *field : fields) {
                field->setText(wide);
                QVERIFY2(showsItsStart(field), qPrintable(field->objectName()));
            }

        // Keys typed into a focused field go where the user puts them.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QLineEdit *typed = w->EditLeftMargin();
        w->TabPanel1()->setCurrentWidget(typed->parentWidget());
        typed->setFocus();
        QTRY_VERIFY(typed->hasFocus());
        typed->setText(wide);
        // The cursor goes to the end without selecting anything, so the typed keys append.
        typed->end(false);
        QTest::keyClicks(typed, "45");
        QCOMPARE(typed->text(), wide + "45");
        // 24 characters plus the 2 typed gives 26. Typing was not pushed back to the start the way
        // program writes are.
        QCOMPARE(typed->cursorPosition(), wide.size() + 2);
    }

    void changesSetDirty_data() {
        QTest::addColumn<QString>("field");
        // The twelve sheet fields whose edits count as design changes. The custom size fields and
        // popups are covered by popupsAndCustomFieldsSetDirty.
        for (const char *name : {"EditXScale", "EditYScale", "EditColumns", "EditRows", "EditColumnSpacing",
                                 "EditRowSpacing", "EditLabelWidth", "EditLabelHeight", "EditLeftMargin",
                                 "EditTopMargin", "EditPrinterLeft", "EditPrinterTop"})
            QTest::newRow(name) << QString(name);
    }

    void changesSetDirty() {
        QFETCH(QString, field);
        MainWindow *w = newWindow();
        // The data tag is the field's object name.
        auto *edit = w->findChild<QLineEdit *>(field);
        QVERIFY(edit);
        const QString text = edit->text();
        // A key that changes nothing still counts.
        QTest::keyClick(edit, Qt::Key_Right);
        QVERIFY(w->isDirty());
        QCOMPARE(edit->text(), text);
        // And a typed key still reaches the field, where the user put the cursor (the hidden
        // scale fields cannot take the focus; keys reach them only from here).
        if (!edit->isHidden()) {
            QVERIFY(QTest::qWaitForWindowActive(w));
            w->TabPanel1()->setCurrentWidget(edit->parentWidget());
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
        }
        // The dirty flag is reset here so the next check reflects only the typed digit.
        w->markUnchangedForTest();
        // With the cursor at the end, the 7 is appended to the unchanged text.
        edit->setCursorPosition(edit->text().size());
        QTest::keyClick(edit, Qt::Key_7);
        QVERIFY(w->isDirty());
        QCOMPARE(edit->text(), text + "7");
    }

    // A sheet field is stored as typed in a counted string of at most 255 bytes: it holds no
    // more than that, however the text arrives, so that what it shows is what is saved. Of a
    // long paste or drop, the whole characters that fit are taken.
    void sheetFieldKeepsWhatIsSaved_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("piece");  // the text is 300 of these
        QTest::addColumn<int>("kept");       // pieces the field keeps
        // A digit is one byte, so all 255 bytes are filled by 255 digits.
        QTest::newRow("paste, digits") << "paste"
                                       << "1" << 255;
        QTest::newRow("drop, digits") << "drop"
                                      << "1" << 255;
        // At two bytes each, 255 / 2 rounds down to 127 whole letters, or 254 bytes. Half a letter
        // is never kept.
        QTest::newRow("drop, two-byte letters") << "drop" << QString::fromUtf8("\xc3\xa9") << 127;
        // The escaped sequence is four bytes, so 255 / 4 rounds down to 63 whole pieces, or 252
        // bytes.
        QTest::newRow("paste, emoji") << "paste" << QString::fromUtf8("\xf0\x9f\x98\x80") << 63;
    }
    void sheetFieldKeepsWhatIsSaved() {
        QFETCH(QString, way);
        QFETCH(QString, piece);
        QFETCH(int, kept);
        MainWindow *w = newWindow();
        QLineEdit *columns = w->EditColumns();
        // Cleared first, so all 300 pieces compete for the room.
        columns->clear();
        if (way == "paste") {
            // The text reaches the field through the system clipboard, as a user's paste would.
            QGuiApplication::clipboard()->setText(piece.repeated(300));
            columns->paste();
        } else {
            QMimeData mime;
            mime.setText(piece.repeated(300));
            // A copy drop at a point inside the field, carrying the whole 300-piece text.
            QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            // Straight to the field, as the drag manager delivers it over a shown window.
            static_cast<QObject *>(columns)->event(&drop);
        }
        // Exactly the whole pieces that fit in 255 bytes remain.
        QCOMPARE(columns->text(), piece.repeated(kept));
        // A paste or drop counts as a change like typing.
        QVERIFY(w->isDirty());
        // The field is still usable: a character taken away makes room for another.
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->TabPanel1()->setCurrentWidget(columns->parentWidget());
        columns->setFocus();
        QTRY_VERIFY(columns->hasFocus());
        columns->end(false);
        // Backspace removes one whole piece. That frees at least one byte, so the one-byte 7 fits;
        // for digits, 254 + 1 = 255 bytes.
        QTest::keyClick(columns, Qt::Key_Backspace);
        QTest::keyClick(columns, Qt::Key_7);
        QCOMPARE(columns->text(), piece.repeated(kept - 1) + "7");

        // Written under the scripted platform's root folder.
        QString file = m_platform->root() + "/columns.set";
        QVERIFY(w->SaveSettings(file));
        MainWindow *back = newWindow();
        QVERIFY(back->LoadSettings(file));
        // What was saved loads back unchanged, so nothing was cut between the field and the file.
        QCOMPARE(back->EditColumns()->text(), columns->text());
    }

    // What counts as a change in a sheet field: every typed key, even one that changes nothing,
    // and every edit of the text; a modifier pressed alone or a shortcut that leaves the text as
    // it was is no change.
    void keysInSheetFields_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changes");
        // Keys and modifiers are kept as ints in the data columns and turned back into Qt types
        // when the event is sent.
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
        QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "" << false;
        QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << ctrl << "" << false;
        QTest::newRow("Alt alone") << int(Qt::Key_Alt) << int(Qt::AltModifier) << "" << false;
        QTest::newRow("Meta alone") << int(Qt::Key_Meta) << int(Qt::MetaModifier) << "" << false;
        QTest::newRow("AltGr alone") << int(Qt::Key_AltGr) << none << "" << false;
        QTest::newRow("Caps Lock") << int(Qt::Key_CapsLock) << none << "" << false;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << "\x03" << false;
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "\x01" << false;
        QTest::newRow("Ctrl+Z, nothing to undo") << int(Qt::Key_Z) << ctrl << "\x1a" << false;
        QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << "" << false;
        QTest::newRow("Alt+F2") << int(Qt::Key_F2) << int(Qt::AltModifier) << "" << false;
        QTest::newRow("digit") << int(Qt::Key_7) << none << "7" << true;
        QTest::newRow("Shift+letter") << int(Qt::Key_E) << int(Qt::ShiftModifier) << "E" << true;
        QTest::newRow("Right, changing nothing") << int(Qt::Key_Right) << none << "" << true;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << "\b" << true;
        // The clipboard holds "5", so Ctrl+V changes the text and counts.
        QTest::newRow("Ctrl+V, pasting") << int(Qt::Key_V) << ctrl << "\x16" << true;
    }

    void keysInSheetFields() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, changes);
        // Set before any window exists, so the pasting row has something to paste.
        QGuiApplication::clipboard()->setText("5");
        MainWindow *w = newWindow();
        // Needed before any field can take the focus.
        QVERIFY(QTest::qWaitForWindowActive(w));
        for (const char *name : {"EditXScale", "EditYScale", "EditColumns", "EditRows", "EditColumnSpacing",
                                 "EditRowSpacing", "EditLabelWidth", "EditLabelHeight", "EditLeftMargin",
                                 "EditTopMargin", "EditPrinterLeft", "EditPrinterTop"}) {
            auto *edit = w->findChild<QLineEdit *>(name);
            QVERIFY(edit);
            // Hidden scale fields are not focused; the event still reaches them directly.
            if (!edit->isHidden()) {
                w->TabPanel1()->setCurrentWidget(edit->parentWidget());
                edit->setFocus();
                QTRY_VERIFY(edit->hasFocus());
            }
            // Reset for every field, so each one's result stands on its own key.
            w->markUnchangedForTest();
            // With its modifiers pressed first, as a keyboard sends them.
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
            // On failure the message names the field that misbehaved.
            QVERIFY2(w->isDirty() == changes, name);
        }
        // No key in any field, shortcuts included, may lead the platform to show a dialog or
        // question.
        QCOMPARE(m_platform->asked.size(), 0);
    }

    // The Ctrl of Save and of Quit is no typing: a design saved from a sheet field quits
    // without a question.
    void saveThenQuitFromSheetField() {
        MainWindow *w = newWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QLineEdit *field = w->EditLabelWidth();
        w->TabPanel1()->setCurrentWidget(field->parentWidget());
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Shift pressed alone leaves the design unchanged.
        QTest::keyClick(field, Qt::Key_Shift, Qt::ShiftModifier);
        QVERIFY(!w->isDirty());
        QTest::keyClick(field, Qt::Key_5);
        QVERIFY(w->isDirty());
        // The scripted answer the save dialog will return, a path in the documents folder.
        m_platform->saveAnswers << m_platform->documentsFolder() + "/keys.set";
        // Ctrl+S pressed in the field reaches the Save handler. The save clears the dirty flag,
        // and the held Ctrl does not set it again.
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(m_platform->count("saveFileDialog"), 1);
        QVERIFY(!w->isDirty());
        // Quitting may delete the window, so a guarded pointer is used. Either a null pointer or a
        // hidden window passes.
        QPointer<MainWindow> window(w);
        QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(window.isNull() || !window->isVisible());
        // No save question was asked, and no second save dialog was opened.
        QCOMPARE(m_platform->count("prompt"), 0);
        QCOMPARE(m_platform->count("saveFileDialog"), 1);
    }

    void popupsAndCustomFieldsSetDirty() {
        MainWindow *w = newWindow();
        // Changing orientation marks the design changed.
        w->PopupOrientation()->setCurrentIndex(1);
        QVERIFY(w->isDirty());
        w->markUnchangedForTest();
        w->EditCustomHeight()->setText("12");
        QVERIFY(w->isDirty());
        w->markUnchangedForTest();
        // Row 3 is A0; choosing another paper also marks the design changed.
        w->PopupPaperSize()->setCurrentIndex(3);
        QVERIFY(w->isDirty());
        // Typing in the preview scale or the labels-to-print field is no design change.
        w->markUnchangedForTest();
        QTest::keyClick(w->NumLabelsToPrintTextField(), Qt::Key_3);
        QVERIFY(!w->isDirty());
    }

    // ---- Menus ----

    void menuTable() {
        // The window's menu bar shows the menus, with Qt's key sequences.
        MainWindow *w = newWindow();
        const QList<QAction *> menus = w->menuBar()->actions();
        // Only File and Edit appear on a window's menu bar.
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[0]->text(), QString("&File"));
        QCOMPARE(menus[1]->text(), QString("&Edit"));
        // The ellipses are single characters, not three dots. Only Quit carries a mnemonic in the
        // File menu.
        QCOMPARE(actionTexts(menus[0]->menu()), QStringList({"New", "Open\u2026", "Save\u2026", "Save As\u2026", "-",
                                                             "Page Setup\u2026", "Print\u2026", "&Quit"}));
        QCOMPARE(actionTexts(menus[1]->menu()),
                 QStringList({"&Undo", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-", "Select &All",
                              "About Quillet...", "Visit Website", "Check For Latest Version", "Help"}));
        QCOMPARE(w->FileSaveAs()->shortcut(), QKeySequence("Ctrl+Shift+S"));
        QCOMPARE(w->FilePageSetup()->shortcut(), QKeySequence("Ctrl+Shift+P"));
        QCOMPARE(w->EditCut()->shortcut(), QKeySequence("Ctrl+X"));
        QCOMPARE(w->EditHelp()->shortcut(), QKeySequence("Ctrl+H"));
        QCOMPARE(w->FileQuit()->menuRole(), QAction::QuitRole);
        // Delete has no key sequence.
        QVERIFY(w->EditClear()->shortcut().isEmpty());

        // Two windows share the application items and each has its own window items.
        MainWindow *other = newWindow();
        // The same action object for both windows: application items are shared. Save and Cut
        // differ, so each window has its own.
        QCOMPARE(other->FileNew(), w->FileNew());
        QCOMPARE(other->EditHelp(), w->EditHelp());
        QVERIFY(other->FileSave() != w->FileSave());
        QVERIFY(other->EditCut() != w->EditCut());
    }

    void menuEnabling_data() {
        QTest::addColumn<bool>("withWindow");
        QTest::addColumn<bool>("selectRow");
        QTest::addColumn<bool>("focusOnList");
        // Each row adds one condition: a window, then a selected row, then the focus on the list
        // instead of a sheet field.
        QTest::newRow("no window") << false << false << false;
        QTest::newRow("window") << true << false << false;
        QTest::newRow("window, row selected") << true << true << false;
        QTest::newRow("window, row selected, list focused") << true << true << true;
    }

    void menuEnabling() {
        QFETCH(bool, withWindow);
        QFETCH(bool, selectRow);
        QFETCH(bool, focusOnList);
        // Items enabled with or without a window. Every name not in this set must be disabled.
        QSet<QString> expected{"FileMenu",
                               "FileNew",
                               "FileOpen",
                               "UntitledSeparator",
                               "FileQuit",
                               "EditMenu",
                               "UntitledMenu1",
                               "UntitledMenu0",
                               "EditAboutBrindle",
                               "EditVisitWebsite",
                               "EditCheckForLatestVersion",
                               "EditHelp"};
        MainWindow *w = nullptr;
        if (withWindow) {
            // Window items become enabled once a window exists.
            expected += QSet<QString>{"FileSave", "FileSaveAs", "FilePageSetup", "FilePrint"};
            w = newWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            // Two rows, so row 1 can be selected.
            w->itemRows()->addRow("LINE\t0\t0\t1\t1\t1\t0\t0\t0");
            w->itemRows()->addRow("TEXT\t0\t0\t12\tARIAL\t0\t0\t0\t0\t0\t0\t0\t0");
            if (selectRow) {
                // Cut is enabled only while a row is selected.
                expected += "EditCut";
                w->ListBox1()->selectRow(1);
            }
            // The expected set does not change with focus, so enabling must not depend on which
            // control has it.
            if (focusOnList)
                w->ListBox1()->setFocus();
            else
                w->EditColumns()->setFocus();
        }
        // The actions themselves, without waiting for a menu to open: the window's menu items,
        // or with no window the program's own (there are no menus and no window items then).
        MenuBar1 *bar = MenuBar1::instance();
        // Every entry of the menu bar's table is checked, not only those in expected.
        for (const MenuEntry &item : bar->items()) {
            // With a window its own items are looked up, and without one the shared actions.
            QAction *action = w ? w->menuItem(item.name) : bar->sharedAction(item.name);
            // With no window, menus and window items have no action at all, and a null action is
            // required.
            if (!w && (item.kind == MenuEntry::Menu || MenuBar1::isWindowItem(item.name))) {
                QVERIFY2(!action, qPrintable(item.name));
                continue;
            }
            QVERIFY2(action, qPrintable(item.name));
            // An item is enabled exactly when its name is in the expected set.
            QVERIFY2(action->isEnabled() == expected.contains(item.name), qPrintable(item.name));
        }
        // Undo, Copy, Paste, Delete and Select All are never enabled.
        for (const char *never : {"EditUndo", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
            QVERIFY(!bar->sharedAction(never)->isEnabled());
        if (!w)
            return;
        // The window's actions follow the selection.
        w->ListBox1()->clearSelection();
        // Clearing the selection disables Cut at once.
        QVERIFY(!w->EditCut()->isEnabled());
        if (selectRow) {
            w->ListBox1()->selectRow(0);
            QVERIFY(w->EditCut()->isEnabled());
            // Removing every row also removes the selection, so Cut is disabled again.
            w->itemRows()->removeAll();
            QVERIFY(!w->EditCut()->isEnabled());
        }
    }

    void shortcutsReachTheirHandlers() {
        MainWindow *w = newWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Help is a shared action, while Cut and Save belong to this window.
        QSignalSpy help(MenuBar1::instance()->sharedAction("EditHelp"), &QAction::triggered);
        QSignalSpy cut(w->EditCut(), &QAction::triggered);
        QSignalSpy save(w->FileSave(), &QAction::triggered);
        // Ctrl+H at the window triggers Help once.
        QTest::keyClick(w, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(help.count(), 1);
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(save.count(), 1);
        // Application items answer in any window of the program, window items only in theirs.
        QWidget other;
        auto *field = new QLineEdit(&other);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTest::keyClick(field, Qt::Key_H, Qt::ControlModifier);
        // Help answers there too, but Save does not.
        QCOMPARE(help.count(), 2);
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(save.count(), 1);
        field->setText("abc");
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);  // Select All is the field's own
        QCOMPARE(field->selectedText(), QString("abc"));
        // The extra widget is hidden and the design window made active again before the Cut
        // checks.
        other.hide();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));

        // Cut with no selected row is disabled, so the shortcut reaches no handler.
        QTest::keyClick(w->ListBox1(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(cut.count(), 0);
        // One row is added and selected, which enables Cut.
        w->itemRows()->addRow("LINE\t0\t0\t1\t1\t1\t0\t0\t0");
        w->ListBox1()->selectRow(0);
        QTest::keyClick(w->ListBox1(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(cut.count(), 1);
    }

    // ---- Application object ----

    void launchWithoutFilesOpensOneWindow() {
        // The Open event reads the preferences before the first window copies the offsets.
        QVERIFY(PreferencesFile::write(QDir(m_platform->preferences).filePath(PreferencesFile::FileName), {0.3, 0.4}));
        // With no files, Launched opens one untitled window.
        m_app->Launched({});
        const QList<MainWindow *> windows = m_app->windows();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows[0]->windowTitle(), QString("Quillet"));
        QCOMPARE(windows[0]->EditPrinterLeft()->text(), QString("0.3"));
        QCOMPARE(windows[0]->EditPrinterTop()->text(), QString("0.4"));
        // The launch showed no message box.
        QVERIFY(m_platform->askedOf("messageBox").isEmpty());
    }

    void launchWithFilesOpensEach() {
        const QString folder = m_platform->documents;
        // Each file opens in its own window, in the order given. The title carries the file's
        // name.
        m_app->Launched({folder + "/one.set", folder + "/two.set"});
        const QList<MainWindow *> windows = m_app->windows();
        QCOMPARE(windows.size(), 2);
        QCOMPARE(windows[0]->windowTitle(), QString("Quillet - one.set"));
        QCOMPARE(windows[1]->windowTitle(), QString("Quillet - two.set"));
    }

    void fileNewOpensIndependentWindows() {
        QVERIFY(m_app->windows().isEmpty());
        // Triggered twice through the shared action, so two windows open without any window being
        // active.
        MenuBar1::instance()->sharedAction("FileNew")->trigger();
        MenuBar1::instance()->sharedAction("FileNew")->trigger();
        const QList<MainWindow *> windows = m_app->windows();
        QCOMPARE(windows.size(), 2);
        for (MainWindow *w : windows) {
            QCOMPARE(w->windowTitle(), QString("Quillet"));
            QVERIFY(w->isVisible());
            // Both windows are shown and bound to no file.
            QVERIFY(w->file().isEmpty());
        }
        // Editing one window's field leaves the other's at its default 3.
        windows[0]->EditColumns()->setText("4");
        QCOMPARE(windows[1]->EditColumns()->text(), QString("3"));
        // Each window has its own item-row model.
        QVERIFY(windows[0]->itemRows() != windows[1]->itemRows());
    }

    void quitClosesEveryWindowFirst() {
        QSignalSpy closed(m_app.get(), &App::closed);
        MainWindow *a = newWindow();
        MainWindow *b = newWindow();
        // Each close hands its offsets to the application object; those of the last one
        // asked stay: the new window b is in front and asked first, a behind it last.
        a->EditPrinterLeft()->setText("0.5");
        b->EditPrinterLeft()->setText("0.75");
        // closeGranted is spied on each window to see that its close was granted.
        QSignalSpy aClosed(a, &MainWindow::closeGranted);
        QSignalSpy bClosed(b, &MainWindow::closeGranted);
        // The windows had their close requests before the application closes: what the
        // window spies held at that moment is noted, and checked once the quit is over.
        int aClosedAtClose = -1, bClosedAtClose = -1;
        // The lambda records both window spies at the moment closed fires. This proves each window
        // granted its close before the application closed.
        connect(m_app.get(), &App::closed, this, [&] {
            aClosedAtClose = int(aClosed.count());
            bClosedAtClose = int(bClosed.count());
        });
        // Quit is triggered through the shared action.
        MenuBar1::instance()->sharedAction("FileQuit")->trigger();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(aClosedAtClose, 1);
        QCOMPARE(bClosedAtClose, 1);
        QVERIFY(m_app->windows().isEmpty());
        // 0.5 came from a, the window asked last.
        QCOMPARE(m_app->preferences().printerLeft, 0.5);
    }

    void quitStopsAtAWindowThatStaysOpen() {
        QSignalSpy closed(m_app.get(), &App::closed);
        MainWindow *changed = newWindow();
        MainWindow *clean = newWindow();  // in front of the changed one, so closed first
        touchDesign(changed);             // the save prompt gets no answer: cancelled, the window stays
        QSignalSpy cleanClosed(clean, &MainWindow::closeGranted);
        // Quit returns false when a window refuses to close.
        QVERIFY(!m_app->Quit());
        // The clean window was asked first and granted its close.
        QCOMPARE(cleanClosed.count(), 1);
        QCOMPARE(m_app->windows(), QList<MainWindow *>{changed});
        QVERIFY(changed->isVisible());
        // The application did not close while a window stayed open.
        QCOMPARE(closed.count(), 0);
        // Once the design is settled, quitting goes through.
        changed->markUnchangedForTest();
        // The second Quit succeeds, and closed fires once.
        QVERIFY(m_app->Quit());
        QCOMPARE(closed.count(), 1);
    }

    // Quitting asks about the changed designs from the front window backwards, each window
    // brought to the front with its prompt attached, so the user always answers about the
    // design they see. The prompt's texts are those of any close.
    void quitAsksFrontToBackWithEachWindowInFront() {
        // Pending events are processed before each scripted answer, so the active window recorded
        // with a prompt reflects the window brought forward for it.
        m_platform->runEventsBeforeAnswering = true;
        const QString folder = m_platform->documents;
        // Each of these windows is bound to a file path and then has its design changed, so
        // closing it asks about saving.
        auto bound = [&](const QString &name) {
            MainWindow *w = newWindow();
            w->openDocument(folder + "/" + name);  // bound to a file not written yet
            touchDesign(w);
            return w;
        };
        MainWindow *d1 = bound("d1.set");
        MainWindow *clean = newWindow();
        MainWindow *d2 = bound("d2.set");
        MainWindow *untitled = newWindow();
        touchDesign(untitled);
        // Brought forward one after the other: untitled in front, then clean, d1 and d2.
        for (MainWindow *w : {d2, d1, clean, untitled}) {
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
        }
        // Three answers for the three changed windows, taken in the order they are asked. The
        // clean window is asked nothing.
        m_platform->promptAnswers << DesktopServices::AlternateButton << DesktopServices::ActionButton
                                  << DesktopServices::AlternateButton;
        QVERIFY(m_app->Quit());

        // The windows are gone by now: they are told apart by their names.
        const QHash<const QWidget *, QString> names{{d1, "d1"}, {clean, "clean"}, {d2, "d2"}, {untitled, "untitled"}};
        QStringList parents, inFront;
        for (const ScriptedPlatform::Asked &prompt : m_platform->askedOf("prompt")) {
            // "?" would mark a prompt attached to a window not in the table.
            parents << names.value(prompt.parent, "?");
            inFront << names.value(prompt.activeWindow, "?");
            // Entry 0 is the question and entry 4 the "Don't Save" button.
            QCOMPARE(prompt.texts.value(0), QString("Do you want to save changes to this document before closing?"));
            QCOMPARE(prompt.texts.value(4), QString("Don't Save"));
        }
        // Front to back: untitled, then d1 and d2. The clean window between them is skipped.
        QCOMPARE(parents, QStringList({"untitled", "d1", "d2"}));
        QCOMPARE(inFront, parents);
        // "Save" was the answer about d1 alone.
        QVERIFY(QFile::exists(folder + "/d1.set"));
        // d2 was answered with the same "Don't Save" button as untitled, so its file was never
        // written.
        QVERIFY(!QFile::exists(folder + "/d2.set"));
        QVERIFY(m_app->windows().isEmpty());
    }

    void lastWindowClosingQuits() {
        m_app->quitWhenLastWindowCloses = true;
        QSignalSpy closed(m_app.get(), &App::closed);
        MainWindow *a = newWindow();
        MainWindow *b = newWindow();
        QVERIFY(a->close());
        // One window is still open, so closing the first does not close the application.
        QCOMPARE(closed.count(), 0);
        QVERIFY(b->close());
        // Closing the last window closes the application once.
        QCOMPARE(closed.count(), 1);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
