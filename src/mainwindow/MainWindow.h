#pragma once
// The design window: one per open design. It holds the whole design in its controls (the
// sheet settings on the "Page Settings" page, the items in ListBox1 on the "Label Design"
// page) and in its private properties, which only the window writes; others read them through
// the accessors below and change them as a user would, through the controls and menu items.
// Handlers are private and carry the names of the control and event they serve; their bodies
// live in files by concern:
//   MainWindow.cpp           form, anchoring, Open event, close
//   MainWindow_Geometry.cpp  sheet geometry, units, paper size, popup and key handlers
//   MainWindow_Menus.cpp     the window's five menu commands and their enabling
//   MainWindow_List.cpp      item list, add-item buttons, Cut, editor dispatch
//   MainWindow_Canvas.cpp    what the preview canvas is handed, view scale field and slider
//   MainWindow_Document.cpp  set document save/load, close request
//   MainWindow_Print.cpp     page setup, printing, serial advance
//   MainWindow_Templates.cpp the "Templates..." button and applying a chosen template

#include <QMainWindow>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include "document/ItemRecords.h"
#include "document/SetDocument.h"
#include "document/SheetGeometry.h"
#include "mainwindow/PreviewCanvas.h"
#include "render/LabelRenderer.h"

class QAction;
class QCheckBox;
class QComboBox;
struct Preferences;
struct TemplateClass;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QSlider;
class QTabWidget;
class QTableView;
class ItemEditor;
class ItemRows;

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `preferences` (not owned, outliving the window) gives the printer offsets the fields
    // start with and takes the window's own back at every close request; the window hands
    // it on to its item editors. Null: a window on its own, whose offsets start at 0.
    explicit MainWindow(Preferences *preferences = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    // ---- The design's state, read-only ----
    // Unsaved changes: a close request asks before they are lost.
    bool isDirty() const { return dirty; }
    // Absolute path of the design's file; empty when it has none.
    QString file() const { return thisFile; }
    // The page-setup settings string; empty until page setup is done.
    QString pageSetupSettings() const { return printSettings; }
    // The output file name the set document keeps ("untitled.pdf" from the Open event).
    QString outputFileName() const { return outputFile; }
    // The sheet geometry properties as one value (QWidget::geometry stays the window's), as
    // the last ReadGUIValues left them.
    SheetGeometry sheetGeometry() const;
    // The sheet geometry as the fields and popups give it now, what ReadGUIValues would make
    // of them, without changing any property.
    SheetGeometry geometryFromFields() const;

    // The model behind ListBox1.
    ItemRows *itemRows() const { return m_itemRows; }
    // ListBox1's selected row, -1 when none.
    int selectedRow() const;

    // Test seam: forgets that the design changed, as a save would, without writing anything,
    // so a test can close the window without a save prompt or watch an action mark it again.
    void markUnchangedForTest() { dirty = false; }

    // ---- Controls, in creation order (tests drive them as a user would) ----
    QTabWidget *TabPanel1() const;
    QLineEdit *EditCustomWidth() const;
    QLineEdit *EditCustomHeight() const;
    QLineEdit *EditXScale() const;
    QLineEdit *EditYScale() const;
    QLineEdit *EditColumns() const;
    QLineEdit *EditRows() const;
    QLineEdit *EditColumnSpacing() const;
    QLineEdit *EditRowSpacing() const;
    QLineEdit *EditLabelWidth() const;
    QLineEdit *EditLabelHeight() const;
    QLineEdit *EditLeftMargin() const;
    QLineEdit *EditTopMargin() const;
    QLineEdit *EditPrinterLeft() const;
    QLineEdit *EditPrinterTop() const;
    QLabel *StaticText1() const;
    QLabel *StaticText2() const;
    QLabel *StaticText3() const;
    QLabel *StaticText4() const;
    QLabel *StaticText5() const;
    QLabel *StaticText6() const;
    QPushButton *BevelButton1() const;
    QPushButton *BevelButton2() const;
    QPushButton *BevelButton3() const;
    QPushButton *BevelButton4() const;
    QComboBox *PopupPaperSize() const;
    QLabel *StaticTextUnits() const;
    QComboBox *PopupOrientation() const;
    QLabel *StaticBy() const;
    QLabel *StaticText8() const;
    QLabel *StaticText9() const;
    QLabel *StaticText10() const;
    QComboBox *PopupUnits() const;
    QLabel *StaticText11() const;
    QLabel *StaticText12() const;
    QLabel *StaticText13() const;
    QLabel *StaticText14() const;
    QPushButton *BevelButton5() const;
    QPushButton *BevelButton6() const;
    QLabel *StaticText15() const;
    QLabel *StaticText16() const;
    PreviewCanvas *Canvas1() const;
    QTableView *ListBox1() const;
    QLabel *StaticText17() const;
    QPushButton *PrintButton() const;
    QLabel *StaticText18() const;
    QLineEdit *EditViewScale() const;
    QPushButton *PushButton1() const;
    QPushButton *PrintLabelsButton() const;
    QLineEdit *NumLabelsToPrintTextField() const;
    QCheckBox *IncrementSerialCheckbox() const;
    QCheckBox *CheckBoxPrintMarkers() const;
    QLabel *Label1() const;
    QSlider *Slider1() const;

    // ---- Menu items of this window's menu bar, by item name ----
    QAction *menuItem(const QString &name) const;
    QAction *FileMenu() const;
    QAction *FileNew() const;
    QAction *FileOpen() const;
    QAction *FileSave() const;
    QAction *FileSaveAs() const;
    QAction *UntitledSeparator() const;
    QAction *FilePageSetup() const;
    QAction *FilePrint() const;
    QAction *FileQuit() const;
    QAction *EditMenu() const;
    QAction *EditUndo() const;
    QAction *UntitledMenu1() const;
    QAction *EditCut() const;
    QAction *EditCopy() const;
    QAction *EditPaste() const;
    QAction *EditClear() const;
    QAction *UntitledMenu0() const;
    QAction *EditSelectAll() const;
    QAction *EditAboutBrindle() const;
    QAction *EditVisitWebsite() const;
    QAction *EditCheckForLatestVersion() const;
    QAction *EditHelp() const;

    // ---- Operations others call: the application object (open, quit), the templates window
    // (a chosen template), tests and benchmarks (load, save, items, drawing, serial advance) ----
    // Rebuilds every row's display text and colour cell from its record; the preview follows.
    void PopulateListBox();
    // Saves the design to `file`, first giving it the ".set" name rule (so `file` then names
    // what was written). False, with the user told why, when the file could not be written;
    // the old file is then untouched and `dirty` keeps its value.
    bool SaveSettings(QString &file);
    // Copies the sheet fields into the geometry properties (sheetGeometry()), as before a print.
    void ReadGUIValues();
    // Loads the set document `file` into this window. True when it read whole as a design;
    // otherwise whatever could be read has been applied.
    bool LoadSettings(const QString &file);
    // Opens the stored design `file` (an absolute path) in this new window: binds the window
    // to it (thisFile), loads it, rebuilds the list and names the window after it.
    void openDocument(const QString &file);
    // Opens the editor of row `row`; nothing for a row outside the list or of an unknown kind.
    void DisplayEditWindow(qint64 row);
    // Opens the editor of `kind` on row `row` (a just-added row when `newRow`) and binds it to
    // this window: what it writes marks the design changed, and it lets go of the rows when the
    // window closes. Null for an unknown kind.
    ItemEditor *openItemEditor(ItemRecords::Kind kind, int row, bool newRow);
    // Advances every serial-number row by `labelsPrinted`, as after a print run; the design
    // changes only when a row advanced. When a row has no room for its new start value within
    // what the design file keeps of a record, no row advances and the user is told which.
    void SetSerialToNewNumber(qint64 labelsPrinted);
    // Closes through the close request, which then knows that the program is quitting.
    // Returns true when the window closed.
    bool closeForQuit();
    // A template chosen in the templates window: its grid, label size, margins and paper size
    // go into the sheet fields. `standard`: its lengths are inches (the standard table), shown
    // in centimetres when the design is in centimetres; other templates are applied as typed.
    void applyTemplate(const TemplateClass &chosen, bool standard);

signals:
    // The close request was granted; the window is about to go.
    void closeGranted(MainWindow *window);
    // The window became the active window.
    void windowActivated(MainWindow *window);
    // "Templates..." was pressed: the templates window is wanted, bound to this window, whose
    // applyTemplate takes the template chosen there.
    void templatesWindowRequested(MainWindow *window);
    // An enabling pass of this window's menu items begins: the application's own step
    // (App::Event_EnableMenuItems) runs here, before the window's.
    void menuItemsEnabling();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // ---- Properties (the design's state besides its controls) ----
    QString printSettings;                     // page-setup settings string; empty until page setup is done
    bool dirty = false;                        // unsaved changes
    QString thisFile;                          // absolute path of the design's file; empty = none
    QString outputFile;                        // "untitled.pdf" from the Open event; kept in the set document
    qint64 paperWidth = 0, paperHeight = 0;    // points, orientation applied by ReadGUIValues
    double columnSpacing = 0, rowSpacing = 0;  // pitches, origin to origin, sheet units
    double leftMargin = 0, topMargin = 0;
    double unitPixels = 0;  // points per sheet unit
    double labelWidth = 0, labelHeight = 0;
    double printerTop = 0, printerLeft = 0;

    // ---- Building the window ----
    void Layout();
    void CreateControls();
    void AddMenuHandlers();

    // ---- Control event handlers ----
    void EditCustomWidth_TextChange();
    void EditCustomHeight_TextChange();
    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();
    void BevelButton4_Action();
    void PopupPaperSize_Change();
    void PopupOrientation_Change();
    void PopupUnits_Change();
    void BevelButton5_Action();
    void BevelButton6_Action();
    // Cell painting of the item list; true when the cell's part was painted here.
    bool ListBox1_CellBackgroundPaint(QPainter &g, int row, int column, const QRect &cell);
    bool ListBox1_CellTextPaint(QPainter &g, int row, int column, int x, int y);
    void ListBox1_Open();
    void ListBox1_DoubleClick();
    void ListBox1_EnableMenuItems();
    void PrintButton_Action();
    void EditViewScale_KeyUp(const QString &key);
    void PushButton1_Action();
    void PrintLabelsButton_Action();
    void Slider1_ValueChanged();

    // ---- Window events and commands ----
    void Event_Open();
    // Enables this window's items; run on every change that may alter them and before a
    // menu shows.
    void Event_EnableMenuItems();
    // The close request; true keeps the window open.
    bool Event_CancelClose(bool appQuitting);
    bool _FilePrint_Action();
    bool _FilePageSetup_Action();
    bool _FileSave_Action();
    bool _FileSaveAs_Action();
    bool _EditCut_Action();

    // ---- Operations of the window's own ----
    void DoPageSetup();
    void DoPrint(qint64 sheets);
    // The name a print job carries: the design's file name, "Untitled" before it has one, with
    // every control character made a space.
    QString PrintJobName() const;
    void GetPaperSize();
    void SetPaperSize();

    // Saving (MainWindow_Document.cpp).
    SetDocument documentFromWindow() const;
    // How a message names row `row` of the item list: its number there and its list text.
    QString itemNamed(int row) const;
    bool confirmSaveName(QString &file);
    QString chooseSaveFile(const QString &proposedName);
    bool saveBound();
    bool saveAndBind(QString file);
    // Shows, raises and activates the window, so that a question about its design is asked
    // where the user sees that design.
    void bringToFront();

    void placeControlsOnPages();
    void connectHandlers();
    void buildMenuBar();
    void anchorResizables();
    // GetPaperSize's reading of the paper popup and the custom fields, without orientation.
    void paperSizeFromFields(qint64 &width, qint64 &height) const;
    // The design's sheet settings as the window holds them, in file order: each set-document
    // field and its control. Loading, saving, the names in messages and the key handling go
    // through these. The twelve texts are stored as typed, and every key typed into one of
    // them changes the design; the three popups are stored as their selected index.
    struct SheetField {
        SetDocument::Field field;
        QLineEdit *edit;
    };
    struct SheetPopup {
        SetDocument::Field field;
        QComboBox *popup;
    };
    QVector<SheetField> sheetFields() const;
    QVector<SheetPopup> sheetPopups() const;
    // Whether a key press in a sheet field is typing: not a modifier or lock key pressed alone,
    // not a shortcut.
    static bool isTypedKey(const QKeyEvent *event);
    // Runs the enabling pass for this window's menu items.
    void refreshMenuItems();

    // Item list and preview (MainWindow_List.cpp, MainWindow_Canvas.cpp).
    void addItemRow(ItemRecords::Kind kind);
    // Hands the preview canvas the rows and the renderer's cache, keeps it showing the label the
    // fields describe at the typed view scale, and opens the editor of an item it activates.
    void connectPreview();
    // The label the fields describe now and the typed view scale, to the preview canvas.
    void showLabelInPreview();
    RenderCache m_renderCache;  // decoded pictures and split records of this design

    Ui::MainWindow *ui = nullptr;
    Preferences *m_preferences = nullptr;
    ItemRows *m_itemRows = nullptr;
    QHash<QString, QAction *> m_menuItems;  // this window's menu items by item name
    bool m_quitting = false;
    bool m_selectedRowRemoved = false;  // between the two signals of a row removal
    // Distances kept to the right and bottom edges by the anchored controls.
    QSize m_tabPanelSlack, m_canvasSlack;
    QHash<QString, QAction *> m_windowActions;  // the five items bound to this window
};
