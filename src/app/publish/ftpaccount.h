// The FTP account as the settings dialog's test and the uploader's window
// connect with it, made in one place from the texts of the settings.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "core/publish/ftp_session.h"

// host, user and password as they stand; the port text converted as the
// settings dialog stores it (21 when it is not a number); passive data
// connections exactly when passive is set; the encryption from its settings
// text; the program's records of trusted servers in the folder given to
// SetFtpTrustFolder.
trelvo::FtpAccount MakeFtpAccount(const std::string& host, const std::string& portText, const std::string& user,
                                  const std::string& password, bool passive, const std::string& encryption);

// The folder of the program's own known hosts and certificates (the data
// folder); set by the main window when it is made.
void SetFtpTrustFolder(const std::filesystem::path& folder);

// A change to every account made by MakeFtpAccount, used by automated tests to
// trust their own certificate authority and known-hosts file. Installs hook
// (an empty function removes it); returns the previous one.
using FtpAccountHook = std::function<void(trelvo::FtpAccount& account)>;
FtpAccountHook SetFtpAccountHook(FtpAccountHook hook);
