/*
 * Serves a list of audit entries to a table view, one entry per row and one field per column.
 * data() works out each cell from the stored entry on request, so no formatted text is kept.
 * set_rows() replaces the list and append_rows() extends it, both between the begin and end calls
 * that keep attached views in step.
 */
#include "ui/audit_log_model.h"

int AuditLogModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(rows_.size());
}

int AuditLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant AuditLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const AuditEntry& e = rows_.at(index.row());
    // The tooltip repeats the cell's text, so values cut off by a narrow column can still be read.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case Time:
            return e.created_at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        case User:
            return e.user_login;
        case Role:
            return e.user_role;
        case Kind:
            return audit_kind::label(e.kind);
        case Subject:
            return e.subject;
        case Before:
            return e.before_values;
        case After:
            return e.after_values;
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == Time) return int(Qt::AlignCenter);
    return {};
}

QVariant AuditLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case Time:
        return QStringLiteral("Zaman");
    case User:
        return QStringLiteral("Kullanıcı");
    case Role:
        return QStringLiteral("Yetki");
    case Kind:
        return QStringLiteral("İşlem");
    case Subject:
        return QStringLiteral("Konu");
    case Before:
        return QStringLiteral("Önce");
    case After:
        return QStringLiteral("Sonra");
    default:
        return {};
    }
}

Qt::ItemFlags AuditLogModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void AuditLogModel::set_rows(const QVector<AuditEntry>& rows) {
    // A reset makes views drop their selection and current cell, unlike the insertion in
    // append_rows().
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

void AuditLogModel::append_rows(const QVector<AuditEntry>& rows) {
    // An empty insertion would give a last row before the first, which beginInsertRows() does not
    // accept.
    if (rows.isEmpty()) return;
    // Both ends are inclusive: 50 rows added to 200 are announced as 200 to 249.
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + rows.size() - 1));
    rows_ += rows;
    endInsertRows();
}
