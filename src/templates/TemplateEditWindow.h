#pragma once
// The template editor: creates one of the user's own templates, or changes one. Nothing is
// stored before "OK"; "Cancel" and the close box discard what was typed.

#include <QDialog>
#include <QPointer>

#include "templates/TemplateList.h"

class QLineEdit;
class QPushButton;
class TemplatesListWindow;

namespace Ui {
class TemplateEditWindow;
}

class TemplateEditWindow : public QDialog {
    Q_OBJECT
public:
    explicit TemplateEditWindow(QWidget *parent = nullptr);
    ~TemplateEditWindow() override;

    // The templates window that opened the editor (null once it has been deleted).
    QPointer<TemplatesListWindow> parentWindow;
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
    void init(TemplatesListWindow *window, qint64 index);
    void SaveData();

    // The record the editor was opened on (null for a new template or an empty entry).
    TemplateRef record() const { return m_record; }

private:
    // The nine fields as a record (paper sizes 0).
    TemplateClass typedValues() const;
    // Stores the fields into `list`, into the record the editor stands for; true when stored.
    bool storeInto(TemplateList &list, bool listIsOwn);

    Ui::TemplateEditWindow *ui = nullptr;
    TemplateRef m_record;
    // The template's line in "custom.txt" when the editor opened: an OK that leaves it as it
    // was changes nothing.
    QByteArray m_openedLine;
    // Its line as its templates window last wrote it, to find it in a list read afresh after
    // that window has closed, and what had become of it then.
    QByteArray m_fileLine;
    TemplateList::Fate m_fate = TemplateList::Fate::InList;
    bool m_isNew = false;
};
