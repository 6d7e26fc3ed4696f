#include "database/change_notice.h"

#include "database/db_connection.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>

namespace {

std::atomic<quint64> notices_queued{0};

// A cursor over the head of one statement: keywords and names, comments skipped.
class Head {
public:
    explicit Head(const QString& sql) : s_(sql) {}

    // The next word or quoted name, without its quotes; empty at the end or at a symbol
    // such as "(".
    QString next() {
        skip_blanks();
        if (i_ >= s_.size()) return {};
        const QChar c = s_[i_];
        const QChar close = c == u'`' ? u'`' : c == u'"' ? u'"' : c == u'[' ? u']' : QChar();
        if (!close.isNull()) {
            const qsizetype end = s_.indexOf(close, i_ + 1);
            if (end < 0) return {};
            const QString name = s_.mid(i_ + 1, end - i_ - 1);
            i_ = end + 1;
            return name;
        }
        const qsizetype start = i_;
        while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == u'_' || s_[i_] == u'$'))
            ++i_;
        return s_.mid(start, i_ - start);
    }

    // A "." right after the last name: it named a schema, the table follows.
    bool take_dot() {
        if (i_ < s_.size() && s_[i_] == u'.') {
            ++i_;
            return true;
        }
        return false;
    }

private:
    void skip_blanks() {
        for (;;) {
            while (i_ < s_.size() && s_[i_].isSpace())
                ++i_;
            if (s_.mid(i_, 2) == QLatin1String("--") || (i_ < s_.size() && s_[i_] == u'#')) {
                const qsizetype end = s_.indexOf(u'\n', i_);
                i_ = end < 0 ? s_.size() : end + 1;
            } else if (s_.mid(i_, 2) == QLatin1String("/*")) {
                const qsizetype end = s_.indexOf(QLatin1String("*/"), i_ + 2);
                i_ = end < 0 ? s_.size() : end + 2;
            } else {
                return;
            }
        }
    }

    const QString& s_;
    qsizetype i_ = 0;
};

bool is_one_of(const QString& word, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

ChangeNotifier& ChangeNotifier::instance() {
    // Never destroyed: a worker may still commit while static objects go away.
    static ChangeNotifier* notifier = new ChangeNotifier();
    return *notifier;
}

void ChangeNotifier::publish(const QSet<QString>& tables) {
    QCoreApplication* app = QCoreApplication::instance();
    if (tables.isEmpty() || !app) return;
    QStringList sorted(tables.begin(), tables.end());
    sorted.sort();
    const int shop_id = notice_shop_id();
    const quint64 sequence = ++notices_queued;
    // Queued also from the UI thread: the writer finishes what it does after its commit
    // first, and notices of one burst reach the pages together.
    QMetaObject::invokeMethod(
        app, [sorted, shop_id, sequence] { emit instance().changed(sorted, shop_id, sequence); }, Qt::QueuedConnection);
}

quint64 ChangeNotifier::last_sequence() {
    return notices_queued.load();
}

int ChangeNotifier::notice_shop_id() {
    return db_manager.current_shop_id();
}

QString ChangeNotifier::written_table(const QString& sql) {
    Head head(sql);
    const QString verb = head.next();
    QString word = head.next();
    if (is_one_of(verb, {"INSERT", "REPLACE"})) {
        // MySQL's priority and IGNORE modifiers, SQLite's "OR <conflict action>".
        while (is_one_of(word, {"LOW_PRIORITY", "DELAYED", "HIGH_PRIORITY", "IGNORE", "OR",
                                "REPLACE", "ROLLBACK", "ABORT", "FAIL"}))
            word = head.next();
        if (is_one_of(word, {"INTO"})) word = head.next();
    } else if (is_one_of(verb, {"UPDATE"})) {
        while (is_one_of(word,
                         {"LOW_PRIORITY", "IGNORE", "OR", "REPLACE", "ROLLBACK", "ABORT", "FAIL"}))
            word = head.next();
    } else if (is_one_of(verb, {"DELETE"})) {
        while (is_one_of(word, {"LOW_PRIORITY", "QUICK", "IGNORE"}))
            word = head.next();
        if (!is_one_of(word, {"FROM"})) return {};
        word = head.next();
    } else {
        return {};
    }
    while (!word.isEmpty() && head.take_dot())
        word = head.next();
    return word.toLower();
}
