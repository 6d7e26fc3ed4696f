/*
 * Holds the arithmetic of the main window: resizing, first placement and sizes that follow the
 * space at hand. While resizing, resize_edge_at() names the edges under the pointer,
 * cursor_for_edge() picks the cursor for them, and resized_geometry() applies the drag to the same
 * edges. The other functions stand alone, and nothing is remembered between calls.
 */
#include "domain/window_rules.h"

#include <algorithm>

namespace window_rules {

Qt::Edges resize_edge_at(const QPoint& pos, const QSize& window_size, bool maximized, int border) {
    Qt::Edges edges;
    if (maximized) return edges;
    // The bands are strict on both sides: x < border and x > width - border.
    edges.setFlag(Qt::LeftEdge, pos.x() < border);
    // For a width of 800 and a border of 6, the left band is x = 0 to 5 and the right one 795 to
    // 799.
    edges.setFlag(Qt::RightEdge, pos.x() > window_size.width() - border);
    edges.setFlag(Qt::TopEdge, pos.y() < border);
    edges.setFlag(Qt::BottomEdge, pos.y() > window_size.height() - border);
    return edges;
}

Qt::CursorShape cursor_for_edge(Qt::Edges edge) {
    const bool vertical = edge & (Qt::TopEdge | Qt::BottomEdge);
    const bool horizontal = edge & (Qt::LeftEdge | Qt::RightEdge);
    if (vertical && horizontal) {
        // Falling means the diagonal from top left to bottom right; the other two corners take the
        // rising cursor.
        const bool falling =
            edge == (Qt::TopEdge | Qt::LeftEdge) || edge == (Qt::BottomEdge | Qt::RightEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (vertical) return Qt::SizeVerCursor;
    if (horizontal) return Qt::SizeHorCursor;
    return Qt::ArrowCursor;
}

QRect resized_geometry(const QRect& start, Qt::Edges edge, const QPoint& delta) {
    // Works from the rectangle at the start of the drag, so delta must be the whole movement since
    // then. Each setter moves one side and leaves the opposite one in place: a left edge dragged
    // by +10 makes the window 10 narrower.
    QRect r = start;
    if (edge & Qt::LeftEdge) r.setLeft(r.left() + delta.x());
    if (edge & Qt::RightEdge) r.setRight(r.right() + delta.x());
    if (edge & Qt::TopEdge) r.setTop(r.top() + delta.y());
    if (edge & Qt::BottomEdge) r.setBottom(r.bottom() + delta.y());
    return r;
}

bool is_title_drag_point(const QPoint& pos) {
    return pos.y() < TITLE_DRAG_HEIGHT;
}

QRect initial_geometry(const QRect& available) {
    QRect frame(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    if (available.isEmpty()) return frame;
    // Shrinking comes before centring, because the top left corner found by centring depends on
    // the size.
    frame.setSize(frame.size().boundedTo(available.size()));
    frame.moveCenter(available.center());
    // An odd difference must not push the window a pixel out of the area.
    frame.moveTopLeft(
        QPoint(std::max(frame.left(), available.left()), std::max(frame.top(), available.top())));
    return frame;
}

int sidebar_width_for(int window_width) {
    // The limits themselves belong to the narrower step: 1000 gives 240 and 600 gives 180.
    if (window_width > 1000) return 340;
    if (window_width > 600) return 240;
    return 180;
}

TileFontSizes tile_font_sizes(int tile_height) {
    // Integer arithmetic, so 0.14 x 100 is exactly 14 and never 13.999...
    const int h = std::max(0, tile_height);
    TileFontSizes s;
    // A tile 80 high gets 11, 17 and 8. The lower bounds keep text readable on tiny tiles; a
    // negative height counts as 0 and gives 8, 11 and 7.
    s.title = std::clamp(h * 14 / 100, 8, 14);
    s.sell = std::clamp(h * 22 / 100, 11, 24);
    s.buy = std::clamp(h * 11 / 100, 7, 11);
    return s;
}

QString tile_title(const QString& key, const QString& name) {
    // Spaces count as no name in the test, but a real name is returned untrimmed.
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
    // The match is exact, so "manager" gets no admin pages.
    return role == QLatin1String("admin");
}

} // namespace window_rules
