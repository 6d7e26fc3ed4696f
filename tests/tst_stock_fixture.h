#pragma once

// The stock page on a fresh database of the row's backend, with the message box and input
// dialogs answered by the test, and rows read back with plain SQL.

#include "database_fixture.h"
#include "tst_stock_oracles.h"
#include "ui/custom_message_box.h"
#include "ui/input_dialogs.h"
#include "ui/print_dialogs.h"
#include "ui/stock_button_delegate.h"
#include "ui/stock_models.h"
#include "ui/stock_window.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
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

// Keeps the label files of the page (preview in the program's data folder, print in the
// temporary folder) and the working directory in a folder of the test's own, so tests running
// side by side never share one.
struct InTempDir {
    QTemporaryDir dir;
    QString saved = QDir::currentPath();
    QByteArray saved_tmp = qgetenv("TMPDIR");
    QByteArray saved_data = qgetenv("XDG_DATA_HOME");
    InTempDir() {
        QDir::setCurrent(dir.path());
        qputenv("TMPDIR", dir.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    }
    ~InTempDir() {
        QDir::setCurrent(saved);
        qputenv("TMPDIR", saved_tmp);
        if (saved_data.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", saved_data);
    }
};

// Prints every label into a PDF of the test's folder and reads each printed page back.
struct PdfPrints {
    QString folder;
    QStringList titles;
    QStringList pdfs;
    explicit PdfPrints(const QString& f) : folder(f) {
        PrintDialogs::set_answerer([this](QPrinter& printer, const QString& title) {
            titles << title;
            pdfs << QDir(folder).filePath(QStringLiteral("label%1.pdf").arg(pdfs.size()));
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfs.last());
            return true;
        });
    }
    ~PdfPrints() { PrintDialogs::clear_answerer(); }
    // The codes zbarimg reads on the printed page of print `i`.
    QStringList decoded(int i) const {
        const QString png = stocktest::pdf_page_png(
            pdfs.value(i), QDir(folder).filePath(QStringLiteral("page%1").arg(i)), 150);
        if (png.isEmpty()) return {QStringLiteral("<pdftoppm failed>")};
        return stocktest::zbar_decode(png);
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

// A small shop: three pieces and two "Yeni Çeyrek" coin products, plus a piece of shop 2.
inline void fill_shop(const DbFixture& fx) {
    add_product(fx, QStringLiteral("BLZ-48213"), QStringLiteral("22 Ayar Burma Bilezik"),
                QStringLiteral("Bilezik"), 2);
    add_coin(fx, QStringLiteral("CY-1"), QStringLiteral("Yeni Çeyrek"), 3);
    add_product(fx, QStringLiteral("YZK-10001"), QStringLiteral("Tektaş Yüzük"),
                QStringLiteral("Yüzük"), 0);
    add_coin(fx, QStringLiteral("SAR-1234"), QStringLiteral("Yeni Çeyrek"), 5);
    add_product(fx, QStringLiteral("KLY-20002"), QStringLiteral("İnci Kolye"),
                QStringLiteral("Kolye"), -1);
    add_product(fx, QStringLiteral("BLZ-99999"), QStringLiteral("Başka Dükkan Bileziği"),
                QStringLiteral("Bilezik"), 4, 2);
}

// The page at the size of a small shop screen, shown on the offscreen platform.
inline std::unique_ptr<StockWindow> open_page(int shop_id = 1) {
    auto page = std::make_unique<StockWindow>(db_manager.get_session(), shop_id);
    page->resize(1366, 768);
    page->show();
    return page;
}

// Waits until the opened page is on screen and makes it the window with the keyboard, as
// for typing into its fields; false when it never shows.
inline bool shown_and_active(QWidget* page) {
    if (!QTest::qWaitForWindowExposed(page)) return false;
    QApplication::setActiveWindow(page);
    return true;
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
