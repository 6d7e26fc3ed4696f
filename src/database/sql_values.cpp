#include "database/sql_values.h"

namespace sql_values {

QVariant from_datetime(const QDateTime& value, bool mysql) {
    if (!value.isValid()) return QVariant(QMetaType::fromType<QDateTime>());
    if (mysql) {
        QDateTime whole = value;
        whole.setTime(QTime(value.time().hour(), value.time().minute(), value.time().second()));
        return whole;
    }
    // Six fractional digits; QDateTime only keeps milliseconds.
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("000");
}

QDateTime to_datetime(const QVariant& value) {
    if (value.isNull()) return {};
    if (value.metaType() == QMetaType::fromType<QDateTime>()) return value.toDateTime();
    const QString text = value.toString().trimmed();
    const QString whole = text.left(19);
    QDateTime out = QDateTime::fromString(whole, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!out.isValid()) out = QDateTime::fromString(whole, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!out.isValid()) return {};
    if (text.size() > 20 && (text.at(19) == QLatin1Char('.'))) {
        QString fraction = text.mid(20, 3);
        while (fraction.size() < 3) fraction += QLatin1Char('0');
        bool ok = false;
        const int ms = fraction.toInt(&ok);
        if (ok) out = out.addMSecs(ms);
    }
    return out;
}

QDateTime now() { return QDateTime::currentDateTime(); }

QVariant text_or_null(const QString& value) {
    if (value.isNull()) return QVariant(QMetaType::fromType<QString>());
    return value;
}

}  // namespace sql_values
