// "Default FTP Settings": the FTP account, the upload method and a test of the
// connection. The settings change only through OK.
#pragma once

#include <QDialog>
#include <QString>

#include "core/settings/app_settings.h"
#include "core/settings/text_tables.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmDefltFtpSettings : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmDefltFtpSettings(const trelvo::TextTables& texts, QWidget* parent = nullptr);

  // Fills the controls from the settings.
  void LoadSettings(const trelvo::TAppSettings& settings);
  // Copies the controls back into the settings (after OK).
  void StoreSettings(trelvo::TAppSettings& settings) const;
  // A line under the password about where it is kept; empty hides it.
  void SetPasswordNote(const QString& note);

  // The items of cbxEncryption, in this order.
  static constexpr int kEncryptionTls = 0;
  static constexpr int kEncryptionRequireTls = 1;
  static constexpr int kEncryptionPlain = 2;
  static constexpr int kEncryptionSftp = 3;

  QGroupBox* grpUploadMethod = nullptr;
  QRadioButton* rbTrelvo = nullptr;
  QRadioButton* rbCustom = nullptr;
  QLineEdit* edFtpSoftware = nullptr;
  QPushButton* btnBrowse = nullptr;
  QRadioButton* rbMSIE = nullptr;  // never visible
  QGroupBox* grpDefaultSettings = nullptr;
  QLineEdit* edFtpHost = nullptr;
  QLineEdit* edLogin = nullptr;
  QPushButton* bbTestConnection = nullptr;
  QLineEdit* medPasswd = nullptr;
  QLabel* lblPasswordNote = nullptr;
  QLineEdit* edDefHostDir = nullptr;
  QLabel* lbDetectHostDirectory = nullptr;
  QRadioButton* rbTransferModeActive = nullptr;
  QRadioButton* rbTransferModePassive = nullptr;
  QLineEdit* edFtpPort = nullptr;
  QComboBox* cbxEncryption = nullptr;
  QGroupBox* grpTestResult = nullptr;
  QLabel* lbTestResult = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

 public slots:
  void btnBrowseClick();
  void bbTestConnectionClick();
  void btnOkClick();
  void btnCancelClick();
  void cbxEncryptionChange(int index);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void TntFormShow();
  // False (after the message) when the host field holds a scheme.
  bool HostAccepted();
  std::string EncryptionText() const;

  const trelvo::TextTables& texts_;
};
