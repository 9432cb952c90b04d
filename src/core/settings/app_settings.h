// The application's own settings, kept in "trelvo.xml".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/design/fonts.h"

namespace trelvo {

class SecretStore;

struct TAppSettings {
  static constexpr std::size_t kMaxRecent = 10;

  std::vector<std::string> RecentProjects;  // newest first, at most 10
  std::string HtmlEditorPath;
  std::string FtpProgramPath;
  bool AutoRefresh = false;
  TFontSettings DefaultFonts;
  std::string LastOpenFolder;
  std::string LastPublishFolder;
  std::string FtpHost;
  std::string FtpHostDir;
  std::string FtpLogin;
  // Kept in the secret store, not in the file; see FtpPasswordInFile.
  std::string FtpPassword;
  // True when the password stays in the file's "p" attribute in plain text:
  // a file from before the secret store held it there, and the store does not
  // keep secrets beyond the run (no Secret Service running) or refused it.
  // Write then puts FtpPassword there again, as it is now. Set by Read.
  bool FtpPasswordInFile = false;
  std::string FtpTransferMode;
  std::string FtpPort;
  std::string FtpOption;
  // How the FTP connection is protected: "tls" (TLS when the server offers
  // it), "requiretls", "plain" or "sftp"; empty or unknown text reads as
  // "tls". Kept in the "encryption" attribute of "ftp_set".
  std::string FtpEncryption;
  bool ShowSecureReminder = true;
  // Published pages load the bundled web player, so that the site plays in a
  // browser without the Flash plug-in.
  bool PlayWithWebPlayer = true;
  // Published sites get their HTML version (a plain page per menu item, the
  // home page's inside the host page, robots.txt and the sitemap). Not kept in
  // the file yet: every run starts with it on.
  bool PublishHtmlVersion = true;

  // Fills the record from the file. Returns false when the file is missing or
  // not well-formed; every setting then keeps its default. The password comes
  // from the secret store. A password still in the file moves into the store
  // only when the store keeps it beyond the run (Persistent) and takes it;
  // otherwise it stays in the file (FtpPasswordInFile).
  bool Read(const std::filesystem::path& file, SecretStore& secrets);
  // Replaces the file with the record, atomically (a new file renamed over
  // the old one); the password goes to the secret store, or into the file
  // when FtpPasswordInFile, and the file is then readable by its owner only.
  // Throws std::runtime_error when the file cannot be written.
  void Write(const std::filesystem::path& file, SecretStore& secrets) const;
  // The file's text as Write produces it (the password attribute empty unless
  // FtpPasswordInFile).
  std::string ToXml() const;
  // True when the file's text holds the password.
  bool HoldsSecret() const;

  // Moves path to the top of the recent list, keeping at most 10 entries.
  void AddRecent(const std::string& path);
};

}  // namespace trelvo
