#include "ui/theme.h"

const QString WHITE_GOLD_THEME;
