// The one list of the windows that language files translate. A window joins
// with one entry here and its keys in every shipped language file; the
// translation at every showing, the completeness check and the fit check all
// go by this list.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TfrmMain;

struct TTranslatedWindow {
  // The window's object name, the component name of its keys
  // ("Application.<name>.").
  QString name;
  // Makes the window as its command would, on the main window with an open
  // project; empty for the main window itself.
  std::function<std::unique_ptr<QWidget>(TfrmMain& main)> create;
  // Controls (with everything inside them) whose texts code or data fill in:
  // they have no keys. The window's own name stands for its title; a name
  // ending in "*" stands for every name that starts with the rest; a name
  // starting with "=" means the control alone, not what it holds.
  QStringList fromCode;
};

const std::vector<TTranslatedWindow>& TranslatedWindows();
// The entry of the window named name; null when the window is not translated.
const TTranslatedWindow* FindTranslatedWindow(const QString& name);
inline bool IsTranslatedWindow(const QString& name) { return FindTranslatedWindow(name) != nullptr; }
