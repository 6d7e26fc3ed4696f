#pragma once

#include "models/audit_entry.h"

#include <QAbstractTableModel>
#include <QVector>

// The rows of the audit view, as values: time, user, role, kind (its Turkish name), subject,
// before and after. Read-only: nothing in the program changes an audit row.
class AuditLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, User, Role, Kind, Subject, Before, After, COLUMN_COUNT };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void set_rows(const QVector<AuditEntry>& rows);
    void append_rows(const QVector<AuditEntry>& rows);
    const QVector<AuditEntry>& rows() const { return rows_; }

private:
    QVector<AuditEntry> rows_;
};
