/*
 * Keeps a design's items as a flat Qt table of rows, each row an id plus four text cells. Any
 * valid parent gets zero rows and columns, so views see one level only. Each change is wrapped in
 * the matching Qt insert, remove or reset calls or followed by dataChanged, so attached views stay
 * in step. Ids come from a counter that only grows, so even a row whose content is reloaded
 * unchanged gets a new id.
 */
#include "document/ItemRows.h"

ItemRows::ItemRows(QObject *parent) : QAbstractTableModel(parent) {}

int ItemRows::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int ItemRows::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ItemRows::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return cell(index.row(), index.column());
}

QString ItemRows::cell(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return QString();
    return m_rows[row].cells[size_t(column)];
}

bool ItemRows::setCell(int row, int column, const QString &text) {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return false;
    QString &c = m_rows[row].cells[size_t(column)];
    // Writing the same text returns true without dataChanged, so views hear only of real changes.
    if (c == text)
        return true;
    c = text;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
    return true;
}

bool ItemRows::rewriteRecord(int row, const QString &record) {
    if (!setCell(row, RecordCell, record))
        return false;
    // This is also emitted when the record was already equal, since setCell returns true in that
    // case.
    emit recordRewritten(idOf(row));
    return true;
}

int ItemRows::addRow(const QString &record, const QString &colour, const QString &display, const QString &payload) {
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    // The post-increment gives the first row id 1, so 0 is never an id; idOf relies on this to
    // mean "no row".
    m_rows.push_back(Row{m_nextId++, {record, colour, display, payload}});
    endInsertRows();
    return row;
}

bool ItemRows::removeRowAt(int row) {
    if (row < 0 || row >= m_rows.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    return true;
}

void ItemRows::removeAll() {
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ItemRows::replaceAll(QVector<Cells> rows) {
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (Cells &cells : rows)
        m_rows.push_back(Row{m_nextId++, std::move(cells)});
    endResetModel();
}

quint64 ItemRows::idOf(int row) const {
    if (row < 0 || row >= m_rows.size())
        return 0;
    return m_rows[row].id;
}

int ItemRows::rowOf(quint64 id) const {
    // This is a linear search, which is why it returns -1 when the id's row has been removed.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return i;
    return -1;
}
