#pragma once

// Sizes the counter page picks from its own size when it is resized.
namespace counter_layout {

inline constexpr int COMPACT_BELOW_HEIGHT = 600;

struct Spacing {
    int spacing;
    int margin;
};

// Spacing and margins of the page layout for a page of this height.
Spacing page_spacing(int page_height);

// Heights of the page's parts for a page of this height. Below COMPACT_BELOW_HEIGHT the parts
// shrink so that the whole page fits PAGE_MINIMUM_HEIGHT.
struct PartSizes {
    int mode_button_height;
    int card_margin;    // barcode card
    int coin_min;       // coin buttons, both ways
    int keypad_min;     // keypad buttons, both ways
    int keypad_spacing; // keypad grid
    int cart_min_height;
    int manual_min_height;
    // The cart's line height and header padding; 0 leaves them to the theme. Compact lines
    // let four of them show on a 1024 x 600 screen.
    int cart_row_height = 0;
    int cart_header_padding = 0;
    bool operator==(const PartSizes&) const = default;
};
PartSizes part_sizes(int page_height);

// The smallest page the compact parts fit into; what the page asks of the window.
inline constexpr int PAGE_MINIMUM_WIDTH = 600;
inline constexpr int PAGE_MINIMUM_HEIGHT = 440;
// (The mode buttons carry a small padding of their own, so their text fits the compact
// height; the theme's padding would not.)
// Point sizes of the keypad and coin type for buttons of this height.
int keypad_font_points(int button_height);
int coin_font_points(int button_height);

} // namespace counter_layout
