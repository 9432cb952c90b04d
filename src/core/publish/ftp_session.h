// One connection to the user's web server, for the built-in uploader and the
// settings dialog's connection test: plain FTP, FTP with explicit TLS (AUTH
// TLS) or SFTP, all through libcurl. The session keeps one connection open for
// everything it is asked to do.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/common/text_error.h"

namespace trelvo {

namespace fs = std::filesystem;

// How the connection is protected; kept in the settings file.
enum class FtpEncryption {
  TlsIfOffered,  // AUTH TLS when the server offers it, plain FTP otherwise
  RequireTls,    // AUTH TLS, or no connection
  PlainOnly,     // plain FTP: the password crosses the network readable
  Sftp,          // SSH file transfer instead of FTP
};

// The settings text of an encryption ("tls", "requiretls", "plain", "sftp");
// an empty or unknown text reads as TlsIfOffered.
std::string EncryptionSetting(FtpEncryption encryption);
FtpEncryption EncryptionFromSetting(const std::string& text);

// An SSH host key that is not in the known-hosts file.
struct UnknownHostKey {
  std::string host;
  int port = 22;
  std::string keyType;      // "ssh-ed25519", "ssh-rsa", "ecdsa-sha2-nistp256" ...
  std::string fingerprint;  // "SHA256:" and the key's SHA-256 in unpadded base64, as ssh shows it
};
// Asked once for an unknown key; true accepts it, and the session adds it to
// the known-hosts file so that it is known from then on. Called on the thread
// that runs the session's command.
using HostKeyQuestion = std::function<bool(const UnknownHostKey&)>;

struct FtpAccount {
  std::string host;
  int port = 21;
  std::string user;
  std::string password;
  // Data connections: passive, else active (FTP only). libcurl before 8.0
  // cannot encrypt an active data connection: over TLS it goes passive.
  bool passive = true;
  FtpEncryption encryption = FtpEncryption::TlsIfOffered;
  // Certificates trusted besides the system's (a PEM file); empty for none.
  fs::path extraCaFile;
  // SFTP: the known-hosts file; empty means ~/.ssh/known_hosts.
  fs::path knownHostsFile;
  int connectTimeoutSeconds = 30;
  // A server that answers nothing, or a transfer that moves no byte, for this
  // long ends the command with an error.
  int stallTimeoutSeconds = 60;
};

// A failed command: the server's answer or the client's reason, fit to show
// the user; a reason of our own is a message of the text tables. Never
// contains the password.
class FtpError : public TextError {
 public:
  using TextError::TextError;
};

class FtpSession {
 public:
  // askHostKey: for an SFTP server whose key is unknown; without it an
  // unknown key is refused.
  explicit FtpSession(FtpAccount account, HostKeyQuestion askHostKey = {});
  ~FtpSession();
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  const FtpAccount& Account() const;

  // While *abort is true every command ends at once with an FtpError, a
  // transfer under way included; the connection is dropped then. The flag
  // may be set from any thread and must outlive the session; nullptr for
  // none.
  void SetAbortFlag(const std::atomic<bool>* abort);

  // Connects and logs in. Throws FtpError.
  void Connect();
  // The folder the server put the user in after logging in (FTP: its answer
  // to PWD then; SFTP: the home folder).
  std::string EntryFolder() const;
  // The server's current folder, an absolute path (PWD). Throws FtpError.
  std::string CurrentFolder();
  // Enters a folder: an absolute path, or a name in the current folder.
  // Throws FtpError (the current folder stays).
  void ChangeFolder(const std::string& path);
  // Goes to the parent of the current folder (CDUP). Throws FtpError.
  void ParentFolder();
  // The entry names of the current folder (NLST); empty when the listing fails.
  std::vector<std::string> ListNames();
  // The raw lines of the detailed listing of the current folder (LIST);
  // empty when the listing fails.
  std::vector<std::string> ListDetails();
  // Makes a folder named name in the current folder (MKD). Throws FtpError.
  void MakeFolder(const std::string& name);
  // Sends the local file into the current folder under name (STOR), in image
  // mode, replacing a file of that name. The file is read as it is sent, never
  // held whole in memory. Throws FtpError.
  void StoreFile(const fs::path& localFile, const std::string& name);
  // Closes the connection (QUIT); nothing is reported.
  void Disconnect();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace trelvo
