/*
 * Builds the setting for whole-site web-view tests: it copies chosen entries of the shipped
 * application folder into a test folder, drives the start-up wizard to a new site from the first
 * template, and reads the state the page's movie player reports through a script run in the page.
 */
#include "support/site_movie_support.h"

#include <QJsonDocument>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QWebEngineView>
#include <QtTest>

#include "app/templates/frmwizard.h"
#include "support/app_test_support.h"

namespace fs = std::filesystem;

trelvo::AppFolders ShippedAppFolders(const fs::path& base, std::initializer_list<const char*> entries) {
  const fs::path shipped = TRELVO_APP_DIR;
  fs::create_directories(base / "app");
  for (const char* entry : entries) fs::copy(shipped / entry, base / "app" / entry, fs::copy_options::recursive);
  // The player folder is linked rather than copied; create_directory_symlink throws when
  // base/app/ruffle already exists.
  fs::create_directory_symlink(shipped / "ruffle", base / "app" / "ruffle");
  return MakeAppFolders(base);
}

TfrmMain::WizardHook NewSiteFromTheFirstTemplate(bool& shown) {
  // The start option is ignored; a failed QVERIFY only returns from this lambda, leaving the
  // wizard where it stopped.
  return [&shown](TfrmWizard& wizard, std::optional<TfrmWizard::StartOption>) {
    shown = true;
    wizard.show();
    QVERIFY(wizard.radioNewSitePro->isChecked());
    wizard.butNext->click();
    QVERIFY(wizard.lwFiles->count() > 0);
    wizard.lwFiles->setCurrentRow(0);
    QVERIFY(wizard.btnSelOpen->isEnabled());
    wizard.btnSelOpen->click();
  };
}

QJsonObject MovieState(QWebEngineView& view) {
  // The script gives an empty string when there is no player element, when it has no trelvoState,
  // or when that call throws.
  const QVariant state = RunScript(
      view.page(),
      QStringLiteral("(function () { var p = document.querySelector('ruffle-embed, ruffle-object, ruffle-player');"
                     " try { return p && p.trelvoState ? p.trelvoState() : ''; } catch (e) { return ''; } })()"),
      5000);
  // An empty or non-object answer parses to an empty QJsonObject.
  return QJsonDocument::fromJson(state.toString().toUtf8()).object();
}
