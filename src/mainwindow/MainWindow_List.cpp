#include "mainwindow/MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

#include "document/ItemRecords.h"
#include "document/ItemRows.h"
#include "editors/ItemEditor.h"
#include "editors/ItemEditorFactory.h"
#include "mainwindow/PreviewCanvas.h"
#include "platform/Graphics.h"

// The item list: add-item buttons, list rebuild, swatches, editor dispatch and Cut.

namespace {

// Hands the painting of the list's cells to the design window's cell-paint handlers; what
// they leave unpainted is painted as usual.
class ItemCellDelegate : public QStyledItemDelegate {
public:
    using BackgroundPaint = std::function<bool(QPainter &, int row, int column, const QRect &cell)>;
    using TextPaint = std::function<bool(QPainter &, int row, int column, int x, int y)>;

    ItemCellDelegate(BackgroundPaint background, TextPaint text, QObject *parent)
        : QStyledItemDelegate(parent), m_background(std::move(background)), m_text(std::move(text)) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        painter->save();
        const bool background = m_background(*painter, index.row(), index.column(), option.rect);
        painter->restore();
        painter->save();
        const bool text = m_text(*painter, index.row(), index.column(), option.rect.x(), option.rect.y());
        painter->restore();
        if (background && text)
            return;
        QStyleOptionViewItem rest = option;
        if (text)
            rest.text.clear();
        if (background) {
            // Only the text is left to the list.
            rest.backgroundBrush = Qt::NoBrush;
            rest.state &= ~QStyle::State_Selected;
        }
        QStyledItemDelegate::paint(painter, rest, index);
    }

private:
    BackgroundPaint m_background;
    TextPaint m_text;
};

}  // namespace

void MainWindow::PopulateListBox() {
    ItemRows &rows = *m_itemRows;
    for (int i = 0; i < rows.count(); ++i) {
        const QString record = rows.cell(i, ItemRows::RecordCell);
        // Rows of any other kind keep their display text; every row gets its colour cell.
        const QString display = ItemRecords::ListDisplayText(record, rows.cell(i, ItemRows::PayloadCell));
        if (!display.isEmpty())
            rows.setCell(i, ItemRows::DisplayCell, display);
        rows.setCell(i, ItemRows::ColourCell, ItemRecords::ColourCellOfRecord(record));
    }
    Canvas1()->repaint();
}

void MainWindow::DisplayEditWindow(qint64 row) {
    if (row < 0 || row >= m_itemRows->count())
        return;
    // The kind as stored, compared without regard to case.
    const ItemRecords::Kind kind = ItemRecord(m_itemRows->cell(int(row), ItemRows::RecordCell)).kind();
    if (kind == ItemRecords::Kind::Unknown)
        return;
    openItemEditor(kind, int(row), false);
}

ItemEditor *MainWindow::openItemEditor(ItemRecords::Kind kind, int row, bool newRow) {
    ItemEditorSettings settings;
    // The editor reads the unit once; a later change of the sheet units does not reach it.
    settings.inches = PopupUnits()->currentIndex() == 0;
    settings.preferences = m_preferences;
    ItemEditor *editor = CreateItemEditor(kind, m_itemRows, row, newRow, settings);
    if (!editor)
        return nullptr;
    connect(editor, &ItemEditor::itemChanged, this, [this] { dirty = true; });
    // A closed window may live on until the event loop deletes it: from its close on, the
    // editor writes nothing.
    connect(this, &MainWindow::closeGranted, editor, &ItemEditor::release);
    return editor;
}

bool MainWindow::_EditCut_Action() {
    const int row = selectedRow();
    if (row < 0)
        return false;
    m_itemRows->removeRowAt(row);
    dirty = true;
    Canvas1()->repaint();
    return false;
}

// A new item: a blank row, then its editor on it; the row gets its cells from the editor's
// first change.
void MainWindow::addItemRow(ItemRecords::Kind kind) {
    const int row = m_itemRows->addRow(ItemRecords::BlankRecord());
    openItemEditor(kind, row, true);
    dirty = true;
}

void MainWindow::BevelButton1_Action() { addItemRow(ItemRecords::Kind::Line); }
void MainWindow::BevelButton2_Action() { addItemRow(ItemRecords::Kind::Circle); }
void MainWindow::BevelButton3_Action() { addItemRow(ItemRecords::Kind::Rectangle); }
void MainWindow::BevelButton4_Action() { addItemRow(ItemRecords::Kind::Text); }
void MainWindow::BevelButton5_Action() { addItemRow(ItemRecords::Kind::Picture); }
void MainWindow::BevelButton6_Action() { addItemRow(ItemRecords::Kind::Serial); }

// The colour column shows the item's colour as a framed swatch.
bool MainWindow::ListBox1_CellBackgroundPaint(QPainter &painter, int row, int column, const QRect &cell) {
    if (column != ItemRows::ColourCell || row < 0 || row >= m_itemRows->count())
        return false;
    const QColor swatch = ItemRecords::ColourFromCell(m_itemRows->cell(row, ItemRows::ColourCell));
    painter.translate(cell.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), cell.size()));
    Graphics g(&painter);
    g.setAntiAliased(false);
    g.setColor(0, 0, 0);
    g.setPenWidth(1);
    g.setPenHeight(1);
    g.drawRect(2, 0, cell.width() - 2, cell.height() - 1);
    g.setColor(swatch.red(), swatch.green(), swatch.blue());
    g.fillRect(3, 1, cell.width() - 4, cell.height() - 3);
    return true;
}

bool MainWindow::ListBox1_CellTextPaint(QPainter &, int, int column, int, int) {
    return column == ItemRows::ColourCell;
}

void MainWindow::ListBox1_Open() {
    QTableView *list = ListBox1();
    if (list && !dynamic_cast<ItemCellDelegate *>(list->itemDelegateForColumn(ItemRows::ColourCell))) {
        // A window being destroyed leaves its cells to the list's own painting.
        const QPointer<MainWindow> self(this);
        auto background = [self](QPainter &g, int row, int column, const QRect &cell) {
            return self && self->ListBox1_CellBackgroundPaint(g, row, column, cell);
        };
        auto text = [self](QPainter &g, int row, int column, int x, int y) {
            return self && self->ListBox1_CellTextPaint(g, row, column, x, y);
        };
        list->setItemDelegateForColumn(ItemRows::ColourCell, new ItemCellDelegate(background, text, list));
    }
    PopulateListBox();
}

void MainWindow::ListBox1_DoubleClick() {
    const int row = selectedRow();
    if (row >= 0)
        DisplayEditWindow(row);
}

void MainWindow::ListBox1_EnableMenuItems() {
    if (selectedRow() >= 0)
        if (QAction *cut = EditCut())
            cut->setEnabled(true);
}
