#pragma once
// One template as a template editor holds it, and where its "OK" is stored.
//
// An editor stands for a new template or for the record it was opened on, together with that
// record's line in "custom.txt" at the time. Its "OK" is this copy's edit of that template: it
// goes into the list the editor was opened from while that list is there (its templates
// window is open); once that list is gone, into the list of a templates window opened since,
// or else into "custom.txt" itself, so that nothing written meanwhile is lost.

#include <QByteArray>
#include <QString>

#include "templatefiles/TemplateClass.h"
#include "templatefiles/TemplateList.h"

class TemplateEdit {
public:
    // An edit of a new template.
    TemplateEdit() = default;
    // An edit of the record at `index` of `list`: a new template when `index` is below 1; one
    // that stores nothing when the entry is empty or lies past the end.
    TemplateEdit(const TemplateList &list, qint64 index);

    // The values typed into the editor, stored by its "OK" (the paper sizes are not taken).
    TemplateClass typed;

    bool isNew() const { return m_isNew; }
    // The record the editor was opened on (null for a new template or an empty entry).
    TemplateRef record() const { return m_record; }

    // The list the edit was opened from is going away (its templates window closes, having
    // written "custom.txt"): what has become of the template is noted while the list can tell.
    void listClosing(const TemplateList &list);

    // Stores the edit into the list it was opened from. The template may have been changed or
    // deleted meanwhile, there or by another copy of the program; the list decides what the
    // edit means. A new template goes after whatever is last. True when something was stored.
    bool storeInto(TemplateList &list);
    // Stores the edit into a list read after the one it was opened from had gone: the template
    // is the one with the line that list last wrote for it. True when something was stored.
    bool storeIntoLater(TemplateList &list);
    // Stores the edit into "custom.txt" in `folder` as the file holds it now, and writes it.
    // Saved also when there was nothing to store. When the save fails, `failure` (if given)
    // receives the message that says why.
    TemplateList::SaveStatus storeIntoFile(const QString &folder, QString *failure = nullptr) const;

private:
    // A new template: appended as the last of the custom block.
    bool appendNew(TemplateList &list);

    TemplateRef m_record;
    // The template's line when the editor opened: an "OK" that leaves it as it was changes
    // nothing.
    QByteArray m_openedLine;
    // Its line as its list last wrote it, and what had become of it when that list went.
    QByteArray m_fileLine;
    TemplateList::Fate m_fate = TemplateList::Fate::InList;
    bool m_isNew = true;
};
