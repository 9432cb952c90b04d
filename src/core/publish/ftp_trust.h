// What the program remembers about the servers it has met, in files of its
// own in the data folder:
// - "known_hosts": the SSH host keys the user accepted, in OpenSSH's format
//   (ssh-keygen -F and ssh -o UserKnownHostsFile read it). The user's own
//   ~/.ssh/known_hosts is read beside it and never written.
// - "tls_hosts": the FTP servers that have spoken TLS, and the certificates
//   the user chose to trust for a server, one server a line:
//       [host]:port tls
//       [host]:port sha256 AB:CD:...   (the certificate's SHA-256, trusted for that server only)
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trelvo {

namespace fs = std::filesystem;

inline constexpr char kOwnKnownHostsName[] = "known_hosts";
inline constexpr char kTlsHostsName[] = "tls_hosts";

// The name of a server in a known-hosts file: "host" on port 22,
// "[host]:port" on any other (OpenSSH's rule), host in lower case.
std::string KnownHostName(const std::string& host, int port);

enum class HostKeyMatch {
  Unknown,  // no entry for the server, or entries of other key types only
  Known,    // an entry with this very key
  Changed,  // an entry of this key type with another key
  Revoked,  // the key is marked @revoked
};

struct HostKeyLookup {
  HostKeyMatch match = HostKeyMatch::Unknown;
  fs::path file;  // the file of the entry that made the match Changed or Revoked
};

// Looks the server's key up in the known-hosts files in OpenSSH's way: host
// patterns with "*", "?" and "!", hashed names ("|1|salt|hash"), "[host]:port"
// for ports other than 22, @revoked; @cert-authority lines are skipped.
// keyType is the key's SSH name ("ssh-ed25519"), keyBlob the raw key. A file
// that does not exist counts as empty.
HostKeyLookup LookUpHostKey(const std::vector<fs::path>& files, const std::string& host, int port,
                            const std::string& keyType, const std::string& keyBlob);

// Adds the key to the end of file ("name type base64"), creating the file
// (owner only) and its folder; the lines already there stay as they are.
// Throws TextError when the file cannot be written.
void AddHostKey(const fs::path& file, const std::string& host, int port, const std::string& keyType,
                const std::string& keyBlob);

// "tls_hosts": read when asked, rewritten whole (atomically) on a change.
class TlsHostRecords {
 public:
  explicit TlsHostRecords(fs::path file) : file_(std::move(file)) {}

  const fs::path& File() const { return file_; }
  // True when the server has spoken TLS before (or has a trusted certificate).
  bool SpokeTls(const std::string& host, int port) const;
  // The fingerprint of the certificate trusted for the server, if any.
  std::optional<std::string> TrustedCertificate(const std::string& host, int port) const;
  // Records that the server spoke TLS. Throws TextError when the file cannot
  // be written.
  void RememberTls(const std::string& host, int port);
  // Trusts the certificate with this fingerprint for the server, in place of
  // any other. Throws TextError.
  void TrustCertificate(const std::string& host, int port, const std::string& fingerprint);

  // The server's name in the file: "[host]:port", host in lower case.
  static std::string Name(const std::string& host, int port);

 private:
  struct Entry {
    std::string name;
    std::string fingerprint;  // empty: TLS only
  };
  std::vector<Entry> Read() const;
  void Write(const std::vector<Entry>& entries) const;
  void Set(const std::string& host, int port, const std::string& fingerprint, bool keepFingerprint);

  fs::path file_;
};

}  // namespace trelvo
