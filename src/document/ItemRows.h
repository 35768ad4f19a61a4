#pragma once
// The items of a design, in list order (later rows are drawn on top). Each row holds the four
// text cells of the item list (item record, colour cell, display text, payload cell) and a
// stable id that never changes and is never reused, so editors can find their own item
// wherever it has moved and notice when it is gone.

#include <QAbstractTableModel>
#include <QString>
#include <QVector>
#include <array>

class ItemRows : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { RecordCell = 0, ColourCell = 1, DisplayCell = 2, PayloadCell = 3, ColumnCount = 4 };

    explicit ItemRows(QObject *parent = nullptr);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Cells. Reading outside the rows gives an empty text; writing outside does nothing
    // and returns false.
    int count() const { return int(m_rows.size()); }
    QString cell(int row, int column) const;
    bool setCell(int row, int column, const QString &text);

    // Rewrites a row's record on the design's own behalf rather than an editor's (the serial
    // advance after printing): as setCell, and then recordRewritten tells the open editors of
    // the row to take up the new values. False outside the rows.
    bool rewriteRecord(int row, const QString &record);

    using Cells = std::array<QString, ColumnCount>;

    // Appends a row and returns its index.
    int addRow(const QString &record, const QString &colour = QString(), const QString &display = QString(),
               const QString &payload = QString());
    bool removeRowAt(int row);
    void removeAll();
    // Replaces every row by `rows`, each with a new id, in one step: views and listeners hear
    // of one reset, not of each row (a design read from a file).
    void replaceAll(QVector<Cells> rows);

    // Stable ids.
    quint64 idOf(int row) const;  // 0 outside the rows
    int rowOf(quint64 id) const;  // -1 when no row has that id

signals:
    // The record of the row with this id was rewritten by rewriteRecord.
    void recordRewritten(quint64 id);

private:
    struct Row {
        quint64 id;
        Cells cells;
    };
    QVector<Row> m_rows;
    quint64 m_nextId = 1;
};
