#pragma once
// The templates window: lists the standard and the user's own label-sheet templates, lets the
// user add, edit and delete their own, and hands a chosen template to the design window that
// pressed "Templates..." last (templateChosen), which applies it to its own fields. At most one
// exists at a time (shared()).

#include <QPointer>
#include <QWidget>

#include "templates/TemplateList.h"

class QListWidget;
class QPushButton;
class QTimer;

namespace Ui {
class TemplatesListWindow;
}

class TemplatesListWindow : public QWidget {
    Q_OBJECT
public:
    // The open templates window, or a new one: built, shown and filled from the template files.
    static TemplatesListWindow *shared();
    // The open templates window, or null.
    static TemplatesListWindow *openWindow();

    explicit TemplatesListWindow(QWidget *parent = nullptr);
    ~TemplatesListWindow() override;

    // The template list with its two blocks.
    TemplateList templates;
    // The design window a chosen template goes to. Held weakly: a closed design window
    // receives nothing.
    QPointer<QWidget> theMainWindow;

    // ---- Controls ----
    QListWidget *ListBox1() const;
    QPushButton *PushButton1() const;  // "Add"
    QPushButton *PushButton2() const;  // "Delete"
    QPushButton *PushButton3() const;  // "Edit"
    QTimer *Timer1() const;

    // ---- Event handlers ----
    void ListBox1_DoubleClick();  // choose the selected template
    void PushButton1_Action();    // Add
    void PushButton2_Action();    // Delete
    void Timer1_Action();         // keeps Edit and Delete enabled as the selection allows
    void PushButton3_Action();    // Edit
    void Event_Open();
    void Event_Close();

    // ---- Operations ----
    void AddTemplates(const QString &file);
    void ReadTemplates();
    void UpdateList();
    bool SaveTemplatesFile(const QString &file, qint64 first, qint64 last);
    // Saves "custom.txt" (TemplateList::SaveTemplates); a failure that loses something of
    // the user's is told in a message. True when saved.
    bool SaveTemplates();
    // Binds `window` as the one a chosen template goes to: whoever was bound before hears of
    // no further choice. The window connects to templateChosen after binding itself.
    void init(QWidget *window);
    void AddAveryTemplates(const QString &file);

    // The selected row of ListBox1, -1 when none.
    int selectedRow() const;
    // True from the moment the window has closed (it is deleted soon after).
    bool isClosed() const { return m_closed; }

signals:
    // A template was chosen for the bound design window. `standard`: it comes from the
    // standard table, whose lengths are inches; the user's own templates carry no unit.
    void templateChosen(const TemplateClass &chosen, bool standard);
    // The window has closed and written "custom.txt"; its list is still there to be asked.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui::TemplatesListWindow *ui = nullptr;
    QTimer *m_timer = nullptr;
    bool m_closed = false;
};
