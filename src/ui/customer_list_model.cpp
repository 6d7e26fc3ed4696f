/*
 * Holds the loaded customers behind three flags and paints them. A load runs from set_loading() to
 * set_customers(), both full model resets. Scrolling runs through canFetchMore() and fetchMore(),
 * which emits more_wanted(), and the owner answers with append_customers() or fetch_failed().
 * Until one of these or a reset clears fetching_, no further page is asked for. The delegate takes
 * its text and debt or credit colour from the model's roles.
 */
#include "ui/customer_list_model.h"

#include "domain/customer_balances.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QPainter>

namespace {

constexpr int PADDING = 12;
constexpr int BAR_WIDTH = 4;
const QColor SELECTED_BACKGROUND(0xf0, 0xf0, 0xf0);
const QColor RULE(0xee, 0xee, 0xee);
const QColor GOLD(0xD4, 0xAF, 0x37);

} // namespace

CustomerListModel::CustomerListModel(QObject* parent) : QAbstractListModel(parent) {}

// The reset makes attached views drop their current entry, so an owner that wants it back must set
// it again once the rows are in.
void CustomerListModel::set_loading() {
    beginResetModel();
    customers_.clear();
    loading_ = true;
    more_ = false;
    fetching_ = false;
    endResetModel();
}

void CustomerListModel::set_customers(QVector<Customer> customers, bool more) {
    beginResetModel();
    customers_ = std::move(customers);
    loading_ = false;
    more_ = more;
    fetching_ = false;
    endResetModel();
}

void CustomerListModel::append_customers(const QVector<Customer>& customers, bool more) {
    fetching_ = false;
    more_ = more;
    // An empty page has no valid row range to announce; the flags above are already up to date.
    if (customers.isEmpty()) return;
    const int first = int(customers_.size());
    // The last row is inclusive: 100 rows held and 50 new ones announce rows 100 to 149.
    beginInsertRows({}, first, first + int(customers.size()) - 1);
    customers_ += customers;
    endInsertRows();
}

void CustomerListModel::fetch_failed() {
    // more_ stays true, which is what lets canFetchMore() agree again.
    fetching_ = false;
}

int CustomerListModel::row_of(qint64 id) const {
    if (loading_) return -1;
    for (qsizetype r = 0; r < customers_.size(); ++r)
        if (customers_[r].id == id) return int(r);
    return -1;
}

bool CustomerListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !loading_ && more_ && !fetching_;
}

void CustomerListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    // Set before the signal, since a receiver may call fetch_failed() during the emit and its
    // reset of the flag must be the last word.
    fetching_ = true;
    emit more_wanted();
}

void CustomerListModel::clear() {
    set_customers({});
}

int CustomerListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // The placeholder counts as a row while customers_ is empty, so code that indexes customers_
    // by row must check loading_ first.
    return loading_ ? 1 : int(customers_.size());
}

QVariant CustomerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (loading_) {
        if (role == Qt::DisplayRole || role == NAME_ROLE) return QStringLiteral("Yükleniyor...");
        return {};
    }
    const Customer& c = customers_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        // The newline is what the delegate splits on to get its two lines.
        return c.full_name + QLatin1Char('\n') + data(index, BALANCE_TEXT_ROLE).toString();
    case NAME_ROLE:
        return c.full_name;
    case BALANCE_TEXT_ROLE:
        return QStringLiteral("Bakiye: ") + customer_balances::list_balance(c.current_balance).text;
    case ID_ROLE:
        return c.id;
    case Qt::ForegroundRole: {
        const QString color = customer_balances::list_balance(c.current_balance).color;
        // Without a colour of its own the entry falls back to the palette's text colour in
        // paint().
        if (color.isEmpty()) return {};
        return QBrush(QColor(color));
    }
    default:
        return {};
    }
}

Qt::ItemFlags CustomerListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || loading_) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void CustomerListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    const QRect r = option.rect;
    if (selected) {
        painter->fillRect(r, SELECTED_BACKGROUND);
        painter->fillRect(QRect(r.left(), r.top(), BAR_WIDTH, r.height()), GOLD);
    }
    painter->setPen(RULE);
    painter->drawLine(r.bottomLeft(), r.bottomRight());

    QColor text_color = option.palette.color(QPalette::Text);
    if (const QVariant fg = index.data(Qt::ForegroundRole); fg.canConvert<QBrush>())
        text_color = fg.value<QBrush>().color();
    // Later rules win: the balance colour gives way to black on a selected entry, and both give
    // way to the disabled colour.
    if (selected) text_color = Qt::black;
    if (!(option.state & QStyle::State_Enabled))
        text_color = option.palette.color(QPalette::Disabled, QPalette::Text);
    painter->setPen(text_color);
    painter->setFont(option.font);
    const QRect text_rect = r.adjusted(PADDING, PADDING, -PADDING, -PADDING);
    // A name wider than the panel is cut with an ellipsis rather than widening the list.
    const QFontMetrics fm(option.font);
    QStringList lines = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\n'));
    // Each line is cut by itself, so a long name leaves the balance readable. An entry 300 pixels
    // wide leaves 276 for text.
    for (QString& line : lines)
        line = fm.elidedText(line, Qt::ElideRight, text_rect.width());
    painter->drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter, lines.join(QLatin1Char('\n')));
    painter->restore();
}

QSize CustomerListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Every entry has two lines, so all entries are equally high and the view may lay out
    // a hundred thousand of them without asking each one. No width of its own: the view
    // stretches each entry across its viewport, which shrinks when the vertical scroll bar
    // appears; a width here would then push out a horizontal scroll bar.
    const QFontMetrics fm(option.font);
    // With a line spacing of 16 an entry is 2 * 16 + 2 * 12 = 56 pixels high.
    return {1, 2 * fm.lineSpacing() + 2 * PADDING};
}
