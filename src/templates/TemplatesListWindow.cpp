/*
 * Runs the templates window. When opened, it reads the standard and custom templates into its
 * TemplateList and shows their names in a list box; editor windows add or change templates, and a
 * button deletes them. Every stored edit and every delete saves at once through saveList, which
 * first takes in another copy's changes to custom.txt. Closing saves again and asks what to do
 * when that fails. A double click hands the chosen template to the design window and closes.
 * Editors still open at closing are handed on through editorLeftOpen, and their edits are no
 * longer stored here.
 */
#include "templates/TemplatesListWindow.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "desktop/DesktopServices.h"
#include "templatefiles/TemplateEdit.h"
#include "templates/TemplateEditWindow.h"
#include "ui_TemplatesListWindow.h"

namespace {
// A design window that was shown and has since been closed gets nothing; one never shown
// (built for a test) counts as open.
bool isOpen(const QWidget *w) { return w && !(w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden()); }
}  // namespace

TemplatesListWindow::TemplatesListWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint),
      ui(new Ui::TemplatesListWindow) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(500, 400);

    // Timer1_Action polls the selection every 200 ms and sets which buttons it allows.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, &TemplatesListWindow::Timer1_Action);
    m_timer->start();

    connect(ListBox1(), &QListWidget::doubleClicked, this, [this] { ListBox1_DoubleClick(); });
    connect(PushButton1(), &QPushButton::clicked, this, &TemplatesListWindow::PushButton1_Action);
    connect(PushButton2(), &QPushButton::clicked, this, &TemplatesListWindow::PushButton2_Action);
    connect(PushButton3(), &QPushButton::clicked, this, &TemplatesListWindow::PushButton3_Action);
}

TemplatesListWindow::~TemplatesListWindow() { delete ui; }

QListWidget *TemplatesListWindow::ListBox1() const { return ui->ListBox1; }
QPushButton *TemplatesListWindow::PushButton1() const { return ui->PushButton1; }
QPushButton *TemplatesListWindow::PushButton2() const { return ui->PushButton2; }
QPushButton *TemplatesListWindow::PushButton3() const { return ui->PushButton3; }
QTimer *TemplatesListWindow::Timer1() const { return m_timer; }

// Rows count from 0 while list indexes start at 1, so callers add 1: row 0 is template 1.
int TemplatesListWindow::selectedRow() const {
    const QModelIndexList rows = ListBox1()->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TemplatesListWindow::init(QWidget *window) { theMainWindow = window; }

void TemplatesListWindow::open() {
    show();
    Event_Open();
}

void TemplatesListWindow::Event_Open() {
    ReadTemplates();
    UpdateList();
}

void TemplatesListWindow::ReadTemplates() {
    if (!m_templates.ReadTemplates(TemplateFiles::templatesFolder()))
        desktop().messageBox(this, QStringLiteral("Could not read default templates"));
}

void TemplatesListWindow::AddAveryTemplates(const QString &file) { m_templates.AddAveryTemplates(file); }

void TemplatesListWindow::AddTemplates(const QString &file) { m_templates.AddTemplates(file); }

bool TemplatesListWindow::SaveTemplatesFile(const QString &file, qint64 first, qint64 last) {
    return m_templates.SaveTemplatesFile(file, first, last);
}

TemplateList::SaveStatus TemplatesListWindow::saveList() {
    // Another copy of the program may have changed "custom.txt" meanwhile: what it did is taken
    // into the list before the list is written, and then shown.
    bool merged = false;
    const TemplateList::SaveStatus status = m_templates.SaveTemplates(TemplateFiles::templatesFolder(), &merged);
    if (merged)
        UpdateList();
    return status;
}

bool TemplatesListWindow::SaveTemplates() {
    const bool ownChanges = m_templates.hasOwnChanges();
    const TemplateList::SaveStatus status = saveList();
    // A save that fails with nothing of the user's to write loses nothing and says nothing.
    if (status != TemplateList::SaveStatus::Saved && ownChanges)
        desktop().messageBox(this, m_templates.saveFailureMessage(status, TemplateFiles::templatesFolder()) +
                                       QStringLiteral(" The templates window keeps your list as it is and saves it "
                                                      "again with your next change there or when it closes."));
    return status == TemplateList::SaveStatus::Saved;
}

void TemplatesListWindow::UpdateList() {
    ListBox1()->clear();
    for (qint64 i = 1; i <= m_templates.upperBound(); ++i) {
        const TemplateRef t = m_templates.at(i);
        ListBox1()->addItem(t ? t->name : QString());
    }
}

void TemplatesListWindow::Timer1_Action() {
    const int row = selectedRow();
    PushButton2()->setEnabled(row >= 0);
    // Only the custom block may be edited. It starts at index maxStandardTemplate+1, so with 100
    // standard sheets row 100 (template 101) is the first editable row. Delete needs only a
    // selection.
    PushButton3()->setEnabled(row >= 0 && row >= m_templates.maxStandardTemplate());
}

void TemplatesListWindow::openEditor(qint64 index) {
    // The editor has no parent and deletes itself on close; m_editors holds guarded pointers, and
    // removeAll(nullptr) drops those already gone.
    auto *editor = new TemplateEditWindow();
    m_editors.removeAll(nullptr);
    m_editors.append(editor);
    connect(editor, &TemplateEditWindow::templateEdited, this, [this](const TemplateEdit &edit) {
        // An edit that arrives after this window has closed is not stored here.
        if (!m_closed)
            storeEdit(edit, true);
    });
    // The editor is shown before init because init may close it at once, and a show after that
    // close would open it again.
    editor->show();
    editor->init(&m_templates, index);
}

void TemplatesListWindow::storeEdit(const TemplateEdit &edit, bool openedHere) {
    TemplateEdit stored = edit;
    if (openedHere) {
        // An edit from an editor of this window is stored as it is; any other goes through
        // storeIntoLater, which may decline it, and then the list is neither redrawn nor saved.
        stored.storeInto(m_templates);
    } else if (!stored.storeIntoLater(m_templates)) {
        return;
    }
    UpdateList();
    SaveTemplates();
}

// An index of -1 opens the editor on a new template.
void TemplatesListWindow::PushButton1_Action() { openEditor(-1); }

void TemplatesListWindow::PushButton3_Action() {
    const int row = selectedRow();
    if (row < 0 || row < m_templates.maxStandardTemplate())
        return;
    openEditor(row + 1);
}

void TemplatesListWindow::PushButton2_Action() {
    const int row = selectedRow();
    if (row < 0)
        return;
    // Any selected row can be deleted, standard ones too; the save then rewrites custom.txt from
    // the custom block.
    m_templates.Delete(row + 1);
    SaveTemplates();
    UpdateList();
}

void TemplatesListWindow::ListBox1_DoubleClick() {
    const int row = selectedRow();
    // Nothing is chosen when the design window was shown and has since closed, or when this window
    // is already closed.
    if (row < 0 || m_closed || !isOpen(theMainWindow.data()))
        return;
    const TemplateRef t = m_templates.at(row + 1);
    if (!t)
        return;
    emit templateChosen(*t, m_templates.isStandard(row + 1));
    close();
}

bool TemplatesListWindow::Event_Close() {
    // The user's changes are dropped only when they say so: a save that fails asks whether to
    // try again, to keep the window open with its list, or to close without saving.
    for (;;) {
        const bool ownChanges = m_templates.hasOwnChanges();
        const TemplateList::SaveStatus status = saveList();
        // A failed save with none of the user's changes to lose lets the window close without
        // asking.
        if (status == TemplateList::SaveStatus::Saved || !ownChanges)
            return true;
        bringToFront();
        const DesktopServices::PromptAnswer answer = desktop().prompt(
            this, m_templates.saveFailureMessage(status, TemplateFiles::templatesFolder()),
            QStringLiteral("If you don't save, the changes made in the templates window since it was last saved "
                           "are lost. Cancel keeps the window open with your list."),
            QStringLiteral("Try Again"), QStringLiteral("Cancel"), QStringLiteral("Don't Save"));
        // ActionButton retries the save, AlternateButton lets the window close unsaved, and
        // CancelButton keeps it open.
        switch (answer) {
        case DesktopServices::ActionButton: continue;
        case DesktopServices::AlternateButton: return true;
        case DesktopServices::CancelButton: return false;
        }
        // Any other answer keeps the window open.
        return false;
    }
}

// True when the window is already closed; otherwise the result of close, which closeEvent may
// refuse.
bool TemplatesListWindow::closeForQuit() { return m_closed || close(); }

void TemplatesListWindow::bringToFront() {
    // Only the minimized flag is cleared, so the question about saving never waits behind a
    // minimized window.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TemplatesListWindow::closeEvent(QCloseEvent *event) {
    // Once the window is closed, any further close is accepted at once, with no second save.
    if (m_closed) {
        event->accept();
        return;
    }
    // A close asked for while the question of an earlier one is open waits for its answer.
    if (m_closing) {
        event->ignore();
        return;
    }
    m_closing = true;
    const bool mayClose = Event_Close();
    m_closing = false;
    if (!mayClose) {
        event->ignore();
        return;
    }
    m_closed = true;
    // From here the window counts as closed: the timer stops, and edits from its editors are no
    // longer stored.
    m_timer->stop();
    for (const QPointer<TemplateEditWindow> &editor : std::as_const(m_editors)) {
        if (!editor || editor->isHidden())
            continue;
        // Each visible editor is told the list is going away and is handed on through
        // editorLeftOpen; hidden or deleted editors are skipped.
        editor->listClosing(m_templates);
        emit editorLeftOpen(editor);
    }
    m_editors.clear();
    emit closed();
    event->accept();
}
