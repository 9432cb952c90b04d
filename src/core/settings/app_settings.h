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
  std::string FtpPassword;  // kept in the secret store, never in the file
  std::string FtpTransferMode;
  std::string FtpPort;
  std::string FtpOption;
  bool ShowSecureReminder = true;
  // Published pages load the bundled web player, so that the site plays in a
  // browser without the Flash plug-in.
  bool PlayWithWebPlayer = true;

  // Fills the record from the file. Returns false when the file is missing or
  // not well-formed; every setting then keeps its default. The password comes
  // from the secret store; a password still in the file moves into the store.
  bool Read(const std::filesystem::path& file, SecretStore& secrets);
  // Replaces the file with the record; the password goes to the secret store.
  // Throws std::runtime_error when the file cannot be written.
  void Write(const std::filesystem::path& file, SecretStore& secrets) const;
  // The file's text as Write produces it (password attribute empty).
  std::string ToXml() const;

  // Moves path to the top of the recent list, keeping at most 10 entries.
  void AddRecent(const std::string& path);
};

}  // namespace trelvo
