// The contact form's settings window on a site in the working folder, opened
// as the user opens it (tool button, Edit menu, "Set As Contact Form",
// "Insert Contact Form Link"): defaults and the owner's texts, the address
// check, the two panels, the preview, "&Apply" and the ways of closing
// without it; and the pages a publish takes along.
#include <filesystem>
#include <functional>
#include <string>

#include <QAction>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

#include "app/document/frmlink.h"
#include "app/mainwindow/frmmain.h"
#include "app/modules/frmcontactform.h"
#include "app/preview/preview.h"
#include "app/publish/frmpublish.h"
#include "core/document/project.h"
#include "core/modules/contact_form.h"

#include "support/module_test_support.h"

namespace fs = std::filesystem;

namespace {

const fs::path kTemplates = fs::path(TRELVO_SOURCE_DIR) / "assets" / "zqcontact";
const fs::path kShipped = fs::path(TRELVO_APP_DIR);

// Home (a page) and Write (a link item).
const std::string kSiteDocument = testsupport::SiteDocument(
    "  <main><title><![CDATA[Harbour Bakery]]></title><desc id=\"1\"><![CDATA[Fresh every morning]]></desc></main>\n" +
    testsupport::Menus({MenuItem("1", "content", "", "Home"), MenuItem("2", "link", "https://example.org/", "Write", "_self")}) +
    testsupport::kWelcomeContent);

// The same site with a contact form that was set up before.
std::string DocumentWithForm() {
  std::string document = kSiteDocument;
  document.insert(document.rfind("</template>"),
                  "  <contactformsetting><IsSetup value=\"1\"/><MailTo><![CDATA[owner@example.org]]></MailTo>"
                  "<MailSubject><![CDATA[From the site]]></MailSubject><FormTitle><![CDATA[Saved title]]></FormTitle>"
                  "<FormDescription><![CDATA[Saved]]></FormDescription>"
                  "<zqcontact_caption_city><![CDATA[Town]]></zqcontact_caption_city></contactformsetting>\n");
  return document;
}

bool ChooseFolder(TfrmPublish& dialog, const fs::path& folder) {
  const QModelIndex index = dialog.stvLocationModel->index(QString::fromStdString(folder.string()));
  if (!index.isValid()) return false;
  dialog.stvLocation->setCurrentIndex(index);
  return dialog.stvLocation->currentIndex() == index;
}

constexpr int kNotClosed = -1;

}  // namespace

class TestContactForm : public WindowTest {
  Q_OBJECT

 private:
  QStringList opened_;

  fs::path Pages() const { return folders_.workDir / "zqcontent" / "zqcontact"; }
  std::string Document() const { return ReadText(folders_.workDir / "index.xml"); }

  // Runs body on the settings window opened by open (a click of the user's);
  // other dialogs go to other (rejected when none). False when no window came.
  bool RunForm(const std::function<void()>& open, const std::function<void(TfrmContactForm&)>& body,
               const std::function<int(QDialog&)>& other = {}) {
    return RunModuleWindow<TfrmContactForm>(
        open,
        [&](TfrmContactForm& form) {
          form.setResult(kNotClosed);
          body(form);
        },
        other);
  }
  bool RunForm(const std::function<void(TfrmContactForm&)>& body) {
    return RunForm([this] { w_->spbtnContactForm->click(); }, body);
  }

  void SelectItem(const QString& caption) {
    const QList<QTreeWidgetItem*> found = w_->treeMenu->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    w_->treeMenu->setCurrentItem(found[0]);
  }

  void OpenSite(const std::string& document) {
    Finish();
    QVERIFY(MakeFolders());
    Prepare(document);
    QVERIFY(OpenWindow());
    w_->Preview->OpenUrl = [this](const std::string& url) { opened_ << QString::fromStdString(url); };
  }

  void Prepare(const std::string& document) {
    WriteSiteDocument(folders_, document);
    fs::create_directories(folders_.workDir / "zqcontent");
    fs::copy(kTemplates, folders_.appDir / "zqcontact", fs::copy_options::recursive);
  }

 private slots:
  void init() {
    opened_.clear();
    QVERIFY(MakeFolders());
    Prepare(kSiteDocument);
    QVERIFY(OpenWindow());
    w_->Preview->OpenUrl = [this](const std::string& url) { opened_ << QString::fromStdString(url); };
  }

  void cleanup() {
    QVERIFY2(UnexpectedMessages().isEmpty(), qPrintable(UnexpectedMessages()));
    Finish();
  }

  void commandsOpenTheWindow() {
    for (QObject* command : {static_cast<QObject*>(w_->spbtnContactForm), static_cast<QObject*>(w_->menuMain_Edit_ContactForm),
                             static_cast<QObject*>(w_->butContactLink), static_cast<QObject*>(w_->sbContactLink)})
      QVERIFY(!w_->CommandsNotYetBuilt().contains(command));
    QVERIFY(w_->spbtnContactForm->isEnabled());
    QVERIFY(w_->menuMain_Edit_ContactForm->isEnabled());
    QVERIFY(RunForm([](TfrmContactForm& f) {
      QCOMPARE(f.windowTitle(), QStringLiteral("Contact Form Settings"));
      QVERIFY(f.isModal());
      f.btnClose->click();
      QCOMPARE(f.result(), int(QDialog::Rejected));
    }));
    QVERIFY(RunForm([this] { w_->menuMain_Edit_ContactForm->trigger(); }, [](TfrmContactForm& f) { f.btnClose->click(); }));
    QVERIFY(!fs::exists(Pages()));
  }

  // A new form: the defaults, the address check, the two panels; "&Apply"
  // writes the sub-tree switched on and the working pages.
  void applyOnANewFormStoresItAndWritesThePages() {
    w_->Project->ClearModified();
    QVERIFY(RunForm([](TfrmContactForm& f) {
      QCOMPARE(f.lblCompanyName->text(), QStringLiteral("Harbour Bakery"));
      QCOMPARE(f.lblBaseline->text(), QStringLiteral("Fresh every morning"));
      QVERIFY(f.edFormTitle->text().isEmpty());
      QVERIFY(f.memFormDescription->toPlainText().isEmpty());
      QVERIFY(f.edMailTo->text().isEmpty());
      QVERIFY(f.edMailSubject->text().isEmpty());
      QCOMPARE(f.edCapCityCustom->text(), QStringLiteral("City"));
      QCOMPARE(f.edResultFailMsg->text(),
               QStringLiteral("Unable to submit your request. Please check details you entered and try again."));
      for (int i = 0; i < 18; ++i) QCOMPARE(f.TextField(i)->text(), f.DefaultLabel(i)->text());
      QVERIFY(f.pnlMain->isVisibleTo(&f));
      QVERIFY(!f.pnlAdvanced->isVisibleTo(&f));
      // An empty address is flagged, a good one not.
      QVERIFY(f.lblInvalid->isVisibleTo(&f));
      QVERIFY(f.imgInvalid->isVisibleTo(&f));
      QTest::keyClicks(f.edMailTo, QStringLiteral(" owner@example"));
      QVERIFY(f.lblInvalid->isVisibleTo(&f));
      QTest::keyClicks(f.edMailTo, QStringLiteral(".org "));
      QVERIFY(!f.lblInvalid->isVisibleTo(&f));
      QVERIFY(!f.imgInvalid->isVisibleTo(&f));
      QTest::keyClicks(f.edMailSubject, QStringLiteral("John's request"));
      QTest::keyClicks(f.edFormTitle, QStringLiteral("Write to us"));
      f.memFormDescription->setPlainText(QStringLiteral("Line one\nLine two"));

      f.lbMoreSetting->click();
      QVERIFY(!f.pnlMain->isVisibleTo(&f));
      QVERIFY(f.pnlAdvanced->isVisibleTo(&f));
      f.edCapCityCustom->setText(QStringLiteral("Town"));
      f.lbBackToMain->click();
      QVERIFY(f.pnlMain->isVisibleTo(&f));
      f.btnApply->click();
      QCOMPARE(f.result(), int(QDialog::Accepted));
    }));
    QVERIFY(w_->Project->Modified);
    QVERIFY(w_->ContactFormSwitchedOn());
    trelvo::TProject saved;
    saved.DocPath = folders_.workDir / "index.xml";
    QVERIFY(saved.Load());
    const trelvo::TContactFormSetting stored = trelvo::ReadContactFormSetting(saved);
    QVERIFY(stored.IsSetup);
    QCOMPARE(stored.MailTo, std::string("owner@example.org"));
    QCOMPARE(stored.MailSubject, std::string("John's request"));
    QCOMPARE(stored.FormDescription, std::string("Line one\r\nLine two"));
    QCOMPARE(stored.CaptionCity, std::string("Town"));
    QCOMPARE(stored.CaptionName, std::string("Name"));
    // The company name is not part of the sub-tree.
    QVERIFY(Document().find("Harbour Bakery") == Document().rfind("Harbour Bakery"));

    const std::string page = ReadText(Pages() / "index.htm");
    QVERIFY(page.rfind("\xEF\xBB\xBF", 0) == 0);
    QVERIFY(page.find("<h1>Write to us</h1>") != std::string::npos);
    QVERIFY(page.find("Line one<br>Line two") != std::string::npos);
    QVERIFY(page.find("action=\"\"") != std::string::npos);
    QVERIFY(page.find("\"zqCity\">Town</label>") != std::string::npos);
    QVERIFY(ReadText(Pages() / "submit.php").find("$zqMailSubject = 'John\\'s request';") != std::string::npos);
    QVERIFY(ReadText(Pages() / "submit.php").find("$zqMailTo = 'owner@example.org';") != std::string::npos);
    QVERIFY(fs::exists(Pages() / "test.php"));

    // Opened again, the window shows the stored texts.
    QVERIFY(RunForm([](TfrmContactForm& f) {
      QCOMPARE(f.edMailTo->text(), QStringLiteral("owner@example.org"));
      QCOMPARE(f.memFormDescription->toPlainText(), QStringLiteral("Line one\nLine two"));
      QCOMPARE(f.edCapCityCustom->text(), QStringLiteral("Town"));
      QVERIFY(!f.lblInvalid->isVisibleTo(&f));
      QVERIFY(!f.Changed());
      f.btnClose->click();
    }));
  }

  // Leaving without "&Apply": unchanged, the window closes at once; changed,
  // the user is asked and may stay, drop the changes or apply them.
  void closingWithoutApply_data() {
    QTest::addColumn<int>("how");     // 0 "&Cancel", 1 Escape, 2 the close box
    QTest::addColumn<int>("answer");  // MsgResult
    QTest::addColumn<bool>("stored");
    for (int how : {0, 1, 2}) {
      const QByteArray way = how == 0 ? "cancel" : how == 1 ? "escape" : "close box";
      QTest::newRow(way + ", No drops") << how << int(MsgResult::No) << false;
      QTest::newRow(way + ", Yes applies") << how << int(MsgResult::Yes) << true;
    }
  }
  void closingWithoutApply() {
    QFETCH(int, how);
    QFETCH(int, answer);
    QFETCH(bool, stored);
    const std::string before = Document();
    const auto close = [how](TfrmContactForm& f) {
      if (how == 0) f.btnClose->click();
      if (how == 1) QTest::keyClick(&f, Qt::Key_Escape);
      if (how == 2) {
        // The close box of the window on the screen.
        if (!f.isVisible()) f.show();
        f.close();
      }
    };
    messages_->answer = MsgResult::Cancel;
    QVERIFY(RunForm([&](TfrmContactForm& f) {
      // Unchanged: no question.
      close(f);
      QCOMPARE(f.result(), int(QDialog::Rejected));
      QVERIFY(messages_->messages.isEmpty());
      f.setResult(kNotClosed);
      QTest::keyClicks(f.edFormTitle, QStringLiteral("Unsaved title"));
      // Cancel: stays in the window with the text.
      close(f);
      QCOMPARE(f.result(), kNotClosed);
      QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("Do you want to apply all changes?")});
      QCOMPARE(messages_->messages[0].buttons, MsgButtons::YesNoCancel);
      QCOMPARE(f.edFormTitle->text(), QStringLiteral("Unsaved title"));
      messages_->answer = static_cast<MsgResult>(answer);
      close(f);
      QCOMPARE(f.result(), int(stored ? QDialog::Accepted : QDialog::Rejected));
    }));
    messages_->messages.clear();
    QCOMPARE(w_->ContactFormSwitchedOn(), stored);
    if (stored) {
      QVERIFY(Document().find("<FormTitle><![CDATA[Unsaved title]]></FormTitle>") != std::string::npos);
      QVERIFY(ReadText(Pages() / "index.htm").find("Unsaved title") != std::string::npos);
    } else {
      QCOMPARE(Document(), before);
      QVERIFY(!fs::exists(Pages()));
    }
  }

  // The preview writes the window's values without address and subject and
  // opens the form; a cancel afterwards keeps the document as it was.
  void previewShowsTheUnsavedForm() {
    const std::string before = Document();
    QVERIFY(RunForm([this](TfrmContactForm& f) {
      QTest::keyClicks(f.edFormTitle, QStringLiteral("<Draft>"));
      QTest::keyClicks(f.edMailTo, QStringLiteral("owner@example.org"));
      f.btnPreview->click();
      QCOMPARE(opened_, QStringList{QString::fromStdString((Pages() / "index.htm").string())});
      f.lblPreview->click();
      f.imgPreview->click();
      QCOMPARE(opened_.size(), 3);
      messages_->answer = MsgResult::No;
      f.btnClose->click();
      messages_->messages.clear();
    }));
    QCOMPARE(Document(), before);
    QVERIFY(!w_->ContactFormSwitchedOn());
    const std::string page = ReadText(Pages() / "index.htm");
    QVERIFY(page.find("<h1>&lt;Draft&gt;</h1>") != std::string::npos);
    QVERIFY(ReadText(Pages() / "submit.php").find("$zqMailTo = '';") != std::string::npos);
    // The preview says that it sends nothing, and never that it sent.
    QVERIFY(page.find(">This is a preview: nothing is sent from this page.") != std::string::npos);
    QVERIFY(page.find("Message Sent") == std::string::npos);
  }

  // The window warns about exactly the addresses submit.php refuses: an
  // international domain name is taken and written in the form the page
  // accepts; an address the page would refuse is flagged.
  void theAddressCheckIsThePagesRule() {
    QVERIFY(RunForm([](TfrmContactForm& f) {
      QTest::keyClicks(f.edMailTo, QStringLiteral("ab.c@d"));
      QVERIFY(f.lblInvalid->isVisibleTo(&f));
      QVERIFY(f.imgInvalid->isVisibleTo(&f));
      f.edMailTo->clear();
      // "ü" as a keyboard with that key types it.
      QTest::keyClicks(f.edMailTo, QStringLiteral("info@b"));
      QTest::sendKeyEvent(QTest::Click, f.edMailTo, Qt::Key_Udiaeresis, QStringLiteral("\u00FC"), Qt::NoModifier);
      QTest::keyClicks(f.edMailTo, QStringLiteral("cher.de"));
      QVERIFY(!f.lblInvalid->isVisibleTo(&f));
      QVERIFY(!f.imgInvalid->isVisibleTo(&f));
      QTest::keyClicks(f.edMailTo, QStringLiteral(", other@example.org"));
      QVERIFY(f.lblInvalid->isVisibleTo(&f));
      for (int i = 0; i < 19; ++i) QTest::keyClick(f.edMailTo, Qt::Key_Backspace);
      QCOMPARE(f.edMailTo->text(), QStringLiteral("info@b\u00FCcher.de"));
      QVERIFY(!f.lblInvalid->isVisibleTo(&f));
      f.btnApply->click();
    }));
    QVERIFY(Document().find("<MailTo><![CDATA[info@b\xC3\xBC" "cher.de]]></MailTo>") != std::string::npos);
    QVERIFY(ReadText(Pages() / "submit.php").find("$zqMailTo = 'info@xn--bcher-kva.de';") != std::string::npos);
  }

  // A template missing from the application folder is reported.
  void aMissingTemplateIsReported() {
    fs::remove(folders_.appDir / "zqcontact" / "submit.php");
    QVERIFY(RunForm([](TfrmContactForm& f) { f.btnApply->click(); }));
    QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Error});
    QVERIFY(messages_->Texts()[0].contains(QStringLiteral("submit.php")));
    messages_->messages.clear();
    // The settings are stored all the same.
    QVERIFY(Document().find("<IsSetup value=\"1\"/>") != std::string::npos);
  }

  // A document with a form set up, the record still off: the link command
  // opens the window, and a cancel still sets the link.
  void setAsContactFormReadsTheDocumentFirst() {
    OpenSite(DocumentWithForm());
    SelectItem(QStringLiteral("Write"));
    QVERIFY(!w_->ContactFormSwitchedOn());
    QVERIFY(w_->butContactLink->isEnabled());
    QVERIFY(RunForm([this] { w_->butContactLink->click(); }, [](TfrmContactForm& f) {
      QCOMPARE(f.edFormTitle->text(), QStringLiteral("Saved title"));
      QCOMPARE(f.edCapCityCustom->text(), QStringLiteral("Town"));
      // The texts the document lacks are empty, not the defaults.
      QVERIFY(f.edCapNameCustom->text().isEmpty());
      f.btnClose->click();
    }));
    QCOMPARE(w_->editLinkSrc->text(), QStringLiteral("zqcontent/zqcontact/index.htm"));
    QCOMPARE(w_->editLinkTarget->text(), QStringLiteral("_blank"));
    const std::string path = trelvo::TProject::MenuItemPath(trelvo::ItemRef::MainItem(2));
    QCOMPARE(w_->Project->GetAttribute(path, "src"), std::string("zqcontent/zqcontact/index.htm"));
    QCOMPARE(w_->Project->GetAttribute(path, "target"), std::string("_blank"));
    // Switched on now: the next click sets the link without the window.
    w_->editLinkSrc->setText(QStringLiteral("https://example.org/"));
    QVERIFY(!RunForm([this] { w_->butContactLink->click(); }, [](TfrmContactForm& f) { f.btnClose->click(); }));
    QCOMPARE(w_->editLinkSrc->text(), QStringLiteral("zqcontent/zqcontact/index.htm"));
  }

  void setAsContactFormCancelledOnANewFormSetsNothing() {
    SelectItem(QStringLiteral("Write"));
    QVERIFY(RunForm([this] { w_->butContactLink->click(); }, [](TfrmContactForm& f) { f.btnClose->click(); }));
    QCOMPARE(w_->editLinkSrc->text(), QStringLiteral("https://example.org/"));
  }

  // The content text's "Form" button: the settings first, then the link
  // dialog with the address and the selected text.
  void insertContactFormLink() {
    SelectItem(QStringLiteral("Home"));
    w_->memoText->setFocus();
    w_->memoText->selectAll();
    QString address, description;
    QVERIFY(RunForm([this] { w_->sbContactLink->click(); },
                    [](TfrmContactForm& f) {
                      QTest::keyClicks(f.edMailTo, QStringLiteral("owner@example.org"));
                      f.btnApply->click();
                    },
                    [&](QDialog& dialog) {
                      auto* link = qobject_cast<TFM_Link*>(&dialog);
                      if (!link) return int(QDialog::Rejected);
                      address = link->ed_url->text();
                      description = link->ed_desc->text();
                      link->butAdd->click();
                      return dialog.result();
                    }));
    QCOMPARE(address, QStringLiteral("zqcontent/zqcontact/index.htm"));
    QCOMPARE(description, QStringLiteral("Welcome"));
    QVERIFY(w_->memoText->toPlainText().contains(QStringLiteral("zqcontent/zqcontact/index.htm")));
    QVERIFY(w_->memoText->toPlainText().contains(QStringLiteral(">Welcome</a>")));
  }

  void insertContactFormLinkStopsWhenTheFormStaysOff() {
    SelectItem(QStringLiteral("Home"));
    bool linkDialog = false;
    QVERIFY(RunForm([this] { w_->sbContactLink->click(); }, [](TfrmContactForm& f) { f.btnClose->click(); },
                    [&](QDialog&) {
                      linkDialog = true;
                      return int(QDialog::Rejected);
                    }));
    QVERIFY(!linkDialog);
    QCOMPARE(w_->memoText->toPlainText(), QStringLiteral("Welcome"));
  }

  // An opened project publishes its form without the settings command: the
  // published pages post to submit.php, the working ones are back to editing.
  void publishingTakesTheFormFromTheDocument() {
    OpenSite(DocumentWithForm());
    fs::create_directory_symlink(kShipped / "ruffle", folders_.appDir / "ruffle");
    fs::copy_file(kShipped / "blank.html", folders_.appDir / "blank.html");
    const fs::path target = fs::path(root_->path().toStdString()) / "published";
    fs::create_directories(target);
    messages_->answer = MsgResult::No;
    DialogAnswer answer([&](QDialog& dialog) {
      auto* publish = qobject_cast<TfrmPublish*>(&dialog);
      if (!publish || !ChooseFolder(*publish, target)) return int(QDialog::Rejected);
      // While the dialog is open the working pages are the published ones.
      if (ReadText(Pages() / "index.htm").find("action=\"submit.php\"") == std::string::npos) return int(QDialog::Rejected);
      publish->btnPublish->click();
      return dialog.result();
    });
    w_->butPublish->click();
    messages_->messages.clear();
    const fs::path published = target / "zqcontent" / "zqcontact";
    QVERIFY(ReadText(published / "index.htm").find("action=\"submit.php\"") != std::string::npos);
    QVERIFY(ReadText(published / "index.htm").find("<h1>Saved title</h1>") != std::string::npos);
    QVERIFY(ReadText(published / "submit.php").find("$zqMailTo = 'owner@example.org';") != std::string::npos);
    QVERIFY(fs::exists(published / "test.php"));
    QVERIFY(ReadText(Pages() / "index.htm").find("action=\"\"") != std::string::npos);
  }

  void publishingWithoutTheFormLeavesItOut() {
    const fs::path target = fs::path(root_->path().toStdString()) / "published";
    fs::create_directories(target);
    fs::create_directory_symlink(kShipped / "ruffle", folders_.appDir / "ruffle");
    fs::copy_file(kShipped / "blank.html", folders_.appDir / "blank.html");
    messages_->answer = MsgResult::No;
    DialogAnswer answer([&](QDialog& dialog) {
      auto* publish = qobject_cast<TfrmPublish*>(&dialog);
      if (!publish || !ChooseFolder(*publish, target)) return int(QDialog::Rejected);
      publish->btnPublish->click();
      return dialog.result();
    });
    w_->butPublish->click();
    messages_->messages.clear();
    QVERIFY(fs::exists(target / "index.xml"));
    QVERIFY(!fs::exists(target / "zqcontent" / "zqcontact"));
    QVERIFY(!fs::exists(Pages()));
  }
};

TRELVO_APP_TEST_MAIN(TestContactForm)
#include "tst_contactform.moc"
