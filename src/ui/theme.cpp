#include "ui/theme.h"

// Rules in the order the look was designed; a widget's own sheet overrides what it sets.
// The arrow rules at the end give combo boxes and spin boxes gold arrows (images compiled
// into the program); without them the default style draws empty dark boxes under this sheet.
const QString WHITE_GOLD_THEME = QStringLiteral(R"(
QMainWindow {
    background-color: #FAFAF5;
    color: #333333;
}
QWidget {
    background-color: #FAFAF5;
    color: #333333;
    font-family: "Segoe UI", "Helvetica Neue", sans-serif;
    font-size: 14px;
}
QScrollArea, QScrollArea > QWidget > QWidget {
    background-color: #F5F5F5 !important;
    border: none;
}
QFrame#SidebarFrame {
    background-color: #F5F5F5;
    border-right: 2px solid #D4AF37;
}
*[class="Card"] {
    background-color: #FFFFFF;
    border: 1px solid #E0E0E0;
    border-radius: 10px;
}
QFrame#TopBar {
    background-color: #FFFFFF;
    border-bottom: 2px solid #D4AF37;
}
QLabel {
    color: #333333;
}
QLabel#HeaderLabel {
    font-size: 26px;
    font-weight: bold;
    color: #D4AF37;
    font-family: "Times New Roman", serif;
}
QLabel#SubHeader {
    font-size: 16px;
    font-weight: 600;
    color: #555555;
    border-bottom: 1px solid #D4AF37;
    padding-bottom: 5px;
}
QLabel#RateLabel {
    font-size: 14px;
    font-weight: normal;
    color: #333333;
}
QLabel#RateValue {
    font-size: 15px;
    font-weight: bold;
    color: #D4AF37;
}
QLineEdit, QComboBox, QDoubleSpinBox {
    background-color: #FFFFFF;
    border: 1px solid #CCCCCC;
    border-radius: 5px;
    padding: 8px;
    color: #333333;
    selection-background-color: #D4AF37;
}
QLineEdit:focus, QComboBox:focus {
    border: 1px solid #D4AF37;
}
QPushButton {
    background-color: #F0F0F0;
    color: #333333;
    border: 1px solid #CCCCCC;
    border-radius: 5px;
    padding: 10px 20px;
    font-weight: bold;
}
QPushButton:hover {
    background-color: #E6E6E6;
    border-color: #D4AF37;
}
QPushButton#ActionBtn {
    background-color: #D4AF37;
    color: #FFFFFF;
    border: none;
}
QPushButton#ActionBtn:hover {
    background-color: #B8860B;
}
QTableView {
    background-color: #FFFFFF;
    border: 1px solid #E0E0E0;
    gridline-color: #F0F0F0;
    alternate-background-color: #FAFAF5;
}
QHeaderView::section {
    background-color: #F9F9F9;
    color: #D4AF37;
    padding: 8px;
    border: none;
    border-bottom: 2px solid #D4AF37;
    font-weight: bold;
    font-family: "Segoe UI", sans-serif;
}
QComboBox::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: center right;
    width: 22px;
    border: none;
    background: transparent;
}
QComboBox::down-arrow {
    image: url(:/velmora/arrow_down.png);
    width: 12px;
    height: 8px;
}
QComboBox::down-arrow:disabled {
    image: url(:/velmora/arrow_down_disabled.png);
}
QSpinBox, QDateEdit, QTimeEdit, QDateTimeEdit {
    background-color: #FFFFFF;
    border: 1px solid #CCCCCC;
    border-radius: 5px;
    padding: 4px;
    color: #333333;
}
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button {
    subcontrol-origin: border;
    width: 20px;
    border: none;
    background: transparent;
}
QAbstractSpinBox::up-button {
    subcontrol-position: top right;
}
QAbstractSpinBox::down-button {
    subcontrol-position: bottom right;
}
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover {
    background-color: #FAFAF5;
}
QAbstractSpinBox::up-arrow {
    image: url(:/velmora/arrow_up.png);
    width: 10px;
    height: 7px;
}
QAbstractSpinBox::down-arrow {
    image: url(:/velmora/arrow_down.png);
    width: 10px;
    height: 7px;
}
QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::up-arrow:off {
    image: url(:/velmora/arrow_up_disabled.png);
}
QAbstractSpinBox::down-arrow:disabled, QAbstractSpinBox::down-arrow:off {
    image: url(:/velmora/arrow_down_disabled.png);
}
)");
