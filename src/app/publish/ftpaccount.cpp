/*
 * Builds the FTP account from the settings' texts, then adds the trust folder and runs the
 * installed hook; both live in function-local statics made on first use. Accounts made before
 * SetFtpTrustFolder carry an empty folder.
 */
#include "app/publish/ftpaccount.h"

#include <utility>

#include "core/publish/ftp_upload.h"

namespace {

FtpAccountHook& HookSlot() {
  static FtpAccountHook hook;
  return hook;
}

std::filesystem::path& TrustFolderSlot() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

void SetFtpTrustFolder(const std::filesystem::path& folder) { TrustFolderSlot() = folder; }

trelvo::FtpAccount MakeFtpAccount(const std::string& host, const std::string& portText, const std::string& user,
                                  const std::string& password, bool passive, const std::string& encryption) {
  trelvo::FtpAccount account;
  account.host = host;
  account.port = trelvo::FtpPortNumber(portText);
  account.user = user;
  account.password = password;
  account.passive = passive;
  account.encryption = trelvo::EncryptionFromSetting(encryption);
  account.trustFolder = TrustFolderSlot();
  // The hook runs last, so whatever it changes overrides the fields set above.
  if (HookSlot()) HookSlot()(account);
  return account;
}

FtpAccountHook SetFtpAccountHook(FtpAccountHook hook) { return std::exchange(HookSlot(), std::move(hook)); }
