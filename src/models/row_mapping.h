#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>
#include <variant>

// One mapping per row type: each column of its table with the member it fills, its SQL type,
// text length and constraints. The table definitions (models/schema.cpp), the SELECT lists,
// the INSERTs and the row readers (database/row_io.h) all come from it, so a column is named
// in exactly one place.
namespace rows {

enum class SqlType {
    Id,       // INTEGER primary key (AUTO_INCREMENT on MySQL)
    Integer,  // INTEGER
    Real,     // FLOAT on SQLite, DOUBLE on MySQL
    Text,     // VARCHAR(max_length), or TEXT when max_length is 0
    DateTime, // DATETIME
};

// An optional double is a nullable REAL whose NULL means "none" rather than 0.
template <class Row>
using Member = std::variant<std::monostate, qint64 Row::*, int Row::*, double Row::*,
                            QString Row::*, QDateTime Row::*, std::optional<double> Row::*>;

template <class Row> struct Column {
    const char* name;
    SqlType type;
    // std::monostate: a column the table keeps but the program neither reads nor writes.
    Member<Row> member; // no default: GCC 12 fails on a defaulted variant member here
    int max_length = 0;
    bool not_null = false;
    bool indexed = false;                // gets ix_<table>_<column>; id has its primary key
    const char* references = nullptr;    // FOREIGN KEY(column) REFERENCES <table> (id)
    const char* null_reads_as = nullptr; // text a NULL reads as; otherwise the type's zero
    bool unique = false;                 // the index is UNIQUE (ux_<table>_<column>)
    const char* label = nullptr;         // the field's name as the user knows it (UTF-8)
    // A nullable column that later versions added: the table creation adds it to an existing
    // table that lacks it.
    bool added_later = false;
};

// An index over one or more columns that queries need beyond the indexed columns above. It is
// created on an existing table too, since it changes no column.
struct Index {
    const char* name;
    const char* columns; // "shop_id, transaction_type, date"
    bool unique = false;
};

template <class Row> struct Table {
    const char* name;
    QVector<Column<Row>> columns;
    QVector<Index> indexes = {};
    // Indexes that earlier versions made and another index now covers; an existing table
    // loses them once those are made, so that no insert keeps two of the same. The
    // ix_<table>_id of earlier versions, which repeated the primary key, goes from every table.
    QVector<const char*> replaced_indexes = {};

    const Column<Row>* column(QLatin1StringView wanted) const {
        for (const Column<Row>& c : columns)
            if (wanted == QLatin1StringView(c.name)) return &c;
        return nullptr;
    }
};

// The mapping of a row type; specialised for each row type in models/row_tables.cpp.
template <class Row> const Table<Row>& table_of();

// A text longer than its column allows.
struct TooLong {
    QString column;
    int max_length = 0;
    qsizetype length = 0; // in characters, as MySQL's VARCHAR counts them
    QString label;        // the field's Turkish name (the column's name when it has none)

    // The refusal as the user reads it, naming the field and its limit.
    QString message() const {
        return QStringLiteral("\"%1\" en fazla %2 karakter olabilir (girilen: %3 karakter). "
                              "Kayıt yapılmadı.")
            .arg(label)
            .arg(max_length)
            .arg(length);
    }
};

// Characters as a VARCHAR counts them: a character outside the BMP is one, not two.
inline qsizetype character_count(const QString& text) {
    qsizetype n = text.size();
    for (QChar c : text)
        if (c.isLowSurrogate()) --n;
    return n;
}

// The first text of `row` that does not fit its VARCHAR, if any. SQLite would store it whole
// and MySQL refuse it (or cut it), so writers check before they write.
template <class Row> std::optional<TooLong> check_lengths(const Row& row) {
    for (const Column<Row>& c : table_of<Row>().columns) {
        if (c.type != SqlType::Text || c.max_length <= 0) continue;
        const auto* member = std::get_if<QString Row::*>(&c.member);
        if (!member) continue;
        const qsizetype length = character_count(row.**member);
        if (length > c.max_length)
            return TooLong{QString::fromLatin1(c.name), c.max_length, length,
                           c.label ? QString::fromUtf8(c.label) : QString::fromLatin1(c.name)};
    }
    return std::nullopt;
}

} // namespace rows
