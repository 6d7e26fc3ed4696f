/*
 * Picks layout sizes and type sizes from a height alone and keeps no state, so the same height
 * gives the same sizes.
 */
#include "domain/counter_layout.h"

#include <algorithm>

namespace counter_layout {

Spacing page_spacing(int page_height) {
    return page_height < COMPACT_BELOW_HEIGHT ? Spacing{2, 5} : Spacing{10, 10};
}

PartSizes part_sizes(int page_height) {
    if (page_height < COMPACT_BELOW_HEIGHT) return PartSizes{36, 3, 26, 20, 3, 70, 30, 19, 1};
    return PartSizes{60, 5, 40, 30, 5, 150, 40};
}

int keypad_font_points(int button_height) {
    // The cast drops the fraction before the clamp: a height of 50 gives 17, and 26 gives 9,
    // raised to 10.
    return std::clamp(static_cast<int>(button_height * 0.35), 10, 30);
}

int coin_font_points(int button_height) {
    return std::clamp(static_cast<int>(button_height * 0.2), 9, 16);
}

} // namespace counter_layout
