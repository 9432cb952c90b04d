/*
 * Builds and runs a modal dialog that edits a contact form setting. It has a main panel for
 * display information and the send-to address, and an advanced panel of eighteen caption and
 * message texts; the two share a stacked layout. Execute loads the widgets from the setting in
 * TntFormShow, keeps a snapshot of them, then runs the dialog. Setting() reads the widgets back
 * into a new TContactFormSetting. TextField and DefaultLabel map a ContactFormTexts() index to a
 * field and its default label, so loading and reading back both rely on that order. Preview writes
 * pages from the current widgets, and closing asks before it drops changes.
 */
#include "app/modules/frmcontactform.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/common/application.h"
#include "app/common/controls.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/document/textbinding.h"
#include "core/common/helpers.h"
#include "core/modules/contact_form.h"
#include "core/settings/text_tables.h"

using trelvo::TContactFormSetting;

namespace {

// The index passed to texts_.Message in reject() for the confirmation shown when closing with
// changes.
constexpr int kApplyChangesMessage = 3;  // "Do you want to apply all changes?"

// The object name lets the field be found by name, as with the other widgets built here.
QLineEdit* NewField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  return field;
}

// A link-like button: the window's "More Settings", "Back To Main Setting"
// and "Preview" texts.
QPushButton* NewLinkButton(QWidget* parent, const char* name, const QString& caption) {
  QPushButton* button = NewButton(parent, name, caption);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  // The palette's link colour, the underline and the missing border make the button look like a
  // hyperlink. The flat style and the pointing cursor set just above add to this.
  button->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; "
                                       "border: none; padding: 2px; text-align: left; }"));
  return button;
}

// A note is the parent font at 90 percent size in the placeholder colour. For example, a 10 pt
// font becomes 9 pt.
QLabel* NewNote(QWidget* parent, const char* name, const QString& text) {
  QLabel* note = NewLabel(parent, name, text);
  QFont font = note->font();
  font.setPointSizeF(font.pointSizeF() * 0.9);
  note->setFont(font);
  note->setForegroundRole(QPalette::PlaceholderText);
  return note;
}

// The memo shows line breaks as Qt has them; the document keeps the CR LF
// of the files it was made with.
QString MemoFromRecord(const std::string& text) { return QStr(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
// The reverse of MemoFromRecord: each LF becomes CR LF, so "a\nb" is stored as "a\r\nb". Because
// of this, a memo that is loaded and saved unchanged compares equal.
std::string MemoToRecord(const QString& text) {
  QString stored = text;
  return StdStr(stored.replace(u'\n', QStringLiteral("\r\n")));
}

}  // namespace

// Builds the whole widget tree at once. Execute fills in the values later, so the same widgets can
// be shown again with a fresh snapshot.
TfrmContactForm::TfrmContactForm(const TContactFormSetting& setting, const trelvo::TextTables& texts,
                                 PreviewSite preview, QWidget* parent)
    : QDialog(parent), setting_(setting), texts_(texts), preview_(std::move(preview)) {
  setObjectName(QStringLiteral("frmContactForm"));
  setWindowTitle(tr("Contact Form Settings"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);

  // Header: the preview link with its image.
  auto* header = new QHBoxLayout();
  header->addStretch(1);
  imgPreview = new QToolButton(this);
  imgPreview->setObjectName(QStringLiteral("imgPreview"));
  imgPreview->setAutoRaise(true);
  imgPreview->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  imgPreview->setToolTip(tr("Preview the form in browser"));
  lblPreview = NewLinkButton(this, "lblPreview", tr("Preview"));
  lblPreview->setToolTip(tr("Preview the form in browser"));
  header->addWidget(imgPreview);
  header->addWidget(lblPreview);
  layout->addLayout(header);

  // The two panels take each other's place.
  panels_ = new QStackedLayout();
  // The stacked layout shows one panel at a time. lbMoreSettingClick and lbBackToMainClick switch
  // it through panels_.
  QStackedLayout* panels = panels_;
  layout->addLayout(panels, 1);

  // ---- main panel ----
  pnlMain = new QWidget(this);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  auto* main = new QVBoxLayout(pnlMain);
  main->setContentsMargins(0, 0, 0, 0);

  gbDisplayInformation = new QGroupBox(tr("Display Information"), pnlMain);
  gbDisplayInformation->setObjectName(QStringLiteral("gbDisplayInformation"));
  auto* display = new QGridLayout(gbDisplayInformation);
  lblCompanyName = NewLabel(gbDisplayInformation, "lblCompanyName", QString());
  lblBaseline = NewLabel(gbDisplayInformation, "lblBaseline", QString());
  // With plain text, a company name or baseline that looks like markup is shown literally.
  for (QLabel* label : {lblCompanyName, lblBaseline}) label->setTextFormat(Qt::PlainText);
  QFont bold = lblCompanyName->font();
  bold.setBold(true);
  lblCompanyName->setFont(bold);
  edFormTitle = NewField(gbDisplayInformation, "edFormTitle");
  memFormDescription = new QPlainTextEdit(gbDisplayInformation);
  memFormDescription->setObjectName(QStringLiteral("memFormDescription"));
  memFormDescription->setTabChangesFocus(true);
  memFormDescription->setFixedHeight(70);
  display->addWidget(lblCompanyName, 0, 0, 1, 2);
  display->addWidget(lblBaseline, 1, 0, 1, 2);
  display->addWidget(NewLabel(gbDisplayInformation, "lblFormTitle", tr("Form Title")), 2, 0);
  display->addWidget(edFormTitle, 2, 1);
  display->addWidget(NewLabel(gbDisplayInformation, "lblFormDescription", tr("Description")), 3, 0,
                     Qt::AlignTop);
  display->addWidget(memFormDescription, 3, 1);
  display->addWidget(NewNote(gbDisplayInformation, "lblFormDescriptionNote", tr("Short description under title.")),
                     4, 1);
  main->addWidget(gbDisplayInformation);

  gbSendTo = new QGroupBox(tr("Send To"), pnlMain);
  gbSendTo->setObjectName(QStringLiteral("gbSendTo"));
  auto* sendTo = new QGridLayout(gbSendTo);
  edMailTo = NewField(gbSendTo, "edMailTo");
  const QString invalidHint = tr("Your email is invalid. Please check and enter again.");
  imgInvalid = NewLabel(gbSendTo, "imgInvalid", QString());
  imgInvalid->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  imgInvalid->setToolTip(invalidHint);
  lblInvalid = NewLabel(gbSendTo, "lblInvalid", tr("Invalid"));
  lblInvalid->setToolTip(invalidHint);
  lblInvalid->setStyleSheet(QStringLiteral("color: #c0392b;"));
  auto* mailRow = new QHBoxLayout();
  mailRow->addWidget(edMailTo, 1);
  mailRow->addWidget(imgInvalid);
  mailRow->addWidget(lblInvalid);
  edMailSubject = NewField(gbSendTo, "edMailSubject");
  sendTo->addWidget(NewLabel(gbSendTo, "lblMailTo", tr("Your Email")), 0, 0);
  sendTo->addLayout(mailRow, 0, 1);
  sendTo->addWidget(NewNote(gbSendTo, "lblMailToNote", tr("Submitted forms will be sent here.")), 1, 1);
  sendTo->addWidget(NewLabel(gbSendTo, "lblMailSubject", tr("Subject")), 2, 0);
  sendTo->addWidget(edMailSubject, 2, 1);
  sendTo->addWidget(NewNote(gbSendTo, "lblMailSubjectNote", tr("Mail subject you want to see in mail box.")), 3, 1);
  main->addWidget(gbSendTo);

  lbMoreSetting = NewLinkButton(pnlMain, "lbMoreSetting", tr("More Settings"));
  main->addWidget(lbMoreSetting, 0, Qt::AlignLeft);
  main->addStretch(1);
  panels->addWidget(pnlMain);

  // ---- advanced panel: each field beside the label that shows its default ----
  pnlAdvanced = new QWidget(this);
  pnlAdvanced->setObjectName(QStringLiteral("pnlAdvanced"));
  auto* advanced = new QVBoxLayout(pnlAdvanced);
  advanced->setContentsMargins(0, 0, 0, 0);
  gbCaption = new QGroupBox(tr("Contact Form Caption"), pnlAdvanced);
  gbCaption->setObjectName(QStringLiteral("gbCaption"));
  gbOtherMessage = new QGroupBox(tr("Other Message"), pnlAdvanced);
  gbOtherMessage->setObjectName(QStringLiteral("gbOtherMessage"));
  auto* captionGrid = new QGridLayout(gbCaption);
  auto* otherGrid = new QGridLayout(gbOtherMessage);

  // A row ties a member pointer to its object names and default text, so the loop below can create
  // every field and store it in its member. QT_TR_NOOP only marks the default for translation;
  // tr() in the loop translates it.
  struct Row {
    QLineEdit* TfrmContactForm::*field;
    const char* fieldName;
    const char* labelName;
    const char* defaultText;
  };
  // In the order of trelvo::ContactFormTexts().
  const Row rows[] = {
      {&TfrmContactForm::edCapNameCustom, "edCapNameCustom", "lblCapNameDefault", QT_TR_NOOP("Name")},
      {&TfrmContactForm::edCapCompanyCustom, "edCapCompanyCustom", "lblCapCompanyDefault", QT_TR_NOOP("Company")},
      {&TfrmContactForm::edCapEmailCustom, "edCapEmailCustom", "lblCapEmailDefault", QT_TR_NOOP("Email")},
      {&TfrmContactForm::edCapPhoneCustom, "edCapPhoneCustom", "lblCapPhoneDefault", QT_TR_NOOP("Phone")},
      {&TfrmContactForm::edCapCountryCustom, "edCapCountryCustom", "lblCapCountryDefault", QT_TR_NOOP("Country")},
      {&TfrmContactForm::edCapCityCustom, "edCapCityCustom", "lblCapCityDefault", QT_TR_NOOP("City")},
      {&TfrmContactForm::edCapSubjectCustom, "edCapSubjectCustom", "lblCapSubjectDefault", QT_TR_NOOP("Subject")},
      {&TfrmContactForm::edCapMessageCustom, "edCapMessageCustom", "lblCapMessageDefault", QT_TR_NOOP("Message")},
      {&TfrmContactForm::edCapSendCustom, "edCapSendCustom", "lblCapSendDefault", QT_TR_NOOP("Send")},
      {&TfrmContactForm::edRequiredField, "edRequiredField", "lblRequiredFieldDefault",
       QT_TR_NOOP("Fields with * are required to fill in.")},
      {&TfrmContactForm::edWarningName, "edWarningName", "lblWarningNameDefault", QT_TR_NOOP("Please fill in your Name")},
      {&TfrmContactForm::edWarningEmail, "edWarningEmail", "lblWarningEmailDefault",
       QT_TR_NOOP("Please fill in your Email")},
      {&TfrmContactForm::edWarningSubject, "edWarningSubject", "lblWarningSubjectDefault",
       QT_TR_NOOP("Please fill in your Subject")},
      {&TfrmContactForm::edWarningMessage, "edWarningMessage", "lblWarningMessageDefault",
       QT_TR_NOOP("Please fill in your Message")},
      {&TfrmContactForm::edResultSuccess, "edResultSuccess", "lblResultSuccessDefault", QT_TR_NOOP("Message Sent")},
      {&TfrmContactForm::edResultSuccessMsg, "edResultSuccessMsg", "lblResultSuccessMsgDefault",
       QT_TR_NOOP("Thank you for your message. We will get back to you soon.")},
      {&TfrmContactForm::edResultFail, "edResultFail", "lblResultFailDefault", QT_TR_NOOP("Error")},
      {&TfrmContactForm::edResultFailMsg, "edResultFailMsg", "lblResultFailMsgDefault",
       QT_TR_NOOP("Unable to submit your request. Please check details you entered and try again.")},
  };
  int index = 0;
  for (const Row& row : rows) {
    const bool caption = index < 9;
    QGroupBox* box = caption ? gbCaption : gbOtherMessage;
    QGridLayout* grid = caption ? captionGrid : otherGrid;
    const int line = caption ? index : index - 9;
    QLabel* label = NewLabel(box, row.labelName, tr(row.defaultText));
    label->setTextFormat(Qt::PlainText);
    // The long defaults wrap so that their fields keep room for the texts.
    label->setWordWrap(true);
    // The long messages get at least 220 px so they wrap into a few lines rather than a narrow
    // column. All labels are capped at 240 px.
    label->setMinimumWidth(index < 9 ? 0 : 220);
    label->setMaximumWidth(240);
    QLineEdit* field = NewField(box, row.fieldName);
    // The buddy link is how DefaultLabel later finds the label that holds a field's default text.
    label->setBuddy(field);
    grid->addWidget(label, line, 0);
    grid->addWidget(field, line, 1);
    // Setting this on every pass is harmless; the field column takes all the extra width.
    grid->setColumnStretch(1, 1);
    // Stores the new field in the member named by the row, for example edCapNameCustom.
    this->*row.field = field;
    ++index;
  }
  advanced->addWidget(gbCaption);
  advanced->addWidget(gbOtherMessage);
  lbBackToMain = NewLinkButton(pnlAdvanced, "lbBackToMain", tr("Back To Main Setting"));
  advanced->addWidget(lbBackToMain, 0, Qt::AlignLeft);
  panels->addWidget(pnlAdvanced);

  // Buttons
  btnPreview = NewButton(this, "btnPreview", tr("&Preview"));
  btnApply = NewButton(this, "btnApply", tr("&Apply"));
  btnClose = NewButton(this, "btnClose", tr("&Cancel"));
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(btnPreview);
  buttons->addStretch(1);
  buttons->addWidget(btnApply);
  buttons->addWidget(btnClose);
  layout->addLayout(buttons);

  // The image, the header link and the button all lead to the same preview.
  connect(imgPreview, &QToolButton::clicked, this, &TfrmContactForm::PreviewClick);
  connect(lblPreview, &QPushButton::clicked, this, &TfrmContactForm::PreviewClick);
  connect(btnPreview, &QPushButton::clicked, this, &TfrmContactForm::PreviewClick);
  connect(lbMoreSetting, &QPushButton::clicked, this, &TfrmContactForm::lbMoreSettingClick);
  connect(lbBackToMain, &QPushButton::clicked, this, &TfrmContactForm::lbBackToMainClick);
  // Revalidates on every change, so the invalid marker follows typing.
  connect(edMailTo, &QLineEdit::textChanged, this, &TfrmContactForm::edMailToChange);
  connect(btnApply, &QPushButton::clicked, this, &TfrmContactForm::btnApplyClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmContactForm::btnCloseClick);

  // A fixed dialog: the size the larger panel needs.
  pnlAdvanced->setMinimumWidth(640);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Lists the fields in the same order as the rows above and ContactFormTexts(). An index outside 0
// to 17 returns nullptr.
QLineEdit* TfrmContactForm::TextField(int index) const {
  QLineEdit* const fields[] = {edCapNameCustom,  edCapCompanyCustom, edCapEmailCustom,   edCapPhoneCustom,
                               edCapCountryCustom, edCapCityCustom,  edCapSubjectCustom, edCapMessageCustom,
                               edCapSendCustom,  edRequiredField,    edWarningName,      edWarningEmail,
                               edWarningSubject, edWarningMessage,   edResultSuccess,    edResultSuccessMsg,
                               edResultFail,     edResultFailMsg};
  if (index < 0 || index >= static_cast<int>(std::size(fields))) return nullptr;
  return fields[index];
}

// Looks through the field's group box for the direct child label whose buddy is this field, which
// is the link set in the constructor. Returns nullptr for a bad index or when no label matches.
QLabel* TfrmContactForm::DefaultLabel(int index) const {
  QLineEdit* field = TextField(index);
  if (!field) return nullptr;
  for (QLabel* label : field->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (label->buddy() == field) return label;
  return nullptr;
}

// Loading first means the snapshot is taken before the user can edit anything. The result is
// whatever ExecDialog returns.
int TfrmContactForm::Execute() {
  TntFormShow();
  return ExecDialog(*this);
}

void TfrmContactForm::TntFormShow() {
  lblCompanyName->setText(QStr(setting_.CompanyName));
  lblBaseline->setText(QStr(setting_.Baseline));
  edFormTitle->setText(QStr(setting_.FormTitle));
  memFormDescription->setPlainText(MemoFromRecord(setting_.FormDescription));
  edMailTo->setText(QStr(setting_.MailTo));
  edMailSubject->setText(QStr(setting_.MailSubject));
  // The defaults in the language of the window, then the owner's own texts
  // of a form that was set up before.
  const auto& texts = trelvo::ContactFormTexts();
  // Each field first gets the translated default from its label. For a setting that was set up
  // before, the stored text replaces it, even when that text is empty. This relies on
  // ContactFormTexts() following the rows' order, with at most eighteen entries.
  for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
    TextField(i)->setText(DefaultLabel(i)->text());
    if (setting_.IsSetup) TextField(i)->setText(QStr(setting_.*texts[static_cast<std::size_t>(i)].Field));
  }
  // Called directly because setText emits no change signal when the loaded address equals the
  // current text, for example empty over empty.
  edMailToChange();
  // The dialog always opens on the main panel, whichever panel was left showing last time.
  lbBackToMainClick();
  // The snapshot goes through Setting(), so the trimming and CR LF conversion apply to both sides
  // that Changed() compares. The raw address is kept separately.
  shown_ = Setting();
  shownMailTo_ = edMailTo->text();
}

// IsSetup is always true here. Company name and baseline come back from their read-only labels
// unchanged, and only the address is trimmed.
TContactFormSetting TfrmContactForm::Setting() const {
  TContactFormSetting s;
  s.IsSetup = true;
  s.MailTo = trelvo::Trim(StdStr(edMailTo->text()));
  s.MailSubject = StdStr(edMailSubject->text());
  s.CompanyName = StdStr(lblCompanyName->text());
  s.Baseline = StdStr(lblBaseline->text());
  s.FormTitle = StdStr(edFormTitle->text());
  s.FormDescription = MemoToRecord(memFormDescription->toPlainText());
  const auto& texts = trelvo::ContactFormTexts();
  for (int i = 0; i < static_cast<int>(texts.size()); ++i)
    s.*texts[static_cast<std::size_t>(i)].Field = StdStr(TextField(i)->text());
  return s;
}

bool TfrmContactForm::Changed() const {
  // The address as typed counts, blanks included.
  return Setting() != shown_ || edMailTo->text() != shownMailTo_;
}

void TfrmContactForm::lbMoreSettingClick() {
  panels_->setCurrentWidget(pnlAdvanced);
}

void TfrmContactForm::lbBackToMainClick() {
  panels_->setCurrentWidget(pnlMain);
}

// The preview leaves out the address and the subject, so the generated pages carry neither. The
// pages are built from the widgets as they stand, so unapplied edits show too.
void TfrmContactForm::PreviewClick() {
  TContactFormSetting page = Setting();
  page.MailTo.clear();
  page.MailSubject.clear();
  try {
    trelvo::GenerateContactPages(page, preview_.sourceDir, preview_.targetDir, trelvo::ContactPageMode::Working,
                                 texts_.Message(trelvo::msg::kContactFormPreviewOnly));
  } catch (const std::exception& error) {
    // Any exception from page generation is reported, and nothing is opened.
    ShowErrorReport(error);
    return;
  }
  // The open callback is optional; when it is set, it gets the index.htm in the target folder.
  if (preview_.open) preview_.open(preview_.targetDir / "index.htm");
}

// The icon and the word are shown or hidden together, only while the address fails the check.
void TfrmContactForm::edMailToChange() {
  const bool valid = trelvo::IsValidContactEmail(StdStr(edMailTo->text()));
  lblInvalid->setVisible(!valid);
  imgInvalid->setVisible(!valid);
}

// Apply accepts without asking, even when the address is marked invalid.
void TfrmContactForm::btnApplyClick() { accept(); }

// Cancel goes through the overridden reject(), just as Esc and closing the window do, so all three
// ask about changes.
void TfrmContactForm::btnCloseClick() { reject(); }

// With changes, Yes accepts and so applies them, and No closes without them. Any other answer,
// such as Cancel, keeps the dialog open. Without changes, it closes at once.
void TfrmContactForm::reject() {
  if (Changed()) {
    switch (ShowMessage(texts_.Message(kApplyChangesMessage), MsgType::Confirmation, MsgButtons::YesNoCancel)) {
      case MsgResult::Yes:
        accept();
        return;
      case MsgResult::No:
        break;
      default:
        return;
    }
  }
  QDialog::reject();
}
