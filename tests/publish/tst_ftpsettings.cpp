// "FTP Settings" from the Options menu and what "Publish To FTP" does with the
// upload method: the checks of the dialog, the values it stores, the settings
// file written however it ends, Test Connection against a real FTP server and
// an SFTP server's unknown key, and the external FTP program.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

#include "app/mainwindow/frmmain.h"
#include "app/publish/frmcertificate.h"
#include "app/publish/frmdefltftpsettings.h"
#include "app/publish/frmftpmodule.h"
#include "app/publish/frmhostkey.h"
#include "app/publish/ftpaccount.h"
#include "core/settings/app_settings.h"
#include "core/settings/text_tables.h"

#include "support/app_test_support.h"
#include "support/ftp_test_server.h"

namespace fs = std::filesystem;

namespace {

// Fetches a message's English text by its id, so the checks compare against the exact text the
// program is meant to show rather than a copy typed into the test.
QString English(int messageId) { return QString::fromStdString(trelvo::TextTables::EnglishMessage(messageId)); }

}  // namespace

// Each test starts from new folders with the small site open in the main window, and cleanup fails
// it if a message was shown that the test did not expect and clear from messages_.
class TestFtpSettings : public WindowTest {
  Q_OBJECT

 private:
  // The window's live settings, by reference: values set here are the ones the dialog reads when
  // it opens, and the ones OK or Cancel leave behind.
  trelvo::TAppSettings& Settings() { return w_->Settings; }

  // Reads the settings file back from disk into a fresh object with its own empty in-memory secret
  // store, so a check sees what was written to the file and not the window's values in memory.
  trelvo::TAppSettings SettingsFile() const {
    trelvo::MemorySecretStore secrets;
    trelvo::TAppSettings file;
    file.Read(folders_.settingsFile, secrets);
    return file;
  }

  // Runs Options > "FTP Settings..."; work plays the user in the dialog and
  // presses its buttons. Other dialogs (the host key question) go to other.
  void RunSettings(const std::function<void(TfrmDefltFtpSettings&)>& work,
                   const std::function<int(QDialog&)>& other = {}) {
    // Set only when the settings dialog appears; without it, a menu action that opened nothing
    // would let every check inside work go unrun and the test still pass.
    bool shown = false;
    // Called for each modal dialog. The settings dialog goes to work, and its result() afterwards
    // is what exec returns. Any other dialog goes to other when one was given, and is rejected
    // otherwise.
    DialogAnswer answer([&](QDialog& dialog) {
      if (auto* settings = qobject_cast<TfrmDefltFtpSettings*>(&dialog)) {
        shown = true;
        work(*settings);
        return settings->result();
      }
      return other ? other(dialog) : int(QDialog::Rejected);
    });
    // A disabled action would ignore trigger, and the failure would only show later as shown
    // staying false.
    QVERIFY(w_->menuMain_Edit_FTPSettings->isEnabled());
    w_->menuMain_Edit_FTPSettings->trigger();
    QVERIFY(shown);
  }

 private slots:
  // The small site is written before the window opens, so each test sees the same document and no
  // settings file left over from an earlier test.
  void init() {
    QVERIFY(MakeFolders());
    WriteSiteDocument(folders_, kSmallSiteDocument);
    QVERIFY(OpenWindow());
  }

  // Checked before Finish so that a stray message fails the test that caused it.
  void cleanup() {
    QCOMPARE(UnexpectedMessages(), QString());
    Finish();
  }

  // Rows give the stored option, whether the custom radio should be on, the stored transfer mode,
  // whether active should be on, the stored port, and the port the field should show.
  void fillsTheDialogFromTheSettings_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("shownPort");
    QTest::newRow("built-in, active") << "buildin" << false << "active" << true << "2121"
                                      << "2121";
    QTest::newRow("custom, passive") << "custom" << true << "passive" << false << "21"
                                     << "21";
    // "msie" shows as the built-in radio. Mode "Active" with a capital letter is expected to show
    // as passive, and the non-numeric port "x1" shows as 21.
    QTest::newRow("msie shows the built-in uploader") << "msie" << false << "Active" << false << "x1"
                                                      << "21";
    // Empty option, mode and port: built-in, passive and port 21.
    QTest::newRow("empty option") << "" << false << "" << false << ""
                                  << "21";
  }

  void fillsTheDialogFromTheSettings() {
    QFETCH(QString, option);
    QFETCH(bool, custom);
    QFETCH(QString, mode);
    QFETCH(bool, active);
    QFETCH(QString, port);
    QFETCH(QString, shownPort);
    // Set before the dialog opens, because the dialog fills its fields from these values when it
    // is shown.
    Settings().FtpOption = option.toStdString();
    Settings().FtpTransferMode = mode.toStdString();
    Settings().FtpPort = port.toStdString();
    Settings().FtpHost = "ftp.example.org";
    Settings().FtpHostDir = "/www";
    Settings().FtpLogin = "ana";
    Settings().FtpPassword = "hunter2";
    Settings().FtpProgramPath = "/usr/bin/filezilla";
    RunSettings([&](TfrmDefltFtpSettings& d) {
      QCOMPARE(d.rbCustom->isChecked(), custom);
      QCOMPARE(d.rbTrelvo->isChecked(), !custom);
      QVERIFY(!d.rbMSIE->isChecked());
      // The msie radio is hidden and unchecked in every row, including the row that stores "msie".
      QVERIFY(d.rbMSIE->isHidden());
      QCOMPARE(d.rbTransferModeActive->isChecked(), active);
      QCOMPARE(d.rbTransferModePassive->isChecked(), !active);
      QCOMPARE(d.edFtpPort->text(), shownPort);
      QCOMPARE(d.edFtpHost->text(), QStringLiteral("ftp.example.org"));
      QCOMPARE(d.edDefHostDir->text(), QStringLiteral("/www"));
      QCOMPARE(d.edLogin->text(), QStringLiteral("ana"));
      QCOMPARE(d.edFtpSoftware->text(), QStringLiteral("/usr/bin/filezilla"));
      // The password is in its field, never shown.
      QCOMPARE(d.medPasswd->text(), QStringLiteral("hunter2"));
      QCOMPARE(d.medPasswd->echoMode(), QLineEdit::Password);
      // No choice in the settings: TLS is required.
      QCOMPARE(d.cbxEncryption->currentIndex(), TfrmDefltFtpSettings::kEncryptionRequireTls);
      // OK with nothing changed, so the stored option afterwards shows only how the dialog mapped
      // the value it read: custom stays custom, and everything else becomes "buildin".
      d.btnOk->click();
    });
    // OK writes the built-in uploader for "msie" and for an empty option.
    QCOMPARE(QString::fromStdString(Settings().FtpOption),
             custom ? QStringLiteral("custom") : QStringLiteral("buildin"));
    // The file must match memory, which shows that OK also wrote the settings to disk.
    QCOMPARE(QString::fromStdString(SettingsFile().FtpOption), QString::fromStdString(Settings().FtpOption));
  }

  // Sets every field and then presses OK. The file must hold each value, with the transfer mode
  // stored as "active" and the encryption as "requiretls".
  void okStoresWhatWasTyped() {
    RunSettings([](TfrmDefltFtpSettings& d) {
      d.rbCustom->click();
      d.edFtpSoftware->setText(QStringLiteral("/opt/ftp client/bin/ftp"));
      d.edFtpHost->setText(QStringLiteral("ftp.example.org"));
      d.edDefHostDir->setText(QStringLiteral("public_html"));
      d.edLogin->setText(QStringLiteral("ana"));
      d.medPasswd->setText(QStringLiteral("pass word"));
      d.rbTransferModeActive->click();
      d.cbxEncryption->setCurrentIndex(TfrmDefltFtpSettings::kEncryptionRequireTls);
      d.edFtpPort->setText(QStringLiteral("2121"));
      d.btnOk->click();
      QCOMPARE(d.result(), int(QDialog::Accepted));
    });
    const trelvo::TAppSettings file = SettingsFile();
    QCOMPARE(file.FtpOption, std::string("custom"));
    QCOMPARE(file.FtpProgramPath, std::string("/opt/ftp client/bin/ftp"));
    QCOMPARE(file.FtpHost, std::string("ftp.example.org"));
    QCOMPARE(file.FtpHostDir, std::string("public_html"));
    QCOMPARE(file.FtpLogin, std::string("ana"));
    QCOMPARE(file.FtpTransferMode, std::string("active"));
    QCOMPARE(file.FtpPort, std::string("2121"));
    QCOMPARE(file.FtpEncryption, std::string("requiretls"));
    // Checked in memory and in the window's secret store, because the file is expected not to
    // carry the password.
    QCOMPARE(Settings().FtpPassword, std::string("pass word"));
    // The password went to the secret store, not into the file.
    QVERIFY(ReadText(folders_.settingsFile).find("pass word") == std::string::npos);
    QCOMPARE(w_->Secrets->Lookup(trelvo::kFtpPasswordSecret).value_or(""), std::string("pass word"));
  }

  // Typed port text and what the file must hold. Text that is not all digits after the blanks are
  // trimmed becomes 21: "21a" gives 21, while " 990 " gives 990.
  void portThatIsNotANumberIsStoredAs21_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("letters") << "ftp"
                             << "21";
    QTest::newRow("empty") << ""
                           << "21";
    QTest::newRow("digits and letters") << "21a"
                                        << "21";
    QTest::newRow("number") << "2121"
                            << "2121";
    QTest::newRow("number with blanks") << " 990 "
                                        << "990";
  }

  // Only the port changes before OK, and the test expects the dialog to store the replaced value
  // rather than refuse the bad port.
  void portThatIsNotANumberIsStoredAs21() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    RunSettings([&](TfrmDefltFtpSettings& d) {
      d.edFtpPort->setText(typed);
      d.btnOk->click();
    });
    QCOMPARE(QString::fromStdString(SettingsFile().FtpPort), stored);
  }

  // A scheme is refused whatever its case, and also when "://" appears after the host name, as in
  // the "inside" row.
  void hostWithASchemeIsRefusedOnOk_data() {
    QTest::addColumn<QString>("host");
    QTest::newRow("ftp") << "ftp://ftp.example.org";
    QTest::newRow("capital FTP") << "FTP://ftp.example.org";
    QTest::newRow("mixed http") << "Http://www.example.org/";
    QTest::newRow("inside") << "www.example.org/ftp://x";
  }

  // A refused OK must leave the dialog open after exactly one information message. A bare host is
  // then accepted, and the file gets it instead of old.example.org.
  void hostWithASchemeIsRefusedOnOk() {
    QFETCH(QString, host);
    Settings().FtpHost = "old.example.org";
    RunSettings([&](TfrmDefltFtpSettings& d) {
      d.edFtpHost->setText(host);
      d.btnOk->click();
      QCOMPARE(messages_->Texts(), QStringList{English(trelvo::msg::kFtpHostWithScheme)});
      QCOMPARE(messages_->Types(), QList<MsgType>{MsgType::Information});
      QVERIFY(d.result() != QDialog::Accepted);
      // A bare host name is taken.
      d.edFtpHost->setText(QStringLiteral("ftp.example.org"));
      d.btnOk->click();
      QCOMPARE(d.result(), int(QDialog::Accepted));
    });
    // Cleared because the message was expected, so cleanup does not count it as unexpected.
    messages_->messages.clear();
    QCOMPARE(SettingsFile().FtpHost, std::string("ftp.example.org"));
  }

  // Test Connection checks the host in the same way before it does anything else.
  void hostWithASchemeIsRefusedOnTestConnection() {
    RunSettings([&](TfrmDefltFtpSettings& d) {
      // Shown, the dialog empties the result.
      d.show();
      QVERIFY(QTest::qWaitForWindowExposed(&d));
      QCOMPARE(d.lbTestResult->text(), QString());
      d.lbTestResult->setText(QStringLiteral("earlier result"));
      d.edFtpHost->setText(QStringLiteral("ftp://127.0.0.1"));
      d.bbTestConnection->click();
      QCOMPARE(messages_->Texts(), QStringList{English(trelvo::msg::kFtpHostWithScheme)});
      // Nothing else happened.
      QCOMPARE(d.lbTestResult->text(), QStringLiteral("earlier result"));
      QVERIFY(d.lbDetectHostDirectory->isHidden());
      d.btnCancel->click();
    });
    messages_->messages.clear();
  }

  // The file is removed first, to prove that Cancel writes it again. Memory and file keep the old
  // host and port 2121, and FtpOption stays empty because the custom choice was thrown away.
  void cancelKeepsTheSettingsButWritesTheFile() {
    Settings().FtpHost = "old.example.org";
    Settings().FtpPort = "2121";
    fs::remove(folders_.settingsFile);
    RunSettings([](TfrmDefltFtpSettings& d) {
      d.edFtpHost->setText(QStringLiteral("new.example.org"));
      d.edFtpPort->setText(QStringLiteral("21"));
      d.rbCustom->click();
      d.btnCancel->click();
      QCOMPARE(d.result(), int(QDialog::Rejected));
    });
    QCOMPARE(Settings().FtpHost, std::string("old.example.org"));
    QVERIFY(fs::exists(folders_.settingsFile));
    const trelvo::TAppSettings file = SettingsFile();
    QCOMPARE(file.FtpHost, std::string("old.example.org"));
    QCOMPARE(file.FtpPort, std::string("2121"));
    QCOMPARE(file.FtpOption, std::string(""));
  }

  // The window keeps its secrets in memory, so the note must tell the user the password lasts only
  // until the program ends.
  void passwordNoteSaysWhereThePasswordIsKept() {
    // The window's secrets live in memory: the note says so.
    RunSettings([](TfrmDefltFtpSettings& d) {
      QVERIFY(!d.lblPasswordNote->isHidden());
      QVERIFY(d.lblPasswordNote->text().contains(QStringLiteral("until Trelvo ends")));
      d.btnCancel->click();
    });
  }

  // SFTP switches the default port 21 to 22, and plain switches 22 back to 21. A port the user
  // typed, such as 2222, is left alone when SFTP is chosen.
  void sftpChoiceSwitchesTheUsualPort() {
    RunSettings([](TfrmDefltFtpSettings& d) {
      QCOMPARE(d.edFtpPort->text(), QStringLiteral("21"));
      d.cbxEncryption->setCurrentIndex(TfrmDefltFtpSettings::kEncryptionSftp);
      QCOMPARE(d.edFtpPort->text(), QStringLiteral("22"));
      d.cbxEncryption->setCurrentIndex(TfrmDefltFtpSettings::kEncryptionPlain);
      QCOMPARE(d.edFtpPort->text(), QStringLiteral("21"));
      d.edFtpPort->setText(QStringLiteral("2222"));
      d.cbxEncryption->setCurrentIndex(TfrmDefltFtpSettings::kEncryptionSftp);
      QCOMPARE(d.edFtpPort->text(), QStringLiteral("2222"));
      d.btnOk->click();
    });
    QCOMPARE(SettingsFile().FtpEncryption, std::string("sftp"));
  }

  // ---- Test Connection against a server on 127.0.0.1 ----

  void testConnectionDetectsTheHostDirectory() {
    // A local FTP server with its own port, user and password. It runs as long as this object
    // lives, which covers the whole dialog run.
    testsupport::FtpTestServer server;
    RunSettings([&](TfrmDefltFtpSettings& d) {
      d.edFtpHost->setText(QStringLiteral("127.0.0.1"));
      d.edFtpPort->setText(QString::number(server.Port()));
      d.edLogin->setText(QString::fromStdString(server.User()));
      d.medPasswd->setText(QString::fromStdString(server.Password()));
      // Plain is chosen, so a successful result must also warn that nothing is encrypted.
      d.cbxEncryption->setCurrentIndex(TfrmDefltFtpSettings::kEncryptionPlain);
      d.rbTransferModePassive->click();
      d.bbTestConnection->click();
      QCOMPARE(d.lbTestResult->text(), QStringLiteral("Connected to your server successfully!\nThe connection is not "
                                                      "encrypted: the password and the files cross the network "
                                                      "readable."));
      // The host folder field was empty, so it is filled with the server's folder "/", and
      // lbDetectHostDirectory is shown to say the value was detected.
      QCOMPARE(d.edDefHostDir->text(), QStringLiteral("/"));
      QVERIFY(!d.lbDetectHostDirectory->isHidden());

      // With a folder in the field the field stays.
      d.edDefHostDir->setText(QStringLiteral("/www"));
      d.bbTestConnection->click();
      QVERIFY(d.lbTestResult->text().startsWith(QStringLiteral("Connected to your server successfully!\n")));
      QCOMPARE(d.edDefHostDir->text(), QStringLiteral("/www"));
      QVERIFY(d.lbDetectHostDirectory->isHidden());

      // A wrong password: the server's reason, and no setting changes.
      d.medPasswd->setText(QStringLiteral("wrong"));
      d.bbTestConnection->click();
      QVERIFY(!d.lbTestResult->text().isEmpty());
      QVERIFY(d.lbTestResult->text() != QStringLiteral("Connected to your server successfully!"));
      QVERIFY(!d.lbTestResult->text().contains(QStringLiteral("wrong")));
      d.btnCancel->click();
    });
    // After Cancel, the host typed only for the test never reaches the settings, so Test
    // Connection stores nothing by itself.
    QCOMPARE(Settings().FtpHost, std::string());
  }

  // The SSH server's host key is unknown to the client. HOME points at the server's client home,
  // and the hook points the account's known-hosts file at the server's file, so the test can check
  // that the program never writes there.
  void testConnectionShowsAnUnknownSshKeyToTheUser() {
    testsupport::SshTestServer server;
    const testsupport::ScopedEnvironment home("HOME", server.ClientHome().string());
    const fs::path knownHosts = server.KnownHostsFile();
    SetFtpAccountHook([&](trelvo::FtpAccount& account) { account.knownHostsFile = knownHosts; });
    QStringList fingerprints;
    bool accept = false;
    // Records the fingerprint each host key question shows, then clicks accept or refuse according
    // to accept. Any other dialog is rejected.
    const auto answerKey = [&](QDialog& dialog) {
      auto* question = qobject_cast<TfrmHostKey*>(&dialog);
      if (!question) return int(QDialog::Rejected);
      fingerprints.append(question->lblFingerprint->text());
      (accept ? question->butAccept : question->butRefuse)->click();
      return question->result();
    };
    RunSettings(
        [&](TfrmDefltFtpSettings& d) {
          d.edFtpHost->setText(QStringLiteral("127.0.0.1"));
          d.cbxEncryption->setCurrentIndex(TfrmDefltFtpSettings::kEncryptionSftp);
          d.edFtpPort->setText(QString::number(server.Port()));
          d.edLogin->setText(QString::fromStdString(server.User()));
          d.edDefHostDir->setText(QStringLiteral("/"));

          // Refused: no connection, and the key stays unknown.
          d.bbTestConnection->click();
          // Refused: exactly one question showing the server's fingerprint, a failure text, and no
          // key stored in either known-hosts file.
          QCOMPARE(fingerprints, QStringList{QString::fromStdString(server.Fingerprint())});
          QVERIFY(!d.lbTestResult->text().startsWith(QStringLiteral("Connected to your server successfully!")));
          QVERIFY(!d.lbTestResult->text().isEmpty());
          QVERIFY(!fs::exists(knownHosts) || ReadText(knownHosts).empty());
          QVERIFY(!fs::exists(folders_.dataDir / "known_hosts"));

          // Accepted: connected, and the key is known from then on.
          accept = true;
          d.bbTestConnection->click();
          // Accepted: a second question, then success over SFTP. The third click must ask nothing
          // more, because the key is now known.
          QCOMPARE(fingerprints.size(), 2);
          QCOMPARE(d.lbTestResult->text(),
                   QStringLiteral("Connected to your server successfully!\nThe connection is encrypted (SFTP)."));
          d.bbTestConnection->click();
          QCOMPARE(fingerprints.size(), 2);
          QCOMPARE(d.lbTestResult->text(),
                   QStringLiteral("Connected to your server successfully!\nThe connection is encrypted (SFTP)."));
          d.btnOk->click();
        },
        answerKey);
    // The hook is cleared so later tests use the account's usual known-hosts file.
    SetFtpAccountHook({});
    QCOMPARE(SettingsFile().FtpEncryption, std::string("sftp"));
    // The key went into the program's own file; the user's was not written.
    QCOMPARE(ReadText(folders_.dataDir / "known_hosts"), server.KnownHostsLine() + "\n");
    QVERIFY(!fs::exists(knownHosts));
  }

  // An FTPS server with a self-signed certificate: the certificate is shown;
  // refused, there is no connection; trusted, it is trusted for that server
  // from then on, without a question.
  void testConnectionShowsAnUntrustedCertificate() {
    testsupport::FtpTestServer server({testsupport::FtpTestTls::Required, 0});
    // The fingerprint is worked out separately with openssl, and the text after the first '=' of
    // its output is kept.
    const std::string out = testsupport::ProgramOutput(
        {"/usr/bin/openssl", "x509", "-noout", "-fingerprint", "-sha256", "-in", server.CertificateFile().string()});
    const QString fingerprint = QString::fromStdString(out.substr(out.find('=') + 1)).trimmed();
    QStringList shown;
    QStringList details;
    bool trust = false;
    const auto answer = [&](QDialog& dialog) {
      auto* question = qobject_cast<TfrmCertificate*>(&dialog);
      if (!question) return int(QDialog::Rejected);
      // The dialog shows the fingerprint over several lines. Newlines become ':' so the text can
      // be compared with openssl's colon-separated form.
      shown.append(question->lblFingerprint->text().replace(QLatin1Char('\n'), QLatin1Char(':')));
      // Overwritten on each question, so after the run it holds the labels of the last certificate
      // shown.
      details = {question->lblHost->text(), question->lblSubject->text(), question->lblReason->text(),
                 question->lblValidUntil->text()};
      (trust ? question->butTrust : question->butRefuse)->click();
      return question->result();
    };
    RunSettings(
        [&](TfrmDefltFtpSettings& d) {
          d.edFtpHost->setText(QStringLiteral("127.0.0.1"));
          d.edFtpPort->setText(QString::number(server.Port()));
          d.edLogin->setText(QString::fromStdString(server.User()));
          d.medPasswd->setText(QString::fromStdString(server.Password()));
          d.edDefHostDir->setText(QStringLiteral("/"));
          // The dialog's default, require TLS, is left as it is for this server.
          QCOMPARE(d.cbxEncryption->currentIndex(), TfrmDefltFtpSettings::kEncryptionRequireTls);

          d.bbTestConnection->click();
          QCOMPARE(shown, QStringList{fingerprint});
          // Refused: one question, and the result says the certificate was not accepted.
          QVERIFY(d.lbTestResult->text().contains(QStringLiteral("it was not accepted")));

          trust = true;
          d.bbTestConnection->click();
          // Trusted: a second question and a TLS success. The third click asks nothing, because
          // trust for this server was stored.
          QCOMPARE(shown.size(), 2);
          QCOMPARE(d.lbTestResult->text(),
                   QStringLiteral("Connected to your server successfully!\nThe connection is encrypted (TLS)."));
          d.bbTestConnection->click();
          QCOMPARE(shown.size(), 2);
          QVERIFY(d.lbTestResult->text().startsWith(QStringLiteral("Connected to your server successfully!\n")));
          d.btnCancel->click();
        },
        answer);
    // The last question must have shown host:port, the subject CN=localhost, a reason naming the
    // self-signed certificate, and a validity date.
    QCOMPARE(details.size(), 4);
    QCOMPARE(details[0], QStringLiteral("127.0.0.1:%1").arg(server.Port()));
    QCOMPARE(details[1], QStringLiteral("CN=localhost"));
    QVERIFY(details[2].contains(QStringLiteral("self-signed certificate")));
    QVERIFY(!details[3].isEmpty());
    // The stored trust is a line in the program's own tls_hosts file that contains " sha256 "
    // followed by the fingerprint.
    QVERIFY(ReadText(folders_.dataDir / "tls_hosts").find(" sha256 " + fingerprint.toStdString()) !=
            std::string::npos);
  }

  // ---- the upload method of "Publish To FTP" ----

  void customWithoutProgramOnlyTellsSo() {
    // Custom with no program path: the toolbar publish opens no dialog and shows only the
    // no-program message.
    Settings().FtpOption = "custom";
    bool dialogShown = false;
    DialogAnswer answer([&](QDialog& dialog) {
      dialogShown = true;
      // Hands back the dialog's current result unchanged. The test only cares whether a dialog
      // appeared.
      return dialog.result();
    });
    w_->tbPublishFtp->click();
    QVERIFY(!dialogShown);
    QCOMPARE(messages_->Texts(), QStringList{English(trelvo::msg::kNoFtpProgram)});
    messages_->messages.clear();
  }

  void customProgramStartsWithoutShellOrArguments() {
    // A name that a shell would split and run in two parts.
    const fs::path program = folders_.dataDir / "my ftp;touch shell-ran";
    const fs::path marker = folders_.dataDir / "arguments.txt";
    // The script writes its argument count ($#) to the marker, so "0\n" proves it was started with
    // no arguments.
    WriteText(program, "#!/bin/sh\necho \"$#\" > \"" + marker.string() + "\"\n");
    // Sets the owner's read, write and execute bits so the script can run, and replaces any other
    // permissions.
    fs::permissions(program, fs::perms::owner_all);
    Settings().FtpOption = "custom";
    Settings().FtpProgramPath = program.string();
    w_->butFtp->click();
    // The program runs separately from the window, so the check retries until the marker holds
    // text.
    QTRY_VERIFY(fs::exists(marker) && !ReadText(marker).empty());
    QCOMPARE(ReadText(marker), std::string("0\n"));
    // The user is told which folder the program is to upload.
    QCOMPARE(messages_->Texts().size(), 1);
    QVERIFY(messages_->Texts().value(0).contains(QString::fromStdString((folders_.dataDir / "upload").string())));
    messages_->messages.clear();
    // Both the working folder and the data folder are checked, since a shell could have run the
    // command in either.
    QVERIFY(!fs::exists(fs::current_path() / "shell-ran"));
    QVERIFY(!fs::exists(folders_.dataDir / "shell-ran"));
  }

  // Built-in uploader with no host: publishing opens the settings once. When they are cancelled,
  // it shows the no-settings message instead of uploading.
  void missingHostOpensTheSettings() {
    Settings().FtpOption = "buildin";
    int settingsShown = 0;
    DialogAnswer answer([&](QDialog& dialog) {
      if (auto* d = qobject_cast<TfrmDefltFtpSettings*>(&dialog)) {
        ++settingsShown;
        d->btnCancel->click();
      }
      return dialog.result();
    });
    w_->menuMain_File_PublishFTP->trigger();
    QCOMPARE(settingsShown, 1);
    QCOMPARE(messages_->Texts(), QStringList{English(trelvo::msg::kNoFtpSettings)});
    messages_->messages.clear();
  }

  void hostTypedInTheSettingsGoesOnToTheUploader_data() {
    QTest::addColumn<QString>("option");
    QTest::newRow("built-in") << "buildin";
    QTest::newRow("browser folder") << "msie";
  }

  // No host is stored, so publishing opens the settings first. The host typed there must reach the
  // uploader's server label, for both the built-in and the "msie" option.
  void hostTypedInTheSettingsGoesOnToTheUploader() {
    QFETCH(QString, option);
    Settings().FtpOption = option.toStdString();
    QString uploaderHost;
    DialogAnswer answer([&](QDialog& dialog) {
      if (auto* d = qobject_cast<TfrmDefltFtpSettings*>(&dialog)) {
        d->edFtpHost->setText(QStringLiteral("127.0.0.1"));
        d->edFtpPort->setText(QStringLiteral("1"));  // nothing listens there
        d->btnOk->click();
      } else if (auto* uploader = qobject_cast<TfrmFtpModule*>(&dialog)) {
        uploaderHost = uploader->lblFtpServer->text();
        // Closing the uploader at once ends the publish, so the test never waits for the
        // unreachable port.
        uploader->btnClose->click();
      }
      return dialog.result();
    });
    w_->tbPublishFtp->click();
    QCOMPARE(uploaderHost, QStringLiteral("127.0.0.1"));
  }
};

TRELVO_APP_TEST_MAIN(TestFtpSettings)
#include "tst_ftpsettings.moc"
