// Icons of the desktop's icon theme, with the widget style's own icons where the
// theme has none.
#pragma once

#include <QIcon>
#include <QStyle>

// The freedesktop icon named name, or the style's standard icon fallback.
QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback);
