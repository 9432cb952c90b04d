// "Contact Form Settings": the form's title, description, the owner's address
// and subject on the main panel; the captions, warnings and results of the
// form on the advanced panel. The window works on a copy of the record; the
// caller stores the values when it closes with "&Apply".
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <QDialog>

#include "core/modules/contact_form_setting.h"

namespace trelvo {
class TextTables;
}  // namespace trelvo

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QWidget;

class TfrmContactForm : public QDialog {
  Q_OBJECT

 public:
  // Where the preview writes its pages and how it shows them.
  struct PreviewSite {
    std::filesystem::path sourceDir;  // the application's zqcontact folder
    std::filesystem::path targetDir;  // W/zqcontent/zqcontact
    std::function<void(const std::filesystem::path& page)> open;  // the user's browser
  };

  TfrmContactForm(const trelvo::TContactFormSetting& setting, const trelvo::TextTables& texts, PreviewSite preview,
                  QWidget* parent = nullptr);

  // Fills the fields from the record, runs the address check once, shows the
  // main panel, then runs the window modally (through ExecDialog, so that
  // tests can drive it). Returns QDialog::Accepted for "&Apply".
  int Execute();

  // The record as the window stands: switched on, the address trimmed, the
  // other texts as typed; company name and baseline as the labels show them.
  trelvo::TContactFormSetting Setting() const;
  // The fields differ from what they showed when the window was filled.
  bool Changed() const;
  // The advanced field of one of the eighteen texts and the label beside it
  // that shows its default (index in the order of trelvo::ContactFormTexts()).
  QLineEdit* TextField(int index) const;
  QLabel* DefaultLabel(int index) const;

  QWidget* pnlMain = nullptr;
  QWidget* pnlAdvanced = nullptr;
  QToolButton* imgPreview = nullptr;
  QPushButton* lblPreview = nullptr;
  // Main panel
  QGroupBox* gbDisplayInformation = nullptr;
  QLabel* lblCompanyName = nullptr;
  QLabel* lblBaseline = nullptr;
  QLineEdit* edFormTitle = nullptr;
  QPlainTextEdit* memFormDescription = nullptr;
  QGroupBox* gbSendTo = nullptr;
  QLineEdit* edMailTo = nullptr;
  QLabel* lblInvalid = nullptr;
  QLabel* imgInvalid = nullptr;
  QLineEdit* edMailSubject = nullptr;
  QPushButton* lbMoreSetting = nullptr;
  // Advanced panel
  QGroupBox* gbCaption = nullptr;
  QLineEdit* edCapNameCustom = nullptr;
  QLineEdit* edCapCompanyCustom = nullptr;
  QLineEdit* edCapEmailCustom = nullptr;
  QLineEdit* edCapPhoneCustom = nullptr;
  QLineEdit* edCapCountryCustom = nullptr;
  QLineEdit* edCapCityCustom = nullptr;
  QLineEdit* edCapSubjectCustom = nullptr;
  QLineEdit* edCapMessageCustom = nullptr;
  QLineEdit* edCapSendCustom = nullptr;
  QGroupBox* gbOtherMessage = nullptr;
  QLineEdit* edRequiredField = nullptr;
  QLineEdit* edWarningName = nullptr;
  QLineEdit* edWarningEmail = nullptr;
  QLineEdit* edWarningSubject = nullptr;
  QLineEdit* edWarningMessage = nullptr;
  QLineEdit* edResultSuccess = nullptr;
  QLineEdit* edResultFail = nullptr;
  QLineEdit* edResultSuccessMsg = nullptr;
  QLineEdit* edResultFailMsg = nullptr;
  QPushButton* lbBackToMain = nullptr;
  // Buttons
  QPushButton* btnPreview = nullptr;
  QPushButton* btnApply = nullptr;
  QPushButton* btnClose = nullptr;

 public slots:
  // Fills the window from the record (see Execute).
  void TntFormShow();
  void lbMoreSettingClick();
  void lbBackToMainClick();
  // Writes the pages of the window as it stands (without address and
  // subject) into the working folder and opens the form in the browser. The
  // record and the document stay as they are.
  void PreviewClick();
  // The address check: shows or hides "Invalid" and its image.
  void edMailToChange();
  void btnApplyClick();
  void btnCloseClick();

 protected:
  // "&Cancel", the close box and Escape: with changed fields the user
  // chooses to apply them, to drop them or to stay in the window.
  void reject() override;

 private:
  QStackedLayout* panels_ = nullptr;  // shows pnlMain or pnlAdvanced
  trelvo::TContactFormSetting setting_;
  const trelvo::TextTables& texts_;
  PreviewSite preview_;
  trelvo::TContactFormSetting shown_;  // what the fields showed after filling
  QString shownMailTo_;                // the address field as filled, untrimmed
};
