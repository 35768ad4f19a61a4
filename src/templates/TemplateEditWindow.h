#pragma once
// The template editor: creates one of the user's own templates, or changes one. Nothing is
// stored before "OK", which reports the edit (templateEdited) to whoever holds the user's
// templates; "Cancel" and the close box discard what was typed.

#include <QDialog>

#include "templatefiles/TemplateEdit.h"

class QLineEdit;
class QPushButton;
class TemplateList;

namespace Ui {
class TemplateEditWindow;
}

class TemplateEditWindow : public QDialog {
    Q_OBJECT
public:
    explicit TemplateEditWindow(QWidget *parent = nullptr);
    ~TemplateEditWindow() override;

    // Index in the list of the template being edited; below 1 for a new template.
    qint64 myIndex = -1;

    // ---- Controls ----
    QLineEdit *EditName() const;
    QLineEdit *EditColumns() const;
    QLineEdit *EditRows() const;
    QLineEdit *EditColumnSpacing() const;
    QLineEdit *EditRowSpacing() const;
    QLineEdit *EditWidth() const;
    QLineEdit *EditHeight() const;
    QLineEdit *EditLeftMargin() const;
    QLineEdit *EditTopMargin() const;
    QPushButton *PushButton1() const;  // "OK"
    QPushButton *PushButton2() const;  // "Cancel"

    // ---- Event handlers ----
    void PushButton1_Action();
    void PushButton2_Action();

    // ---- Operations ----
    // Binds the editor to the template at `index` of `list` (the list of the templates window
    // that opens it), or to a new one when `index` is below 1, and shows that template's
    // values. Without a list the editor closes at once.
    void init(const TemplateList *list, qint64 index);
    // Reports the typed values as the edit of the editor's template.
    void SaveData();
    // The list the editor was opened from is going away (its templates window closes).
    void listClosing(const TemplateList &list);

    // The record the editor was opened on (null for a new template or an empty entry).
    TemplateRef record() const { return m_edit.record(); }

signals:
    // "OK" was pressed: `edit` holds the typed values and the template they are for.
    void templateEdited(const TemplateEdit &edit);

private:
    // The nine fields as a record (paper sizes 0).
    TemplateClass typedValues() const;

    Ui::TemplateEditWindow *ui = nullptr;
    TemplateEdit m_edit;
};
