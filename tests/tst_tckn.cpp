// The identity number rule a buy-back's seller is checked by, and how the receipt masks it.
#include "domain/tckn.h"

#include <QtTest>

using tckn::Problem;
Q_DECLARE_METATYPE(std::optional<tckn::Problem>)

namespace {

// Worked out by hand from the rule, not by the code under test.
const QString VALID = QStringLiteral("10000000146");

} // namespace

class TstTckn : public QObject {
    Q_OBJECT
private slots:
    void check_data();
    void check();
    void every_wrong_check_digit_is_refused_data();
    void every_wrong_check_digit_is_refused();
    void messages_name_the_problem();
    void masked_data();
    void masked();
};

void TstTckn::check_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<std::optional<Problem>>("problem");
    const std::optional<Problem> ok;
    QTest::newRow("valid") << VALID << ok;
    QTest::newRow("valid, all nines") << "99999999990" << ok;
    QTest::newRow("valid, mixed digits") << "12345678950" << ok;
    // (1*7 - 36) is negative: the rule's mod 10 is 1, not C++'s -9.
    QTest::newRow("valid, negative difference") << "19090909018" << ok;
    QTest::newRow("spaces around") << "  10000000146 " << ok;
    QTest::newRow("empty") << "" << std::optional(Problem::Empty);
    QTest::newRow("blank") << "   " << std::optional(Problem::Empty);
    QTest::newRow("10 digits") << "1000000014" << std::optional(Problem::WrongLength);
    QTest::newRow("12 digits") << "100000001460" << std::optional(Problem::WrongLength);
    // Its check digits hold; only the leading zero is wrong.
    QTest::newRow("leading 0") << "01234567840" << std::optional(Problem::LeadingZero);
    QTest::newRow("a letter") << "1000000014a" << std::optional(Problem::NotDigits);
    QTest::newRow("letter O for zero") << "1OOOOOOO146" << std::optional(Problem::NotDigits);
    QTest::newRow("space inside") << "100000 00146" << std::optional(Problem::NotDigits);
    QTest::newRow("dash") << "100-000-00146" << std::optional(Problem::NotDigits);
    QTest::newRow("Arabic-Indic digits")
        << QString::fromUtf8("١٠٠٠٠٠٠٠١٤٦") << std::optional(Problem::NotDigits);
}

void TstTckn::check() {
    QFETCH(QString, number);
    QFETCH(std::optional<Problem>, problem);
    QCOMPARE(tckn::check(number), problem);
}

void TstTckn::every_wrong_check_digit_is_refused_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<std::optional<Problem>>("problem");
    for (int position : {9, 10})
        for (int digit = 0; digit <= 9; ++digit) {
            QString n = VALID;
            if (n[position] == QChar(u'0' + digit)) continue;
            n[position] = QChar(u'0' + digit);
            QTest::addRow("d%d = %d", position + 1, digit)
                << n
                // A wrong 10th digit fails its own check before the 11th is looked at.
                << std::optional(position == 9 ? Problem::TenthDigit : Problem::EleventhDigit);
        }
}

void TstTckn::every_wrong_check_digit_is_refused() {
    QFETCH(QString, number);
    QFETCH(std::optional<Problem>, problem);
    QCOMPARE(tckn::check(number), problem);
}

void TstTckn::messages_name_the_problem() {
    QVERIFY(tckn::message(Problem::WrongLength).contains("11 haneli"));
    QVERIFY(tckn::message(Problem::LeadingZero).contains("0 ile başlamaz"));
    QVERIFY(tckn::message(Problem::NotDigits).contains("rakam"));
    QVERIFY(tckn::message(Problem::TenthDigit).contains("geçersiz"));
    QCOMPARE(tckn::message(Problem::TenthDigit), tckn::message(Problem::EleventhDigit));
    QVERIFY(tckn::message(Problem::Empty).contains("girilmedi"));
}

void TstTckn::masked_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("shown");
    QTest::newRow("eleven digits") << VALID << "*******0146";
    QTest::newRow("spaces around") << " 12345678950 "
                                   << "*******8950";
    QTest::newRow("four digits or fewer stay") << "0146"
                                               << "0146";
    QTest::newRow("empty") << ""
                           << "";
}

void TstTckn::masked() {
    QFETCH(QString, number);
    QFETCH(QString, shown);
    QCOMPARE(tckn::masked(number), shown);
}

QTEST_APPLESS_MAIN(TstTckn)
#include "tst_tckn.moc"
