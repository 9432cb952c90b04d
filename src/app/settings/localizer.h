// Applies the texts of a language file to the windows. A key rest such as
// "butRefresh.Caption" names a control of the window by its object name and
// a property of it; Qt's object names and properties play the part of the
// component names and published properties that the language files address.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include "core/settings/localization.h"
#include "core/settings/text_tables.h"

class QWidget;

// The property names that the language files use and what they mean here:
//   Caption   the text of a label, button, check box, menu entry or action,
//             the title of a group box or menu, the tab text of a tab's page,
//             the title of a window;
//   Hint      the tool tip;
//   TextHint  the grey text of an empty field;
//   Items.String<N>  item N (from 0) of a combo box or list.
// Any other text property of the object is found by its Qt name, case
// ignored ("objectName" never).
namespace l10n {
inline constexpr const char* kCaption = "Caption";
inline constexpr const char* kHint = "Hint";
inline constexpr const char* kTextHint = "TextHint";
}  // namespace l10n

// Applies the key rest to object; false when nothing took the text (an
// unknown control or property, an index out of range, a "Name" key).
bool ApplyKeyRest(QObject* object, const QString& rest, const QString& text);

// The object a key rest's control path leads to ("a.b.Caption" → the child
// "b" of the child "a"); null when a name is not found.
QObject* ResolveControl(QObject* window, const QStringList& path);

// Localizes window: the tables reset to English, the window's keys applied,
// the tables translated.
void LocalizeWindow(const trelvo::TdsLocalization& localization, trelvo::TextTables& tables, QWidget* window);

// One translatable text of a window as it stands: the key rest that
// addresses it and the text. An object that no key can address has an empty
// key (its text cannot be translated).
struct TWindowText {
  QString key;
  QString text;
  QObject* object = nullptr;
};

// The translatable texts of window, in creation order: the window's title,
// every named control's caption, tool tip, grey text and combo items, except
// the objects named in skip (texts that code or data fill in) and Qt's own
// inner controls. Unnamed labels, buttons, group boxes and actions with a
// text come with an empty key.
QList<TWindowText> TranslatableTexts(QWidget* window, const QStringList& skip);

// Translates every registered window when it is shown. One lives beside
// the main window, installed on the application.
class TWindowTranslator : public QObject {
  Q_OBJECT

 public:
  TWindowTranslator(const trelvo::TdsLocalization& localization, trelvo::TextTables& tables, QObject* parent = nullptr);
  ~TWindowTranslator() override;

  // Localizes window. A window that stays open across language switches (the
  // main window) first gets back the English texts it had when it was first
  // translated, so that a key the new language lacks, or a language file
  // that could not be read, leaves English and never the previous language.
  void Localize(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const trelvo::TdsLocalization& localization_;
  trelvo::TextTables& tables_;
  QHash<QWidget*, QList<QPair<QString, QString>>> english_;
};
