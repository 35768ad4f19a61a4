#include "templates/TemplateEditWindow.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "platform/NumberText.h"
#include "desktop/DesktopServices.h"
#include "templates/TemplateList.h"
#include "templates/TemplatesListWindow.h"
#include "ui_TemplateEditWindow.h"

using NumberText::Str;
using NumberText::ToInt64;
using NumberText::Val;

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
    m_fate = TemplateList::Fate::InList;
    if (!window) {
        close();
        return;
    }
    // Once the templates window has closed its list is gone: what became of the template is
    // noted while the list can still tell.
    connect(window, &TemplatesListWindow::closed, this, [this, window] {
        if (!m_record)
            return;
        m_fate = window->templates.fateOf(m_record);
        if (m_fate == TemplateList::Fate::InList)
            m_fileLine = TemplateFiles::customLine(*m_record);
    });
    if (m_isNew)
        return;
    const TemplateRef t = window->templates.at(index);
    if (!t)
        return;
    m_record = t;
    m_openedLine = m_fileLine = TemplateFiles::customLine(*t);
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
    if (listIsOwn) {
        // The template may have been changed or deleted meanwhile, here or by another copy of
        // the program; the list decides what the edit means.
        if (!list.storeEdit(m_record, m_openedLine, typed))
            return false;
        myIndex = list.indexOf(m_record);
        return true;
    }
    // A list read afresh after the editor's templates window closed: the template is the one
    // with the line that window last wrote for it.
    if (m_fate == TemplateList::Fate::DeletedHere)
        return false;
    return list.storeEditByLine(m_fileLine, m_openedLine, typed);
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
    TemplateList fresh;
    if (!folder.isEmpty()) {
        fresh.customFileUnreadable = fresh.AddTemplates(QDir(folder).filePath(TemplateFiles::CustomFileName)) ==
                                     TemplateList::ReadStatus::Unreadable;
        fresh.maxStandardTemplate = 0;
        fresh.maxCustomTemplate = fresh.upperBound();
        fresh.rememberCustomFile();
    }
    if (!storeInto(fresh, false))
        return;
    const TemplateList::SaveStatus status = fresh.SaveTemplates(folder);
    if (status != TemplateList::SaveStatus::Saved)
        desktop().messageBox(this, TemplateList::saveFailureMessage(status, folder) +
                                       QStringLiteral(" The template you have just edited is not saved."));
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
