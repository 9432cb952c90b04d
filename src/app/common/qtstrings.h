// Conversions between the core's UTF-8 std::string / std::filesystem::path and
// Qt's QString, and captions made from such texts. Paths on Linux are byte
// strings, used here as UTF-8.
#pragma once

#include <filesystem>
#include <string>

#include <QString>

inline QString QStr(const std::string& text) { return QString::fromStdString(text); }

inline std::string StdStr(const QString& text) { return text.toStdString(); }

inline QString QPathStr(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

inline std::filesystem::path PathFromQ(const QString& path) { return std::filesystem::path(path.toStdString()); }

// text (a path, a file name, a name from a file) as the caption of a menu
// entry, button or label that shows it literally: every "&" doubled, so that
// Qt reads none of them as a mnemonic marker.
inline QString EscapeMnemonics(const QString& text) {
  QString caption = text;
  return caption.replace(u'&', QStringLiteral("&&"));
}
