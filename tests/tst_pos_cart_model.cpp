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

double rate_100(const QString&) {
    return 100.0;
}

} // namespace

class TstPosCartModel : public QObject {
    Q_OBJECT
private slots:
    void typed_cell_is_read_once_data();
    void typed_cell_is_read_once();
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
    QTest::newRow("weight: second separator refused")
        << int(CartModel::COL_WEIGHT) << "1.2.3" << 0.0 << false << 0;
    QTest::newRow("total: Turkish grouping and comma")
        << int(CartModel::COL_TOTAL) << "2.500,50" << 2500.5 << true << 0;
    QTest::newRow("total: comma groups thousands")
        << int(CartModel::COL_TOTAL) << "1,500" << 1500.0 << true << 0;
    QTest::newRow("total: ambiguous groups refused")
        << int(CartModel::COL_TOTAL) << "1,50,00" << 0.0 << false << 0;
    QTest::newRow("word counts as 0") << int(CartModel::COL_PURITY) << "abc" << 0.0 << false << 0;
    QTest::newRow("grouped total")
        << int(CartModel::COL_TOTAL) << "2,950.50" << 2950.5 << true << 0;
    QTest::newRow("total with TL") << int(CartModel::COL_TOTAL) << "5 TL" << 5.0 << true << 0;
    QTest::newRow("spaced whole quantity") << int(CartModel::COL_QTY) << " 3 " << 3.0 << true << 3;
    QTest::newRow("fractional quantity") << int(CartModel::COL_QTY) << "1.5" << 1.5 << true << -1;
    QTest::newRow("quantity with a comma") << int(CartModel::COL_QTY) << "1,5" << 1.5 << true << -1;
    QTest::newRow("word quantity") << int(CartModel::COL_QTY) << "iki" << 0.0 << false << -1;
}

void TstPosCartModel::typed_cell_is_read_once() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(bool, valid);
    QFETCH(int, pieces);
    CartModel model(rate_100);
    model.add(piece("P-1"), 10.0, 1);
    QVERIFY(model.setData(model.index(0, column), text));
    QCOMPARE(model.index(0, column).data().toString(), text);
    const CartRow& row = model.row_at(0);
    const CartCell& cell = column == CartModel::COL_WEIGHT   ? row.weight
                           : column == CartModel::COL_PURITY ? row.purity
                           : column == CartModel::COL_TOTAL  ? row.total
                                                             : row.quantity;
    QCOMPARE(cell.value, value);
    QCOMPARE(cell.valid, valid);
    if (column == CartModel::COL_QTY) {
        QCOMPARE(row.pieces.has_value(), pieces >= 0);
        if (pieces >= 0) QCOMPARE(*row.pieces, pieces);
    }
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
    model.add(piece("P-1"), std::nullopt, 2);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed[0][0].toModelIndex().column(), int(CartModel::COL_QTY));
    QCOMPARE(changed[1][0].toModelIndex().column(), int(CartModel::COL_TOTAL));
    QCOMPARE(model.index(0, CartModel::COL_TOTAL).data().toString(), QString("1554.00"));

    // "Kur" and "Toplam" edits change only their own cell.
    changed.clear();
    model.setData(model.index(0, CartModel::COL_RATE), "50");
    model.setData(model.index(0, CartModel::COL_TOTAL), "7");
    QCOMPARE(changed.count(), 2);
    QCOMPARE(model.index(0, CartModel::COL_TOTAL).data().toString(), QString("7"));

    model.add(piece("P-2"), 3.0, 2);
    QCOMPARE(model.index(1, CartModel::COL_TOTAL).data().toString(), QString("6.00"));
    QVERIFY(model.removeRows(0, 1));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model.index(0, CartModel::COL_BARCODE).data().toString(), QString("P-2"));
    model.clear();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
}

void TstPosCartModel::grand_total_skips_lines_without_a_number() {
    CartModel model(rate_100);
    model.add(piece("A"), 10.0, 1);
    model.add(piece("B"), 2.5, 2);
    model.add(piece("C"), 1.0, 1);
    QCOMPARE(model.grand_total(), 16.0);
    model.setData(model.index(2, CartModel::COL_TOTAL), "bedava");
    QCOMPARE(model.grand_total(), 15.0);
}

void TstPosCartModel::edits_that_do_not_apply_are_refused() {
    CartModel model(rate_100);
    model.add(piece("P-1"), std::nullopt, 1);
    const QModelIndex del = model.index(0, CartModel::COL_DELETE);
    QVERIFY(!(model.flags(del) & Qt::ItemIsEditable));
    QVERIFY(model.flags(model.index(0, CartModel::COL_RATE)) & Qt::ItemIsEditable);
    QVERIFY(!model.setData(del, "x"));
    QVERIFY(!model.setData(model.index(0, CartModel::COL_QTY), "2", Qt::DecorationRole));
    QVERIFY(!model.setData(model.index(5, CartModel::COL_QTY), "2"));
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
    auto* delegate = new CartDeleteDelegate(&view);
    view.setItemDelegateForColumn(CartModel::COL_DELETE, delegate);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.setColumnWidth(CartModel::COL_DELETE, 80);
    QObject::connect(delegate, &CartDeleteDelegate::delete_clicked, &model,
                     [&](int row) { model.removeRows(row, 1); });
    view.resize(900, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QRect cell = view.visualRect(model.index(1, CartModel::COL_DELETE));
    const QRect button = CartDeleteDelegate::button_rect(cell);
    QCOMPARE(button.width(), CartDeleteDelegate::BUTTON_WIDTH);
    // Beside the button, in the same cell: nothing goes.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + 3, cell.center().y()));
    QCOMPARE(model.rowCount(), 3);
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
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    QVERIFY(red);
}

QTEST_MAIN(TstPosCartModel)
#include "tst_pos_cart_model.moc"
