// The main window's part of the contact form: the settings command, the
// pages of the working folder for editing and for publishing, and the two
// commands that link to the form.
#include <filesystem>
#include <system_error>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "app/common/application.h"
#include "app/common/qtstrings.h"
#include "app/design/maininfopage.h"
#include "app/design/sitetextspanel.h"
#include "app/document/frmlink.h"
#include "app/document/textbinding.h"
#include "app/mainwindow/frmmain.h"
#include "app/modules/frmcontactform.h"
#include "core/modules/contact_form.h"
#include "core/projectfiles/project_files.h"

namespace fs = std::filesystem;
using trelvo::TContactFormSetting;

namespace {

// The record as the document holds it, with the company name and the
// baseline of the site text fields.
TContactFormSetting RecordFromDocument(const TfrmMain& w) {
  TContactFormSetting setting = trelvo::ReadContactFormSetting(*w.Project);
  setting.CompanyName = StdStr(w.pageMainInfo->siteTexts->Field(trelvo::SiteText::Title)->text());
  setting.Baseline = StdStr(w.pageMainInfo->siteTexts->Field(trelvo::SiteText::Description1)->text());
  return setting;
}

fs::path ContactSourceFolder(const TfrmMain& w) { return w.Folders.appDir / trelvo::kContactFolder; }

// W/zqcontent/zqcontact; the content folder is made when a site lacks it.
fs::path ContactTargetFolder(const TfrmMain& w) {
  const fs::path content = w.Folders.workDir / trelvo::kContentFolder;
  std::error_code ec;
  fs::create_directories(content, ec);
  return content / trelvo::kContactFolder;
}

// The pages from the record; a template or page that fails is reported.
void WritePages(const TfrmMain& w, const TContactFormSetting& setting, trelvo::ContactPageMode mode) {
  try {
    trelvo::GenerateContactPages(setting, ContactSourceFolder(w), ContactTargetFolder(w), mode,
                                 w.Texts.Message(trelvo::msg::kContactFormPreviewOnly));
  } catch (const std::exception& error) {
    ShowErrorReport(error);
  }
}

}  // namespace

void TfrmMain::spbtnContactFormClick() {
  if (!Project || !Project->Loaded) return;
  // 1.
  Project->ContactFormSetting = RecordFromDocument(*this);
  // 2.
  TfrmContactForm::PreviewSite preview{ContactSourceFolder(*this), ContactTargetFolder(*this),
                                       [this](const fs::path& page) { Preview->OpenUrl(page.string()); }};
  TfrmContactForm form(Project->ContactFormSetting, Texts, preview, this);
  // 4. Cancel stores nothing.
  if (form.Execute() != QDialog::Accepted) return;
  // 3.
  TContactFormSetting setting = form.Setting();
  setting.CompanyName = Project->ContactFormSetting.CompanyName;
  setting.Baseline = Project->ContactFormSetting.Baseline;
  Project->ContactFormSetting = setting;
  try {
    trelvo::WriteContactFormSetting(*Project, setting);
  } catch (const std::exception& error) {
    ShowErrorReport(error);
  }
  // The archive does not hold the new settings yet.
  Project->MarkModified();
  WritePages(*this, setting, trelvo::ContactPageMode::Working);
}

void TfrmMain::GenerateContactPages(bool publishMode) {
  if (!Project || !Project->Loaded) return;
  // The document holds the settings, also of a project that was opened and
  // published without the settings command.
  Project->ContactFormSetting = RecordFromDocument(*this);
  // A site without the form gets no pages.
  if (!Project->ContactFormSetting.IsSetup) return;
  WritePages(*this, Project->ContactFormSetting,
             publishMode ? trelvo::ContactPageMode::Publish : trelvo::ContactPageMode::Working);
}

bool TfrmMain::ContactFormSwitchedOn() const { return Project && Project->ContactFormSetting.IsSetup; }

void TfrmMain::butContactLinkClick() {
  if (!Project || !Project->Loaded) return;
  if (!Project->ContactFormSetting.IsSetup) spbtnContactFormClick();
  if (!Project->ContactFormSetting.IsSetup) return;
  // The fields' own change handling stores both in the item.
  editLinkSrc->setText(QString::fromLatin1(trelvo::kContactFormLink));
  editLinkTarget->setText(QStringLiteral("_blank"));
}

void TfrmMain::sbContactLinkClick() {
  if (!Project || !Project->Loaded) return;
  if (!Project->ContactFormSetting.IsSetup) spbtnContactFormClick();
  if (!Project->ContactFormSetting.IsSetup) return;
  TagTarget = memoText;
  TFM_Link dialog(trelvo::LinkDialogMode::Text, this);
  QString selected = memoText->textCursor().selectedText();
  selected.replace(QChar::ParagraphSeparator, u'\n');
  dialog.ed_url->setText(QString::fromLatin1(trelvo::kContactFormLink));
  dialog.ed_desc->setText(selected);
  dialog.Target = memoText;
  ExecDialog(dialog);
}
