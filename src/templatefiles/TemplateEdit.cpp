/*
 * Edits one template and stores its "OK" by one of three routes. The live list matches the shared
 * record itself. A list read later, or "custom.txt", matches the record's last written line
 * instead. listClosing must run before the original list goes, so that line and the record's fate
 * are noted while the list can still tell.
 */
#include "templatefiles/TemplateEdit.h"

TemplateEdit::TemplateEdit(const TemplateList &list, qint64 index) : m_isNew(index < 1) {
    if (m_isNew)
        return;
    m_record = list.at(index);
    if (m_record)
        m_openedLine = m_fileLine = TemplateFiles::customLine(*m_record);
}

void TemplateEdit::listClosing(const TemplateList &list) {
    if (!m_record)
        return;
    m_fate = list.fateOf(m_record);
    if (m_fate == TemplateList::Fate::InList)
        m_fileLine = TemplateFiles::customLine(*m_record);
}

bool TemplateEdit::appendNew(TemplateList &list) {
    m_record = TemplateRef::create(typed);
    list.appendCustom(m_record);
    m_isNew = false;
    return true;
}

bool TemplateEdit::storeInto(TemplateList &list) {
    if (m_isNew)
        return appendNew(list);
    if (!m_record)
        return false;  // opened on an empty entry or past the end: nothing to store into
    return list.storeEdit(m_record, m_openedLine, typed);
}

bool TemplateEdit::storeIntoLater(TemplateList &list) {
    if (m_isNew)
        return appendNew(list);
    if (!m_record || m_fate == TemplateList::Fate::DeletedHere)
        return false;
    return list.storeEditByLine(m_fileLine, m_openedLine, typed);
}

TemplateList::SaveStatus TemplateEdit::storeIntoFile(const QString &folder, QString *failure) const {
    TemplateList fresh;
    fresh.readCustomFile(folder);
    // Works on a copy, since this method is const and appendNew changes m_isNew and m_record.
    TemplateEdit edit = *this;
    if (!edit.storeIntoLater(fresh))
        return TemplateList::SaveStatus::Saved;
    const TemplateList::SaveStatus status = fresh.SaveTemplates(folder);
    if (failure && status != TemplateList::SaveStatus::Saved)
        *failure = fresh.saveFailureMessage(status, folder);
    return status;
}
