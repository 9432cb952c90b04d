#include "app/settings/localizer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

#include "app/common/qtstrings.h"
#include "app/settings/translatedwindows.h"

namespace {

// The tab widget whose page widget is, and the page's index; -1 when widget
// is no tab page.
int TabIndex(QWidget* widget, QTabWidget** tabs) {
  auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget());
  *tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
  return *tabs ? (*tabs)->indexOf(widget) : -1;
}

// "String<N>" → N; -1 when the part is not of that form.
int StringIndex(const QString& part) {
  if (!part.startsWith(QLatin1String("String"), Qt::CaseInsensitive)) return -1;
  bool ok = false;
  const int index = part.mid(6).toInt(&ok);
  return ok && index >= 0 ? index : -1;
}

bool SetCaption(QObject* object, const QString& text) {
  // A menu is a window of its own (a pop-up); its caption is its title.
  if (auto* menu = qobject_cast<QMenu*>(object)) {
    menu->setTitle(text);
    return true;
  }
  if (auto* widget = qobject_cast<QWidget*>(object)) {
    QTabWidget* tabs = nullptr;
    const int tab = TabIndex(widget, &tabs);
    if (tab >= 0) {
      tabs->setTabText(tab, text);
      return true;
    }
    if (widget->isWindow()) {
      widget->setWindowTitle(text);
      return true;
    }
  }
  if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(object)) {
    label->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
    group->setTitle(text);
  } else if (auto* action = qobject_cast<QAction*>(object)) {
    action->setText(text);
  } else {
    return false;
  }
  return true;
}

bool SetHint(QObject* object, const QString& text) {
  if (auto* widget = qobject_cast<QWidget*>(object)) {
    widget->setToolTip(text);
  } else if (auto* action = qobject_cast<QAction*>(object)) {
    action->setToolTip(text);
  } else {
    return false;
  }
  return true;
}

// Step 3 for other names: a text property of the object with that name.
bool SetTextProperty(QObject* object, const QString& name, const QString& text) {
  if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 ||
      name.compare(QLatin1String("objectName"), Qt::CaseInsensitive) == 0)
    return false;
  const QMetaObject* meta = object->metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    if (QString::fromLatin1(property.name()).compare(name, Qt::CaseInsensitive) != 0) continue;
    if (property.metaType().id() != QMetaType::QString || !property.isWritable()) return false;
    return property.write(object, text);
  }
  return false;
}

bool SetProperty(QObject* object, const QString& name, const QString& text) {
  if (name.compare(QLatin1String(l10n::kCaption), Qt::CaseInsensitive) == 0) return SetCaption(object, text);
  if (name.compare(QLatin1String(l10n::kHint), Qt::CaseInsensitive) == 0) return SetHint(object, text);
  if (name.compare(QLatin1String(l10n::kTextHint), Qt::CaseInsensitive) == 0) {
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (edit) edit->setPlaceholderText(text);
    return edit != nullptr;
  }
  return SetTextProperty(object, name, text);
}

// The named child of owner (anywhere below it), as the window owns every
// component of its form. Component names ignore case, as the keys do.
QObject* NamedChild(QObject* owner, const QString& name) {
  if (name.isEmpty()) return nullptr;
  if (QObject* exact = owner->findChild<QObject*>(name, Qt::FindChildrenRecursively)) return exact;
  for (QObject* child : owner->findChildren<QObject*>())
    if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
  return nullptr;
}

}  // namespace

bool ApplyKeyRest(QObject* object, const QString& rest, const QString& text) {
  if (!object || rest.isEmpty()) return false;
  const QStringList parts = rest.split(u'.');
  const QString& first = parts.first();
  // 1. and 2. A list's item by index; the selection stays where it was.
  if (parts.size() == 2 && first.compare(QLatin1String("Items"), Qt::CaseInsensitive) == 0) {
    const int index = StringIndex(parts[1]);
    if (auto* combo = qobject_cast<QComboBox*>(object)) {
      if (index < 0 || index >= combo->count()) return false;
      combo->setItemText(index, text);
      return true;
    }
    if (auto* list = qobject_cast<QListWidget*>(object)) {
      if (index < 0 || index >= list->count()) return false;
      list->item(index)->setText(text);
      return true;
    }
    return false;
  }
  // 3. A property of the object itself.
  if (parts.size() == 1) return SetProperty(object, first, text);
  // 4. A component the object owns.
  QObject* child = NamedChild(object, first);
  if (!child) return false;
  return ApplyKeyRest(child, rest.section(u'.', 1), text);
}

QObject* ResolveControl(QObject* window, const QStringList& path) {
  QObject* object = window;
  for (const QString& name : path) {
    object = NamedChild(object, name);
    if (!object) return nullptr;
  }
  return object;
}

void LocalizeWindow(const trelvo::TdsLocalization& localization, trelvo::TextTables& tables, QWidget* window) {
  // 1. The tables start in English (3. translates them again), so that no
  //    stale language survives in them.
  tables.ResetToEnglish();
  // 2. The window's own keys, in file order.
  for (const trelvo::TLocalizedText& pair : localization.WindowKeys(StdStr(window->objectName())))
    ApplyKeyRest(window, QStr(pair.Key), QStr(pair.Text));
  // Longer texts need room: a window laid out by its layout grows to the
  // layout's new minimum.
  if (QLayout* layout = window->layout()) layout->activate();
  // 3.
  localization.TranslateTables(tables);
}

// ---------------------------------------------------------------------------
// The texts of a window

namespace {

bool IsQtInner(const QObject* object) { return object->objectName().startsWith(QLatin1String("qt_")); }

// A control of Qt's composite widgets (the line edit of a combo box, the
// buttons of a tab bar or a font chooser) belongs to its widget, not to the
// window's form; so does a control of another window (a dialog the window
// has open). Menus are windows of their own but part of the form.
bool OutsideTheForm(const QObject* object, const QObject* window) {
  for (const QObject* o = object; o && o != window; o = o->parent()) {
    if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow() && !qobject_cast<const QMenu*>(o)) return true;
    if (o == object) continue;
    const QByteArray className = o->metaObject()->className();
    if (className == "QFontDialog" || className == "QColorDialog" || className == "QFileDialog" ||
        className == "QTabBar" || className == "QComboBox" || className == "QWebEngineView" ||
        className == "QDialogButtonBox" || className == "QCalendarWidget" || className == "QSpinBox" ||
        className == "QAbstractSpinBox")
      return true;
  }
  return false;
}

// skip names controls by object name, each with what it holds; a name ending
// in "*" stands for every name that starts with the rest; a name starting
// with "=" skips that control alone, not what it holds.
bool IsSkipped(const QObject* object, const QObject* window, const QStringList& skip) {
  for (const QObject* o = object; o && o != window; o = o->parent()) {
    const QString& name = o->objectName();
    if (name.isEmpty()) continue;
    for (const QString& pattern : skip) {
      if (pattern.startsWith(u'=')) {
        if (o == object && name == QStringView(pattern).mid(1)) return true;
      } else if (pattern.endsWith(u'*') ? name.startsWith(QStringView(pattern).chopped(1)) : name == pattern) {
        return true;
      }
    }
  }
  return false;
}

// The shortest key path that leads to object: its name alone when that is
// unambiguous in the window, else its named ancestors in front.
QStringList KeyPath(QObject* window, QObject* object) {
  QStringList ancestors;
  for (QObject* o = object->parent(); o && o != window; o = o->parent())
    if (!o->objectName().isEmpty() && !IsQtInner(o)) ancestors.prepend(o->objectName());
  QStringList path{object->objectName()};
  if (ResolveControl(window, path) == object) return path;
  for (auto it = ancestors.crbegin(); it != ancestors.crend(); ++it) {
    path.prepend(*it);
    if (ResolveControl(window, path) == object) return path;
  }
  return {};
}

QString CaptionOf(QObject* object, const QObject* window) {
  if (auto* widget = qobject_cast<QWidget*>(object)) {
    QTabWidget* tabs = nullptr;
    const int tab = TabIndex(widget, &tabs);
    if (tab >= 0) return tabs->tabText(tab);
    if (widget == window) return widget->windowTitle();
  }
  if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    // A tool button that shows an action has the action's text.
    if (auto* tool = qobject_cast<QToolButton*>(object); tool && tool->defaultAction()) return {};
    return button->text();
  }
  if (auto* label = qobject_cast<QLabel*>(object)) return label->pixmap().isNull() ? label->text() : QString();
  if (auto* group = qobject_cast<QGroupBox*>(object)) return group->title();
  if (auto* menu = qobject_cast<QMenu*>(object)) return menu->title();
  if (auto* action = qobject_cast<QAction*>(object)) {
    // A menu's own action carries the menu's title; separators have no text.
    if (action->isSeparator() || action->menu()) return {};
    return action->text();
  }
  return {};
}

QString HintOf(QObject* object) {
  if (auto* action = qobject_cast<QAction*>(object)) {
    // An action's tool tip defaults to its text without "&"; only one of its
    // own counts.
    QString plain = action->text();
    plain.remove(u'&');
    if (plain.endsWith(QLatin1String("..."))) plain.chop(3);
    return action->toolTip() == plain || action->toolTip() == action->text() ? QString() : action->toolTip();
  }
  if (auto* widget = qobject_cast<QWidget*>(object)) return widget->toolTip();
  return {};
}

}  // namespace

QList<TWindowText> TranslatableTexts(QWidget* window, const QStringList& skip) {
  QList<TWindowText> texts;
  auto add = [&](const QStringList& path, const QString& property, const QString& text, QObject* object) {
    // A sign ("x", "+", "...") reads the same in every language.
    if (text.trimmed().size() < 2 || std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
      return;
    texts.append({path.isEmpty() ? QString() : (path + QStringList{property}).join(u'.'), text, object});
  };
  if (!skip.contains(window->objectName())) add({}, QString::fromLatin1(l10n::kCaption), window->windowTitle(), window);
  // The window's own title has the key "Caption" alone.
  if (!texts.isEmpty()) texts.last().key = QString::fromLatin1(l10n::kCaption);

  for (QObject* object : window->findChildren<QObject*>()) {
    if (IsQtInner(object) || OutsideTheForm(object, window) || IsSkipped(object, window, skip)) continue;
    const QString caption = CaptionOf(object, window);
    const QString hint = HintOf(object);
    auto* edit = qobject_cast<QLineEdit*>(object);
    const QString textHint = edit ? edit->placeholderText() : QString();
    auto* combo = qobject_cast<QComboBox*>(object);
    if (caption.isEmpty() && hint.isEmpty() && textHint.isEmpty() && !(combo && combo->count() > 0)) continue;
    // An unnamed control with text cannot be addressed: an empty key says so.
    const QStringList path = object->objectName().isEmpty() ? QStringList() : KeyPath(window, object);
    add(path, QString::fromLatin1(l10n::kCaption), caption, object);
    add(path, QString::fromLatin1(l10n::kHint), hint, object);
    add(path, QString::fromLatin1(l10n::kTextHint), textHint, object);
    if (combo)
      for (int i = 0; i < combo->count(); ++i)
        add(path, QStringLiteral("Items.String%1").arg(i), combo->itemText(i), object);
  }
  return texts;
}

// ---------------------------------------------------------------------------
// Translation at every showing

TWindowTranslator::TWindowTranslator(const trelvo::TdsLocalization& localization, trelvo::TextTables& tables,
                                     QObject* parent)
    : QObject(parent), localization_(localization), tables_(tables) {
  qApp->installEventFilter(this);
}

TWindowTranslator::~TWindowTranslator() { qApp->removeEventFilter(this); }

void TWindowTranslator::Localize(QWidget* window) {
  const TTranslatedWindow* entry = FindTranslatedWindow(window->objectName());
  if (!entry) return;
  auto known = english_.find(window);
  if (known == english_.end()) {
    QList<QPair<QString, QString>> texts;
    for (const TWindowText& text : TranslatableTexts(window, entry->fromCode))
      if (!text.key.isEmpty()) texts.append({text.key, text.text});
    known = english_.insert(window, texts);
    connect(window, &QObject::destroyed, this, [this, window] { english_.remove(window); });
  } else {
    for (const auto& [key, text] : *known) ApplyKeyRest(window, key, text);
  }
  LocalizeWindow(localization_, tables_, window);
}

bool TWindowTranslator::eventFilter(QObject* watched, QEvent* event) {
  // Polish comes before the window is laid out and sized for its first
  // showing, and before its controls size themselves to their texts (a combo
  // box measures its items once); Show comes at every showing.
  if ((event->type() == QEvent::Polish || event->type() == QEvent::Show) && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow()) Localize(widget);
  }
  return QObject::eventFilter(watched, event);
}
