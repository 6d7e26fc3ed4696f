#include "domain/window_rules.h"

#include <algorithm>

namespace window_rules {

QString resize_edge_at(const QPoint& pos, const QSize& window_size, bool maximized, int border) {
    if (maximized) return {};
    const int x = pos.x();
    const int y = pos.y();
    const bool left = x < border;
    const bool right = x > window_size.width() - border;
    const bool top = y < border;
    const bool bottom = y > window_size.height() - border;
    if (top && left) return EDGE_TOP_LEFT;
    if (top && right) return EDGE_TOP_RIGHT;
    if (bottom && left) return EDGE_BOTTOM_LEFT;
    if (bottom && right) return EDGE_BOTTOM_RIGHT;
    if (left) return EDGE_LEFT;
    if (right) return EDGE_RIGHT;
    if (top) return EDGE_TOP;
    if (bottom) return EDGE_BOTTOM;
    return {};
}

Qt::CursorShape cursor_for_edge(const QString& edge) {
    if (edge == EDGE_TOP || edge == EDGE_BOTTOM) return Qt::SizeVerCursor;
    if (edge == EDGE_LEFT || edge == EDGE_RIGHT) return Qt::SizeHorCursor;
    if (edge == EDGE_TOP_LEFT || edge == EDGE_BOTTOM_RIGHT) return Qt::SizeFDiagCursor;
    if (edge == EDGE_TOP_RIGHT || edge == EDGE_BOTTOM_LEFT) return Qt::SizeBDiagCursor;
    return Qt::ArrowCursor;
}

QRect resized_geometry(const QRect& start, const QString& edge, const QPoint& delta) {
    QRect r = start;
    // A corner name contains both of its sides.
    if (edge.contains(QLatin1String("left"))) r.setLeft(r.left() + delta.x());
    if (edge.contains(QLatin1String("right"))) r.setRight(r.right() + delta.x());
    if (edge.contains(QLatin1String("top"))) r.setTop(r.top() + delta.y());
    if (edge.contains(QLatin1String("bottom"))) r.setBottom(r.bottom() + delta.y());
    return r;
}

bool is_title_drag_point(const QPoint& pos) {
    return pos.y() < TITLE_DRAG_HEIGHT;
}

QRect initial_geometry(const QRect& available) {
    QRect frame(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    if (available.isEmpty()) return frame;
    frame.setSize(frame.size().boundedTo(available.size()));
    frame.moveCenter(available.center());
    // An odd difference must not push the window a pixel out of the area.
    frame.moveTopLeft(
        QPoint(std::max(frame.left(), available.left()), std::max(frame.top(), available.top())));
    return frame;
}

int sidebar_width_for(int window_width) {
    if (window_width > 1000) return 340;
    if (window_width > 600) return 240;
    return 180;
}

TileFontSizes tile_font_sizes(int tile_height) {
    // Integer arithmetic, so 0.14 x 100 is exactly 14 and never 13.999...
    const int h = std::max(0, tile_height);
    TileFontSizes s;
    s.title = std::clamp(h * 14 / 100, 8, 14);
    s.sell = std::clamp(h * 22 / 100, 11, 24);
    s.buy = std::clamp(h * 11 / 100, 7, 11);
    return s;
}

QString tile_title(const QString& key, const QString& name) {
    return name.trimmed().isEmpty() ? key : name;
}

const QStringList& rate_display_order() {
    static const QStringList order = {
        QStringLiteral("HAS"),         QStringLiteral("ONS"),         QStringLiteral("22_AYAR"),
        QStringLiteral("CEYREK_YENI"), QStringLiteral("CEYREK_ESKI"), QStringLiteral("YARIM_YENI"),
        QStringLiteral("YARIM_ESKI"),  QStringLiteral("TAM_YENI"),    QStringLiteral("TAM_ESKI"),
        QStringLiteral("GREMSE_YENI"), QStringLiteral("GREMSE_ESKI"), QStringLiteral("14_AYAR"),
    };
    return order;
}

bool role_has_admin_pages(const QString& role) {
    return role == QLatin1String("admin");
}

} // namespace window_rules
