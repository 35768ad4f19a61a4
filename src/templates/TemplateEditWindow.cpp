#include "templates/TemplateEditWindow.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "platform/NumberText.h"
#include "templates/TemplateList.h"
#include "templates/TemplatesListWindow.h"
#include "ui_TemplateEditWindow.h"

using NumberText::Str;
using NumberText::ToInt64;
using NumberText::Val;

namespace {
// Equal as far as the editor can see: the paper size is neither shown nor stored here, and a
// list read afresh from "custom.txt" holds -1 where a template added in this run holds 0.
bool sameShownValues(const TemplateClass &a, const TemplateClass &b) {
    TemplateClass x = a, y = b;
    x.paperWidth = y.paperWidth = x.paperHeight = y.paperHeight = 0;
    return x == y;
}
}  // namespace

TemplateEditWindow::TemplateEditWindow(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint),
      ui(new Ui::TemplateEditWindow) {
    ui->setupUi(this);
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

void TemplateEditWindow::init(TemplatesListWindow *window, qint64 index) {
    parentWindow = window;
    myIndex = index;
    m_record.reset();
    m_isNew = index < 1;
    if (!window) {
        close();
        return;
    }
    if (m_isNew)
        return;
    const TemplateRef t = window->templates.at(index);
    if (!t)
        return;
    m_record = t;
    m_original = *t;
    EditName()->setText(t->name);
    EditColumns()->setText(QString::number(t->columns));
    EditRows()->setText(QString::number(t->rows));
    EditColumnSpacing()->setText(Str(t->columnSpacing));
    EditRowSpacing()->setText(Str(t->rowSpacing));
    EditWidth()->setText(Str(t->width));
    EditHeight()->setText(Str(t->height));
    EditLeftMargin()->setText(Str(t->leftMargin));
    EditTopMargin()->setText(Str(t->topMargin));
}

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

bool TemplateEditWindow::storeInto(TemplateList &list, bool listIsOwn) {
    const TemplateClass typed = typedValues();
    if (m_isNew) {
        // A new template goes after whatever is last at the moment of "OK".
        m_record = TemplateRef::create(typed);
        myIndex = list.appendCustom(m_record);
        m_isNew = false;
        return true;
    }
    if (!m_record)
        return false;  // opened on an empty entry or past the end: nothing to store into
    qint64 index = -1;
    if (listIsOwn) {
        index = list.indexOf(m_record);  // -1 once the template has been deleted
    } else {
        // The list was read afresh: find the template by the values it had when the editor
        // opened; when it has changed or gone since, store nothing.
        for (qint64 i = list.maxStandardTemplate + 1; i <= list.maxCustomTemplate && index < 0; ++i)
            if (const TemplateRef t = list.at(i); t && sameShownValues(*t, m_original))
                index = i;
        if (index >= 0)
            m_record = list.at(index);
    }
    if (index < 0)
        return false;
    const double paperWidth = m_record->paperWidth, paperHeight = m_record->paperHeight;
    *m_record = typed;
    m_record->paperWidth = paperWidth;
    m_record->paperHeight = paperHeight;
    myIndex = index;
    m_original = *m_record;
    return true;
}

void TemplateEditWindow::SaveData() {
    TemplatesListWindow *w = parentWindow.data();
    if (w && !w->isClosed()) {
        storeInto(w->templates, true);
        return;
    }
    // The templates window that opened the editor has closed and written "custom.txt". Store
    // into what holds the user's templates now, so nothing written since is lost: the templates
    // window open now, or else "custom.txt" itself.
    if (TemplatesListWindow *now = TemplatesListWindow::openWindow()) {
        if (storeInto(now->templates, false)) {
            now->UpdateList();
            now->SaveTemplates();
        }
        return;
    }
    const QString folder = TemplateFiles::templatesFolder();
    if (folder.isEmpty())
        return;
    TemplateList fresh;
    const auto status = fresh.AddTemplates(QDir(folder).filePath(TemplateFiles::CustomFileName));
    if (status == TemplateList::ReadStatus::Unreadable)
        return;
    fresh.maxStandardTemplate = 0;
    fresh.maxCustomTemplate = fresh.upperBound();
    fresh.rememberCustomFile();
    if (storeInto(fresh, false))
        fresh.SaveTemplates(folder);
}

void TemplateEditWindow::PushButton1_Action() {
    SaveData();
    TemplatesListWindow *w = parentWindow.data();
    if (w && !w->isClosed()) {
        w->UpdateList();
        w->SaveTemplates();
    }
    close();
}

void TemplateEditWindow::PushButton2_Action() { close(); }
