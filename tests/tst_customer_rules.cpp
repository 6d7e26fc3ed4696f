// The customer page's rules without widgets or a database: the phone format, the unit
// balances and their texts, and the folded form in which names are searched.
#include "domain/customer_balances.h"
#include "domain/phone_format.h"
#include "models/turkish_fold.h"

#include <QtTest>

namespace {

// Fills just the three fields set here; the rest keep whatever a default CustomerTransaction
// holds. The type goes through fromLatin1, so it must be a plain ASCII code, while the currency
// may be empty, which one balance row relies on.
CustomerTransaction tx(const char* type, double amount, const QString& currency) {
    CustomerTransaction t;
    t.transaction_type = QString::fromLatin1(type);
    t.amount = amount;
    t.currency = currency;
    return t;
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs each X_data with X by name: X
// runs once per row, and QFETCH reads the row's columns by name and type. The slots share no
// state, so each rule can be changed or run alone. Renaming a slot without its _data partner
// breaks the pair, and QFETCH then finds no data.
class TstCustomerRules : public QObject {
    Q_OBJECT

private slots:
    void phone_format_data();
    void phone_format();
    void phone_typed_digit_by_digit();
    void phone_edits_data();
    void phone_edits();
    void balance_lines_data();
    void balance_lines();
    void balance_box_data();
    void balance_box();
    void list_balance_data();
    void list_balance();
    void history_cells();
    void fold_data();
    void fold();
    void contains_pattern_escapes();
};

void TstCustomerRules::phone_format_data() {
    // Each row must stream its values in the order and types of these columns. Plain literals
    // become QString from UTF-8, which the Turkish and Arabic-Indic texts in this file depend on.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("prefix only") << "05"
                                 << "05";
    QTest::newRow("four digits") << "0532"
                                 << "0532";
    QTest::newRow("five digits") << "05321"
                                 << "0532 1";
    QTest::newRow("seven digits") << "0532123"
                                  << "0532 123";
    QTest::newRow("eight digits") << "05321234"
                                  << "0532 123 4";
    QTest::newRow("nine digits") << "053212345"
                                 << "0532 123 45";
    // The groups are 4-3-2-2 digits, and a space appears only once the next group has a digit:
    // 0532123456 gives 0532, 123, 45 and a last group of just 6.
    QTest::newRow("ten digits") << "0532123456"
                                << "0532 123 45 6";
    QTest::newRow("eleven digits") << "05321234567"
                                   << "0532 123 45 67";
    // The input already holds spaces, so digits are counted without them: twelve digits, of which
    // the last, 8, is cut.
    QTest::newRow("twelfth digit dropped") << "0532 123 45 678"
                                           << "0532 123 45 67";
    QTest::newRow("regrouped after an edit") << "0532 12 3"
                                             << "0532 123";
    // The result never falls below the prefix: empty text and a lone zero both come back as "05".
    QTest::newRow("everything deleted") << ""
                                        << "05";
    QTest::newRow("a lone zero") << "0"
                                 << "05";
    // Ten digits that start with 5 lack only the leading 0; adding it makes the full eleven.
    QTest::newRow("ten digits starting with 5") << "5321234567"
                                                << "0532 123 45 67";
    // The digits are 905321234567, twelve as in the dropped-digit row above, but here the 90 at
    // the front gives way to 0 and no digit is lost at the end. The country code therefore has to
    // be handled before the cut to eleven.
    QTest::newRow("country code") << "+90 532 123 45 67"
                                  << "0532 123 45 67";
    QTest::newRow("country code with 00") << "0090 532 123 45 67"
                                          << "0532 123 45 67";
    // A number that does not begin with 05 is not repaired or kept in part: all its digits go and
    // the bare prefix remains.
    QTest::newRow("not a mobile number") << "0212 123 45 67"
                                         << "05";
    QTest::newRow("letters and signs dropped") << "05a3-2(1)"
                                               << "0532 1";
    // QChar::isDigit accepts these characters too, so the rule has to test for 0 to 9 itself.
    QTest::newRow("Arabic-Indic digits are not digits here") << "05٣٢"
                                                             << "05";
}

void TstCustomerRules::phone_format() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(format_phone(typed), shown);
}

void TstCustomerRules::phone_typed_digit_by_digit() {
    // As the field sees it: each key appends to what the rule made of the text before.
    QString field = QStringLiteral("05");
    // Nine keys on top of the two prefix digits make eleven. The formatted text is the next input,
    // so the rule must accept its own spaces: "0532" plus "1" becomes "0532 1", and "0532 1" plus
    // "2" becomes "0532 12".
    for (const QChar c : QStringLiteral("321234567"))
        field = format_phone(field + c);
    QCOMPARE(field, QStringLiteral("0532 123 45 67"));
    // Eleven digits and three spaces.
    QCOMPARE(field.size(), 14);
    QCOMPARE(format_phone(field + QLatin1Char('8')), field);
}

void TstCustomerRules::phone_edits_data() {
    QTest::addColumn<QString>("opened"); // the field's text before the edits
    QTest::addColumn<int>("automatic");  // digits of its "05" the dialog put there
    QTest::addColumn<QString>("typed");  // keys, each appended; or one paste
    QTest::addColumn<bool>("over_all");  // the first key or the paste replaces the text
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("shown");
    // Prefix and keys together are 0505321234567, thirteen digits. The surplus is the automatic 05
    // at the front, so that must go rather than the last two digits typed.
    QTest::newRow("whole number typed after the prefix")
        << "05" << 2 << "05321234567" << false << false << "0532 123 45 67";
    QTest::newRow("the rest typed after the prefix")
        << "05" << 2 << "321234567" << false << false << "0532 123 45 67";
    // Here 05 and 051234567 make exactly eleven digits, so the second 05 belongs to the number.
    // Removing a repeated 05 as soon as it appears would break this row.
    QTest::newRow("the rest of a 0505 number")
        << "05" << 2 << "051234567" << false << false << "0505 123 45 67";
    // 055512345678 has twelve digits but no repeated 05 at the front, so the surplus is the final
    // 8.
    QTest::newRow("a 0555 number keeps its digits; a twelfth is dropped")
        << "05" << 2 << "5512345678" << false << false << "0555 123 45 67";
    // The first key leaves just "0" in the field. Whatever that is completed to, the typed 5 that
    // follows must not count twice, or the number would begin 0554.
    QTest::newRow("whole number typed over a stored one")
        << "0532 123 45 67" << 0 << "05441234567" << true << false << "0544 123 45 67";
    // With no automatic digits, nothing may be taken from the front to make room for the new key.
    QTest::newRow("twelfth digit after a stored number")
        << "0532 123 45 67" << 0 << "8" << false << false << "0532 123 45 67";
    QTest::newRow("whole number pasted after the prefix")
        << "05" << 2 << "0532 123 45 67" << false << true << "0532 123 45 67";
    QTest::newRow("country code pasted after the prefix")
        << "05" << 2 << "+90 532 123 45 67" << false << true << "0532 123 45 67";
    QTest::newRow("whole number pasted over a stored one")
        << "0532 123 45 67" << 0 << "05441234567" << true << true << "0544 123 45 67";
}

// As the dialog sees it: each edit gives the whole new text, and the rule's answer is what
// the next edit starts from.
void TstCustomerRules::phone_edits() {
    QFETCH(QString, opened);
    QFETCH(int, automatic);
    QFETCH(QString, typed);
    QFETCH(bool, over_all);
    QFETCH(bool, paste);
    QFETCH(QString, shown);
    QString field = opened;
    // Splitting on an empty separator yields every character, plus an empty string at each end.
    // SkipEmptyParts removes those; otherwise the first edit would be empty and over_all would be
    // spent on it instead of on the first key.
    const QStringList edits =
        paste ? QStringList{typed} : typed.split(QString(), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < edits.size(); ++i)
        field = phone_after_edit(i == 0 && over_all ? edits[i] : field + edits[i], automatic);
    QCOMPARE(field, shown);
}

void TstCustomerRules::balance_lines_data() {
    QTest::addColumn<QVector<CustomerTransaction>>("history"); // newest first
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no history") << QVector<CustomerTransaction>{} << QStringList{};
    QTest::newRow("one TL debt") << QVector{tx(CUSTOMER_DEBT, 2950, "TL")}
                                 << QStringList{"2,950.00 TL (Borç)"};
    QTest::newRow("coins leave TL alone")
        << QVector{tx(CUSTOMER_DEBT, 2, "CEYREK_YENI")} << QStringList{"2.00 CEYREK_YENI (Borç)"};
    QTest::newRow("debt paid back")
        << QVector{tx(CUSTOMER_PAYMENT, 100, "TL"), tx(CUSTOMER_DEBT, 100, "TL")} << QStringList{};
    // The USD payment is the newest entry, yet TL comes first. The payment makes the USD balance
    // negative, and the line shows its absolute value with the credit word instead of a minus
    // sign.
    QTest::newRow("TL above USD credit")
        << QVector{tx(CUSTOMER_PAYMENT, 100, "USD"), tx(CUSTOMER_DEBT, 500, "TL")}
        << QStringList{"500.00 TL (Borç)", "100.00 USD (Alacak)"};
    QTest::newRow("TL credit") << QVector{tx(CUSTOMER_PAYMENT, 1234567.891, "TL")}
                               << QStringList{"1,234,567.89 TL (Alacak)"};
    // The cutoff depends on the unit: together with the next two rows this puts the TL limit
    // between 0.005 and 0.011, and the HAS limit between 0.0009 and 0.005. Hiding is decided on
    // the raw balance, not on the rounded text, which is 0.01 for both 0.005 HAS and 0.011 TL.
    QTest::newRow("TL 0.005 hidden, HAS 0.005 shown")
        << QVector{tx(CUSTOMER_DEBT, 0.005, "TL"), tx(CUSTOMER_DEBT, 0.005, "HAS")}
        << QStringList{"0.01 HAS (Borç)"};
    QTest::newRow("TL 0.011 shown")
        << QVector{tx(CUSTOMER_DEBT, 0.011, "TL")} << QStringList{"0.01 TL (Borç)"};
    QTest::newRow("HAS below 0.001 hidden")
        << QVector{tx(CUSTOMER_DEBT, 0.0009, "HAS")} << QStringList{};
    QTest::newRow("empty currency is TL")
        << QVector{tx(CUSTOMER_DEBT, 10, ""), tx(CUSTOMER_DEBT, 5, "TL")}
        << QStringList{"15.00 TL (Borç)"};
    // First appearance gives USD, HAS, TL, EUR; TL then moves to the top and the others keep their
    // order. The two USD debts, 1 and 4, join into one line at the place of the first.
    QTest::newRow("units in order of first appearance, newest first")
        << QVector{tx(CUSTOMER_DEBT, 1, "USD"), tx(CUSTOMER_DEBT, 3, "HAS"),
                   tx(CUSTOMER_DEBT, 2, "TL"), tx(CUSTOMER_DEBT, 4, "USD"),
                   tx(CUSTOMER_DEBT, 5, "EUR")}
        << QStringList{"2.00 TL (Borç)", "5.00 USD (Borç)", "3.00 HAS (Borç)", "5.00 EUR (Borç)"};
    // 7 is added and 2 subtracted, leaving a debt of 5: only a payment lowers the balance.
    QTest::newRow("an unknown type counts as a debt")
        << QVector{tx("ADJUST", 7, "TL"), tx(CUSTOMER_PAYMENT, 2, "TL")}
        << QStringList{"5.00 TL (Borç)"};
}

void TstCustomerRules::balance_lines() {
    QFETCH(QVector<CustomerTransaction>, history);
    QFETCH(QStringList, lines);
    using namespace customer_balances;
    // The qualifier is needed: inside this slot a bare balance_lines finds the member function of
    // the same name before the one the using directive brings in.
    QCOMPARE(customer_balances::balance_lines(unit_balances(history)), lines);
}

void TstCustomerRules::balance_box_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("px");
    QTest::addColumn<QString>("color");
    QTest::newRow("none") << QStringList{} << "0.00 TL" << 28 << "#333";
    QTest::newRow("debt") << QStringList{"2,950.00 TL (Borç)"} << "2,950.00 TL (Borç)" << 28
                          << "#dc3545";
    QTest::newRow("credit") << QStringList{"3.00 HAS (Alacak)"} << "3.00 HAS (Alacak)" << 28
                            << "#28a745";
    // With more than one line the font drops from 28 to 18 pixels and the colour turns neutral,
    // since debt and credit may stand side by side.
    QTest::newRow("two lines") << QStringList{"500.00 TL (Borç)", "100.00 USD (Alacak)"}
                               << "500.00 TL (Borç)\n100.00 USD (Alacak)" << 18 << "#333";
}

void TstCustomerRules::balance_box() {
    QFETCH(QStringList, lines);
    QFETCH(QString, text);
    QFETCH(int, px);
    QFETCH(QString, color);
    const customer_balances::Look look = customer_balances::balance_box(lines);
    QCOMPARE(look.text, text);
    QCOMPARE(look.font_px, px);
    QCOMPARE(look.color, color);
}

void TstCustomerRules::list_balance_data() {
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("color");
    QTest::newRow("debt") << 2950.0 << "▼ (Borç) 2,950.00 TL"
                          << "#dc3545";
    // A negative balance is a credit. The sign moves into the arrow and the word, and the amount
    // is printed without it.
    QTest::newRow("credit") << -1500.5 << "▲ (Alacak) 1,500.50 TL"
                            << "#28a745";
    QTest::newRow("zero") << 0.0 << "0.00 TL"
                          << "";
    // Negative zero equals 0.0 but can print with a minus sign, so it has to take the same path as
    // zero.
    QTest::newRow("negative zero") << -0.0 << "0.00 TL"
                                   << "";
}

void TstCustomerRules::list_balance() {
    QFETCH(double, balance);
    QFETCH(QString, text);
    QFETCH(QString, color);
    const customer_balances::Look look = customer_balances::list_balance(balance);
    QCOMPARE(look.text, text);
    QCOMPARE(look.color, color);
}

void TstCustomerRules::history_cells() {
    using namespace customer_balances;
    // Day, month and hour are padded to two digits, and the 59 seconds are dropped, not rounded up
    // to 09:06.
    QCOMPARE(history_date(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 59))),
             QStringLiteral("07.03.2026 09:05"));
    QCOMPARE(history_date(QDateTime(QDate(2026, 12, 20), QTime(23, 41))),
             QStringLiteral("20.12.2026 23:41"));
    QCOMPARE(type_label(QStringLiteral("DEBT")), QStringLiteral("BORÇ"));
    QCOMPARE(type_label(QStringLiteral("PAYMENT")), QStringLiteral("TAHSİLAT"));
    // In the history cell every type other than DEBT gets the payment label, while the balances
    // count an unknown type as a debt. The two rules are separate, so a change to one does not
    // carry over to the other.
    QCOMPARE(type_label(QStringLiteral("OTHER")), QStringLiteral("TAHSİLAT"));
    QCOMPARE(type_color(QStringLiteral("DEBT")), QStringLiteral("#dc3545"));
    QCOMPARE(type_color(QStringLiteral("PAYMENT")), QStringLiteral("#28a745"));
}

void TstCustomerRules::fold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("Ayşe Kaya") << "Ayşe Kaya"
                               << "ayse kaya";
    QTest::newRow("AYŞE") << "AYŞE"
                          << "ayse";
    QTest::newRow("ILGIN") << "ILGIN"
                           << "ilgin";
    // The dotless ı has no Unicode decomposition into i and a mark, so stripping accents alone
    // leaves it as it is; it needs a mapping of its own.
    QTest::newRow("ılgın") << "ılgın"
                           << "ilgin";
    // Ordinary Unicode lower-casing turns İ into i followed by a combining dot, U+0307. That extra
    // character must not survive, or a search for "ilgin" would miss the name.
    QTest::newRow("İLGİN") << "İLGİN"
                           << "ilgin";
    QTest::newRow("ÇİÇEK") << "ÇİÇEK"
                           << "cicek";
    QTest::newRow("every Turkish letter") << "ÇĞİÖŞÜçğıöşü"
                                          << "cgiosucgiosu";
    QTest::newRow("circumflex") << "Hâlâ Kâmil Îlhan Ûmit"
                                << "hala kamil ilhan umit";
    // S followed by a combining cedilla is two characters for one letter; both input forms of Ş
    // must fold to the same s.
    QTest::newRow("decomposed input") << QString::fromUtf8("S\u0327eker") << "seker";
    QTest::newRow("other accents") << "Élodie Müller"
                                   << "elodie muller";
    QTest::newRow("signs kept") << "Yüzde %50_İndirim \\ !"
                                << "yuzde %50_indirim \\ !";
    // The emoji is a surrogate pair, two QChars, and both halves must come through unchanged.
    QTest::newRow("emoji kept") << "Gül 🌹"
                                << "gul 🌹";
    QTest::newRow("empty") << ""
                           << "";
}

void TstCustomerRules::fold() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(fold_for_search(text), folded);
    // Folding may shorten a text, as the decomposed row does from six characters to five, but must
    // not lengthen it.
    QVERIFY(fold_for_search(text).size() <= text.size());
}

void TstCustomerRules::contains_pattern_escapes() {
    QCOMPARE(contains_pattern(QStringLiteral("ay")), QStringLiteral("%ay%"));
    // The escape character is "!", so it is doubled itself, while the backslash passes through
    // untouched: % becomes !%, _ becomes !_, ! becomes !!, and only the outer two % stay
    // wildcards. A LIKE that takes this pattern must name "!" as its escape.
    QCOMPARE(contains_pattern(QStringLiteral("%5_0!\\")), QStringLiteral("%!%5!_0!!\\%"));
    // An empty search gives two bare wildcards, which match any text.
    QCOMPARE(contains_pattern(QString()), QStringLiteral("%%"));
}

// The guiless main creates no GUI application, so nothing tested here may need a widget or a font.
// The moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstCustomerRules)
#include "tst_customer_rules.moc"
