/*
 * Edits the default FTP account and upload method, and tests a connection with the values as
 * typed. The caller fills the controls with LoadSettings, runs the dialog, and after acceptance
 * copies them back with StoreSettings. OK accepts only when HostAccepted finds no scheme in the
 * host. The encryption combo's item order is tied to kEncryptions and to the kEncryption
 * constants, and changing its choice swaps ports 21 and 22. Test Connection builds an FtpSession
 * from the current fields, may ask about host keys or certificates through other dialogs, and
 * writes the outcome into the result box.
 */
#include "app/publish/frmdefltftpsettings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/common/application.h"
#include "app/common/controls.h"
#include "app/common/filedialogs.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/publish/frmcertificate.h"
#include "app/publish/frmhostkey.h"
#include "app/publish/ftpaccount.h"
#include "core/publish/ftp_session.h"
#include "core/publish/ftp_upload.h"

namespace {

// The colour is put into a style sheet, so it takes a style-sheet colour name such as the "red"
// and "green" used below.
QLabel* NoteLabel(QWidget* parent, const char* name, const QString& text, const char* colour) {
  QLabel* label = NewLabel(parent, name, text);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
  return label;
}

// The settings texts of the encryption choices, in the order of the items.
constexpr trelvo::FtpEncryption kEncryptions[] = {trelvo::FtpEncryption::TlsIfOffered,
                                                  trelvo::FtpEncryption::RequireTls, trelvo::FtpEncryption::PlainOnly,
                                                  trelvo::FtpEncryption::Sftp};

// The usual ports that cbxEncryptionChange swaps between when the choice moves to or from SFTP.
constexpr const char* kFtpPort = "21";
constexpr const char* kSftpPort = "22";

}  // namespace

// texts_ is kept as a reference, so the text tables must outlive the dialog; they supply the file
// filter, the message and the captions used later.
TfrmDefltFtpSettings::TfrmDefltFtpSettings(const trelvo::TextTables& texts, QWidget* parent)
    : QDialog(parent), texts_(texts) {
  setObjectName(QStringLiteral("frmDefltFtpSettings"));
  setWindowTitle(tr("Default FTP Settings"));
  auto* layout = new QVBoxLayout(this);

  // ---- upload method ----
  grpUploadMethod = new QGroupBox(tr("Upload files to hosting a/c using"), this);
  grpUploadMethod->setObjectName(QStringLiteral("grpUploadMethod"));
  auto* method = new QGridLayout(grpUploadMethod);
  rbTrelvo = new QRadioButton(tr("Trelvo Built-in FTP wizard"), grpUploadMethod);
  rbTrelvo->setObjectName(QStringLiteral("rbTrelvo"));
  rbCustom = new QRadioButton(tr("External FTP software  :"), grpUploadMethod);
  rbCustom->setObjectName(QStringLiteral("rbCustom"));
  edFtpSoftware = new QLineEdit(grpUploadMethod);
  edFtpSoftware->setObjectName(QStringLiteral("edFtpSoftware"));
  btnBrowse = NewButton(grpUploadMethod, "btnBrowse", tr("Browse"));
  rbMSIE = new QRadioButton(tr("Windows FTP (require installation of MSIE 5.x or 6.x)"), grpUploadMethod);
  rbMSIE->setObjectName(QStringLiteral("rbMSIE"));
  // rbMSIE stays hidden but is still created and grouped, so StoreSettings can read it; when
  // checked it stores "buildin".
  rbMSIE->setVisible(false);
  auto* methods = new QButtonGroup(this);
  // One button group makes the three upload choices exclusive: checking one unchecks the others.
  for (QRadioButton* radio : {rbTrelvo, rbCustom, rbMSIE}) methods->addButton(radio);
  method->addWidget(rbTrelvo, 0, 0, 1, 3);
  method->addWidget(rbCustom, 1, 0);
  method->addWidget(edFtpSoftware, 1, 1);
  method->addWidget(btnBrowse, 1, 2);
  method->addWidget(rbMSIE, 2, 0, 1, 3);
  // Column 1 stretches, so the path field takes the spare width.
  method->setColumnStretch(1, 1);
  layout->addWidget(grpUploadMethod);

  // ---- account ----
  grpDefaultSettings = new QGroupBox(tr("Default FTP Settings"), this);
  grpDefaultSettings->setObjectName(QStringLiteral("grpDefaultSettings"));
  auto* account = new QGridLayout(grpDefaultSettings);
  int row = 0;

  QLabel* hostLabel = NewLabel(grpDefaultSettings, "lblFtpHost", tr("FTP Host"));
  hostLabel->setToolTip(tr("The FTP settings come from your hosting company, for example ftp.yourdomain.com"));
  edFtpHost = new QLineEdit(grpDefaultSettings);
  edFtpHost->setObjectName(QStringLiteral("edFtpHost"));
  hostLabel->setBuddy(edFtpHost);
  account->addWidget(hostLabel, row, 0);
  account->addWidget(edFtpHost, row, 1);
  account->addWidget(NoteLabel(grpDefaultSettings, "lblHostNote",
                               tr("( Please do not fill in http:// or ftp:// in Ftp Host )"), "red"),
                     row, 2, 1, 2);
  ++row;

  QLabel* loginLabel = NewLabel(grpDefaultSettings, "lblLogin", tr("Login"));
  edLogin = new QLineEdit(grpDefaultSettings);
  edLogin->setObjectName(QStringLiteral("edLogin"));
  loginLabel->setBuddy(edLogin);
  bbTestConnection = NewButton(grpDefaultSettings, "bbTestConnection", tr("Test Connection"));
  account->addWidget(loginLabel, row, 0);
  account->addWidget(edLogin, row, 1);
  account->addWidget(bbTestConnection, row, 2);
  ++row;

  QLabel* passwordLabel = NewLabel(grpDefaultSettings, "lblPasswd", tr("Password"));
  medPasswd = new QLineEdit(grpDefaultSettings);
  medPasswd->setObjectName(QStringLiteral("medPasswd"));
  medPasswd->setEchoMode(QLineEdit::Password);
  passwordLabel->setBuddy(medPasswd);
  account->addWidget(passwordLabel, row, 0);
  account->addWidget(medPasswd, row, 1);
  ++row;
  // The note is empty and hidden until SetPasswordNote gives it text; it spans columns 1 to 3
  // under the password field.
  lblPasswordNote = NewLabel(grpDefaultSettings, "lblPasswordNote", {});
  lblPasswordNote->setWordWrap(true);
  lblPasswordNote->setVisible(false);
  account->addWidget(lblPasswordNote, row, 1, 1, 3);
  ++row;

  QLabel* dirLabel = NewLabel(grpDefaultSettings, "lblDefHostDir", tr("Default Host Directory"));
  dirLabel->setToolTip(tr("e.g. htdoc, www"));
  edDefHostDir = new QLineEdit(grpDefaultSettings);
  edDefHostDir->setObjectName(QStringLiteral("edDefHostDir"));
  dirLabel->setBuddy(edDefHostDir);
  // Shown only after a successful Test Connection has filled an empty host directory.
  lbDetectHostDirectory = NoteLabel(grpDefaultSettings, "lbDetectHostDirectory", tr("(Auto Detected)"), "green");
  QFont bold = lbDetectHostDirectory->font();
  bold.setBold(true);
  lbDetectHostDirectory->setFont(bold);
  lbDetectHostDirectory->setVisible(false);
  account->addWidget(dirLabel, row, 0);
  account->addWidget(edDefHostDir, row, 1);
  account->addWidget(lbDetectHostDirectory, row, 2);
  ++row;
  account->addWidget(NoteLabel(grpDefaultSettings, "lblHostDirNote",
                               tr("( e.g. \"/\", \"/public_html\", \"/htdocs\", \"/var/www/html\" )"), "red"),
                     row, 1, 1, 3);
  ++row;

  QLabel* modeLabel = NewLabel(grpDefaultSettings, "lblTransferMode", tr("Transfer Mode"));
  // The two mode buttons share this container as parent, which makes them exclusive with each
  // other and separate from the upload-method buttons.
  auto* modes = new QWidget(grpDefaultSettings);
  auto* modeRow = new QHBoxLayout(modes);
  modeRow->setContentsMargins(0, 0, 0, 0);
  rbTransferModeActive = new QRadioButton(tr("Active"), modes);
  rbTransferModeActive->setObjectName(QStringLiteral("rbTransferModeActive"));
  rbTransferModePassive = new QRadioButton(tr("Passive"), modes);
  rbTransferModePassive->setObjectName(QStringLiteral("rbTransferModePassive"));
  modeRow->addWidget(rbTransferModeActive);
  modeRow->addWidget(rbTransferModePassive);
  modeRow->addStretch(1);
  account->addWidget(modeLabel, row, 0);
  account->addWidget(modes, row, 1);
  ++row;

  QLabel* portLabel = NewLabel(grpDefaultSettings, "lblFtpPort", tr("FTP Port"));
  edFtpPort = new QLineEdit(grpDefaultSettings);
  edFtpPort->setObjectName(QStringLiteral("edFtpPort"));
  portLabel->setBuddy(edFtpPort);
  account->addWidget(portLabel, row, 0);
  account->addWidget(edFtpPort, row, 1);
  account->addWidget(NoteLabel(grpDefaultSettings, "lblPortNote", tr("(Default ftp port 21)"), "red"), row, 2, 1, 2);
  ++row;

  QLabel* encryptionLabel = NewLabel(grpDefaultSettings, "lblEncryption", tr("Encryption"));
  cbxEncryption = new QComboBox(grpDefaultSettings);
  cbxEncryption->setObjectName(QStringLiteral("cbxEncryption"));
  // The items must stay in the order of kEncryptions and the kEncryption constants, since a combo
  // index is looked up in both.
  cbxEncryption->addItem(tr("Use TLS if the server offers it"));
  cbxEncryption->addItem(tr("Require TLS"));
  cbxEncryption->addItem(tr("Plain FTP only"));
  cbxEncryption->addItem(tr("SFTP"));
  encryptionLabel->setBuddy(cbxEncryption);
  account->addWidget(encryptionLabel, row, 0);
  account->addWidget(cbxEncryption, row, 1);
  account->setColumnStretch(1, 1);
  layout->addWidget(grpDefaultSettings);

  // ---- test result ----
  grpTestResult = new QGroupBox(tr("Test Connection Result"), this);
  grpTestResult->setObjectName(QStringLiteral("grpTestResult"));
  auto* result = new QVBoxLayout(grpTestResult);
  lbTestResult = NoteLabel(grpTestResult, "lbTestResult", {}, "red");
  lbTestResult->setWordWrap(true);
  lbTestResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
  result->addWidget(lbTestResult);
  layout->addWidget(grpTestResult);

  btnOk = NewButton(this, "btnOk", tr("&OK"));
  btnOk->setDefault(true);
  btnCancel = NewButton(this, "btnCancel", tr("&Cancel"));
  layout->addLayout(NewButtonRow({btnOk, btnCancel}));

  connect(btnBrowse, &QPushButton::clicked, this, &TfrmDefltFtpSettings::btnBrowseClick);
  connect(bbTestConnection, &QPushButton::clicked, this, &TfrmDefltFtpSettings::bbTestConnectionClick);
  connect(btnOk, &QPushButton::clicked, this, &TfrmDefltFtpSettings::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmDefltFtpSettings::btnCancelClick);
  // currentIndexChanged fires on every change of index; LoadSettings blocks it while it sets the
  // saved choice.
  connect(cbxEncryption, &QComboBox::currentIndexChanged, this, &TfrmDefltFtpSettings::cbxEncryptionChange);
}

void TfrmDefltFtpSettings::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only shows caused by the program, through show or exec, clear the result; a spontaneous show
  // from the window system, such as restoring a minimized window, keeps it.
  if (!event->spontaneous()) TntFormShow();
}

// Clears the previous test result, so each opening starts without one.
void TfrmDefltFtpSettings::TntFormShow() { lbTestResult->clear(); }

void TfrmDefltFtpSettings::LoadSettings(const trelvo::TAppSettings& settings) {
  edFtpHost->setText(QStr(settings.FtpHost));
  edDefHostDir->setText(QStr(settings.FtpHostDir));
  edLogin->setText(QStr(settings.FtpLogin));
  medPasswd->setText(QStr(settings.FtpPassword));
  // "buildin", "msie", empty and anything else: the built-in uploader.
  if (settings.FtpOption == "custom")
    rbCustom->setChecked(true);
  else
    rbTrelvo->setChecked(true);
  edFtpSoftware->setText(QStr(settings.FtpProgramPath));
  // Only the exact text "active" selects Active; anything else, empty included, selects Passive.
  if (settings.FtpTransferMode == "active")
    rbTransferModeActive->setChecked(true);
  else
    rbTransferModePassive->setChecked(true);
  edFtpPort->setText(QStr(trelvo::FtpPortText(settings.FtpPort)));
  const trelvo::FtpEncryption encryption = trelvo::EncryptionFromSetting(settings.FtpEncryption);
  // Blocking signals keeps cbxEncryptionChange from rewriting the loaded port: an SFTP setting
  // saved with port 21 keeps 21. If no kEncryptions entry matches, the combo keeps its current
  // index.
  const QSignalBlocker blocker(cbxEncryption);
  for (int i = 0; i < static_cast<int>(std::size(kEncryptions)); ++i)
    if (kEncryptions[i] == encryption) cbxEncryption->setCurrentIndex(i);
}

void TfrmDefltFtpSettings::StoreSettings(trelvo::TAppSettings& settings) const {
  settings.FtpHost = StdStr(edFtpHost->text());
  settings.FtpHostDir = StdStr(edDefHostDir->text());
  settings.FtpLogin = StdStr(edLogin->text());
  settings.FtpPassword = StdStr(medPasswd->text());
  // The hidden MSIE choice and the built-in uploader both store "buildin"; only rbCustom stores
  // "custom".
  if (rbMSIE->isChecked())
    settings.FtpOption = "buildin";
  else if (rbCustom->isChecked())
    settings.FtpOption = "custom";
  else
    settings.FtpOption = "buildin";
  settings.FtpProgramPath = StdStr(edFtpSoftware->text());
  settings.FtpTransferMode = rbTransferModeActive->isChecked() ? "active" : "passive";
  // The port text goes through the same FtpPortText conversion that LoadSettings uses for display.
  settings.FtpPort = trelvo::FtpPortText(StdStr(edFtpPort->text()));
  settings.FtpEncryption = EncryptionText();
}

void TfrmDefltFtpSettings::SetPasswordNote(const QString& note) {
  lblPasswordNote->setText(note);
  lblPasswordNote->setVisible(!note.isEmpty());
}

// Maps the combo index to the settings text of its kEncryptions entry. With no current item (index
// −1), or an index past the table, it returns an empty string.
std::string TfrmDefltFtpSettings::EncryptionText() const {
  const int index = cbxEncryption->currentIndex();
  if (index < 0 || index >= static_cast<int>(std::size(kEncryptions))) return {};
  return trelvo::EncryptionSetting(kEncryptions[index]);
}

void TfrmDefltFtpSettings::btnBrowseClick() {
  QFileDialog ODFtpApp(this);
  ODFtpApp.setObjectName(QStringLiteral("ODFtpApp"));
  ODFtpApp.setAcceptMode(QFileDialog::AcceptOpen);
  ODFtpApp.setFileMode(QFileDialog::ExistingFile);
  ODFtpApp.setNameFilter(QtFileFilter(texts_.Filter(1)));
  // An empty choice leaves the current path as it is.
  const QString chosen = ExecFileDialog(ODFtpApp);
  if (!chosen.isEmpty()) edFtpSoftware->setText(chosen);
}

bool TfrmDefltFtpSettings::HostAccepted() {
  // The message is shown only when HostHasScheme finds a scheme in the host text, and the callers
  // then stop.
  if (!trelvo::HostHasScheme(StdStr(edFtpHost->text()))) return true;
  ShowMessage(texts_.Message(trelvo::msg::kFtpHostWithScheme), MsgType::Information, MsgButtons::Ok);
  return false;
}

void TfrmDefltFtpSettings::btnOkClick() {
  // A host with a scheme keeps the dialog open after the message.
  if (HostAccepted()) accept();
}

void TfrmDefltFtpSettings::btnCancelClick() { reject(); }

// The usual port follows the protocol while the field holds the other one.
void TfrmDefltFtpSettings::cbxEncryptionChange(int index) {
  // Compares the trimmed text. With "21" in the field, choosing SFTP (index 3) sets "22"; with
  // "22", choosing any other item sets "21". Any other port, such as "2121", is left alone.
  const QString port = edFtpPort->text().trimmed();
  if (index == kEncryptionSftp && port == QLatin1String(kFtpPort))
    edFtpPort->setText(QLatin1String(kSftpPort));
  else if (index != kEncryptionSftp && port == QLatin1String(kSftpPort))
    edFtpPort->setText(QLatin1String(kFtpPort));
}

void TfrmDefltFtpSettings::bbTestConnectionClick() {
  if (!HostAccepted()) return;
  // Resets the result and hides the auto-detected note before a new attempt, so no earlier outcome
  // stays on screen.
  lbTestResult->clear();
  lbTestResult->setStyleSheet(QStringLiteral("color: red;"));
  lbDetectHostDirectory->setVisible(false);

  // The account is built from the fields as typed, not from stored settings, so unsaved edits are
  // what gets tested; Passive checked means passive mode.
  const trelvo::FtpAccount account =
      MakeFtpAccount(StdStr(edFtpHost->text()), StdStr(edFtpPort->text()), StdStr(edLogin->text()),
                     StdStr(medPasswd->text()), rbTransferModePassive->isChecked(), EncryptionText());
  // The session calls back into the host-key and certificate dialogs, parented to this dialog,
  // when it meets an unknown host key or an untrusted certificate; their answers are returned to
  // the session.
  trelvo::FtpSession session(
      account, [this](const trelvo::UnknownHostKey& key) { return TfrmHostKey::AskHostKey(key, this); },
      [this](const trelvo::UntrustedCertificate& certificate) {
        return TfrmCertificate::AskCertificate(certificate, texts_, this);
      });
  // wait lives until the method returns, so it covers Connect, the result text and Disconnect.
  const WaitCursor wait;
  try {
    session.Connect();
    // The server's current folder fills the host directory only when the field is empty, and the
    // green note marks it as detected; a directory the user typed is kept.
    if (edDefHostDir->text().isEmpty()) {
      edDefHostDir->setText(QStr(session.CurrentFolder()));
      lbDetectHostDirectory->setVisible(true);
    }
    // Whether the password crossed the network readable is part of the result.
    const std::string protection = session.Protection();
    // An empty protection text means the connection was not encrypted; otherwise the encrypted
    // caption gets the protection text filled in.
    const std::string security =
        protection.empty() ? texts_.Caption(trelvo::cap::kConnectionNotEncrypted)
                           : trelvo::FormatText(texts_.Caption(trelvo::cap::kConnectionEncrypted), {protection});
    lbTestResult->setText(QStr(texts_.Caption(trelvo::cap::kFtpConnected)) + QLatin1Char('\n') + QStr(security));
  } catch (const std::exception& error) {
    // Only exceptions derived from std::exception are caught; their text goes into the red result
    // label.
    lbTestResult->setText(ErrorText(error));
  }
  // Disconnect runs after both a success and a caught failure.
  session.Disconnect();
}
