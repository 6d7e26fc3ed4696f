#pragma once

// The stock page on a fresh database of the row's backend, with the message box and input
// dialogs answered by the test, and rows read back with plain SQL.

#include "database_fixture.h"
#include "ui/custom_message_box.h"
#include "ui/input_dialogs.h"
#include "ui/print_dialogs.h"
#include "ui/stock_button_delegate.h"
#include "ui/stock_models.h"
#include "ui/stock_window.h"

#include <QDir>
#include <QTabWidget>
#include <QTableView>
#include <memory>
#include <optional>

namespace stocktest {

struct ShownBox {
    QString title;
    QString message;
    CustomMessageBox::Kind icon_type{};
    QStringList buttons;
};

// Answers every box with `box_answer` (the first button when unset) and records it; answers
// every input dialog with `input_answer` and records the request.
struct Answers {
    QList<ShownBox> boxes;
    QList<InputDialogs::Request> inputs;
    std::optional<QString> box_answer;
    bool box_answer_set = false;
    std::optional<QString> input_answer;

    Answers() {
        CustomMessageBox::set_answerer([this](CustomMessageBox& box) -> std::optional<QString> {
            boxes.append({box.title(), box.message(), box.icon_type(), box.buttons()});
            if (box_answer_set) return box_answer;
            return box.buttons().value(0);
        });
        InputDialogs::set_answerer([this](const InputDialogs::Request& r) {
            inputs.append(r);
            return input_answer;
        });
    }
    ~Answers() {
        CustomMessageBox::clear_answerer();
        InputDialogs::clear_answerer();
        PrintDialogs::clear_answerer();
    }
    void answer_boxes(std::optional<QString> answer) {
        box_answer = std::move(answer);
        box_answer_set = true;
    }
};

inline qint64 add_product(const DbFixture& fx, const QString& barcode, const QString& name,
                          const QString& category, int stock, int shop_id = 1, double weight = 12.5,
                          double purity = 0.916) {
    QSqlQuery q = fx.raw_exec(
        QStringLiteral(
            "INSERT INTO products (shop_id, barcode, name, category, weight_gr, "
            "base_purity, labor_milyem, stock_quantity) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {shop_id, barcode, name, category, weight, purity, 0.12, stock});
    return q.lastInsertId().toLongLong();
}

inline qint64 add_coin(const DbFixture& fx, const QString& barcode, const QString& name, int stock,
                       int shop_id = 1) {
    return add_product(fx, barcode, name, QStringLiteral("Sarrafiye"), stock, shop_id, 1.0);
}

// The page at the size of a small shop screen, shown on the offscreen platform.
inline std::unique_ptr<StockWindow> open_page(int shop_id = 1) {
    auto page = std::make_unique<StockWindow>(db_manager.get_session(), shop_id);
    page->resize(1366, 768);
    page->show();
    return page;
}

inline QStringList column_texts(const QAbstractItemModel* model, int column) {
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, column).data().toString();
    return out;
}

// Clicks the in-row button of `row` the way the mouse does.
inline void click_row_button(QTableView* view, StockButtonDelegate* delegate, int row,
                             int action_column) {
    const QModelIndex index = view->model()->index(row, action_column);
    view->scrollTo(index);
    const QRect button = delegate->button_rect(view->visualRect(index));
    QTest::mouseMove(view->viewport(), button.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
}

// Types the text key by key; QTest::keyClicks takes ASCII only.
inline void type_text(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

inline void show_list(StockWindow& page, int sub_tab) {
    page.tabs()->setCurrentIndex(1);
    page.stock_sub_tabs()->setCurrentIndex(sub_tab);
}

} // namespace stocktest
