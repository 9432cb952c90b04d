/*
 * Turns the text tables' pipe-separated filters into Qt's filter syntax and runs file dialogs. A
 * test hook, when one is installed, answers in place of the dialog. The hook lives in a
 * function-local static, so it exists before the first call. Both Exec functions ask it first, and
 * the several-files variant splits its answer at newlines.
 */
#include "app/common/filedialogs.h"

#include <utility>

#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>

namespace {

FileDialogHook& Hook() {
  static FileDialogHook hook;
  return hook;
}

}  // namespace

QString QtFileFilter(std::string_view filter) {
  const QStringList parts = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())).split(u'|');
  QStringList entries;
  // Parts are read as description and pattern pairs, and a last part left without a partner is
  // dropped: "A|*.x|B" gives only "A (*.x)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    // "Trelvo Projects (*.zqp)" -> "Trelvo Projects"; the patterns follow anew.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    description.remove(trailingPatterns);
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
      const QString trimmed = pattern.trimmed();
      if (trimmed.isEmpty()) continue;
      patterns.append(trimmed == QStringLiteral("*.*") ? QStringLiteral("*") : trimmed);
    }
    // A pair whose patterns are all blank yields no entry at all.
    if (patterns.isEmpty()) continue;
    entries.append(description + QStringLiteral(" (") + patterns.join(u' ') + u')');
  }
  return entries.join(QStringLiteral(";;"));
}

QString ExecFileDialog(QFileDialog& dialog) {
  if (Hook()) return Hook()(dialog);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

QStringList ExecFileDialogFiles(QFileDialog& dialog) {
  if (Hook()) return Hook()(dialog).split(u'\n', Qt::SkipEmptyParts);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

FileDialogHook SetFileDialogHook(FileDialogHook hook) { return std::exchange(Hook(), std::move(hook)); }
