/*
 * Checks price arithmetic, number parsing and formatting, keypad entry and counter sizes against
 * tables of fixed inputs and expected results. Qt Test calls a slot ending in _data first to fill
 * a table, then runs the slot of the same name without that ending once per row, where QFETCH
 * reads the columns. The two slots on enum texts have no table and loop over the values
 * themselves. No state passes between slots or rows: rates, inputs and keypads are built afresh as
 * locals.
 */
#include "domain/amount_format.h"
#include "domain/counter_layout.h"
#include "domain/formula_format.h"
#include "domain/keypad.h"
#include "domain/pricing.h"

#include <QtTest>

using namespace pricing;

class TstPricing : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name, so renaming one of a pair without the other leaves the test
    // without its rows. A QFETCH must also repeat the column's name and type exactly as addColumn
    // declared them.
    void safe_float_reads_screen_text_data();
    void safe_float_reads_screen_text();
    void rate_follows_mode_data();
    void rate_follows_mode();
    void piece_total_data();
    void piece_total();
    void manual_dialog_price_data();
    void manual_dialog_price();
    void dialog_total_is_rounded_and_capped_data();
    void dialog_total_is_rounded_and_capped();
    void stored_unit_price_data();
    void stored_unit_price();
    void quantity_cell_data();
    void quantity_cell();
    void cart_quantity_rule_data();
    void cart_quantity_rule();
    void line_pricing_data();
    void line_pricing();
    void transaction_mode_texts();
    void priced_by_texts();
    void keypad_sequences_data();
    void keypad_sequences();
    void formula_numbers_data();
    void formula_numbers();
    void amount_formats_data();
    void amount_formats();
    void counter_sizes_data();
    void counter_sizes();
};

void TstPricing::safe_float_reads_screen_text_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << "5.25" << 5.25;
    // The number of digits after a lone comma decides its meaning: one digit makes "1,5" read as
    // 1.5, three digits make "1,500" read as 1500.
    QTest::newRow("comma before one digit is the decimal mark") << "1,5" << 1.5;
    QTest::newRow("comma before three digits groups thousands") << "1,500" << 1500.0;
    // With both marks present the last one is the decimal mark, so this row and the next give the
    // same 2950.6 from opposite conventions.
    QTest::newRow("Turkish grouped with TL") << "2.950,60 TL" << 2950.6;
    QTest::newRow("grouped with TL") << "2,950.60 TL" << 2950.6;
    QTest::newRow("negative") << "-3.5" << -3.5;
    // Unreadable text gives 0.0 and no error, so a caller cannot tell it from a typed zero.
    QTest::newRow("not a number") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("coin weight dash") << "-" << 0.0;
}

void TstPricing::safe_float_reads_screen_text() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    // QCOMPARE on doubles allows a tiny relative difference, which shrinks to nothing at zero: the
    // rows expecting 0.0 need an exact zero.
    QCOMPARE(safe_float(text), expected);
}

void TstPricing::rate_follows_mode_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<double>("expected");
    QTest::newRow("sale uses sell") << "HAS"
                                    << "SALE" << 101.5;
    QTest::newRow("purchase uses buy") << "HAS"
                                       << "PURCHASE" << 99.25;
    QTest::newRow("coin sell") << "CEYREK_YENI"
                               << "SALE" << 300.0;
    QTest::newRow("coin buy") << "CEYREK_YENI"
                              << "PURCHASE" << 290.0;
    // A key absent from the record and a key stored with zero rates both come out as 0.0, which
    // the later tables treat as having no rate.
    QTest::newRow("missing key") << "ATA_LIRA"
                                 << "SALE" << 0.0;
    QTest::newRow("zero entry") << "USD"
                                << "SALE" << 0.0;
}

void TstPricing::rate_follows_mode() {
    QFETCH(QString, key);
    QFETCH(QString, mode);
    QFETCH(double, expected);
    RatesRecord rates;
    // The two numbers are buy, then sell: a sale of HAS must find 101.5 and a purchase 99.25.
    // Swapping them would turn the expected values round.
    rates.insert("HAS", {"Has", "", 99.25, 101.5});
    rates.insert("CEYREK_YENI", {"Çeyrek", "", 290.0, 300.0});
    rates.insert("USD", {"Dolar", "", 0.0, 0.0});
    // The optional is dereferenced unchecked, so the mode column may hold only texts that
    // transaction_mode_from_text accepts, "SALE" or "PURCHASE".
    QCOMPARE(rate_of_mode(rates, key, *transaction_mode_from_text(mode)), expected);
}

void TstPricing::piece_total_data() {
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("l");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("q");
    QTest::addColumn<QString>("expected");
    // Purity and labour are added before multiplying: 5.0 × (0.916 + 0.120) × 100 = 518.00.
    QTest::newRow("piece of 518.00") << 5.0 << 0.916 << 0.120 << 100.0 << 1.0 << "518.00";
    QTest::newRow("two pieces") << 5.0 << 0.916 << 0.120 << 100.0 << 2.0 << "1036.00";
    QTest::newRow("weight typed as 1,5")
        << safe_float("1,5") << 1.0 << 0.0 << 10.0 << 1.0 << "15.00";
    // The quantity is a double here, and 1.5 is not cut to 1: 2.0 × 0.5 × 10 × 1.5 = 15.00.
    QTest::newRow("fractional quantity counts") << 2.0 << 0.5 << 0.0 << 10.0 << 1.5 << "15.00";
    QTest::newRow("no rate") << 5.0 << 0.916 << 0.120 << 0.0 << 1.0 << "0.00";
}

void TstPricing::piece_total() {
    QFETCH(double, w);
    QFETCH(double, a);
    QFETCH(double, l);
    QFETCH(double, r);
    QFETCH(double, q);
    QFETCH(QString, expected);
    // Comparing text at two decimals keeps binary rounding noise in the product from failing a
    // row.
    QCOMPARE(QString::number(piece_line_total(w, a, l, r, q), 'f', 2), expected);
}

// Under the bracelet rule the 22-carat rate replaces purity times base rate, while labour still
// uses the base rate: 90 + 0.120 × 100 + 5 = 107.00 in the first row.
void TstPricing::manual_dialog_price_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("category");
    QTest::addColumn<double>("purity");
    QTest::addColumn<double>("rate_22");
    QTest::addColumn<double>("base_rate");
    QTest::addColumn<double>("extra"); // profit or discount
    QTest::addColumn<bool>("bracelet");
    QTest::addColumn<QString>("total");
    // 1 gr with labour 0.120 in every row.
    QTest::newRow("22-carat bracelet")
        << "SALE"
        << "Bilezik" << 0.916 << 90.0 << 100.0 << 5.0 << true << "107.00";
    // A 22-carat rate of zero switches the bracelet rule off, and the purity formula returns:
    // (0.916 + 0.120) × 100 + 5 = 108.60.
    QTest::newRow("bracelet without 22_AYAR rate")
        << "SALE"
        << "Bilezik" << 0.916 << 0.0 << 100.0 << 5.0 << false << "108.60";
    // Category alone is not enough for the rule. At purity 0.75 the price is (0.75 + 0.120) × 100
    // = 87.00, although a 22-carat rate is present.
    QTest::newRow("bracelet of 18 carat")
        << "SALE"
        << "Bilezik" << 0.75 << 90.0 << 100.0 << 0.0 << false << "87.00";
    QTest::newRow("ring at 22 carat ignores 22_AYAR")
        << "SALE"
        << "Yüzük" << 0.916 << 90.0 << 100.0 << 0.0 << false << "103.60";
    // A purchase subtracts the extra where a sale adds it: 1.036 × 95 − 10 = 88.42.
    QTest::newRow("purchase with discount")
        << "PURCHASE"
        << "Bilezik" << 0.916 << 0.0 << 95.0 << 10.0 << false << "88.42";
    // The bracelet rule holds for purchases too: 80 + 0.120 × 95 − 10 = 81.40.
    QTest::newRow("purchase bracelet rule")
        << "PURCHASE"
        << "Bilezik" << 0.916 << 80.0 << 95.0 << 10.0 << true << "81.40";
    // 98.42 − 500 would be negative, and the amount shown stops at zero.
    QTest::newRow("discount above base")
        << "PURCHASE"
        << "Kolye" << 0.916 << 0.0 << 95.0 << 500.0 << false << "0.00";
    // Without rates the metal and labour add nothing, yet the profit still counts.
    QTest::newRow("no rates") << "SALE"
                              << "Kolye" << 0.916 << 0.0 << 0.0 << 7.5 << false << "7.50";
}

void TstPricing::manual_dialog_price() {
    QFETCH(QString, mode);
    QFETCH(QString, category);
    QFETCH(double, purity);
    QFETCH(double, rate_22);
    QFETCH(double, base_rate);
    QFETCH(double, extra);
    QFETCH(bool, bracelet);
    QFETCH(QString, total);
    ManualPriceInput in;
    in.mode = *transaction_mode_from_text(mode);
    in.category = category;
    in.weight = 1.0;
    in.purity = purity;
    in.labor = 0.120;
    in.base_rate = base_rate;
    in.rate_22 = rate_22;
    // The field of the other mode must not count.
    in.profit = mode == "SALE" ? extra : 999.0;
    in.discount = mode == "PURCHASE" ? extra : 999.0;
    const ManualPriceResult r = manual_price(in);
    QCOMPARE(r.bracelet_rule, bracelet);
    // The clamp runs before the comparison, so the expected totals describe manual_price and
    // clamp_dialog_total together.
    QCOMPARE(QString::number(clamp_dialog_total(r.total), 'f', 2), total);
}

void TstPricing::dialog_total_is_rounded_and_capped_data() {
    QTest::addColumn<double>("raw");
    QTest::addColumn<double>("shown");
    QTest::newRow("rounds half up") << 108.596 << 108.6;
    QTest::newRow("keeps cents") << 88.42 << 88.42;
    QTest::newRow("cap") << 25000000.0 << 10000000.0;
    QTest::newRow("floor") << -4.0 << 0.0;
}

void TstPricing::dialog_total_is_rounded_and_capped() {
    QFETCH(double, raw);
    QFETCH(double, shown);
    QCOMPARE(clamp_dialog_total(raw), shown);
}

void TstPricing::stored_unit_price_data() {
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("qty");
    QTest::addColumn<double>("expected");
    QTest::newRow("three coins") << 900.0 << 3 << 300.0;
    // A quantity of zero or less yields 0.0 instead of a division by zero or a negative unit
    // price.
    QTest::newRow("zero quantity") << 518.0 << 0 << 0.0;
    QTest::newRow("negative quantity") << 518.0 << -2 << 0.0;
}

void TstPricing::stored_unit_price() {
    QFETCH(double, total);
    QFETCH(int, qty);
    QFETCH(double, expected);
    QCOMPARE(unit_price(total, qty), expected);
}

void TstPricing::quantity_cell_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("whole") << "3" << true << 3;
    QTest::newRow("spaces") << " 12 " << true << 12;
    // Zero parses as a valid whole number here; refusing it is left to the cart rule tested below.
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("fraction") << "1.5" << false << 0;
    QTest::newRow("word") << "iki" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
}

void TstPricing::quantity_cell() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    // Starting at 0 lets the refused rows expect 0 whether parse_quantity writes to the output or
    // leaves it alone.
    int out = 0;
    QCOMPARE(parse_quantity(text, &out), ok);
    QCOMPARE(out, value);
}

void TstPricing::cart_quantity_rule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // 0: refused
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("spaces") << " 12 " << 12;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-2" << 0;
    QTest::newRow("fraction") << "1.5" << 0;
    QTest::newRow("word") << "iki" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TstPricing::cart_quantity_rule() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    const std::optional<int> q = cart_quantity(text);
    // A refusal is folded into 0, and the next check then demands that quantity_allowed rejects
    // that same 0.
    QCOMPARE(q.value_or(0), expected);
    QCOMPARE(quantity_allowed(q.value_or(0)), expected > 0);
}

void TstPricing::line_pricing_data() {
    QTest::addColumn<QString>("kind");
    // The meaning depends on kind: a rate for gram and piece, a unit price for given, and the
    // whole total for typed.
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("qty");
    QTest::addColumn<double>("total");
    QTest::addColumn<bool>("has_price");
    QTest::newRow("gram") << "gram" << 100.0 << 1 << 518.0 << true;
    // 5.0 × 1.036 × 2950.45 × 2 = 30566.662, which must be stored as 30566.66; the difference is
    // far above what QCOMPARE tolerates.
    QTest::newRow("gram, to the cent") << "gram" << 2950.45 << 2 << 30566.66 << true;
    QTest::newRow("gram without a rate") << "gram" << 0.0 << 1 << 0.0 << false;
    // Rounding comes after the multiplication: 4850.757 × 3 = 14552.271 gives 14552.27, whereas a
    // unit price rounded first to 4850.76 would give 14552.28.
    QTest::newRow("piece") << "piece" << 4850.757 << 3 << 14552.27 << true;
    QTest::newRow("piece without a rate") << "piece" << 0.0 << 2 << 0.0 << false;
    QTest::newRow("given") << "given" << 1234.565 << 2 << 2469.13 << true;
    // A typed total keeps its third decimal, unlike the calculated kinds, which are rounded to
    // cents.
    QTest::newRow("typed, kept as typed") << "typed" << 12.345 << 1 << 12.345 << true;
    QTest::newRow("typed zero") << "typed" << 0.0 << 1 << 0.0 << false;
    // The negative total is kept as entered, but has_price reports false for it, as it does for
    // zero.
    QTest::newRow("typed negative") << "typed" << -5.0 << 1 << -5.0 << false;
}

void TstPricing::line_pricing() {
    QFETCH(QString, kind);
    QFETCH(double, rate);
    QFETCH(int, qty);
    QFETCH(double, total);
    QFETCH(bool, has_price);
    LinePricing p;
    if (kind == "gram") {
        p = price_by_gram(5.0, 0.916, 0.120, "HAS", rate, qty);
        QCOMPARE(p.by, PricedBy::Gram);
        QCOMPARE(p.weight_gr, 5.0);
        QCOMPARE(p.purity, 0.916);
        QCOMPARE(p.labor_milyem, 0.12);
        QCOMPARE(p.rate_key, QString("HAS"));
        QCOMPARE(p.rate, rate);
    } else if (kind == "piece") {
        p = price_by_piece("CEYREK_YENI", rate, qty);
        QCOMPARE(p.by, PricedBy::Piece);
        QCOMPARE(p.rate_key, QString("CEYREK_YENI"));
        QCOMPARE(p.rate, rate);
    } else if (kind == "given") {
        p = price_given(rate, qty);
        QCOMPARE(p.by, PricedBy::Given);
        // A given price is stored as the unit price and leaves rate at 0.0, so it cannot be
        // mistaken for a market rate.
        QCOMPARE(p.unit_price, rate);
        QCOMPARE(p.rate, 0.0);
    } else {
        // No quantity is passed, because the typed amount is already the total.
        p = price_typed(rate);
        QCOMPARE(p.by, PricedBy::Typed);
        QCOMPARE(p.rate, 0.0);
    }
    QCOMPARE(p.total, total);
    // The namespace is spelled out because the local bool has_price hides the function of that
    // name.
    QCOMPARE(pricing::has_price(p), has_price);
}

void TstPricing::transaction_mode_texts() {
    for (TransactionMode m : {TransactionMode::Sale, TransactionMode::Purchase})
        QCOMPARE(transaction_mode_from_text(transaction_mode_text(m)), std::optional(m));
    QCOMPARE(transaction_mode_text(TransactionMode::Sale), QString("SALE"));
    QCOMPARE(transaction_mode_text(TransactionMode::Purchase), QString("PURCHASE"));
    // Matching is case-sensitive, and unknown text gives nullopt, not a default mode.
    QCOMPARE(transaction_mode_from_text("sale"), std::nullopt);
    QCOMPARE(transaction_mode_from_text(""), std::nullopt);
}

void TstPricing::priced_by_texts() {
    const QStringList stored = {"GRAM", "PIECE", "TYPED", "GIVEN"};
    for (PricedBy by : {PricedBy::Gram, PricedBy::Piece, PricedBy::Typed, PricedBy::Given}) {
        // Membership alone would let two values share a text; the round trip on the next line
        // rules that out.
        QVERIFY(stored.contains(priced_by_text(by)));
        QCOMPARE(priced_by_from_text(priced_by_text(by)), std::optional(by));
    }
    QCOMPARE(priced_by_from_text("gram"), std::nullopt);
}

void TstPricing::keypad_sequences_data() {
    QTest::addColumn<QString>("keys"); // digits, "C" for reset, "+" for +1
    QTest::addColumn<int>("expected");
    QTest::newRow("start") << "" << 1;
    QTest::newRow("first digit replaces 1") << "5" << 5;
    QTest::newRow("two digits") << "50" << 50;
    QTest::newRow("fifth digit ignored") << "12345" << 1234;
    QTest::newRow("zero first") << "0" << 0;
    QTest::newRow("zero then digit") << "07" << 7;
    // The first digit replaces the starting 1, even when it is itself a 1. The 3 then extends it
    // to 13.
    QTest::newRow("one pressed then digit") << "13" << 13;
    // After a plus, the next digit extends instead of replacing: 1 becomes 2, then 2 × 10 + 5 =
    // 25.
    QTest::newRow("plus then digit extends") << "+5" << 25;
    QTest::newRow("plus three times") << "+++" << 4;
    QTest::newRow("plus three times then 7") << "+++7" << 47;
    QTest::newRow("reset") << "42C" << 1;
    // Reset restores both the quantity 1 and the rule that the next digit replaces it.
    QTest::newRow("digit after reset replaces") << "42C8" << 8;
    // The four-digit limit binds digits only, so a plus may still pass 9999.
    QTest::newRow("plus beyond four digits") << "9999+" << 10000;
    QTest::newRow("no digit after 10000") << "9999+5" << 10000;
}

void TstPricing::keypad_sequences() {
    QFETCH(QString, keys);
    QFETCH(int, expected);
    Keypad k;
    // Any character other than C and + is taken as a digit, so the keys column must hold nothing
    // else.
    for (QChar c : keys) {
        if (c == 'C')
            k.reset();
        else if (c == '+')
            k.increment();
        else
            k.press_digit(c.digitValue());
    }
    QCOMPARE(k.quantity(), expected);
}

void TstPricing::formula_numbers_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // A whole number keeps one decimal, "5.0" and not "5".
    QTest::newRow("whole weight") << 5.0 << "5.0";
    QTest::newRow("purity") << 0.75 << "0.75";
    QTest::newRow("labour") << 0.12 << "0.12";
    QTest::newRow("zero profit") << 0.0 << "0.0";
    QTest::newRow("22-carat purity") << 0.916 << "0.916";
    QTest::newRow("two decimals") << 12.34 << "12.34";
    QTest::newRow("large rate") << 2950.5 << "2950.5";
    QTest::newRow("no grouping") << 100000.0 << "100000.0";
    // The sum is not exactly 0.3 in binary, and the text must carry all the digits needed to read
    // back the same double.
    QTest::newRow("float noise kept exact") << 0.1 + 0.2 << "0.30000000000000004";
}

void TstPricing::formula_numbers() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formula_number(value), text);
}

void TstPricing::amount_formats_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0.00 TL";
    QTest::newRow("grouped") << 2950.6 << "2,950.60 TL";
    QTest::newRow("millions") << 1234567.891 << "1,234,567.89 TL";
    QTest::newRow("below thousand") << 999.994 << "999.99 TL";
    // The value rounds to zero, and the minus sign must go with it: "-0.00 TL" would fail.
    QTest::newRow("negative zero") << -0.001 << "0.00 TL";
}

// The read-back is compared with the number in the text, not with value, since 1234567.891 has
// already lost its third decimal on screen.
void TstPricing::amount_formats() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(format_tl(value), text);
    // What the screen shows reads back as the value it stands for.
    QCOMPARE(parse_screen_amount(text), QString(text).remove(" TL").remove(',').toDouble());
}

void TstPricing::counter_sizes_data() {
    QTest::addColumn<int>("page_height");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("button_height");
    QTest::addColumn<int>("keypad_pt");
    QTest::addColumn<int>("coin_pt");
    // Small buttons stop at 10 points for the keypad and 9 for coins; the last row shows the upper
    // limits, 30 and 16.
    QTest::newRow("floors") << 400 << 2 << 5 << 20 << 10 << 9;
    QTest::newRow("599 is compact") << 599 << 2 << 5 << 40 << 14 << 9;
    QTest::newRow("600 is normal") << 600 << 10 << 10 << 59 << 20 << 11;
    // The keypad sizes fit 0.35 of the button height between those limits: 74 × 0.35 = 25.9, cut
    // to 25.
    QTest::newRow("cut, not rounded") << 800 << 10 << 10 << 74 << 25 << 14;
    QTest::newRow("ceilings") << 1200 << 10 << 10 << 200 << 30 << 16;
}

void TstPricing::counter_sizes() {
    QFETCH(int, page_height);
    QFETCH(int, spacing);
    QFETCH(int, margin);
    QFETCH(int, button_height);
    QFETCH(int, keypad_pt);
    QFETCH(int, coin_pt);
    // Page height decides spacing and margin, while button height alone decides the fonts, so a
    // row may pair the two freely.
    const counter_layout::Spacing sp = counter_layout::page_spacing(page_height);
    QCOMPARE(sp.spacing, spacing);
    QCOMPARE(sp.margin, margin);
    QCOMPARE(counter_layout::keypad_font_points(button_height), keypad_pt);
    QCOMPARE(counter_layout::coin_font_points(button_height), coin_pt);
}

// This main creates no application object, so slots added here must not rely on one, as widgets
// do. The moc output is included below because a class with Q_OBJECT is declared in a source file.
QTEST_APPLESS_MAIN(TstPricing)
#include "tst_pricing.moc"
