#pragma once

// SELECT lists, row readers and INSERT values, all from the row mappings (models/row_mapping.h).

#include "database/database_error.h"
#include "database/sql_values.h"
#include "models/row_tables.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>

namespace rows {

// The label a mapped column gets in a SELECT list qualified with `alias`.
inline QString label(const QString& alias, const char* column) {
    return alias + QLatin1Char('_') + QLatin1String(column);
}

// The mapped columns of Row: "id, shop_id, ..." or, with an alias (for joins),
// "p.id AS p_id, p.shop_id AS p_shop_id, ...", which Reader<Row>(query, "p") reads back.
template <class Row> QString select_list(const QString& alias = {}) {
    QStringList out;
    for (const Column<Row>& c : table_of<Row>().columns) {
        if (std::holds_alternative<std::monostate>(c.member)) continue;
        const QString name = QString::fromLatin1(c.name);
        out << (alias.isEmpty()
                    ? name
                    : QStringLiteral("%1.%2 AS %3").arg(alias, name, label(alias, c.name)));
    }
    return out.join(QStringLiteral(", "));
}

// Reads rows of a query by column name. The names are looked up once, when the reader is
// made from the executed query, not for every row. A mapped column missing from the result
// leaves its member at the row type's default.
template <class Row> class Reader {
public:
    explicit Reader(const QSqlQuery& query, const QString& alias = {}) {
        const QSqlRecord record = query.record();
        for (const Column<Row>& c : table_of<Row>().columns) {
            if (std::holds_alternative<std::monostate>(c.member)) continue;
            const int index = record.indexOf(alias.isEmpty() ? QString::fromLatin1(c.name)
                                                             : label(alias, c.name));
            if (index >= 0) slots_.push_back({&c, index});
        }
    }

    Row read(const QSqlQuery& query) const {
        Row row;
        for (const Slot& slot : slots_)
            assign(row, *slot.column, query.value(slot.index));
        return row;
    }

private:
    struct Slot {
        const Column<Row>* column;
        int index;
    };

    static void assign(Row& row, const Column<Row>& c, const QVariant& v) {
        using namespace sql_values;
        std::visit(
            [&](auto member) {
                using M = decltype(member);
                if constexpr (std::is_same_v<M, qint64 Row::*>)
                    row.*member = v.toLongLong();
                else if constexpr (std::is_same_v<M, int Row::*>)
                    row.*member = to_int(v);
                else if constexpr (std::is_same_v<M, double Row::*>)
                    row.*member = to_double(v);
                else if constexpr (std::is_same_v<M, std::optional<double> Row::*>)
                    row.*member = v.isNull() ? std::nullopt : std::optional(to_double(v));
                else if constexpr (std::is_same_v<M, QString Row::*>)
                    row.*member = (v.isNull() && c.null_reads_as)
                                      ? QString::fromLatin1(c.null_reads_as)
                                      : to_text(v);
                else if constexpr (std::is_same_v<M, QDateTime Row::*>)
                    row.*member = to_datetime(v);
            },
            c.member);
    }

    QVector<Slot> slots_;
};

// Every row of an executed query.
template <class Row> QVector<Row> read_all(QSqlQuery query, const QString& alias = {}) {
    const Reader<Row> reader(query, alias);
    QVector<Row> out;
    while (query.next())
        out.push_back(reader.read(query));
    return out;
}

// The first row of an executed query, if any.
template <class Row> std::optional<Row> read_first(QSqlQuery query, const QString& alias = {}) {
    if (!query.next()) return std::nullopt;
    return Reader<Row>(query, alias).read(query);
}

// Refuses a row with a text longer than its column, before anything is written: SQLite would
// keep it whole and a loosely configured MySQL cut it. The message names the field and its
// limit.
template <class Row> void require_lengths(const Row& row) {
    if (const std::optional<TooLong> too_long = check_lengths(row))
        throw DatabaseError(too_long->message());
}

// The columns an INSERT of Row writes: every mapped column but id.
template <class Row> QStringList insert_columns() {
    QStringList out;
    for (const Column<Row>& c : table_of<Row>().columns)
        if (c.type != SqlType::Id && !std::holds_alternative<std::monostate>(c.member))
            out << QString::fromLatin1(c.name);
    return out;
}

// The values for insert_columns<Row>(), in the same order. An invalid date-time takes "now"
// (written back into the row); a null text binds as NULL, or as "" in a NOT NULL column.
template <class Row> QVariantList insert_values(Row& row, bool mysql) {
    using namespace sql_values;
    QVariantList out;
    for (const Column<Row>& c : table_of<Row>().columns) {
        if (c.type == SqlType::Id) continue;
        std::visit(
            [&](auto member) {
                using M = decltype(member);
                if constexpr (std::is_same_v<M, QString Row::*>) {
                    const QString& text = row.*member;
                    out << (c.not_null && text.isNull() ? QVariant(QString(QLatin1String("")))
                                                        : text_or_null(text));
                } else if constexpr (std::is_same_v<M, QDateTime Row::*>) {
                    if (!(row.*member).isValid()) row.*member = now();
                    out << from_datetime(row.*member, mysql);
                } else if constexpr (std::is_same_v<M, std::optional<double> Row::*>) {
                    const std::optional<double>& value = row.*member;
                    out << (value ? QVariant(*value) : QVariant(QMetaType::fromType<double>()));
                } else if constexpr (!std::is_same_v<M, std::monostate>) {
                    out << QVariant(row.*member);
                }
            },
            c.member);
    }
    return out;
}

} // namespace rows
