#pragma once

#include "domain/stock_value.h"
#include "models/product.h"
#include "models/rates_record.h"
#include "ui/number_spin_box.h"

#include <QString>
#include <QWidget>
#include <optional>

class Session;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPoint;
class QPushButton;
class QTabWidget;
class QTableView;
class SarrafiyeStockModel;
class ScaleFieldLink;
class ScalePort;
class StockButtonDelegate;
class StockPiecesModel;
class StockValueModel;

// The stock page: the entry of new pieces with a price estimate and a barcode label (first
// tab), and the stock list with the coin counts and the stock's value at the current rates
// (second tab).
class StockWindow : public QWidget {
    Q_OBJECT
public:
    // Label preview file, kept in the program's data folder (preview_path()).
    static constexpr const char* PREVIEW_FILE = "preview_barcode.png";
    static QString preview_path();

    // Works for the shop of its session, read at every query.
    explicit StockWindow(Session& db_session, QWidget* parent = nullptr);
    // The same after naming the session's shop.
    StockWindow(Session& db_session, int current_shop_id, QWidget* parent = nullptr);

    // ---- stock list ----
    void on_tab_changed(int index);
    void refresh_stock_list();
    void load_stock_data();
    void delete_product(const QString& barcode);
    void update_sarrafiye_qty(const QString& name, int current_qty);
    void _add_sarrafiye_row(const QString& name, int qty);
    // A right click on a piece: print its label or delete it.
    void on_stock_context_menu(const QPoint& pos);

    // ---- stock value ----
    // The value figures from the holdings of the last load at the current rates; reads no
    // database, so that every rate tick can call it.
    void update_stock_value();
    // "Rafineriye Gönder" (admins): asks for the has grams and a note and records them.
    void send_to_refinery();
    const stock_value::Holdings& holdings() const { return holdings_; }
    StockValueModel* value_model() const { return value_model_; }
    QTableView* table_value() const { return table_value_; }
    QLabel* lbl_value_has() const { return lbl_value_has_; }
    QLabel* lbl_value_buy() const { return lbl_value_buy_; }
    QLabel* lbl_value_sell() const { return lbl_value_sell_; }
    QLabel* lbl_value_note() const { return lbl_value_note_; }
    QLabel* lbl_scrap() const { return lbl_scrap_; }
    QPushButton* btn_refinery() const { return btn_refinery_; }

    // ---- new stock entry ----
    void init_new_stock_tab();
    void generate_next_barcode();
    void set_current_rates(const RatesRecord& rates);
    void on_calc_fields_changed();
    void calculate_preview();
    void save_product();
    // The program's scale for "⚖ Tartıdan Al" and F8 on the weight; null or unconfigured: none.
    void set_scale(ScalePort* scale);

    // ---- labels ----
    void update_barcode_preview();
    void print_current_barcode();
    // The label of a stored piece, as its own row holds it (not the entry form).
    void print_piece_label(const Product& product);

    const RatesRecord& current_rates() const { return current_rates_; }
    int current_shop_id() const;

    QTabWidget* tabs() const { return tabs_; }
    QTabWidget* stock_sub_tabs() const { return stock_sub_tabs_; }
    QLineEdit* txt_search_std() const { return txt_search_std_; }
    QTableView* table_stock() const { return table_stock_; }
    QTableView* table_sarrafiye() const { return table_sarrafiye_; }
    StockPiecesModel* pieces_model() const { return pieces_model_; }
    SarrafiyeStockModel* sarrafiye_model() const { return sarrafiye_model_; }
    StockButtonDelegate* pieces_delegate() const { return pieces_delegate_; }
    StockButtonDelegate* sarrafiye_delegate() const { return sarrafiye_delegate_; }
    QPushButton* btn_refresh() const { return btn_refresh_; }
    QLabel* lbl_list_error() const { return lbl_list_error_; }
    QMenu* piece_menu() const { return piece_menu_; }

    QLineEdit* txt_barcode() const { return txt_barcode_; }
    QComboBox* cmb_category() const { return cmb_category_; }
    QLineEdit* txt_name() const { return txt_name_; }
    QDoubleSpinBox* spin_weight() const { return spin_weight_; }
    QComboBox* cmb_purity() const { return cmb_purity_; }
    QDoubleSpinBox* spin_labor() const { return spin_labor_; }
    QDoubleSpinBox* spin_stock() const { return spin_stock_; }
    // "Maliyet (TL)": optional; empty stores no cost.
    QLineEdit* txt_cost() const { return txt_cost_; }
    QLabel* lbl_calc_detail() const { return lbl_calc_detail_; }
    QDoubleSpinBox* spin_final_price() const { return spin_final_price_; }
    QLabel* lbl_barcode_preview() const { return lbl_barcode_preview_; }
    QPushButton* btn_save() const { return btn_save_; }
    QPushButton* btn_print() const { return btn_print_; }
    ScaleFieldLink* weight_scale() const { return weight_scale_; }

private:
    QWidget* build_list_tab();
    QWidget* build_pieces_sub_tab();
    QWidget* build_sarrafiye_sub_tab();
    QWidget* build_value_sub_tab();
    QWidget* build_form_frame();
    QWidget* build_preview_frame();
    // The texts both label operations take from the form.
    QString label_name() const;
    QString label_weight() const;
    double selected_purity() const;
    // Renders the label, asks for the printer and prints; every failure ends in the error box.
    void print_label(const QString& code, const QString& name, const QString& weight);

    Session& db_session_;
    // The key of the piece the form will save: drawn with its code, kept through errors, so
    // a second save after an unknown outcome cannot store the piece twice.
    QString entry_key_;
    bool entry_unsettled_ = false; // the last save with entry_key_ ended with an unknown outcome
    RatesRecord current_rates_;

    QTabWidget* tabs_ = nullptr;
    QTabWidget* stock_sub_tabs_ = nullptr;
    QLineEdit* txt_search_std_ = nullptr;
    QTableView* table_stock_ = nullptr;
    QTableView* table_sarrafiye_ = nullptr;
    StockPiecesModel* pieces_model_ = nullptr;
    SarrafiyeStockModel* sarrafiye_model_ = nullptr;
    StockButtonDelegate* pieces_delegate_ = nullptr;
    StockButtonDelegate* sarrafiye_delegate_ = nullptr;
    QPushButton* btn_refresh_ = nullptr;
    QLabel* lbl_list_error_ = nullptr;
    QMenu* piece_menu_ = nullptr;
    std::optional<Product> menu_piece_; // the piece the open menu is for

    stock_value::Holdings holdings_; // of the last good load; each rate tick values them
    StockValueModel* value_model_ = nullptr;
    QTableView* table_value_ = nullptr;
    QLabel* lbl_value_has_ = nullptr;
    QLabel* lbl_value_buy_ = nullptr;
    QLabel* lbl_value_sell_ = nullptr;
    QLabel* lbl_value_note_ = nullptr;
    QLabel* lbl_scrap_ = nullptr;
    QPushButton* btn_refinery_ = nullptr;

    QLineEdit* txt_barcode_ = nullptr;
    QComboBox* cmb_category_ = nullptr;
    QLineEdit* txt_name_ = nullptr;
    NumberSpinBox* spin_weight_ = nullptr;
    ScaleFieldLink* weight_scale_ = nullptr;
    QComboBox* cmb_purity_ = nullptr;
    NumberSpinBox* spin_labor_ = nullptr;
    NumberSpinBox* spin_stock_ = nullptr;
    QLineEdit* txt_cost_ = nullptr;
    QLabel* lbl_calc_detail_ = nullptr;
    NumberSpinBox* spin_final_price_ = nullptr;
    QLabel* lbl_barcode_preview_ = nullptr;
    QPushButton* btn_save_ = nullptr;
    QPushButton* btn_print_ = nullptr;
};
