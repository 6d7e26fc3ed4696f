#pragma once

#include <QString>

inline constexpr const char GOLD_COLOR[] = "#D4AF37";
inline constexpr const char GOLD_HOVER[] = "#B8860B";
inline constexpr const char DARK_TEXT[] = "#333333";
inline constexpr const char LIGHT_BG[] = "#FAFAF5";
inline constexpr const char SIDEBAR_BG[] = "#F5F5F5";
inline constexpr const char BORDER_COLOR[] = "#E0E0E0";

// The application-wide style sheet, set once on the application object at start.
extern const QString WHITE_GOLD_THEME;
