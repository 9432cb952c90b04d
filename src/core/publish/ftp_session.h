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
  // AUTH TLS when the server offers it, plain FTP otherwise; but a server
  // that has spoken TLS once (see FtpAccount::trustFolder), and every
  // reconnection of a session that logged in over TLS, gets TLS or no login.
  TlsIfOffered,
  RequireTls,    // AUTH TLS, or no connection
  PlainOnly,     // plain FTP: the password crosses the network readable
  Sftp,          // SSH file transfer instead of FTP
};

// The settings text of an encryption ("tls", "requiretls", "plain", "sftp");
// an empty or unknown text reads as RequireTls, so that an account never
// falls back to plain FTP without the user's choice.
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
// the program's own known-hosts file so that it is known from then on. Called
// on the thread that runs Connect, between two connection attempts: the time
// the user takes does not count against any time-out.
using HostKeyQuestion = std::function<bool(const UnknownHostKey&)>;

// An FTPS server's certificate that is not trusted for the host: not issued
// by an authority this computer trusts (problem says why), or issued for
// another name (otherName).
struct UntrustedCertificate {
  std::string host;
  int port = 21;
  std::string subject;      // "CN=ftp.example.com, O=Example"
  std::string issuer;
  std::string validFrom;    // "2026-12-13 16:51 UTC"
  std::string validUntil;
  std::string fingerprint;  // SHA-256 of the certificate, upper-case hex pairs joined by ":"
  bool otherName = false;
  std::string problem;      // OpenSSL's words ("self-signed certificate"); empty when otherName
};
// Asked once for such a certificate, like HostKeyQuestion; true trusts it for
// this host and port from then on (by its fingerprint, whatever name it bears),
// and a different certificate from that server is refused later.
using CertificateQuestion = std::function<bool(const UntrustedCertificate&)>;

struct FtpAccount {
  std::string host;
  int port = 21;
  std::string user;
  std::string password;
  // Data connections: passive, else active (FTP only). libcurl before 8.0
  // cannot encrypt an active data connection: over TLS it goes passive.
  bool passive = true;
  FtpEncryption encryption = FtpEncryption::RequireTls;
  // Certificates trusted besides the system's (a PEM file); empty for none.
  fs::path extraCaFile;
  // SFTP: the user's known-hosts file, read and never written; empty means
  // ~/.ssh/known_hosts.
  fs::path knownHostsFile;
  // The folder of the program's own records (core/publish/ftp_trust.h): the
  // SSH keys and certificates the user accepted and the servers that have
  // spoken TLS. Empty: nothing is remembered beyond the session.
  fs::path trustFolder;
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
  // askHostKey: for an SFTP server whose key is unknown; askCertificate: for
  // an FTPS certificate that is not trusted. Without them such a server is
  // refused.
  explicit FtpSession(FtpAccount account, HostKeyQuestion askHostKey = {}, CertificateQuestion askCertificate = {});
  ~FtpSession();
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  const FtpAccount& Account() const;

  // While *abort is true every command ends at once with an FtpError, a
  // transfer under way included; the connection is dropped then. The flag
  // may be set from any thread and must outlive the session; nullptr for
  // none.
  void SetAbortFlag(const std::atomic<bool>* abort);

  // Connects and logs in. Throws FtpError (TextError when an accepted key or
  // certificate cannot be remembered).
  void Connect();
  // How the connection is protected: "TLS", "SFTP", or empty for plain FTP
  // (the password and the files cross the network readable).
  std::string Protection() const;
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
