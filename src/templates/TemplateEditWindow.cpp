/*
 * Edits one template in a modeless window of nine text fields. init binds a TemplateEdit to a
 * record of a TemplateList and fills the fields from that record. On OK (PushButton1), the fields
 * are read back into a TemplateClass, stored as the edit's typed values and emitted through
 * templateEdited. Cancel, Escape and the close box only close the window. The window deletes
 * itself on closing, so anything that keeps a pointer to it must expect it to vanish.
 */
#include "templates/TemplateEditWindow.h"

#include <QLineEdit>
#include <QPushButton>

#include "platform/NumberText.h"
#include "templatefiles/TemplateList.h"
#include "ui_TemplateEditWindow.h"

using NumberText::Str;
using NumberText::ToInt64;
using NumberText::Val;

TemplateEditWindow::TemplateEditWindow(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint),
      ui(new Ui::TemplateEditWindow) {
    ui->setupUi(this);
    // Closing destroys the window, so each editor lives from its show to its close and is never
    // reused.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(321, 300);
    connect(PushButton1(), &QPushButton::clicked, this, &TemplateEditWindow::PushButton1_Action);
    connect(PushButton2(), &QPushButton::clicked, this, &TemplateEditWindow::PushButton2_Action);
    // Escape and the close box end the editor as Cancel does.
    connect(this, &QDialog::rejected, this, [this] { close(); });
}

TemplateEditWindow::~TemplateEditWindow() { delete ui; }

QLineEdit *TemplateEditWindow::EditName() const { return ui->EditName; }
QLineEdit *TemplateEditWindow::EditColumns() const { return ui->EditColumns; }
QLineEdit *TemplateEditWindow::EditRows() const { return ui->EditRows; }
QLineEdit *TemplateEditWindow::EditColumnSpacing() const { return ui->EditColumnSpacing; }
QLineEdit *TemplateEditWindow::EditRowSpacing() const { return ui->EditRowSpacing; }
QLineEdit *TemplateEditWindow::EditWidth() const { return ui->EditWidth; }
QLineEdit *TemplateEditWindow::EditHeight() const { return ui->EditHeight; }
QLineEdit *TemplateEditWindow::EditLeftMargin() const { return ui->EditLeftMargin; }
QLineEdit *TemplateEditWindow::EditTopMargin() const { return ui->EditTopMargin; }
QPushButton *TemplateEditWindow::PushButton1() const { return ui->PushButton1; }
QPushButton *TemplateEditWindow::PushButton2() const { return ui->PushButton2; }

void TemplateEditWindow::init(const TemplateList *list, qint64 index) {
    myIndex = index;
    // The edit is reset before the list check, so a null list leaves the editor bound to nothing
    // rather than to whatever it held before.
    m_edit = TemplateEdit();
    if (!list) {
        close();
        return;
    }
    m_edit = TemplateEdit(*list, index);
    const TemplateRef t = m_edit.record();
    // A new template (index below 1) or an empty entry has no record, so the fields keep what the
    // form holds at start.
    if (!t)
        return;
    EditName()->setText(t->name);
    EditColumns()->setText(QString::number(t->columns));
    EditRows()->setText(QString::number(t->rows));
    // Measurements are written with Str and counts with QString::number; typedValues reads them
    // back with Val, and with ToInt64(Val(...)) for the counts.
    EditColumnSpacing()->setText(Str(t->columnSpacing));
    EditRowSpacing()->setText(Str(t->rowSpacing));
    EditWidth()->setText(Str(t->width));
    EditHeight()->setText(Str(t->height));
    EditLeftMargin()->setText(Str(t->leftMargin));
    EditTopMargin()->setText(Str(t->topMargin));
}

void TemplateEditWindow::listClosing(const TemplateList &list) { m_edit.listClosing(list); }

TemplateClass TemplateEditWindow::typedValues() const {
    TemplateClass t;
    t.name = EditName()->text();
    t.columns = ToInt64(Val(EditColumns()->text()));
    t.rows = ToInt64(Val(EditRows()->text()));
    t.columnSpacing = Val(EditColumnSpacing()->text());
    t.rowSpacing = Val(EditRowSpacing()->text());
    t.width = Val(EditWidth()->text());
    t.height = Val(EditHeight()->text());
    t.leftMargin = Val(EditLeftMargin()->text());
    t.topMargin = Val(EditTopMargin()->text());
    return t;
}

void TemplateEditWindow::SaveData() {
    m_edit.typed = typedValues();
    emit templateEdited(m_edit);
}

void TemplateEditWindow::PushButton1_Action() {
    // The edit is emitted before close, while the window and its m_edit still exist; close then
    // deletes the window.
    SaveData();
    close();
}

void TemplateEditWindow::PushButton2_Action() { close(); }
