// The counter's cart model on its own: what a typed cell becomes, which signals the views
// see, and the painted delete button of a line.
#include "models/sarrafiye_catalogue.h"
#include "ui/cart_delete_delegate.h"
#include "ui/cart_model.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

namespace {

// Barcode, and weight where a test needs it, are the only parts that vary. At a rate of 100 one
// piece of 5 g costs 5.0 × (0.916 + 0.120) × 100 = 518.00, the base of most totals below. The id
// stays 1 for different barcodes, so tests with several pieces also show that cart lines are told
// apart by barcode and not by id.
Product piece(const QString& barcode, double weight = 5.0) {
    Product p;
    p.id = 1;
    p.barcode = barcode;
    p.name = QStringLiteral("Burma Bilezik");
    p.category = QStringLiteral("Bilezik");
    p.weight_gr = weight;
    p.base_purity = 0.916;
    p.labor_milyem = 0.120;
    return p;
}

// Ignores the key it is asked for, so a total depends only on weight, purity, labour and quantity.
double rate_100(const QString&) {
    return 100.0;
}

} // namespace

// The slots drive CartModel directly through add, setData and removeRows, with no page or database
// behind it. Each slot builds its own model, so none depends on the order they run in. A slot
// ending in _data fills the table for the slot of the same name, which then runs once per row and
// fetches the columns by name.
class TstPosCartModel : public QObject {
    Q_OBJECT
private slots:
    void typed_cell_is_read_once_data();
    void typed_cell_is_read_once();
    void quantity_outside_the_rule_is_refused_data();
    void quantity_outside_the_rule_is_refused();
    void line_keeps_how_it_was_priced();
    void views_hear_every_change();
    void grand_total_skips_lines_without_a_number();
    void edits_that_do_not_apply_are_refused();
    void delete_button_removes_only_its_line();
};

void TstPosCartModel::typed_cell_is_read_once_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("pieces"); // -1: not a whole number
    QTest::newRow("weight: comma is the decimal mark")
        << int(CartModel::COL_WEIGHT) << "1,5" << 1.5 << true << 0;
    QTest::newRow("weight: three decimals after a point")
        << int(CartModel::COL_WEIGHT) << "1.500" << 1.5 << true << 0;
    QTest::newRow("purity with a comma")
        << int(CartModel::COL_PURITY) << "0,916" << 0.916 << true << 0;
    // Weight has no grouping, so a second separator leaves no single reading.
    QTest::newRow("weight: second separator refused")
        << int(CartModel::COL_WEIGHT) << "1.2.3" << 0.0 << false << 0;
    // With both marks present the last one is the decimal mark: the point groups here, while in
    // "2,950.50" further down the comma does.
    QTest::newRow("total: Turkish grouping and comma")
        << int(CartModel::COL_TOTAL) << "2.500,50" << 2500.5 << true << 0;
    // The same comma that is a decimal mark in a weight groups thousands in a total when three
    // digits follow it.
    QTest::newRow("total: comma groups thousands")
        << int(CartModel::COL_TOTAL) << "1,500" << 1500.0 << true << 0;
    QTest::newRow("total: ambiguous groups refused")
        << int(CartModel::COL_TOTAL) << "1,50,00" << 0.0 << false << 0;
    // The text is kept but marked invalid, and its value reads 0.
    QTest::newRow("word counts as 0") << int(CartModel::COL_PURITY) << "abc" << 0.0 << false << 0;
    QTest::newRow("grouped total")
        << int(CartModel::COL_TOTAL) << "2,950.50" << 2950.5 << true << 0;
    QTest::newRow("total with TL") << int(CartModel::COL_TOTAL) << "5 TL" << 5.0 << true << 0;
    QTest::newRow("spaced whole quantity") << int(CartModel::COL_QTY) << " 3 " << 3.0 << true << 3;
}

// setData must accept even the rows marked invalid. Such text stays in the cell, and only the
// parsed CartCell says that it is no number.
void TstPosCartModel::typed_cell_is_read_once() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, valid);
    QFETCH(int, pieces);
    CartModel model(rate_100);
    model.add(piece("P-1"), 10.0, 1);
    QVERIFY(model.setData(model.index(0, column), text));
    // The cell shows what was typed, not a reformatted number: " 3 " keeps its spaces although it
    // counts as 3 pieces.
    QCOMPARE(model.index(0, column).data().toString(), text);
    const CartRow& row = model.row_at(0);
    // A column without a branch here falls through to quantity, so a table row for another column
    // needs its own branch.
    const CartCell& cell = column == CartModel::COL_WEIGHT   ? row.weight
                           : column == CartModel::COL_PURITY ? row.purity
                           : column == CartModel::COL_TOTAL  ? row.total
                                                             : row.quantity;
    QCOMPARE(cell.value, value);
    QCOMPARE(cell.valid, valid);
    // For the other columns the pieces entry is only filler and is not compared.
    if (column == CartModel::COL_QTY) QCOMPARE(row.pieces, std::optional<int>(pieces));
}

void TstPosCartModel::quantity_outside_the_rule_is_refused_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("negative") << "-2";
    QTest::newRow("zero") << "0";
    QTest::newRow("fraction") << "1.5";
    QTest::newRow("decimal comma") << "2,5";
    QTest::newRow("word") << "iki";
    QTest::newRow("empty") << "";
    QTest::newRow("exponent") << "1e2";
}

// A refused quantity differs from a bad weight or total: setData returns false, the old text
// stays, and the model emits entry_refused in place of dataChanged.
void TstPosCartModel::quantity_outside_the_rule_is_refused() {
    QFETCH(QString, text);
    CartModel model(rate_100);
    QSignalSpy refused(&model, &CartModel::entry_refused);
    QSignalSpy changed(&model, &CartModel::dataChanged);
    model.add(piece("P-1"), std::nullopt, 3);
    // Drops whatever the add emitted, so that the count of 0 below speaks of the refused edit
    // alone.
    changed.clear();
    QVERIFY(!model.setData(model.index(0, CartModel::COL_QTY), text));
    // The line stays as it was priced, and the cashier is told which line and what.
    QCOMPARE(model.index(0, CartModel::COL_QTY).data().toString(), QString("3"));
    QCOMPARE(model.row_at(0).pieces, std::optional<int>(3));
    // Three pieces at 518.00 each.
    QCOMPARE(model.index(0, CartModel::COL_TOTAL).data().toString(), QString("1554.00"));
    QCOMPARE(model.row_at(0).pricing.total, 1554.0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(refused.count(), 1);
    const QString message = refused[0][0].toString();
    // The typed text is looked for in quotes. For the empty row that means a bare pair of quotes
    // must appear in the message.
    QVERIFY2(message.contains("Burma Bilezik") && message.contains('"' + text + '"'),
             qPrintable(message));

    // Adding fewer than one piece is refused too, to a new line and to an existing one.
    QVERIFY(!model.add(piece("P-2"), std::nullopt, 0));
    // The line holds 3, so adding -1 would leave a legal 2. The refusal shows that the added
    // amount itself is checked, not just the resulting quantity.
    QVERIFY(!model.add(piece("P-1"), std::nullopt, -1));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.row_at(0).pieces, std::optional<int>(3));
}

// Follows the LinePricing record of four lines through edits: which rule priced the line, with
// which rate, and when a later edit replaces that. The steps build on each other, as the changed
// HAS rate and the edited cells carry over to the checks after them.
void TstPosCartModel::line_keeps_how_it_was_priced() {
    Product coin;
    coin.id = 2;
    coin.barcode = QStringLiteral("SAR-0001");
    coin.name = QStringLiteral("Yeni Çeyrek");
    coin.category = QString::fromLatin1(SARRAFIYE_CATEGORY);
    Product ata = coin;
    ata.barcode = QStringLiteral("SAR-0002");
    ata.name = QStringLiteral("Ata Lira");
    double has = 100.0;
    // The feed has a çeyrek rate, no rate for Ata Lira.
    CartModel model([&](const QString& key) {
        return key == "HAS" ? has : key == "CEYREK_YENI" ? 300.25 : 0.0;
    });
    model.add(piece("P-1"), std::nullopt, 2);
    model.add(coin, std::nullopt, 3);
    model.add(ata, std::nullopt, 1);
    model.add(piece("M-1"), 1234.56, 1);

    const LinePricing& gram = model.row_at(0).pricing;
    QCOMPARE(gram.by, PricedBy::Gram);
    QCOMPARE(gram.weight_gr, 5.0);
    QCOMPARE(gram.purity, 0.916);
    QCOMPARE(gram.labor_milyem, 0.12);
    QCOMPARE(gram.rate_key, QString("HAS"));
    QCOMPARE(gram.rate, 100.0);
    // 5.0 × (0.916 + 0.12) × 100 × 2 pieces.
    QCOMPARE(gram.total, 1036.0);
    const LinePricing& by_piece = model.row_at(1).pricing;
    QCOMPARE(by_piece.by, PricedBy::Piece);
    QCOMPARE(by_piece.rate_key, QString("CEYREK_YENI"));
    QCOMPARE(by_piece.rate, 300.25);
    QCOMPARE(by_piece.total, 900.75);
    // No rate: priced by the piece at nothing, which the checkout refuses.
    QCOMPARE(model.row_at(2).pricing.by, PricedBy::Piece);
    QCOMPARE(model.row_at(2).pricing.rate, 0.0);
    QCOMPARE(model.row_at(2).pricing.total, 0.0);
    QCOMPARE(model.row_at(3).pricing.by, PricedBy::Given);
    QCOMPARE(model.row_at(3).pricing.unit_price, 1234.56);
    QCOMPARE(model.row_at(3).pricing.total, 1234.56);

    // An edited "Kur" counts at the next repricing, not before: the record keeps the rate the
    // total came from.
    has = 200.0;
    model.setData(model.index(0, CartModel::COL_RATE), "150");
    QCOMPARE(model.row_at(0).pricing.rate, 100.0);
    // The quantity edit triggers the repricing, and the line's own rate cell wins over the lookup,
    // which would now give 200: 5.0 × 1.036 × 150 × 1 = 777.
    model.setData(model.index(0, CartModel::COL_QTY), "1");
    QCOMPARE(model.row_at(0).pricing.rate, 150.0);
    QCOMPARE(model.row_at(0).pricing.total, 777.0);

    // A typed total is a typed line, until a repricing with a rate replaces it.
    model.setData(model.index(2, CartModel::COL_TOTAL), "15,250.5");
    QCOMPARE(model.row_at(2).pricing.by, PricedBy::Typed);
    QCOMPARE(model.row_at(2).pricing.total, 15250.5);
    QCOMPARE(model.row_at(2).pricing.rate, 0.0);
    model.setData(model.index(2, CartModel::COL_QTY), "2"); // still no rate: the total stands
    QCOMPARE(model.row_at(2).pricing.by, PricedBy::Typed);
    QCOMPARE(model.row_at(2).pricing.total, 15250.5);
    // Unlike Ata Lira this coin has a rate, so the next quantity edit drops the typed 1.00 and
    // gives 300.25 × 2 = 600.5.
    model.setData(model.index(1, CartModel::COL_TOTAL), "1.00");
    QCOMPARE(model.row_at(1).pricing.by, PricedBy::Typed);
    model.setData(model.index(1, CartModel::COL_QTY), "2");
    QCOMPARE(model.row_at(1).pricing.by, PricedBy::Piece);
    QCOMPARE(model.row_at(1).pricing.total, 600.5);

    // A given price stands until the piece's quantity changes; then the gram formula prices it.
    model.setData(model.index(3, CartModel::COL_QTY), "2");
    QCOMPARE(model.row_at(3).pricing.by, PricedBy::Gram);
    // The cell was filled with 100 when the line was added, even though a given price was used
    // then. The current 200 would have made the total 2072.
    QCOMPARE(model.row_at(3).pricing.rate, 100.0); // its own "Kur" cell
    QCOMPARE(model.row_at(3).pricing.total, 1036.0);
    // Every record's total is the cell the cashier sees.
    for (int r = 0; r < model.rowCount(); ++r)
        QCOMPARE(model.row_at(r).pricing.total, model.row_at(r).total.value);
}

void TstPosCartModel::views_hear_every_change() {
    CartModel model(rate_100);
    QSignalSpy inserted(&model, &CartModel::rowsInserted);
    QSignalSpy changed(&model, &CartModel::dataChanged);
    QSignalSpy removed(&model, &CartModel::rowsRemoved);
    QSignalSpy reset(&model, &CartModel::modelReset);

    model.add(piece("P-1"), std::nullopt, 1);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.index(0, CartModel::COL_TOTAL).data().toString(), QString("518.00"));

    // The same barcode again: no new line, the quantity and then the total change.
    changed.clear();
    // Two more pieces on the one already there make 3, hence 1554.00.
    model.add(piece("P-1"), std::nullopt, 2);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(changed.count(), 2);
    // Argument 0 of dataChanged is the top left index. The order matters here: quantity is
    // announced first, then the total that follows from it.
    QCOMPARE(changed[0][0].toModelIndex().column(), int(CartModel::COL_QTY));
    QCOMPARE(changed[1][0].toModelIndex().column(), int(CartModel::COL_TOTAL));
    QCOMPARE(model.index(0, CartModel::COL_TOTAL).data().toString(), QString("1554.00"));

    // "Kur" and "Toplam" edits change only their own cell.
    changed.clear();
    model.setData(model.index(0, CartModel::COL_RATE), "50");
    model.setData(model.index(0, CartModel::COL_TOTAL), "7");
    // One signal for each edit. A new rate must not touch the total until a repricing.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(model.index(0, CartModel::COL_TOTAL).data().toString(), QString("7"));

    // The given 3.0 is a price per piece, so two pieces come to 6.00.
    model.add(piece("P-2"), 3.0, 2);
    QCOMPARE(model.index(1, CartModel::COL_TOTAL).data().toString(), QString("6.00"));
    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model.index(0, CartModel::COL_BARCODE).data().toString(), QString("P-2"));
    model.clear();
    // Clearing is announced as a reset, so views drop their indexes at once.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
}

void TstPosCartModel::grand_total_skips_lines_without_a_number() {
    CartModel model(rate_100);
    model.add(piece("A"), 10.0, 1);
    model.add(piece("B"), 2.5, 2);
    model.add(piece("C"), 1.0, 1);
    QCOMPARE(model.grand_total(), 16.0);
    // The line stays in the cart but adds nothing: 10.0 + 2 × 2.5 = 15.0.
    model.setData(model.index(2, CartModel::COL_TOTAL), "bedava");
    QCOMPARE(model.grand_total(), 15.0);
}

// The model guards itself here against a column that is not editable, a foreign role and rows
// outside the cart, whatever a view might ask for.
void TstPosCartModel::edits_that_do_not_apply_are_refused() {
    CartModel model(rate_100);
    model.add(piece("P-1"), std::nullopt, 1);
    const QModelIndex del = model.index(0, CartModel::COL_DELETE);
    QVERIFY(!(model.flags(del) & Qt::ItemIsEditable));
    QVERIFY(model.flags(model.index(0, CartModel::COL_RATE)) & Qt::ItemIsEditable);
    QVERIFY(!model.setData(del, "x"));
    QVERIFY(!model.setData(model.index(0, CartModel::COL_QTY), "2", Qt::DecorationRole));
    QVERIFY(!model.setData(model.index(5, CartModel::COL_QTY), "2"));
    // Row 1 is one past the only line.
    QVERIFY(!model.removeRows(1, 1));
    QVERIFY(!model.removeRows(-1, 1));
    QCOMPARE(model.rowCount(), 1);
}

void TstPosCartModel::delete_button_removes_only_its_line() {
    CartModel model(rate_100);
    for (const char* code : {"A", "B", "C"})
        model.add(piece(code), 1.0, 1);
    QTableView view;
    view.setModel(&model);
    // The view does not take ownership of a delegate set for a column, so the view is passed as
    // its parent to delete it.
    auto* delegate = new CartDeleteDelegate(&view);
    view.setItemDelegateForColumn(CartModel::COL_DELETE, delegate);
    // Keeps the header from resizing the column. Its 80 pixels have to leave a margin beside the
    // button, which the first click below needs.
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.setColumnWidth(CartModel::COL_DELETE, 80);
    QObject::connect(delegate, &CartDeleteDelegate::delete_clicked, &model,
                     [&](int row) { model.removeRows(row, 1); });
    view.resize(900, 300);
    view.show();
    // Cell geometry and painting are used from here on, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QRect cell = view.visualRect(model.index(1, CartModel::COL_DELETE));
    // The click target comes from the delegate's own geometry, so the test follows if the button
    // moves.
    const QRect button = CartDeleteDelegate::button_rect(cell);
    QCOMPARE(button.width(), CartDeleteDelegate::BUTTON_WIDTH);
    // Beside the button, in the same cell: nothing goes.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + 3, cell.center().y()));
    QCOMPARE(model.rowCount(), 3);
    // Row 1 holds B, so A and C must remain, in that order.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, button.center());
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, CartModel::COL_BARCODE).data().toString(), QString("A"));
    QCOMPARE(model.index(1, CartModel::COL_BARCODE).data().toString(), QString("C"));

    // The button is painted: its red letter is on screen in the cell.
    const QImage shot = view.viewport()->grab(button).toImage();
    bool red = false;
    for (int y = 0; y < shot.height() && !red; ++y)
        for (int x = 0; x < shot.width() && !red; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // One strongly red pixel is enough. Edge pixels blended with the background may miss
            // these limits, which is why no share of the area is asked for.
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    QVERIFY(red);
}

QTEST_MAIN(TstPosCartModel)
#include "tst_pos_cart_model.moc"
