/*
 * Gives the named theme icon when the desktop theme has one, and otherwise the style's standard
 * pixmap.
 */
#include "app/common/icons.h"

#include <QApplication>

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
  const QString themeName = QString::fromLatin1(name);
  if (QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
  return QApplication::style()->standardIcon(fallback);
}
