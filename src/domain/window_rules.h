#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <Qt>

// Rules of the frameless main window and its rate board, kept free of widgets.
namespace window_rules {

inline constexpr int RESIZE_BORDER = 8;
// A press this far below the window's top (or closer) moves the window; the bar is 50 px.
inline constexpr int TITLE_DRAG_HEIGHT = 45;

// A resize grip is a set of window sides: one side for an edge band, two for a corner, none
// where the pointer is not on the border.

// The sides under a point in window coordinates; none for a maximised window.
Qt::Edges resize_edge_at(const QPoint& pos, const QSize& window_size, bool maximized,
                         int border = RESIZE_BORDER);

// The cursor shown over a grip (the arrow for none).
Qt::CursorShape cursor_for_edge(Qt::Edges edge);

// The geometry a resize drag asks for: the start geometry with the grip's sides moved by the
// pointer's displacement.
QRect resized_geometry(const QRect& start, Qt::Edges edge, const QPoint& delta);

// Whether a press at this height (window coordinates) may start a move of the window.
bool is_title_drag_point(const QPoint& pos);

// The window is made for 1366 × 768; on a smaller available screen area it opens at that
// area's size instead of running off the screen. Centred in the area either way.
inline constexpr int WINDOW_WIDTH = 1366;
inline constexpr int WINDOW_HEIGHT = 768;
QRect initial_geometry(const QRect& available);

// The sidebar's fixed width for a window width.
int sidebar_width_for(int window_width);

// Point sizes of a rate tile's three labels for the tile's height.
struct TileFontSizes {
    int title = 0;
    int sell = 0;
    int buy = 0;
    bool operator==(const TileFontSizes&) const = default;
};
TileFontSizes tile_font_sizes(int tile_height);

// A rate tile's title: the entry's name, or the rate key when the entry has none.
QString tile_title(const QString& key, const QString& name);

// The rate board's tiles, in display order (USD and EUR have none).
const QStringList& rate_display_order();

// Roles: only "admin" reaches the pages beyond the counter; an absent role is "staff".
bool role_has_admin_pages(const QString& role);

} // namespace window_rules
