// The main window's part of the languages: Options > Language, the switch at
// run time, the texts the window keeps from the tables and the wider
// controls of the languages with longer texts.
#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QTreeWidget>
#include <algorithm>
#include <exception>

#include "app/common/application.h"
#include "app/common/controls.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/design/bgmusicpanel.h"
#include "app/design/colourpanel.h"
#include "app/design/designpage.h"
#include "app/design/maininfopage.h"
#include "app/mainwindow/frmmain.h"
#include "app/settings/localizer.h"
#include "core/settings/text_tables.h"

namespace {

// Texts of the About window that name the product and its maker: never
// translated, whatever a language file says.
constexpr const char* kUntranslatedAbout[] = {
    "Application.frmAbout.lblAppName",     "Application.frmAbout.lblCompanyName", "Application.frmAbout.lblWebsite",
    "Application.frmAbout.lblPackageName", "Application.frmAbout.lblProductName", "Application.frmAbout.lblVersion",
};

// How much wider the tag tool bar and the auto-refresh button become for the
// languages with longer texts.
constexpr int kWiderBy = 30;

// The narrow left pages ("Menus", "Design") become as wide as their texts
// need; the splitter keeps them at least that wide.
void FitLeftPages(TfrmMain& w) {
  QTabWidget* pages = w.pagecontrolTop;
  const char* kBase = "narrowMinimumWidth";
  if (!pages->property(kBase).isValid()) pages->setProperty(kBase, pages->minimumWidth());
  const int frame = 2 * pages->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, pages) + 4;
  const int needed = std::max({w.pageEdit->minimumSizeHint().width(), w.pageDesign->minimumSizeHint().width(),
                               pages->tabBar()->sizeHint().width()}) +
                     frame;
  pages->setMinimumWidth(std::max(pages->property(kBase).toInt(), needed));
}

// Qt's own texts (the buttons of message boxes, the standard file, font and
// colour dialogs) in the chosen language, from Qt's translations when they
// are installed for the language's Id; English otherwise. The translation
// belongs to the main window and goes with it.
void UseQtTranslation(QObject* owner, const QString& id) {
  static QPointer<QTranslator> translator;
  delete translator;  // leaves the application as it goes
  auto* candidate = new QTranslator(owner);
  if (candidate->load(QStringLiteral("qtbase_") + id, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(candidate);
    translator = candidate;
  } else {
    delete candidate;
  }
}

}  // namespace

std::filesystem::path TfrmMain::StoredLanguageFile() const {
  return Folders.dataDir / trelvo::TdsLocalization::kStoredChoiceFileName;
}

void TfrmMain::BuildLanguageMenu() {
  // 1. One radio entry per listed language; without any the interface stays
  //    English and the menu is off.
  miViewLanguage->clear();
  delete languageGroup;
  languageGroup = new QActionGroup(miViewLanguage);
  languageGroup->setObjectName(QStringLiteral("languageGroup"));
  // The entries check themselves; one whose language cannot be loaded gives
  // the check back (see LanguageClick), so none may be checked for a while.
  languageGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  Localization.LoadLanguageList(Folders.languagesDir);
  for (const trelvo::TLanguageInfo& language : Localization.Languages()) {
    const QString id = QStr(language.Id);
    auto* entry = new QAction(EscapeMnemonics(QStr(language.Display)), languageGroup);
    entry->setObjectName(QStringLiteral("miLanguage_") + id);
    entry->setData(id);
    entry->setCheckable(true);
    miViewLanguage->addAction(entry);
    connect(entry, &QAction::triggered, this, [this, id] { LanguageClick(id); });
  }
  miViewLanguage->menuAction()->setEnabled(!Localization.Languages().empty());

  // 2. The stored choice; a single language is chosen whatever is stored.
  const std::string stored = trelvo::ReadStoredLanguage(StoredLanguageFile());
  const auto& languages = Localization.Languages();
  if (languages.size() == 1)
    LanguageClick(QStr(languages.front().Id));
  else if (Localization.FindLanguage(stored))
    LanguageClick(QStr(stored));

  // 3. The window's own texts and, once, the layout rules.
  ApplyOwnTranslatedTexts();
  ApplyLayoutRules();
}

bool TfrmMain::LanguageClick(const QString& id) {
  const trelvo::TLanguageInfo* language = Localization.FindLanguage(StdStr(id));
  std::error_code error;
  // The entry checked itself when it was clicked; the check goes to the
  // language that is in use afterwards.
  auto checkInUse = [this] {
    const QString inUse = languageGroup->property("currentId").toString();
    for (QAction* entry : languageGroup->actions()) entry->setChecked(entry->data().toString() == inUse);
  };
  if (!language || !std::filesystem::is_regular_file(language->FileName, error)) {
    // Nothing happens: the check stays with the language in use.
    checkInUse();
    return false;
  }
  bool loaded = false;
  {
    setEnabled(false);
    WaitCursor wait;
    // A file that cannot be read changes nothing: the language in use stays
    // and so does the stored choice.
    loaded = Localization.LoadLanguage(language->FileName);
    if (loaded) {
      UseQtTranslation(this, id);
      for (const char* prefix : kUntranslatedAbout) Localization.AddExclusion(prefix);
      Translator->Localize(this);
      languageGroup->setProperty("currentId", id);
      try {
        trelvo::WriteStoredLanguage(StoredLanguageFile(), language->Id);
      } catch (const std::exception& failure) {
        setEnabled(true);
        ShowErrorReport(failure);
      }
    }
    checkInUse();
    setEnabled(true);
  }
  if (!loaded) {
    ShowMessage(trelvo::FormatText(Texts.Message(trelvo::msg::kLanguageFileDamaged), {language->FileName.string()}),
                MsgType::Error);
    return false;
  }
  ApplyOwnTranslatedTexts();
  return true;
}

void TfrmMain::ApplyOwnTranslatedTexts() {
  // Dialog filters and messages are read from the tables when they are used;
  // what stands on screen is shown again.
  ShowAutoRefreshState(Settings.AutoRefresh);
  btnEdit->setText(QStr(Texts.Caption(bottomEnlarged_ ? trelvo::cap::kPreview : trelvo::cap::kEdit)));
  if (QTreeWidgetItem* mainInfo = treeMenu->topLevelItem(0); mainInfo && Project && Project->Loaded)
    mainInfo->setText(0, QStr(Texts.Caption(trelvo::cap::kMainInfo)));
  CaptionMenuHeaderPage();
  // The music list ends with three captions; it is filled again and shows
  // the open site's piece (showing is no edit).
  TBGMusicPanel* music = pageMainInfo->panelBGMusic;
  if (Project && Project->Loaded)
    music->ShowProject();
  else
    music->FillMusicList();
  FitLeftPages(*this);
}

void TfrmMain::ApplyLayoutRules() {
  if (layoutRulesApplied_) return;
  layoutRulesApplied_ = true;
  const std::string& name = Localization.Current().Id;
  for (TColourPanel* colours : {pageDesign->colours, pageMainInfo->colours}) colours->SetLanguage(name);
  if (!trelvo::TdsLocalization::NeedsWiderControls(name)) return;
  for (QWidget* control : {static_cast<QWidget*>(tbTagButtons), static_cast<QWidget*>(spbtnAutoRefresh)})
    control->setMinimumWidth(control->sizeHint().width() + kWiderBy);
}
