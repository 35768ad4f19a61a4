#pragma once
// The templates window: lists the standard and the user's own label-sheet templates, lets the
// user add, edit and delete their own, and hands a chosen template to the design window that
// pressed "Templates..." last (templateChosen), which applies it to its own fields. It owns its
// template list and the saving of "custom.txt"; its template editors report their "OK" to it.
// The program's one templates window is held by a SharedTemplatesWindow, which binds it to a
// design window. Its state is private: others read it through the accessors below and act on
// it as a user would, through its controls; its handlers are private.

#include <QList>
#include <QPointer>
#include <QWidget>

#include "templatefiles/TemplateList.h"

class QListWidget;
class QPushButton;
class QTimer;
class TemplateEdit;
class TemplateEditWindow;

namespace Ui {
class TemplatesListWindow;
}

class TemplatesListWindow : public QWidget {
    Q_OBJECT
public:
    explicit TemplatesListWindow(QWidget *parent = nullptr);
    ~TemplatesListWindow() override;

    // ---- The window's state, read-only ----
    // The template list with its two blocks.
    const TemplateList &templates() const { return m_templates; }
    // The design window a chosen template goes to (SharedTemplatesWindow binds it), or null.
    QWidget *boundWindow() const { return theMainWindow.data(); }
    // The selected row of ListBox1, -1 when none.
    int selectedRow() const;
    // True from the moment the window has closed (it is deleted soon after).
    bool isClosed() const { return m_closed; }

    // ---- Controls ----
    QListWidget *ListBox1() const;
    QPushButton *PushButton1() const;  // "Add"
    QPushButton *PushButton2() const;  // "Delete"
    QPushButton *PushButton3() const;  // "Edit"
    QTimer *Timer1() const;

    // ---- Operations others call: the SharedTemplatesWindow (opening, binding, an editor's OK
    // after its window closed, quitting), tests and benchmarks (the lock wait) ----
    // Shows the window and fills its list from the template files, as it opens.
    void open();
    // Binds `window` as the one a chosen template goes to. The SharedTemplatesWindow that
    // binds it also moves the templateChosen connection to it.
    void init(QWidget *window);
    // How long a save waits for another copy of the program to finish saving.
    void setLockWaitMs(int ms) { m_templates.setLockWaitMs(ms); }
    // Stores a template editor's "OK" into the list, shows the list and saves it. `openedHere`:
    // the editor was opened from this window; otherwise from one that has closed since.
    void storeEdit(const TemplateEdit &edit, bool openedHere);
    // Closes the window as the program quits, through the same question as any close. False
    // when the user keeps it open, which stops the quit.
    bool closeForQuit();

signals:
    // A template was chosen for the bound design window. `standard`: it comes from the
    // standard table, whose lengths are inches; the user's own templates carry no unit.
    void templateChosen(const TemplateClass &chosen, bool standard);
    // The window has closed and written "custom.txt". An editor it opened is still open: its
    // "OK" is for whoever holds the user's templates from now on.
    void editorLeftOpen(TemplateEditWindow *editor);
    // The window has closed and written "custom.txt"; its list is still there to be asked.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The design window a chosen template goes to. Held weakly: a closed design window
    // receives nothing.
    QPointer<QWidget> theMainWindow;

    // ---- Event handlers ----
    void ListBox1_DoubleClick();  // choose the selected template
    void PushButton1_Action();    // Add
    void PushButton2_Action();    // Delete
    void Timer1_Action();         // keeps Edit and Delete enabled as the selection allows
    void PushButton3_Action();    // Edit
    void Event_Open();
    // Saves "custom.txt" as the window closes. When that fails with changes of the user's
    // unsaved, the user chooses: try again, keep the window open (false), or close without
    // saving. True when the window may close.
    bool Event_Close();

    // ---- Operations ----
    void AddTemplates(const QString &file);
    void ReadTemplates();
    void UpdateList();
    bool SaveTemplatesFile(const QString &file, qint64 first, qint64 last);
    // Saves "custom.txt" (TemplateList::SaveTemplates); a failure that leaves something of
    // the user's unsaved is told in a message, and the list keeps it. True when saved.
    bool SaveTemplates();
    void AddAveryTemplates(const QString &file);
    // Opens a template editor on the template at `index`, or on a new one (-1).
    void openEditor(qint64 index);
    // Saves "custom.txt" and shows the list again when another copy's changes came in.
    TemplateList::SaveStatus saveList();
    // Shows, raises and activates the window, for a question about its list.
    void bringToFront();

    Ui::TemplatesListWindow *ui = nullptr;
    TemplateList m_templates;
    QList<QPointer<TemplateEditWindow>> m_editors;
    QTimer *m_timer = nullptr;
    bool m_closed = false;
    bool m_closing = false;  // the close's question is being asked
};
