#include "mainwindow/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>

#include "document/ItemRecords.h"
#include "document/ItemRows.h"
#include "document/PaperSizes.h"
#include "document/Preferences.h"
#include "editors/FieldLimit.h"
#include "mainwindow/MenuBar1.h"
#include "platform/BinaryStream.h"
#include "platform/NumberText.h"
#include "desktop/DesktopServices.h"
#include "ui_MainWindow.h"

namespace {
// The content area of a new window, below its menu bar.
constexpr int ContentWidth = 640;
constexpr int ContentHeight = 458;
// Where the form places a tab page inside TabPanel1; the style decides the real place.
const QPoint FormPageOrigin(2, 26);

// The rectangle of a tab page inside a tab widget of the given size, as the style lays it out.
QRect tabPageRect(QTabWidget *tabs, const QSize &size) {
    QStyleOptionTabWidgetFrame opt;
    opt.initFrom(tabs);
    opt.rect = QRect(QPoint(0, 0), size);
    opt.lineWidth = tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
    opt.shape = QTabBar::RoundedNorth;
    opt.tabBarSize = tabs->tabBar()->sizeHint();
    opt.tabBarRect = QRect(QPoint(0, 0), opt.tabBarSize);
    return tabs->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &opt, tabs);
}
}  // namespace

MainWindow::MainWindow(Preferences *preferences, QWidget *parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), m_preferences(preferences) {
    // The bounds arrays start with their two zero entries (ItemBounds); every other property
    // starts empty, 0 or false.
    m_itemRows = new ItemRows(this);
    // The preview and the printer draw texts in the families the font menus offer.
    m_renderCache.setFonts(FontIndex(desktop().fontFamilies()));
    Layout();
    CreateControls();
    AddMenuHandlers();
    ListBox1_Open();
    Event_Open();
    refreshMenuItems();
}

MainWindow::~MainWindow() {
    // Closing and destroying the controls still raises focus and selection changes: none of
    // them may reach this half-destroyed window.
    disconnect(qApp, nullptr, this, nullptr);
    if (QItemSelectionModel *selection = ui->ListBox1->selectionModel())
        selection->disconnect(this);
    m_itemRows->disconnect(this);
    delete ui;
}

SheetGeometry MainWindow::sheetGeometry() const {
    SheetGeometry g;
    g.paperWidth = paperWidth;
    g.paperHeight = paperHeight;
    g.leftMargin = leftMargin;
    g.topMargin = topMargin;
    g.columnSpacing = columnSpacing;
    g.rowSpacing = rowSpacing;
    g.labelWidth = labelWidth;
    g.labelHeight = labelHeight;
    g.printerLeft = printerLeft;
    g.printerTop = printerTop;
    g.unitPixels = unitPixels;
    return g;
}

int MainWindow::selectedRow() const {
    const QItemSelectionModel *selection = ui->ListBox1 ? ui->ListBox1->selectionModel() : nullptr;
    if (!selection)
        return -1;
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// ---- Building the window ----

void MainWindow::Layout() {
    buildMenuBar();
    setWindowTitle(QStringLiteral("Quillet"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
}

void MainWindow::CreateControls() {
    // The form holds the same title and size limits as Layout sets.
    ui->setupUi(this);
    // The paper popup lists the paper table, in its order; the first paper is selected.
    ui->PopupPaperSize->addItems(PaperSizes::Captions());

    // A few fields and popups use the system font at 12 (one point is one logical pixel, as
    // for all the form's measures).
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui->EditCustomWidth, ui->EditCustomHeight, ui->EditXScale, ui->EditYScale,
                                          ui->PopupPaperSize, ui->PopupOrientation, ui->PopupUnits, ui->StaticBy}) {
        QFont f = w->font();
        f.setPixelSize(12);
        w->setFont(f);
    }

    // The item list: four cells per row, of which the swatch (20) and the display text (280)
    // show.
    QTableView *list = ui->ListBox1;
    // Connected before the view sees the model, so it learns which row was selected before
    // the view moves the selection on (see connectHandlers).
    connect(m_itemRows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                const int row = selectedRow();
                m_selectedRowRemoved = row >= first && row <= last;
            });
    list->setModel(m_itemRows);
    list->horizontalHeader()->setMinimumSectionSize(0);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->horizontalHeader()->setSectionsMovable(false);
    list->verticalHeader()->setSectionsMovable(false);
    list->setColumnHidden(ItemRows::RecordCell, true);
    list->setColumnHidden(ItemRows::PayloadCell, true);
    list->setColumnWidth(ItemRows::ColourCell, 20);
    list->setColumnWidth(ItemRows::DisplayCell, 280);
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    list->setTabKeyNavigation(false);
    // Once the vertical scroll bar takes its share, the two columns are wider than the list's
    // inside. The list clips the display text; it never scrolls sideways to show a clicked
    // row's text whole, which would hide the swatches.
    QScrollBar *sideways = list->horizontalScrollBar();
    connect(sideways, &QScrollBar::valueChanged, sideways, [sideways](int value) {
        if (value != 0)
            sideways->setValue(0);
    });
    // Rows as high as a line of text needs, not the style's roomy default, so the list shows
    // more than a handful of items.
    list->verticalHeader()->setMinimumSectionSize(16);
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->verticalHeader()->setDefaultSectionSize(qMax(16, list->fontMetrics().height() + 4));

    ui->Canvas1->setAttribute(Qt::WA_OpaquePaintEvent, false);
    ui->TabPanel1->setCurrentIndex(0);

    placeControlsOnPages();
    anchorResizables();
    connectHandlers();

    // The form's size leaves out the menu bar: the content area is what counts.
    resize(ContentWidth, ContentHeight + menuBar()->sizeHint().height());
}

void MainWindow::placeControlsOnPages() {
    // The form places page controls for the usual page origin; where the style puts the page
    // elsewhere, move them so that they keep their places in the window.
    const QRect page = tabPageRect(ui->TabPanel1, ui->TabPanel1->size());
    const QPoint shift = FormPageOrigin - page.topLeft();
    if (shift.isNull())
        return;
    for (QWidget *pageWidget : {ui->LabelDesignPage, ui->PageSettingsPage})
        for (QWidget *child : pageWidget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            child->move(child->pos() + shift);
}

void MainWindow::anchorResizables() {
    // Only the tab panel and the preview follow the window's size: each keeps its distances
    // to the right and bottom edges of its parent.
    const QRect panel = ui->TabPanel1->geometry();
    m_tabPanelSlack = QSize(ContentWidth - panel.right() - 1, ContentHeight - panel.bottom() - 1);
    const QRect page = tabPageRect(ui->TabPanel1, panel.size());
    const QRect canvas = ui->Canvas1->geometry();
    m_canvasSlack = QSize(page.width() - canvas.right() - 1, page.height() - canvas.bottom() - 1);
    ui->centralWidget->installEventFilter(this);
    ui->LabelDesignPage->installEventFilter(this);
}

void MainWindow::connectHandlers() {
    connect(ui->EditCustomWidth, &QLineEdit::textChanged, this, [this] { EditCustomWidth_TextChange(); });
    connect(ui->EditCustomHeight, &QLineEdit::textChanged, this, [this] { EditCustomHeight_TextChange(); });
    // Key-down handlers see every typed key before the field does. A shortcut or a modifier
    // press is not typing; an edit the user makes by other means (paste, undo, cut, a drop, an
    // input method, also when a shortcut does it) changes the design all the same.
    // Each of these fields is stored in the design as typed, in a counted string: it holds no
    // more than that keeps, however the text arrives, so that what it shows is what is saved.
    for (const SheetField &sheetField : sheetFields()) {
        QLineEdit *field = sheetField.edit;
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this] { dirty = true; });
        field->setValidator(new FieldLimit(
            field, false, [](const QString &text) { return text.toUtf8().size() <= CountedString::MaxBytes; },
            [field](const QString &note) {
                if (!note.isEmpty())
                    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), note, field);
            }));
    }
    connect(ui->BevelButton1, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });
    connect(ui->BevelButton2, &QPushButton::clicked, this, [this] { BevelButton2_Action(); });
    connect(ui->BevelButton3, &QPushButton::clicked, this, [this] { BevelButton3_Action(); });
    connect(ui->BevelButton4, &QPushButton::clicked, this, [this] { BevelButton4_Action(); });
    connect(ui->PopupPaperSize, &QComboBox::currentIndexChanged, this, [this] { PopupPaperSize_Change(); });
    connect(ui->PopupOrientation, &QComboBox::currentIndexChanged, this, [this] { PopupOrientation_Change(); });
    connect(ui->PopupUnits, &QComboBox::currentIndexChanged, this, [this] { PopupUnits_Change(); });
    connect(ui->BevelButton5, &QPushButton::clicked, this, [this] { BevelButton5_Action(); });
    connect(ui->BevelButton6, &QPushButton::clicked, this, [this] { BevelButton6_Action(); });
    connect(ui->ListBox1, &QTableView::doubleClicked, this, [this] { ListBox1_DoubleClick(); });
    connect(ui->PrintButton, &QPushButton::clicked, this, [this] { PrintButton_Action(); });
    ui->EditViewScale->installEventFilter(this);
    connectPreview();
    connect(ui->PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(ui->PrintLabelsButton, &QPushButton::clicked, this, [this] { PrintLabelsButton_Action(); });
    connect(ui->Slider1, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(); });

    // A text the program writes into a field (a paper size, a change of unit, a loaded
    // design, a template) is shown from its start; a line edit given a text puts its cursor,
    // and so its view, at the end, and many numbers are wider than their fields. Keys and
    // clicks keep their place: they move the cursor while the field has the focus or while a
    // mouse button is down.
    for (QLineEdit *field : findChildren<QLineEdit *>())
        connect(field, &QLineEdit::cursorPositionChanged, field, [field](int, int position) {
            if (position != 0 && !field->hasFocus() && QGuiApplication::mouseButtons() == Qt::NoButton)
                field->setCursorPosition(0);
        });

    // A list whose selected row goes away (Cut, or Cancel in a new item's editor) is left
    // without a selection. The view on its own would select the next row, so a second Cut
    // would silently remove an item the user never chose.
    connect(m_itemRows, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!m_selectedRowRemoved)
            return;
        m_selectedRowRemoved = false;
        ui->ListBox1->selectionModel()->clear();
    });

    // Keep Cut's enabled state current: the selection, the rows and the focus change it.
    connect(ui->ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { refreshMenuItems(); });
    connect(m_itemRows, &QAbstractItemModel::rowsRemoved, this, [this] { refreshMenuItems(); });
    connect(m_itemRows, &QAbstractItemModel::rowsInserted, this, [this] { refreshMenuItems(); });
    connect(m_itemRows, &QAbstractItemModel::modelReset, this, [this] { refreshMenuItems(); });
    connect(qApp, &QApplication::focusChanged, this, [this] { refreshMenuItems(); });
}

void MainWindow::Event_Open() {
    // The default number text, not mystring: these fields are read back by the lenient parse.
    ui->EditPrinterLeft->setText(NumberText::Str(m_preferences ? m_preferences->printerLeft : 0.0));
    ui->EditPrinterTop->setText(NumberText::Str(m_preferences ? m_preferences->printerTop : 0.0));
    outputFile = QStringLiteral("untitled.pdf");
}

// ---- Events ----

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize) {
        if (watched == ui->centralWidget) {
            const QSize size = ui->centralWidget->size();
            const QRect panel = ui->TabPanel1->geometry();
            ui->TabPanel1->setGeometry(panel.x(), panel.y(),
                                       qMax(0, size.width() - panel.x() - m_tabPanelSlack.width()),
                                       qMax(0, size.height() - panel.y() - m_tabPanelSlack.height()));
        } else if (watched == ui->LabelDesignPage) {
            const QSize size = ui->LabelDesignPage->size();
            const QRect canvas = ui->Canvas1->geometry();
            ui->Canvas1->setGeometry(canvas.x(), canvas.y(), qMax(0, size.width() - canvas.x() - m_canvasSlack.width()),
                                     qMax(0, size.height() - canvas.y() - m_canvasSlack.height()));
        }
    } else if (event->type() == QEvent::KeyPress && isTypedKey(static_cast<QKeyEvent *>(event))) {
        // Every key typed into a sheet field counts as a change; the key still reaches the field.
        for (const SheetField &field : sheetFields())
            if (watched == field.edit)
                dirty = true;
    } else if (event->type() == QEvent::KeyRelease && watched == ui->EditViewScale) {
        EditViewScale_KeyUp(static_cast<QKeyEvent *>(event)->text());
    }
    return QMainWindow::eventFilter(watched, event);
}

QVector<MainWindow::SheetField> MainWindow::sheetFields() const {
    return {{SetDocument::TopMarginField, ui->EditTopMargin},
            {SetDocument::LeftMarginField, ui->EditLeftMargin},
            {SetDocument::ColumnSpacingField, ui->EditColumnSpacing},
            {SetDocument::RowSpacingField, ui->EditRowSpacing},
            {SetDocument::ColumnsField, ui->EditColumns},
            {SetDocument::RowCountField, ui->EditRows},
            {SetDocument::LabelWidthField, ui->EditLabelWidth},
            {SetDocument::LabelHeightField, ui->EditLabelHeight},
            {SetDocument::XScaleField, ui->EditXScale},
            {SetDocument::YScaleField, ui->EditYScale},
            {SetDocument::PrinterLeftField, ui->EditPrinterLeft},
            {SetDocument::PrinterTopField, ui->EditPrinterTop}};
}

QVector<MainWindow::SheetPopup> MainWindow::sheetPopups() const {
    return {{SetDocument::OrientationField, ui->PopupOrientation},
            {SetDocument::PaperSizeField, ui->PopupPaperSize},
            {SetDocument::UnitsField, ui->PopupUnits}};
}

bool MainWindow::isTypedKey(const QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
    case Qt::Key_Multi_key: return false;
    default: break;
    }
    // Ctrl, Alt or Meta make a shortcut (Save, Quit, Select All, a menu's access key). Where a
    // layout types a character with them (AltGr reported as Ctrl+Alt), the field's change says so.
    return !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

void MainWindow::changeEvent(QEvent *event) {
    if (event->type() == QEvent::ActivationChange) {
        refreshMenuItems();
        if (isActiveWindow())
            emit windowActivated(this);
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (Event_CancelClose(m_quitting)) {
        event->ignore();
        return;
    }
    event->accept();
    emit closeGranted(this);
}

bool MainWindow::closeForQuit() {
    m_quitting = true;
    const bool closed = close();
    m_quitting = false;
    return closed;
}

// ---- Controls ----

QTabWidget *MainWindow::TabPanel1() const { return ui->TabPanel1; }
QLineEdit *MainWindow::EditCustomWidth() const { return ui->EditCustomWidth; }
QLineEdit *MainWindow::EditCustomHeight() const { return ui->EditCustomHeight; }
QLineEdit *MainWindow::EditXScale() const { return ui->EditXScale; }
QLineEdit *MainWindow::EditYScale() const { return ui->EditYScale; }
QLineEdit *MainWindow::EditColumns() const { return ui->EditColumns; }
QLineEdit *MainWindow::EditRows() const { return ui->EditRows; }
QLineEdit *MainWindow::EditColumnSpacing() const { return ui->EditColumnSpacing; }
QLineEdit *MainWindow::EditRowSpacing() const { return ui->EditRowSpacing; }
QLineEdit *MainWindow::EditLabelWidth() const { return ui->EditLabelWidth; }
QLineEdit *MainWindow::EditLabelHeight() const { return ui->EditLabelHeight; }
QLineEdit *MainWindow::EditLeftMargin() const { return ui->EditLeftMargin; }
QLineEdit *MainWindow::EditTopMargin() const { return ui->EditTopMargin; }
QLineEdit *MainWindow::EditPrinterLeft() const { return ui->EditPrinterLeft; }
QLineEdit *MainWindow::EditPrinterTop() const { return ui->EditPrinterTop; }
QLabel *MainWindow::StaticText1() const { return ui->StaticText1; }
QLabel *MainWindow::StaticText2() const { return ui->StaticText2; }
QLabel *MainWindow::StaticText3() const { return ui->StaticText3; }
QLabel *MainWindow::StaticText4() const { return ui->StaticText4; }
QLabel *MainWindow::StaticText5() const { return ui->StaticText5; }
QLabel *MainWindow::StaticText6() const { return ui->StaticText6; }
QPushButton *MainWindow::BevelButton1() const { return ui->BevelButton1; }
QPushButton *MainWindow::BevelButton2() const { return ui->BevelButton2; }
QPushButton *MainWindow::BevelButton3() const { return ui->BevelButton3; }
QPushButton *MainWindow::BevelButton4() const { return ui->BevelButton4; }
QComboBox *MainWindow::PopupPaperSize() const { return ui->PopupPaperSize; }
QLabel *MainWindow::StaticTextUnits() const { return ui->StaticTextUnits; }
QComboBox *MainWindow::PopupOrientation() const { return ui->PopupOrientation; }
QLabel *MainWindow::StaticBy() const { return ui->StaticBy; }
QLabel *MainWindow::StaticText8() const { return ui->StaticText8; }
QLabel *MainWindow::StaticText9() const { return ui->StaticText9; }
QLabel *MainWindow::StaticText10() const { return ui->StaticText10; }
QComboBox *MainWindow::PopupUnits() const { return ui->PopupUnits; }
QLabel *MainWindow::StaticText11() const { return ui->StaticText11; }
QLabel *MainWindow::StaticText12() const { return ui->StaticText12; }
QLabel *MainWindow::StaticText13() const { return ui->StaticText13; }
QLabel *MainWindow::StaticText14() const { return ui->StaticText14; }
QPushButton *MainWindow::BevelButton5() const { return ui->BevelButton5; }
QPushButton *MainWindow::BevelButton6() const { return ui->BevelButton6; }
QLabel *MainWindow::StaticText15() const { return ui->StaticText15; }
QLabel *MainWindow::StaticText16() const { return ui->StaticText16; }
PreviewCanvas *MainWindow::Canvas1() const { return ui->Canvas1; }
QTableView *MainWindow::ListBox1() const { return ui->ListBox1; }
QLabel *MainWindow::StaticText17() const { return ui->StaticText17; }
QPushButton *MainWindow::PrintButton() const { return ui->PrintButton; }
QLabel *MainWindow::StaticText18() const { return ui->StaticText18; }
QLineEdit *MainWindow::EditViewScale() const { return ui->EditViewScale; }
QPushButton *MainWindow::PushButton1() const { return ui->PushButton1; }
QPushButton *MainWindow::PrintLabelsButton() const { return ui->PrintLabelsButton; }
QLineEdit *MainWindow::NumLabelsToPrintTextField() const { return ui->NumLabelsToPrintTextField; }
QCheckBox *MainWindow::IncrementSerialCheckbox() const { return ui->IncrementSerialCheckbox; }
QCheckBox *MainWindow::CheckBoxPrintMarkers() const { return ui->CheckBoxPrintMarkers; }
QLabel *MainWindow::Label1() const { return ui->Label1; }
QSlider *MainWindow::Slider1() const { return ui->Slider1; }
