#pragma once

#include <QDialog>
#include <QSize>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame shared by the customer and transaction dialogs: a frameless, transparent
// window holding a white card with a soft shadow, the logo (or "VELMORA") and the title at
// the top, and "İptal" and "Kaydet" at the bottom. Subclasses add their fields between.
class CardDialog : public QDialog {
    Q_OBJECT
public:
    QPushButton* cancel_button() const { return btn_cancel_; }
    QPushButton* save_button() const { return btn_save_; }
    QLabel* title_label() const { return title_label_; }
    QLabel* logo_label() const { return logo_label_; }

    // The style of an input field: #ccc border, or red while it holds an invalid value.
    static QString input_style(const QString& widget, bool invalid, const QString& extra = {});

protected:
    CardDialog(QWidget* parent, const QString& title, QSize window, int title_px);

    QVBoxLayout* fields() const { return fields_; }
    void add_caption(const QString& text);
    // Closes the fields with a stretch and the two buttons; "Kaydet" in the given colours.
    void add_buttons(const QString& save_color, const QString& save_hover);

    virtual void on_save() = 0;

private:
    QVBoxLayout* fields_ = nullptr;
    QLabel* title_label_ = nullptr;
    QLabel* logo_label_ = nullptr;
    QPushButton* btn_cancel_ = nullptr;
    QPushButton* btn_save_ = nullptr;
};
