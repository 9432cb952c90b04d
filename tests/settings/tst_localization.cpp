// The program in other languages: the shipped language files cover every
// translated window and table entry, the switch at run time, the stored
// choice, broken language files, and texts that fit their controls.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <string>

#include "app/common/application.h"
#include "app/design/colourpanel.h"
#include "app/design/designpage.h"
#include "app/mainwindow/frmabout.h"
#include "app/mainwindow/frmmain.h"
#include "app/publish/frmdefltftpsettings.h"
#include "app/templates/frmwizard.h"
#include "app/settings/localizer.h"
#include "app/settings/translatedwindows.h"
#include "core/design/site_colours.h"
#include "core/images/image.h"
#include "core/settings/localization.h"
#include "core/settings/text_tables.h"
#include "support/app_test_support.h"

namespace fs = std::filesystem;

namespace {

// Tests copy these shipped language files into the program's languages folder (StageLanguages)
// before they open the window.
const fs::path kShipped = fs::path(TRELVO_SOURCE_DIR) / "assets" / "Languages";
// Generated output goes here, beside the build's app directory rather than into the source tree:
// the English file built from the windows, and screenshots of each window per language.
const fs::path kArtifacts = fs::path(TRELVO_APP_DIR) / ".." / "artifacts" / "l10n";

// The shipped languages: list Id and the name in the file's root.
struct Shipped {
  // Folder name under kShipped, and the suffix of the miLanguage_ menu action for this language.
  const char* id;
  // The name that Current().Id reports once the language's file is loaded.
  const char* name;
};
// The switch test picks entries by index (1, 2, then 0) to go French, German, then English, so the
// order here matters.
constexpr Shipped kLanguages[] = {{"en", "English"}, {"fr", "French"}, {"de", "German"}};

using KeyMap = std::map<std::string, std::string>;  // lower-cased key → text

// Lower-cases ASCII letters only, the way LoadKeys stores keys. Every other byte, UTF-8 included,
// passes through unchanged.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Reads a language file with the program's own loader. A file that fails to load gives an empty
// map, and at() on that map throws. When two keys match after lower-casing, emplace keeps the
// first one.
KeyMap LoadKeys(const fs::path& file) {
  trelvo::TdsLocalization loc;
  KeyMap keys;
  if (!loc.LoadLanguage(file)) return keys;
  for (const trelvo::TLocalizedText& pair : loc.Keys()) keys.emplace(Lower(pair.Key), pair.Text);
  return keys;
}

// Counts non-overlapping "%s" markers, resuming the search two bytes on: "%s%s" gives 2 and "%%s"
// gives 1.
int CountMarkers(const std::string& text) {
  int count = 0;
  for (size_t pos = text.find("%s"); pos != std::string::npos; pos = text.find("%s", pos + 2)) ++count;
  return count;
}

// The table entries that have an English text, with their keys.
std::map<std::string, std::string> TableKeys() {
  // Keys follow the language file's sections. Filters, Messages and Strings (the captions) each
  // use ItemId plus the table id, so message 14 becomes "Messages.ItemId14". Ids with an empty
  // English text get no key.
  std::map<std::string, std::string> keys;
  for (int id = 1; id <= trelvo::TextTables::kFilterCount; ++id)
    if (!trelvo::TextTables::EnglishFilter(id).empty())
      keys["Filters.ItemId" + std::to_string(id)] = trelvo::TextTables::EnglishFilter(id);
  for (int id = 1; id <= trelvo::TextTables::kMessageCount; ++id)
    if (!trelvo::TextTables::EnglishMessage(id).empty())
      keys["Messages.ItemId" + std::to_string(id)] = trelvo::TextTables::EnglishMessage(id);
  for (int id = 1; id <= trelvo::TextTables::kCaptionCount; ++id)
    if (!trelvo::TextTables::EnglishCaption(id).empty())
      keys["Strings.ItemId" + std::to_string(id)] = trelvo::TextTables::EnglishCaption(id);
  return keys;
}

// Writes the keys as a language file: one element per key part, the text in
// a CDATA section, the table entries as numbered items.
void WriteLanguageFile(const fs::path& file, const std::string& language,
                       const std::vector<std::pair<std::string, std::string>>& keys) {
  // Each key is split on dots and walked down from the root. An element already made for a shared
  // prefix is reused, so every key of one window nests under a single element.
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  pugi::xml_node root = doc.append_child("Localization");
  root.append_attribute("Language") = language.c_str();
  for (const auto& [key, text] : keys) {
    pugi::xml_node node = root;
    QStringList parts = QString::fromStdString(key).split(u'.');
    for (int i = 0; i < parts.size(); ++i) {
      const std::string part = parts[i].toStdString();
      pugi::xml_node child;
      // Only the second part may be an ItemId. It becomes an Item element with an Id attribute, so
      // "Messages.ItemId14" writes <Messages><Item Id="14">.
      if (i == 1 && part.rfind("ItemId", 0) == 0) {
        const std::string id = part.substr(6);
        child = node.find_child_by_attribute("Item", "Id", id.c_str());
        if (!child) {
          child = node.append_child("Item");
          child.append_attribute("Id") = id.c_str();
        }
      } else {
        // Every other part becomes an element of the same name, reused when it already exists
        // under the current node.
        child = node.child(part.c_str());
        if (!child) child = node.append_child(part.c_str());
      }
      node = child;
    }
    // The text is written as a CDATA section, the only form the program takes table texts from;
    // the exclusions test shows plain text being ignored.
    node.append_child(pugi::node_cdata).set_value(text.c_str());
  }
  // The artifacts folder may not exist yet. The file is saved with two-space indentation.
  fs::create_directories(file.parent_path());
  doc.save_file(file.c_str(), "  ");
}

// Names a control in a failure report: its objectName, or its class name when it has none.
QString ShortName(const QObject* object) {
  return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : object->objectName();
}

// How wide the control has to be for its text, and how wide it is; nullopt
// for controls whose text is not checked (hidden, word-wrapped, no text).
std::optional<std::pair<int, int>> NeededAndGiven(QWidget* control) {
  // Hidden controls are skipped, so only the tab page on show is measured; textsFit makes each
  // page current in turn.
  if (!control->isVisible()) return std::nullopt;
  if (auto* label = qobject_cast<QLabel*>(control)) {
    // A word-wrapped label grows in height instead of width, and a label showing a pixmap has no
    // text to fit.
    if (label->wordWrap() || label->text().isEmpty() || !label->pixmap().isNull()) return std::nullopt;
    return std::make_pair(label->minimumSizeHint().width(), label->width());
  }
  // This branch must come before the QAbstractButton one, since a push button is also an abstract
  // button and would otherwise be measured by its minimum size hint.
  if (auto* push = qobject_cast<QPushButton*>(control)) {
    // A push button's size hint is its text with icon and margins, but never
    // less than the style's minimum width; below that only the text counts.
    if (push->text().isEmpty()) return std::nullopt;
    constexpr int kStyleMinimum = 80;
    int needed = push->sizeHint().width();
    // A style sheet's button (a link) has no such minimum: its hint counts.
    if (needed <= kStyleMinimum && push->styleSheet().isEmpty()) {
      QString shown = push->text();
      // The accelerator's '&' is not drawn, so it is removed before the text is measured.
      shown.remove(u'&');
      needed = push->fontMetrics().horizontalAdvance(shown) + 8;
    }
    return std::make_pair(needed, push->width());
  }
  // The remaining buttons (check boxes, radio buttons, tool buttons) compare their minimum size
  // hint with their width.
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    if (button->text().isEmpty()) return std::nullopt;
    return std::make_pair(button->minimumSizeHint().width(), button->width());
  }
  // A combo box must fit only its current text. The style grows the text's size by what
  // CT_ComboBox adds around it, such as the frame and the arrow.
  if (auto* combo = qobject_cast<QComboBox*>(control)) {
    if (combo->currentText().isEmpty()) return std::nullopt;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    // The style lays out an editable field differently, so the flag is copied into the option
    // before sizing.
    option.editable = combo->isEditable();
    const QSize text(combo->fontMetrics().horizontalAdvance(combo->currentText()), combo->fontMetrics().height());
    return std::make_pair(combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, combo).width(),
                          combo->width());
  }
  if (auto* group = qobject_cast<QGroupBox*>(control)) {
    if (group->title().isEmpty()) return std::nullopt;
    // The title, with the frame's indent on either side.
    const int title = group->fontMetrics().horizontalAdvance(group->title()) + 2 * group->fontMetrics().height();
    return std::make_pair(title, group->width());
  }
  // Any other widget, such as line edits, tables and plain containers, is not checked.
  return std::nullopt;
}


// The string literal that starts at pos of source (adjacent literals joined),
// with its escapes resolved; pos moves past it. nullopt when no literal starts there.
std::optional<std::string> ReadLiteral(const std::string& source, size_t& pos) {
  // Whitespace between adjacent literals is skipped, so "a" "b" split across lines reads as "ab".
  auto skipSpace = [&](size_t at) {
    while (at < source.size() && std::isspace(static_cast<unsigned char>(source[at]))) ++at;
    return at;
  };
  size_t at = skipSpace(pos);
  // An argument that is not written out, such as tr(kName) or tr(text), starts with no quote and
  // gives nullopt, so it is not checked.
  if (at >= source.size() || source[at] != '"') return std::nullopt;
  std::string text;
  while (at < source.size() && source[at] == '"') {
    for (++at; at < source.size() && source[at] != '"'; ++at) {
      if (source[at] != '\\') {
        text += source[at];
        continue;
      }
      // Only \n and \t become their control characters. Any other escaped character, a quote or a
      // backslash included, is kept as itself without the backslash, so \" does not end the
      // literal.
      const char escaped = source[++at];
      text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
    }
    // at + 1 steps over the closing quote. The loop goes on while the next non-space is another
    // opening quote.
    at = skipSpace(at + 1);
  }
  pos = at;
  return text;
}

// The program's own source files of the windows.
std::vector<fs::path> AppSources() {
  std::vector<fs::path> files;
  // Walks src/app recursively and keeps only .cpp files. Sorting gives reports in a fixed order,
  // since the order of directory iteration is unspecified.
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(TRELVO_SOURCE_DIR) / "src" / "app"))
    if (entry.path().extension() == ".cpp") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadSource(const fs::path& file) {
  // Binary mode reads the bytes unchanged, so offsets found in the text are the ones LineOf counts
  // newlines up to.
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int LineOf(const std::string& source, size_t pos) {
  return 1 + static_cast<int>(std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}
}  // namespace

// A Qt Test suite built on WindowTest, which provides w_, folders_ and messages_. init runs before
// each test and gives it fresh folders and the small site; cleanup fails the test on any message
// the test did not expect. Tests write language files, the stored choice and settings first, and
// only then call OpenWindow.
class TestLocalization : public WindowTest {
  Q_OBJECT

  // Puts the shipped languages into the program's languages folder.
  void StageLanguages() {
    // overwrite_existing lets a test stage again over earlier files. The copy puts the shipped
    // folders directly under languagesDir, and a test may then rewrite Languages.xml or a language
    // file on top.
    fs::create_directories(folders_.languagesDir);
    fs::copy(kShipped, folders_.languagesDir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

  // The registered window made by its factory (the main window itself for
  // its entry), shown and laid out.
  QWidget* ShowRegistered(const TTranslatedWindow& entry, std::unique_ptr<QWidget>& holder) {
    // An entry without a factory stands for the main window that OpenWindow has already shown.
    // holder owns any other window, so that window goes away with the caller's holder.
    QWidget* window = w_.get();
    if (entry.create) {
      holder = entry.create(*w_);
      window = holder.get();
      window->show();
      // A window that never becomes exposed gives nullptr, which callers turn into a failure that
      // names the entry.
      if (!QTest::qWaitForWindowExposed(window)) return nullptr;
    }
    // Pending show and layout events are handled first, so sizes and texts are final before they
    // are read.
    QCoreApplication::processEvents();
    return window;
  }

  QAction* LanguageEntry(const char* id) {
    // Each language has a menu action named miLanguage_ plus its list id; the result is null when
    // the list has no such id.
    return w_->findChild<QAction*>(QStringLiteral("miLanguage_") + QString::fromLatin1(id));
  }

 private slots:
  void init() {
    // The small site holds the single "Home" item that switchRetranslatesItemPages selects.
    QVERIFY(MakeFolders());
    WriteSiteDocument(folders_, kSmallSiteDocument);
  }

  void cleanup() {
    // Any message the test did not expect fails it, which is why tests clear the recorder after
    // checking the messages they do expect.
    QCOMPARE(UnexpectedMessages(), QString());
    Finish();
  }

  // ---- the shipped files ----

  // Every window's texts in English, written as the English language file
  // into the artifacts; the shipped English file has each of them.
  void englishFileHoldsEveryWindowText() {
    // Each registered window is shown and its translatable texts are collected as
    // Application.<window>.<key>, with the table entries added after them. The whole set is
    // written to the artifacts before any check, so the file exists even when the test fails.
    QVERIFY(OpenWindow());
    std::vector<std::pair<std::string, std::string>> generated;
    QStringList unaddressable;
    QStringList duplicates;
    for (const TTranslatedWindow& entry : TranslatedWindows()) {
      std::unique_ptr<QWidget> holder;
      QWidget* window = ShowRegistered(entry, holder);
      QVERIFY2(window, qPrintable(entry.name));
      std::set<QString> seen;
      for (const TWindowText& text : TranslatableTexts(window, entry.fromCode)) {
        // An empty key means no key path can name the text's control. It is reported with the
        // control and its text, and not written.
        if (text.key.isEmpty()) {
          unaddressable << entry.name + QStringLiteral(": ") + ShortName(text.object) + QStringLiteral(" \"") +
                               text.text + u'"';
          continue;
        }
        // Keys are compared lower-cased, as the loader stores them, so two keys that differ only
        // in case would clash in a language file.
        if (!seen.insert(text.key.toLower()).second) {
          duplicates << entry.name + u'.' + text.key;
          continue;
        }
        generated.emplace_back("Application." + entry.name.toStdString() + "." + text.key.toStdString(),
                               text.text.toStdString());
      }
    }
    for (const auto& [key, text] : TableKeys()) generated.emplace_back(key, text);
    WriteLanguageFile(kArtifacts / "English.xml", "English", generated);
    QVERIFY2(unaddressable.isEmpty(), qPrintable(unaddressable.join(u'\n')));
    QVERIFY2(duplicates.isEmpty(), qPrintable(duplicates.join(u'\n')));

    // Each generated key must be in the shipped English file with exactly the text the window
    // shows now. A changed English caption fails here until en/Language.xml has the same text.
    const KeyMap shipped = LoadKeys(kShipped / "en" / "Language.xml");
    QStringList missing;
    for (const auto& [key, text] : generated) {
      const auto found = shipped.find(Lower(key));
      if (found == shipped.end() || found->second != text)
        missing << QString::fromStdString(key) + QStringLiteral(" = ") + QString::fromStdString(text);
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("en/Language.xml lacks or differs:\n") + missing.join(u'\n')));
  }

  // Every key of the English file exists in each translation, with the same
  // "%s" markers, and a translation holds no key English does not know.
  void translationsAreComplete_data() {
    QTest::addColumn<QString>("id");
    for (const Shipped& language : kLanguages)
      if (QLatin1String(language.id) != QLatin1String("en"))
        QTest::newRow(language.id) << QString::fromLatin1(language.id);
  }
  void translationsAreComplete() {
    // Both directions are checked. An English key may be missing from the translation or have a
    // different "%s" count there, and a translated key may be unknown to English. Counts matter
    // because FormatText fills markers by position.
    QFETCH(QString, id);
    const KeyMap english = LoadKeys(kShipped / "en" / "Language.xml");
    const KeyMap translated = LoadKeys(kShipped / id.toStdString() / "Language.xml");
    // An English file that failed to load would give an empty map, and every check below would
    // then pass.
    QVERIFY(!english.empty());
    QStringList problems;
    for (const auto& [key, text] : english) {
      const auto found = translated.find(key);
      if (found == translated.end())
        problems << QStringLiteral("missing: ") + QString::fromStdString(key);
      else if (CountMarkers(found->second) != CountMarkers(text))
        problems << QStringLiteral("markers: ") + QString::fromStdString(key);
    }
    for (const auto& [key, text] : translated)
      if (!english.count(key)) problems << QStringLiteral("unknown: ") + QString::fromStdString(key);
    // Every table entry with an English text has a key.
    for (const auto& [key, text] : TableKeys())
      if (!translated.count(Lower(key))) problems << QStringLiteral("table: ") + QString::fromStdString(key);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
  }

  // A command (a button, a check or radio box, a menu entry) says what it
  // does in every language: its translation is not the translation of
  // another caption of the same window whose English differs ("Set As
  // Contact Form" and "Contact Form Settings" as one "Kontaktformular").
  // English captions that differ only by the product's name, a plural "s",
  // the accelerator or a closing "...", "." or ":" mean the same and may
  // share one; captions of two windows, and two labels, may always.
  void commandsKeepDistinctTranslations() {
    // Removes accelerators, surrounding spaces and any run of trailing '.', ':' or '…', then
    // lower-cases; "&Save...:" becomes "save".
    auto plain = [](QString text) {
      text.remove(u'&');
      text = text.trimmed();
      while (!text.isEmpty() && (text.endsWith(u'.') || text.endsWith(u':') || text.endsWith(QChar(0x2026))))
        text.chop(1);
      return text.trimmed().toLower();
    };
    // Goes further than plain: it drops the product's name and one trailing "s" from words longer
    // than three letters, so "Trelvo Projects" and "Project" both give "project".
    auto meaning = [&plain](const QString& text) {
      QStringList words;
      for (QString word : plain(text).split(u' ', Qt::SkipEmptyParts)) {
        if (word == QLatin1String("trelvo")) continue;
        if (word.size() > 3 && word.endsWith(u's')) word.chop(1);
        words << word;
      }
      return words.join(u' ');
    };
    // Shared on purpose: one verb on buttons that each stand beside what they
    // load (the text page's text, the picture panels' pictures).
    const std::set<std::pair<QString, QString>> kSharedOnPurpose = {
        {QStringLiteral("load"), QStringLiteral("load text")}};
    auto sharedOnPurpose = [&](const QString& one, const QString& other) {
      // The pair is put in min/max order before the lookup, so either argument order finds the
      // stored pair.
      return kSharedOnPurpose.count({std::min(one, other), std::max(one, other)}) > 0;
    };
    struct Caption {
      std::string key;  // lower-cased, as LoadKeys gives it
      QString english;
      // True for buttons and actions; a pair is compared only when at least one of the two is a
      // command.
      bool command;
    };
    QVERIFY(OpenWindow());
    std::map<QString, std::vector<Caption>> windows;
    for (const TTranslatedWindow& entry : TranslatedWindows()) {
      std::unique_ptr<QWidget> holder;
      QWidget* window = ShowRegistered(entry, holder);
      QVERIFY2(window, qPrintable(entry.name));
      for (const TWindowText& text : TranslatableTexts(window, entry.fromCode)) {
        // Only keys ending in l10n::kCaption are compared; hints and item texts are left out.
        if (text.key.isEmpty() || !text.key.endsWith(QLatin1String(l10n::kCaption), Qt::CaseInsensitive)) continue;
        const bool command = qobject_cast<QAbstractButton*>(text.object) || qobject_cast<QAction*>(text.object);
        windows[entry.name].push_back(
            {Lower("Application." + entry.name.toStdString() + "." + text.key.toStdString()), text.text, command});
      }
    }
    QStringList problems;
    for (const Shipped& language : kLanguages) {
      if (QLatin1String(language.id) == QLatin1String("en")) continue;
      const KeyMap keys = LoadKeys(kShipped / language.id / "Language.xml");
      for (const auto& [window, captions] : windows) {
        // Each unordered pair within one window is compared once (b starts after a); captions of
        // different windows are never paired.
        for (size_t a = 0; a < captions.size(); ++a) {
          for (size_t b = a + 1; b < captions.size(); ++b) {
            const Caption& one = captions[a];
            const Caption& other = captions[b];
            if (!one.command && !other.command) continue;
            // Captions whose English already means the same may share a translation, so the pair
            // is skipped.
            if (meaning(one.english) == meaning(other.english)) continue;
            if (sharedOnPurpose(meaning(one.english), meaning(other.english))) continue;
            const auto first = keys.find(one.key);
            const auto second = keys.find(other.key);
            if (first == keys.end() || second == keys.end()) continue;  // translationsAreComplete says so
            // Translations are compared after plain, so an accelerator or a closing "..." alone
            // does not make two of them distinct.
            const QString translated = plain(QString::fromStdString(first->second));
            if (translated == plain(QString::fromStdString(second->second)))
              problems << QStringLiteral("%1 %2: \"%3\" and \"%4\" both \"%5\"")
                              .arg(QLatin1String(language.id), window, one.english, other.english,
                                   QString::fromStdString(first->second));
          }
        }
      }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
  }

  // What the code writes itself can be translated: every text written with
  // tr() is the English text of a window's key (the translator replaces it),
  // and a message is never a text of its own but comes from the tables.
  void codeTextsCanBeTranslated() {
    std::set<std::string> windowTexts;
    // Only window texts, from keys under "application.", are accepted as tr() texts; table texts
    // are not.
    for (const auto& [key, text] : LoadKeys(kShipped / "en" / "Language.xml"))
      if (key.rfind("application.", 0) == 0) windowTexts.insert(text);
    QStringList problems;
    const std::string sourceRoot = fs::path(TRELVO_SOURCE_DIR).string() + "/";
    for (const fs::path& file : AppSources()) {
      const std::string source = ReadSource(file);
      const std::string name = file.string().substr(sourceRoot.size());
      // Finds each "tr(" in the file. A letter, digit or underscore just before it means a longer
      // name ending in tr, such as Str(, and that match is skipped.
      for (size_t pos = source.find("tr("); pos != std::string::npos; pos = source.find("tr(", pos + 1)) {
        if (pos > 0 && (std::isalnum(static_cast<unsigned char>(source[pos - 1])) || source[pos - 1] == '_'))
          continue;
        size_t at = pos + 3;
        // Only a literal directly after the parenthesis is checked. With its escapes resolved and
        // adjacent pieces joined, it must equal an English window text exactly.
        const std::optional<std::string> text = ReadLiteral(source, at);
        if (text && !windowTexts.count(*text))
          problems << QStringLiteral("%1:%2: tr(\"%3\") has no key")
                          .arg(QString::fromStdString(name))
                          .arg(LineOf(source, pos))
                          .arg(QString::fromStdString(*text));
      }
      // A message call counts as having its own text when its argument starts as a tr() call, a
      // string literal, QStringLiteral, QString::fromLatin1 of a literal, or a name of k plus a
      // capital letter. Any other argument is taken to come from the tables.
      for (const char* call : {"ShowMessage(", "ShowErrorReport("}) {
        const std::string needle = call;
        for (size_t pos = source.find(needle); pos != std::string::npos; pos = source.find(needle, pos + 1)) {
          size_t at = pos + needle.size();
          while (at < source.size() && std::isspace(static_cast<unsigned char>(source[at]))) ++at;
          // Up to 40 bytes of the argument are kept, both for the prefix tests and as the excerpt
          // in the report.
          const std::string rest = source.substr(at, 40);
          const bool ownText = rest.rfind("tr(", 0) == 0 || rest.rfind("\"", 0) == 0 ||
                               rest.rfind("QStringLiteral(", 0) == 0 || rest.rfind("QString::fromLatin1(\"", 0) == 0 ||
                               (rest.size() > 1 && rest[0] == 'k' && std::isupper(static_cast<unsigned char>(rest[1])));
          if (ownText)
            problems << QStringLiteral("%1:%2: a message of its own: %3")
                            .arg(QString::fromStdString(name))
                            .arg(LineOf(source, pos))
                            .arg(QString::fromStdString(rest));
        }
      }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
  }

  // The shipped list must name exactly as many languages as kLanguages. Each listed id's file must
  // load and report the name in its root as Current().Id.
  void listNamesTheShippedLanguages() {
    trelvo::TdsLocalization loc;
    QVERIFY(loc.LoadLanguageList(kShipped));
    QCOMPARE(loc.Languages().size(), std::size(kLanguages));
    for (const Shipped& language : kLanguages) {
      const trelvo::TLanguageInfo* info = loc.FindLanguage(language.id);
      QVERIFY2(info, language.id);
      QVERIFY(loc.LoadLanguage(info->FileName));
      QCOMPARE(loc.Current().Id, std::string(language.name));
    }
  }

  // ---- applying keys ----

  void keyRestsReachControlsAndProperties_data() {
    // Each row gives the part of a key after Application.<window>., whether ApplyKeyRest reports
    // it as applied, and what the fixture then reads back. Rows that must not apply check that the
    // old text or name is still there.
    QTest::addColumn<QString>("rest");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("expected");  // "<objectName>.<what>=<text>" as read back
    QTest::newRow("window title") << "Caption" << true << "window.title=T";
    QTest::newRow("button") << "butGo.Caption" << true << "butGo.text=T";
    // Both the control's name and the property's name match regardless of case.
    QTest::newRow("case ignored") << "BUTGO.caption" << true << "butGo.text=T";
    QTest::newRow("hint") << "butGo.Hint" << true << "butGo.tip=T";
    QTest::newRow("grey text") << "edName.TextHint" << true << "edName.placeholder=T";
    QTest::newRow("Qt property") << "edName.placeholderText" << true << "edName.placeholder=T";
    QTest::newRow("group title") << "grpBox.Caption" << true << "grpBox.title=T";
    // A path through a parent's name reaches the control inside that parent.
    QTest::newRow("label inside the group") << "grpBox.lblInner.Caption" << true << "lblInner.text=T";
    QTest::newRow("tab page") << "pageTwo.Caption" << true << "pageTwo.tab=T";
    QTest::newRow("menu") << "menuFile.Caption" << true << "menuFile.title=T";
    QTest::newRow("action") << "actOpen.Caption" << true << "actOpen.text=T";
    QTest::newRow("combo item") << "cbxParts.Items.String0" << true << "cbxParts.item0=T";
    // The fixture selects index 2, so replacing that item's text must leave it the current item.
    QTest::newRow("combo item keeps the selection") << "cbxParts.Items.String2" << true << "cbxParts.current=2";
    // The combo holds three items, so String3 and String-1 are out of range. These, and a
    // non-number, change nothing and report false.
    QTest::newRow("item out of range") << "cbxParts.Items.String3" << false << "cbxParts.item0=Arrow";
    QTest::newRow("item negative") << "cbxParts.Items.String-1" << false << "cbxParts.item0=Arrow";
    QTest::newRow("item not a number") << "cbxParts.Items.StringX" << false << "cbxParts.item0=Arrow";
    // Name and objectName are never applied, so a language file cannot rename a control.
    QTest::newRow("Name is never set") << "butGo.Name" << false << "butGo.name=butGo";
    QTest::newRow("objectName neither") << "butGo.objectName" << false << "butGo.name=butGo";
    QTest::newRow("unknown control") << "butNone.Caption" << false << "butGo.text=Go";
    QTest::newRow("unknown property") << "butGo.Colour" << false << "butGo.text=Go";
    // enabled exists on the button but holds no text, so it is refused.
    QTest::newRow("non-text property") << "butGo.enabled" << false << "butGo.text=Go";
  }
  void keyRestsReachControlsAndProperties() {
    QFETCH(QString, rest);
    QFETCH(bool, applied);
    QFETCH(QString, expected);
    // The fixture mirrors the row names: a button, an edit, a group holding a label, two tab pages
    // of which the second is named, a menu with one action, and a three-item combo set to its last
    // item.
    QDialog window;
    window.setObjectName(QStringLiteral("frmTest"));
    auto* layout = new QVBoxLayout(&window);
    auto* go = new QPushButton(QStringLiteral("Go"), &window);
    go->setObjectName(QStringLiteral("butGo"));
    auto* name = new QLineEdit(&window);
    name->setObjectName(QStringLiteral("edName"));
    auto* group = new QGroupBox(QStringLiteral("Group"), &window);
    group->setObjectName(QStringLiteral("grpBox"));
    auto* inner = new QLabel(QStringLiteral("Inner"), group);
    inner->setObjectName(QStringLiteral("lblInner"));
    auto* tabs = new QTabWidget(&window);
    auto* pageTwo = new QWidget;
    pageTwo->setObjectName(QStringLiteral("pageTwo"));
    tabs->addTab(new QWidget, QStringLiteral("One"));
    tabs->addTab(pageTwo, QStringLiteral("Two"));
    auto* menu = new QMenu(QStringLiteral("File"), &window);
    menu->setObjectName(QStringLiteral("menuFile"));
    auto* open = menu->addAction(QStringLiteral("Open"));
    open->setObjectName(QStringLiteral("actOpen"));
    auto* parts = new QComboBox(&window);
    parts->setObjectName(QStringLiteral("cbxParts"));
    parts->addItems({QStringLiteral("Arrow"), QStringLiteral("Track"), QStringLiteral("Thumb")});
    parts->setCurrentIndex(2);
    for (QWidget* control : {static_cast<QWidget*>(go), static_cast<QWidget*>(name), static_cast<QWidget*>(group),
                             static_cast<QWidget*>(tabs), static_cast<QWidget*>(parts)})
      layout->addWidget(control);

    QCOMPARE(ApplyKeyRest(&window, rest, QStringLiteral("T")), applied);
    // The expected string splits into target, what to read and value: "cbxParts.item0=Arrow" gives
    // cbxParts, item0 and Arrow.
    const QString target = expected.section(u'.', 0, 0);
    const QString what = expected.section(u'.', 1).section(u'=', 0, 0);
    const QString value = expected.section(u'=', 1);
    QObject* object = target == QLatin1String("window") ? &window : window.findChild<QObject*>(target);
    QVERIFY(object);
    QString actual;
    // For title, a group box or menu gives its own title; anything else reads the window's title.
    if (what == QLatin1String("title")) {
      if (auto* w = qobject_cast<QGroupBox*>(object))
        actual = w->title();
      else if (auto* m = qobject_cast<QMenu*>(object))
        actual = m->title();
      else
        actual = window.windowTitle();
    } else if (what == QLatin1String("text")) {
      if (auto* b = qobject_cast<QAbstractButton*>(object))
        actual = b->text();
      else if (auto* l = qobject_cast<QLabel*>(object))
        actual = l->text();
      else if (auto* a = qobject_cast<QAction*>(object))
        actual = a->text();
    } else if (what == QLatin1String("tip")) {
      actual = static_cast<QWidget*>(object)->toolTip();
    } else if (what == QLatin1String("placeholder")) {
      actual = name->placeholderText();
    } else if (what == QLatin1String("tab")) {
      actual = tabs->tabText(1);
    } else if (what == QLatin1String("item0")) {
      actual = parts->itemText(0);
    } else if (what == QLatin1String("current")) {
      // The item's text must change as well, not only the selection stay.
      QCOMPARE(parts->itemText(2), QStringLiteral("T"));
      actual = QString::number(parts->currentIndex());
    } else if (what == QLatin1String("name")) {
      actual = object->objectName();
    }
    QCOMPARE(actual, value);
  }

  // A language file of our own making: table texts only from CDATA sections,
  // names and the product's texts on the About box never changed.
  void exclusionsAndPlainTextInALanguageFile() {
    // A test language xx is staged alongside the shipped files. Message 14 in CDATA must be taken,
    // while message 15 as plain text must leave English in place. On the About box the Name key
    // must not rename butClose, and the product label keeps the product title.
    StageLanguages();
    WriteText(folders_.languagesDir / "Languages.xml",
              "<Languages><Language><Id>en</Id><Display>English</Display></Language>"
              "<Language><Id>xx</Id><Display>Test</Display></Language></Languages>");
    WriteText(folders_.languagesDir / "xx" / "Language.xml",
              "<Localization Language=\"Test\"><Messages>"
              "<Item Id=\"14\"><![CDATA[Datei %s fehlt]]></Item><Item Id=\"15\">plain</Item></Messages>"
              "<Application><frmAbout>"
              "<lblProductName><Caption><![CDATA[Other product]]></Caption></lblProductName>"
              "<lblAppName><Caption><![CDATA[Other name]]></Caption></lblAppName>"
              "<butClose><Caption><![CDATA[Zu]]></Caption><Name><![CDATA[renamed]]></Name></butClose>"
              "</frmAbout></Application></Localization>");
    QVERIFY(OpenWindow());
    // Choosing the entry loads xx and applies it to the main window and its Texts tables.
    LanguageEntry("xx")->trigger();
    QCOMPARE(w_->Texts.Message(14), std::string("Datei %s fehlt"));
    QCOMPARE(w_->Texts.Message(15), trelvo::TextTables::EnglishMessage(15));
    TfrmAbout about(*w_);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QCOMPARE(about.butClose->text(), QStringLiteral("Zu"));
    QCOMPARE(about.butClose->objectName(), QStringLiteral("butClose"));
    QCOMPARE(about.lblProductName->text(), QString::fromLatin1(TfrmMain::kProductTitle));
    // The localization must report the app name label's caption key as excluded.
    QVERIFY(w_->Localization.IsExcluded("Application.frmAbout.lblAppName.Caption"));
  }

  // A language's picture 1 replaces the About box's emblem, picture 2 the
  // wizard's banner; a picture named but missing leaves the built-in one.
  void languagePictures_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("present");
    QTest::newRow("About box") << 1 << true;
    QTest::newRow("wizard") << 2 << true;
    QTest::newRow("About box, file missing") << 1 << false;
    QTest::newRow("wizard, file missing") << 2 << false;
  }
  void languagePictures() {
    QFETCH(int, id);
    QFETCH(bool, present);
    // Only xx is listed. Its file names the picture by a path relative to the language's folder,
    // written with a backslash.
    WriteText(folders_.languagesDir / "Languages.xml",
              "<Languages><Language><Id>xx</Id><Display>Test</Display></Language></Languages>");
    WriteText(folders_.languagesDir / "xx" / "Language.xml",
              "<Localization Language=\"Test\"><Paths><Item Id=\"" + std::to_string(id) +
                  "\"><![CDATA[pictures\\own.png]]></Item></Paths></Localization>");
    fs::create_directories(folders_.languagesDir / "xx" / "pictures");
    // A 40x90 red picture can be told apart from the built-in one by its size and by a pixel near
    // the top middle. When present is false, only the folder exists.
    QImage own(40, 90, QImage::Format_RGB32);
    own.fill(Qt::red);
    if (present)
      QVERIFY(own.save(QString::fromStdString((folders_.languagesDir / "xx" / "pictures" / "own.png").string())));
    QVERIFY(OpenWindow());
    QPixmap shown;
    if (id == 1) {
      TfrmAbout about(*w_);
      shown = about.imgAbout->pixmap();
    } else {
      TfrmWizard wizard(*w_);
      shown = wizard.imageBanner->pixmap();
    }
    // A picture is shown either way. Size and colour must match the red one only when its file was
    // saved.
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.size() == QSize(40, 90), present);
    QCOMPARE(shown.toImage().pixelColor(shown.width() / 2, 5) == QColor(Qt::red), present);
  }

  // ---- the switch at run time ----

  void switchRetranslatesMainWindowAndTables() {
    // The window starts in English with a Language menu of the three staged languages.
    StageLanguages();
    QVERIFY(OpenWindow());
    QCOMPARE(w_->butRefresh->text(), QStringLiteral("Refresh"));
    QVERIFY(w_->miViewLanguage->menuAction()->isEnabled());
    QCOMPARE(w_->miViewLanguage->actions().size(), 3);
    const std::string englishSave = w_->Texts.Message(trelvo::msg::kSaveChanges);

    // French, German, then back to English.
    for (const Shipped& language : {kLanguages[1], kLanguages[2], kLanguages[0]}) {
      // The user picks the entry in Options > Language.
      LanguageEntry(language.id)->trigger();
      // Expected texts are read from the same shipped file the program loaded, so the test follows
      // any change of wording in the files.
      const KeyMap keys = LoadKeys(kShipped / language.id / "Language.xml");
      QVERIFY(LanguageEntry(language.id)->isChecked());
      QCOMPARE(w_->butRefresh->text().toStdString(), keys.at("application.frmmain.butrefresh.caption"));
      QCOMPARE(w_->menuMain_FileMenu->title(),
               QString::fromStdString(keys.at("application.frmmain.menumain_file.caption")));
      QCOMPARE(w_->radioItemTypeText->text().toStdString(), keys.at("application.frmmain.radioitemtypetext.caption"));
      // The tables, and the texts the window keeps from them.
      QCOMPARE(w_->Texts.Message(trelvo::msg::kSaveChanges), keys.at("messages.itemid6"));
      QCOMPARE(w_->Texts.Filter(trelvo::filt::kProjects), keys.at("filters.itemid10"));
      // The auto-refresh button shows caption 12 or caption 13 according to the current setting,
      // and must take it from the new tables on the switch.
      QCOMPARE(w_->spbtnAutoRefresh->text().toStdString(),
               keys.at(w_->Settings.AutoRefresh ? "strings.itemid12" : "strings.itemid13"));
      QCOMPARE(w_->treeMenu->topLevelItem(0)->text(0).toStdString(), keys.at("strings.itemid14"));
      QCOMPARE(w_->btnEdit->text().toStdString(), keys.at("strings.itemid11"));
      // Qt's own buttons follow where Qt has a translation installed.
      const QString qtFile = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_") +
                             QString::fromLatin1(language.id) + QStringLiteral(".qm");
      if (QFile::exists(qtFile) && QLatin1String(language.id) == QLatin1String("de"))
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    }
    QCOMPARE(w_->Texts.Message(trelvo::msg::kSaveChanges), englishSave);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    QVERIFY(LanguageEntry("en")->isChecked());
    QVERIFY(!LanguageEntry("de")->isChecked());
  }

  // The item editor's pages follow a switch at once: the "Menu Header" page
  // of the selected item and the Link page's button, which says what it does
  // in every language (not the same words as the contact form's settings).
  void switchRetranslatesItemPages_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("hidden");  // "Not Used (Hidden)" rather than "Menu Header Only"
    QTest::newRow("fr, menu header") << "fr" << false;
    QTest::newRow("de, menu header") << "de" << false;
    QTest::newRow("fr, hidden") << "fr" << true;
    QTest::newRow("de, hidden") << "de" << true;
  }
  void switchRetranslatesItemPages() {
    QFETCH(QString, language);
    QFETCH(bool, hidden);
    StageLanguages();
    QVERIFY(OpenWindow());
    const QByteArray id = language.toLatin1();
    const KeyMap keys = LoadKeys(kShipped / id.toStdString() / "Language.xml");
    const KeyMap english = LoadKeys(kShipped / "en" / "Language.xml");
    // The caption for the chosen item type goes on one tab index: kDisabledItem when hidden,
    // kMenuHeader otherwise.
    const int caption = hidden ? trelvo::cap::kDisabledItem : trelvo::cap::kMenuHeader;
    auto pageCaption = [this] { return w_->pagecontrolBottom->tabText(TfrmMain::kPageMenuHeader).toStdString(); };

    // The site's item becomes a menu header (or hidden) in English.
    const QList<QTreeWidgetItem*> found = w_->treeMenu->findItems(QStringLiteral("Home"), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    w_->treeMenu->setCurrentItem(found[0]);
    (hidden ? w_->radioItemTypeNotUsed : w_->radioItemTypeMenuHeader)->click();
    QCOMPARE(w_->pagecontrolBottom->currentIndex(), TfrmMain::kPageMenuHeader);
    QCOMPARE(pageCaption(), trelvo::TextTables::EnglishCaption(caption));

    // Options > Language > the language: the page shown says it at once.
    LanguageEntry(id.constData())->trigger();
    QCOMPARE(w_->pagecontrolBottom->currentIndex(), TfrmMain::kPageMenuHeader);
    QCOMPARE(pageCaption(), keys.at("strings.itemid" + std::to_string(caption)));
    // The translation must differ from English; otherwise the check above could pass without any
    // switch.
    QVERIFY(pageCaption() != trelvo::TextTables::EnglishCaption(caption));

    // The item becomes a link: the Link page's button.
    w_->radioItemTypeExternalLink->click();
    QCOMPARE(w_->pagecontrolBottom->currentIndex(), TfrmMain::kPageLink);
    QVERIFY(w_->butContactLink->isVisible());
    const QString link = w_->butContactLink->text();
    QCOMPARE(link.toStdString(), keys.at("application.frmmain.butcontactlink.caption"));
    // The Link button must differ from English, and from the contact form's button and menu entry
    // in the same language.
    QVERIFY(link.toStdString() != english.at("application.frmmain.butcontactlink.caption"));
    QVERIFY2(link != w_->spbtnContactForm->text(), qPrintable(link));
    QVERIFY2(link != w_->menuMain_Edit_ContactForm->text(), qPrintable(link));

    // Back to English, and the page follows again.
    (hidden ? w_->radioItemTypeNotUsed : w_->radioItemTypeMenuHeader)->click();
    // The item type is clicked again before the switch, so the menu header page is the one on show
    // when English returns.
    LanguageEntry("en")->trigger();
    QCOMPARE(pageCaption(), trelvo::TextTables::EnglishCaption(caption));
    w_->radioItemTypeExternalLink->click();
    QCOMPARE(w_->butContactLink->text().toStdString(), english.at("application.frmmain.butcontactlink.caption"));
  }

  // A window opened after the switch shows the language, every time, and a
  // table entry changes wherever it is shown.
  void windowsOpenedLaterAreTranslated() {
    StageLanguages();
    QVERIFY(OpenWindow());
    LanguageEntry("de")->trigger();
    const KeyMap keys = LoadKeys(kShipped / "de" / "Language.xml");
    // Two rounds show that a second About box, made after the first is gone, is also translated,
    // and that message 14 still reads in German.
    for (int round = 0; round < 2; ++round) {
      TfrmAbout about(*w_);
      about.show();
      QVERIFY(QTest::qWaitForWindowExposed(&about));
      QCOMPARE(about.butClose->text().toStdString(), keys.at("application.frmabout.butclose.caption"));
      // The product's name is never translated.
      QCOMPARE(about.lblProductName->text(), QString::fromLatin1(TfrmMain::kProductTitle));
      QCOMPARE(w_->Texts.Message(14), keys.at("messages.itemid14"));
    }
  }

  // Texts the code sets while it runs come from the tables in the chosen
  // language: messages, the wizard's page label, a module window's "not
  // linked" label, the uploader's connecting line, the About box.
  void runtimeTextsFollowTheLanguage() {
    StageLanguages();
    // French is stored before the start, so the program opens in French. The recent project is a
    // file that is no zip archive, so opening it fails.
    trelvo::WriteStoredLanguage(folders_.dataDir / trelvo::TdsLocalization::kStoredChoiceFileName, "fr");
    const fs::path damaged = folders_.workDir.parent_path() / "damaged.zqp";
    WriteText(damaged, "This is not a zip archive.");
    trelvo::TAppSettings settings;
    settings.RecentProjects = {damaged.string()};
    WriteSettings(folders_, settings);
    QVERIFY(OpenWindow());
    const KeyMap keys = LoadKeys(kShipped / "fr" / "Language.xml");
    auto caption = [&keys](int id) { return QString::fromStdString(keys.at("strings.itemid" + std::to_string(id))); };

    {  // File > Recent Projects > the damaged archive.
      MessageRecorder messages;
      // Opening the damaged archive must show French messages 57 and then 15, in that order.
      w_->menuMain_File_RecentProjects->actions().at(0)->trigger();
      QCOMPARE(messages.Texts(), (QStringList{QString::fromStdString(keys.at("messages.itemid57")),
                                              QString::fromStdString(keys.at("messages.itemid15"))}));
    }
    {
      TfrmWizard wizard(*w_);
      // After Next with the sample option, the page label must hold the French caption.
      wizard.SelectStartOption(TfrmWizard::StartOption::OpenSample);
      wizard.show();
      wizard.butNext->click();
      QCOMPARE(wizard.lblOPrSelect->text(), caption(trelvo::cap::kSelectSampleProject));
    }
    {
      // The gallery window's selected-menu label must show the French not-set caption.
      std::unique_ptr<QWidget> gallery = FindTranslatedWindow(QStringLiteral("frmProGallery"))->create(*w_);
      QCOMPARE(gallery->findChild<QLabel*>(QStringLiteral("lbMenuSelected"))->text(), caption(trelvo::cap::kNotSet));
    }
    {
      std::unique_ptr<QWidget> upload = FindTranslatedWindow(QStringLiteral("frmFtpModule"))->create(*w_);
      upload->show();
      QVERIFY(QTest::qWaitForWindowExposed(upload.get()));
      // The connecting line fills the French caption's marker with 127.0.0.1.
      QCOMPARE(
          upload->findChild<QLabel*>(QStringLiteral("lblConnecting"))->text(),
          QString::fromStdString(trelvo::FormatText(caption(trelvo::cap::kConnectingTo).toStdString(), {"127.0.0.1"})));
    }
    {  // Test Connection with a host that is no server name.
      std::unique_ptr<QWidget> settings = FindTranslatedWindow(QStringLiteral("frmDefltFtpSettings"))->create(*w_);
      auto* dialog = static_cast<TfrmDefltFtpSettings*>(settings.get());
      dialog->show();
      QVERIFY(QTest::qWaitForWindowExposed(dialog));
      // A host that includes a path; the result label must hold French message 105 with that host
      // filled in.
      dialog->edFtpHost->setText(QStringLiteral("ftp.example.org/www"));
      dialog->bbTestConnection->click();
      QCOMPARE(dialog->lbTestResult->text().toStdString(),
               trelvo::FormatText(keys.at("messages.itemid105"), {"ftp.example.org/www"}));
    }
    // An error of the core told by a table message, as the resizer shows it.
    QCOMPARE(ErrorText(trelvo::ImageError(trelvo::msg::kPictureDamaged)),
             QString::fromStdString(keys.at("messages.itemid72")));
    {
      TfrmAbout about(*w_);
      // The About title fills the French caption's marker with the product title. The components
      // table's second column header is the licence caption.
      QCOMPARE(about.windowTitle().toStdString(),
               trelvo::FormatText(caption(trelvo::cap::kAboutTitle).toStdString(), {TfrmMain::kProductTitle}));
      QCOMPARE(about.tblComponents->horizontalHeaderItem(1)->text(), caption(trelvo::cap::kLicence));
    }
  }

  void storedChoiceSurvivesRestart() {
    StageLanguages();
    QVERIFY(OpenWindow());
    LanguageEntry("fr")->trigger();
    // Choosing French writes fr to the stored choice file at once, before any restart.
    QCOMPARE(trelvo::ReadStoredLanguage(w_->StoredLanguageFile()), std::string("fr"));
    w_->Project->ClearModified();
    // Destroying the window and opening a new one over the same folders acts as a restart.
    w_.reset();

    QVERIFY(OpenWindow());
    const KeyMap keys = LoadKeys(kShipped / "fr" / "Language.xml");
    QVERIFY(LanguageEntry("fr")->isChecked());
    QCOMPARE(w_->butRefresh->text().toStdString(), keys.at("application.frmmain.butrefresh.caption"));
    // The layout rules of a language with longer texts, applied at the start.
    QCOMPARE(w_->pageDesign->colours->comboColorElements->view()->minimumWidth(), trelvo::kWideColourListWidth);
    // The auto-refresh button's minimum width must hold at least its size hint for the longer
    // French caption.
    QVERIFY(w_->spbtnAutoRefresh->minimumWidth() >= w_->spbtnAutoRefresh->sizeHint().width());
    QCOMPARE(w_->Texts.Message(trelvo::msg::kSaveChanges), keys.at("messages.itemid6"));
  }

  void singleLanguageIsActiveWhateverIsStored() {
    // Only German is listed while French is stored, and the one listed language is taken instead.
    fs::create_directories(folders_.languagesDir);
    fs::copy(kShipped / "de", folders_.languagesDir / "de", fs::copy_options::recursive);
    WriteText(folders_.languagesDir / "Languages.xml",
              "<Languages><Language><Id>de</Id><Display>Deutsch</Display></Language></Languages>");
    trelvo::WriteStoredLanguage(folders_.dataDir / trelvo::TdsLocalization::kStoredChoiceFileName, "fr");
    QVERIFY(OpenWindow());
    QVERIFY(LanguageEntry("de")->isChecked());
    QCOMPARE(w_->Localization.Current().Id, std::string("German"));
  }

  // A language whose file is damaged (a copy in this test's languages
  // folder): choosing it says so, and the language in use stays checked, in
  // use and stored. At the start, a stored choice whose file is damaged is
  // reported and leaves English. A missing file changes nothing.
  void damagedLanguageFileKeepsTheLanguageInUse() {
    StageLanguages();
    WriteText(folders_.languagesDir / "Languages.xml",
              "<Languages>"
              "<Language><Id>en</Id><Display>English</Display></Language>"
              "<Language><Id>fr</Id><Display>Français</Display></Language>"
              "<Language><Id>de</Id><Display>Deutsch</Display></Language>"
              "<Language><Id>gone</Id><Display>Missing</Display></Language>"
              "</Languages>");
    // The German file cut off halfway, as an interrupted copy leaves it.
    const fs::path german = folders_.languagesDir / "de" / "Language.xml";
    // The whole file is kept in memory so it can be written back at the end. Half of it leaves a
    // file cut off in the middle.
    const std::string whole = ReadText(german);
    QVERIFY(whole.size() > 1000);
    WriteText(german, whole.substr(0, whole.size() / 2));
    trelvo::WriteStoredLanguage(folders_.dataDir / trelvo::TdsLocalization::kStoredChoiceFileName, "de");

    // At the start the stored German fails. There is one error, in English, that names the file.
    // English texts stay, no entry is checked, and the stored choice still reads de.
    QVERIFY(OpenWindow());
    const std::string englishMessage = trelvo::TextTables::EnglishMessage(trelvo::msg::kLanguageFileDamaged);
    QCOMPARE(messages_->Texts(),
             QStringList{QString::fromStdString(trelvo::FormatText(englishMessage, {german.string()}))});
    QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Error});
    // The expected message is cleared so cleanup does not count it.
    messages_->messages.clear();
    QCOMPARE(w_->butRefresh->text(), QStringLiteral("Refresh"));
    for (const char* id : {"en", "fr", "de", "gone"}) QVERIFY2(!LanguageEntry(id)->isChecked(), id);
    QCOMPARE(trelvo::ReadStoredLanguage(w_->StoredLanguageFile()), std::string("de"));

    // A good language chosen next works and raises no message.
    LanguageEntry("fr")->trigger();
    const KeyMap french = LoadKeys(kShipped / "fr" / "Language.xml");
    const QString refresh = QString::fromStdString(french.at("application.frmmain.butrefresh.caption"));
    QCOMPARE(w_->butRefresh->text(), refresh);
    QCOMPARE(UnexpectedMessages(), QString());

    // Options > Language > Deutsch: told in French, French stays.
    LanguageEntry("de")->trigger();
    // The report now comes from the French tables (message 134), since French is in use.
    QCOMPARE(
        messages_->Texts(),
        QStringList{QString::fromStdString(trelvo::FormatText(french.at("messages.itemid134"), {german.string()}))});
    messages_->messages.clear();
    QVERIFY(LanguageEntry("fr")->isChecked());
    QVERIFY(!LanguageEntry("de")->isChecked());
    QCOMPARE(w_->Localization.Current().Id, std::string("French"));
    QCOMPARE(w_->butRefresh->text(), refresh);
    QCOMPARE(w_->menuMain_FileMenu->title(),
             QString::fromStdString(french.at("application.frmmain.menumain_file.caption")));
    QCOMPARE(w_->Texts.Message(trelvo::msg::kSaveChanges), french.at("messages.itemid6"));
    QCOMPARE(w_->spbtnAutoRefresh->text().toStdString(),
             french.at(w_->Settings.AutoRefresh ? "strings.itemid12" : "strings.itemid13"));
    QCOMPARE(trelvo::ReadStoredLanguage(w_->StoredLanguageFile()), std::string("fr"));

    // A missing file: nothing happens, French stays.
    LanguageEntry("gone")->trigger();
    QCOMPARE(w_->butRefresh->text(), refresh);
    QVERIFY(LanguageEntry("fr")->isChecked());
    // The missing language's entry stays unchecked, and nothing is stored for it.
    QVERIFY(!LanguageEntry("gone")->isChecked());
    QCOMPARE(trelvo::ReadStoredLanguage(w_->StoredLanguageFile()), std::string("fr"));

    // The shipped German file is whole: the switch works once the copy is.
    WriteText(german, whole);
    // With the file whole again, the same entry that failed before now switches to German.
    LanguageEntry("de")->trigger();
    QVERIFY(LanguageEntry("de")->isChecked());
    QCOMPARE(w_->Localization.Current().Id, std::string("German"));
  }

  // ---- texts that fit ----

  void textsFit_data() {
    // One row per language and registered window, named like fr/frmAbout.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("window");
    for (const Shipped& language : kLanguages)
      for (const TTranslatedWindow& entry : TranslatedWindows())
        QTest::newRow(qPrintable(QString::fromLatin1(language.id) + u'/' + entry.name))
            << QString::fromLatin1(language.id) << entry.name;
  }
  void textsFit() {
    QFETCH(QString, language);
    QFETCH(QString, window);
    StageLanguages();
    // The language is stored before the start, so every window is built in it from the first.
    trelvo::WriteStoredLanguage(folders_.dataDir / trelvo::TdsLocalization::kStoredChoiceFileName,
                                language.toStdString());
    QVERIFY(OpenWindow());
    QVERIFY(LanguageEntry(language.toLatin1().constData())->isChecked());
    std::unique_ptr<QWidget> holder;
    QWidget* shown = ShowRegistered(*FindTranslatedWindow(window), holder);
    QVERIFY(shown);
    // qWait also runs events, so late layout changes land before the screenshot.
    QTest::qWait(50);

    const fs::path picture = kArtifacts / language.toStdString() / (window.toStdString() + ".png");
    fs::create_directories(picture.parent_path());
    // A screenshot of each window in each language is saved in the artifacts for a person to look
    // over.
    QVERIFY(shown->grab().save(QString::fromStdString(picture.string())));

    // Every page of every tab control is looked at in turn.
    QStringList cut;
    // Only widgets of the shown window itself count, not those of popups or other windows. A line
    // is listed once, since the same control is met again on later pages.
    auto check = [&] {
      QCoreApplication::processEvents();
      for (QWidget* control : shown->findChildren<QWidget*>()) {
        if (control->window() != shown) continue;
        const auto sizes = NeededAndGiven(control);
        const QString line = QStringLiteral("%1: needs %2, has %3")
                                 .arg(ShortName(control))
                                 .arg(sizes ? sizes->first : 0)
                                 .arg(sizes ? sizes->second : 0);
        // A label whose text needs 120 pixels in 100 gives "lblX: needs 120, has 100".
        if (sizes && sizes->first > sizes->second && !cut.contains(line)) cut << line;
      }
    };
    check();
    // Each page is made visible, enabled and current in turn, since hidden controls are skipped.
    // Every page other than the one first shown also gets a screenshot, and the first page is made
    // current again afterwards.
    for (QTabWidget* tabs : shown->findChildren<QTabWidget*>()) {
      const int current = tabs->currentIndex();
      for (int page = 0; page < tabs->count(); ++page) {
        tabs->setTabVisible(page, true);
        tabs->setTabEnabled(page, true);
        tabs->setCurrentIndex(page);
        check();
        if (page != current && tabs->count() > 1)
          shown->grab().save(QString::fromStdString(
              (picture.parent_path() /
               (window.toStdString() + "-" + tabs->objectName().toStdString() + "-" + std::to_string(page) + ".png"))
                  .string()));
      }
      tabs->setCurrentIndex(current);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
  }
};

TRELVO_APP_TEST_MAIN(TestLocalization)
#include "tst_localization.moc"
