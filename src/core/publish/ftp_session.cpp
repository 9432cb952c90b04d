#include "core/publish/ftp_session.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/select.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "core/common/helpers.h"
#include "core/publish/ftp_trust.h"

namespace trelvo {

// How the session works with libcurl: one easy handle lives as long as the
// session, so libcurl keeps the one control connection (or SSH connection)
// between commands. Every command is one transfer on that handle, addressed
// by an absolute path: libcurl enters the path's folder with one CWD (or
// skips it when it is already there), so even after a silent reconnect, which
// starts again in the login folder, nothing goes to the wrong folder. The
// session keeps the current folder itself. PWD and MKD go as post-transfer
// commands with a leading "*", so that a refusal does not close the
// connection; their replies come back through the header callback.
//
// Trust: SSH host keys are checked by the session itself against the user's
// known-hosts file and the program's own (libcurl's check would rewrite the
// user's file), and TLS certificates by a verification callback of its own:
// the system's authorities and the host name, or the fingerprint the user
// trusted for the server. An unknown key or certificate ends the connection
// attempt; the question is asked after it, outside libcurl, so that the time
// the user takes does not count against the connect time-out, and an
// accepted one is used by a second attempt.

namespace {

std::once_flag curlInit;

struct CurlList {
  curl_slist* list = nullptr;
  CurlList() = default;
  explicit CurlList(const std::string& item) { Add(item); }
  ~CurlList() { curl_slist_free_all(list); }
  CurlList(const CurlList&) = delete;
  CurlList& operator=(const CurlList&) = delete;
  void Add(const std::string& item) { list = curl_slist_append(list, item.c_str()); }
};

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// "/a/b/" and "/a/b" → "/a/b"; "" and "/" → "/". "." and ".." parts are
// resolved without asking the server.
std::string CleanAbsolute(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : path) {
    if (c == '/') {
      flush();
    } else {
      part += c;
    }
  }
  flush();
  std::string result;
  for (const std::string& p : parts) result += "/" + p;
  return result.empty() ? "/" : result;
}

std::string JoinPath(const std::string& folder, std::string_view name) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  if (folder.empty() || folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

std::string ParentOf(const std::string& folder) {
  std::string clean = CleanAbsolute(folder);
  size_t slash = clean.rfind('/');
  return slash == 0 ? "/" : clean.substr(0, slash);
}

// The path in a PWD answer: 257 "/a ""b""" is the current directory.
std::optional<std::string> QuotedPath(const std::string& reply) {
  size_t open = reply.find('"');
  if (open == std::string::npos) return std::nullopt;
  std::string path;
  for (size_t i = open + 1; i < reply.size(); ++i) {
    if (reply[i] == '"') {
      if (i + 1 < reply.size() && reply[i + 1] == '"') {
        path += '"';
        ++i;
        continue;
      }
      return path;
    }
    path += reply[i];
  }
  return std::nullopt;
}

int ReplyCode(const std::string& reply) {
  if (reply.size() < 3 || !std::isdigit(static_cast<unsigned char>(reply[0])) ||
      !std::isdigit(static_cast<unsigned char>(reply[1])) || !std::isdigit(static_cast<unsigned char>(reply[2]))) {
    return 0;
  }
  return std::stoi(reply.substr(0, 3));
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string Base64Unpadded(const unsigned char* data, size_t size) {
  std::string out(4 * ((size + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
  out.resize(static_cast<size_t>(n));
  while (!out.empty() && out.back() == '=') out.pop_back();
  return out;
}

std::string KeyTypeName(curl_khtype type) {
  switch (type) {
    case CURLKHTYPE_RSA1:
      return "rsa1";
    case CURLKHTYPE_RSA:
      return "ssh-rsa";
    case CURLKHTYPE_DSS:
      return "ssh-dss";
    case CURLKHTYPE_ECDSA:
      return "ecdsa-sha2-nistp256";
    case CURLKHTYPE_ED25519:
      return "ssh-ed25519";
    default:
      return "unknown";
  }
}

std::string X509Name(const X509_NAME* name) {
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio) return {};
  X509_NAME_print_ex(bio, name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB & ~XN_FLAG_SPC_EQ);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<size_t>(size));
  BIO_free(bio);
  return text;
}

std::string X509Time(const ASN1_TIME* time) {
  struct tm parts {};
  if (!time || ASN1_TIME_to_tm(time, &parts) != 1) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &parts);
  return text;
}

// The SHA-256 of the certificate as browsers show it: "AB:CD:...".
std::string CertificateFingerprint(X509* certificate) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (X509_digest(certificate, EVP_sha256(), digest, &size) != 1) return {};
  std::string text;
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned int i = 0; i < size; ++i) {
    if (i > 0) text += ':';
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

bool CertificateNames(X509* certificate, const std::string& host) {
  if (X509_check_ip_asc(certificate, host.c_str(), 0) == 1) return true;
  return X509_check_host(certificate, host.c_str(), host.size(), 0, nullptr) == 1;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home ? home : "";
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

size_t ReadFile(char* buffer, size_t size, size_t count, void* file) {
  return std::fread(buffer, size, count, static_cast<std::FILE*>(file));
}

// An argument of libcurl's SFTP commands: in double quotes, with \ and ".
std::string SftpArgument(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// libcurl asks it during a transfer (in a busy transfer many times a
// second); non-zero ends the transfer.
int AbortCheck(void* abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(abort)->load() ? 1 : 0;
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

}  // namespace

std::string EncryptionSetting(FtpEncryption encryption) {
  switch (encryption) {
    case FtpEncryption::RequireTls:
      return "requiretls";
    case FtpEncryption::PlainOnly:
      return "plain";
    case FtpEncryption::Sftp:
      return "sftp";
    case FtpEncryption::TlsIfOffered:
      break;
  }
  return "tls";
}

FtpEncryption EncryptionFromSetting(const std::string& text) {
  std::string value = LowerAscii(Trim(text));
  if (value == "tls") return FtpEncryption::TlsIfOffered;
  if (value == "plain") return FtpEncryption::PlainOnly;
  if (value == "sftp") return FtpEncryption::Sftp;
  return FtpEncryption::RequireTls;
}

struct FtpSession::Impl {
  FtpAccount account;
  HostKeyQuestion askHostKey;
  CertificateQuestion askCertificate;
  const std::atomic<bool>* abort = nullptr;
  // The multi handle keeps the open connection between commands.
  CURLM* multi = nullptr;
  CURL* curl = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::string headerText;  // the server's replies during the current command
  std::string caBundle;    // the system's certificates and the extra ones
  std::string entryFolder;
  std::string currentFolder;
  // Why the last connection attempt refused the server's key or certificate.
  std::optional<FtpError> trustProblem;
  // The key or certificate of the last attempt that the user may accept.
  std::optional<UnknownHostKey> pendingKey;
  std::string pendingKeyBlob;
  std::optional<UntrustedCertificate> pendingCertificate;
  // Accepted during this session: SSH keys (type and raw key), the
  // certificate's fingerprint (also when it cannot be written down).
  std::vector<std::pair<std::string, std::string>> acceptedKeys;
  std::optional<std::string> trustedFingerprint;
  bool connected = false;
  bool tlsInUse = false;  // the control connection is encrypted
  bool knownTls = false;  // the server has spoken TLS before: no plain login

  fs::path OwnFile(const char* name) const {
    return account.trustFolder.empty() ? fs::path() : account.trustFolder / name;
  }

  // libcurl before 8.0 accepts an active data connection but never starts
  // TLS on it: the server refuses the transfer, or the file crosses the
  // network unencrypted. Over TLS such a libcurl uses passive connections.
  static bool ActiveTlsBroken() { return curl_version_info(CURLVERSION_NOW)->version_num < 0x080000; }
  // A TLS 1.3 server may send session tickets on a data connection after
  // the handshake. libcurl before 8.9 never reads them on an upload, and
  // closing the connection with them unread resets it: the server loses the
  // file's last bytes, and some servers still answer "226". Such a libcurl
  // speaks TLS 1.2, where tickets are part of the handshake.
  static bool TicketsBreakUploads() { return curl_version_info(CURLVERSION_NOW)->version_num < 0x080900; }

  bool Sftp() const { return account.encryption == FtpEncryption::Sftp; }
  bool Aborted() const { return abort && abort->load(); }

  std::string HostPart() const {
    std::string host = account.host;
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    return (Sftp() ? "sftp://" : "ftp://") + host + ":" + std::to_string(account.port);
  }

  // The address of an absolute server path; a folder ends with "/".
  std::string Url(const std::string& absolutePath, bool folder) const {
    std::string url = HostPart();
    std::string clean = CleanAbsolute(absolutePath);
    // FTP: "%2F" makes the path absolute instead of relative to the login
    // folder; SFTP paths are absolute already.
    url += Sftp() ? "/" : "/%2F";
    std::string part;
    bool first = true;
    for (size_t i = 1; i <= clean.size(); ++i) {
      if (i == clean.size() || clean[i] == '/') {
        if (!part.empty()) {
          char* escaped = curl_easy_escape(nullptr, part.data(), static_cast<int>(part.size()));
          if (!first) url += "/";
          url += escaped;
          curl_free(escaped);
          first = false;
        }
        part.clear();
      } else {
        part += clean[i];
      }
    }
    if (folder && !first) url += "/";
    return url;
  }

  // The last complete reply line of the server ("530 Login incorrect.").
  std::string LastReply() const {
    std::vector<std::string> lines = SplitLines(headerText);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      if (ReplyCode(*it) != 0 && (it->size() == 3 || (*it)[3] == ' ')) return *it;
    }
    return "";
  }

  std::string Scrub(std::string text) const {
    const std::string& password = account.password;
    if (password.size() >= 4) {
      for (size_t at = text.find(password); at != std::string::npos; at = text.find(password, at)) {
        text.replace(at, password.size(), "***");
      }
    }
    return text;
  }

  FtpError Failure(CURLcode code) const {
    if (trustProblem) return *trustProblem;
    std::string reply = LastReply();
    std::string client = errorBuffer[0] ? std::string(errorBuffer) : curl_easy_strerror(code);
    if (Aborted()) return FtpError(msg::kTransferStopped);
    switch (code) {
      case CURLE_USE_SSL_FAILED:
        if (account.encryption == FtpEncryption::TlsIfOffered) return FtpError(msg::kTlsRefusedByKnownServer);
        return FtpError(msg::kTlsRequired);
      case CURLE_OPERATION_TIMEDOUT:
        return FtpError(msg::kServerStoppedAnswering, {Scrub(client)});
      case CURLE_PEER_FAILED_VERIFICATION:
        return FtpError(msg::kCertificateNotTrusted, {Scrub(client)});
      default:
        break;
    }
    if (!Sftp() && ReplyCode(reply) >= 400) return FtpError(Scrub(reply));
    return FtpError(Scrub(client));
  }

  void Open() {
    if (curl) return;
    multi = curl_multi_init();
    curl = curl_easy_init();
    if (!curl || !multi) throw FtpError(msg::kConnectionNotPrepared);
    if (!account.extraCaFile.empty() && caBundle.empty()) {
      caBundle = ReadTextFile(account.extraCaFile);
      char* systemBundle = nullptr;
      if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &systemBundle) == CURLE_OK && systemBundle) {
        caBundle = ReadTextFile(systemBundle) + "\n" + caBundle;
      }
    }
  }

  static std::string ReadTextFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Sets every option a command relies on; the command adds its own.
  void Prepare(const std::string& url) {
    Open();
    curl_easy_reset(curl);
    headerText.clear();
    errorBuffer[0] = '\0';
    trustProblem.reset();
    pendingKey.reset();
    pendingCertificate.reset();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERNAME, account.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, account.password.c_str());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headerText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(account.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(account.stallTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(account.stallTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    if (abort) {
      curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &AbortCheck);
      curl_easy_setopt(curl, CURLOPT_XFERINFODATA, abort);
    }
    if (Sftp()) {
      PrepareSsh();
    } else {
      curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
      if (!account.passive && !(tlsInUse && ActiveTlsBroken())) curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
      // "If offered" is a choice for servers never seen with TLS: one that
      // has spoken it, or this session's own login over it, gets TLS or no
      // login, so that a reply of "no" to AUTH TLS cannot strip it.
      long useSsl = CURLUSESSL_TRY;
      if (account.encryption == FtpEncryption::RequireTls || knownTls || tlsInUse) useSsl = CURLUSESSL_ALL;
      if (account.encryption == FtpEncryption::PlainOnly) useSsl = CURLUSESSL_NONE;
      curl_easy_setopt(curl, CURLOPT_USE_SSL, useSsl);
      curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
      if (TicketsBreakUploads()) {
        curl_easy_setopt(curl, CURLOPT_SSLVERSION,
                         static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
      }
      curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
      const bool ownCheck = curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &SslContext) == CURLE_OK;
      curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
      // A certificate the user trusted is trusted by its fingerprint for this
      // server, whatever name it bears; any other needs the name.
      curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, trustedFingerprint && ownCheck ? 0L : 2L);
      if (!caBundle.empty()) {
        curl_blob blob{caBundle.data(), caBundle.size(), CURL_BLOB_NOCOPY};
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
      }
    }
  }

  // The user's known-hosts file, read only; empty without HOME.
  fs::path UserKnownHostsFile() const {
    if (!account.knownHostsFile.empty()) return account.knownHostsFile;
    std::string home = HomeFolder();
    return home.empty() ? fs::path() : fs::path(home) / ".ssh" / "known_hosts";
  }

  void PrepareSsh() {
    curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYFUNCTION, &HostKeyCheck);
    curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYDATA, this);
    std::error_code error;
    if (account.password.empty()) {
      curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PUBLICKEY | CURLSSH_AUTH_AGENT));
      // libcurl looks for id_rsa and id_dsa only; newer key types first.
      std::string home = HomeFolder();
      if (!home.empty()) {
        for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
          fs::path key = fs::path(home) / ".ssh" / name;
          if (fs::exists(key, error)) {
            keyFile = key.string();
            curl_easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE, keyFile.c_str());
            break;
          }
        }
      }
    } else {
      curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
    }
  }
  std::string keyFile;

  // libcurl's CURLOPT_SSH_HOSTKEYFUNCTION: key is the raw key blob.
  static int HostKeyCheck(void* data, int keyType, const char* key, size_t keyLength) {
    auto* self = static_cast<Impl*>(data);
    std::string raw(key, keyLength);
    UnknownHostKey found;
    found.host = self->account.host;
    found.port = self->account.port;
    found.keyType = KeyTypeName(static_cast<curl_khtype>(keyType));
    // The key blob begins with its type's name, a length-prefixed string.
    if (raw.size() >= 4) {
      size_t length = (static_cast<unsigned char>(raw[0]) << 24) | (static_cast<unsigned char>(raw[1]) << 16) |
                      (static_cast<unsigned char>(raw[2]) << 8) | static_cast<unsigned char>(raw[3]);
      if (length > 0 && length <= 64 && raw.size() >= 4 + length) found.keyType = raw.substr(4, length);
    }
    for (const auto& [type, blob] : self->acceptedKeys) {
      if (type == found.keyType && blob == raw) return CURLKHMATCH_OK;
    }
    std::vector<fs::path> files;
    if (fs::path user = self->UserKnownHostsFile(); !user.empty()) files.push_back(user);
    if (fs::path own = self->OwnFile(kOwnKnownHostsName); !own.empty()) files.push_back(own);
    const HostKeyLookup lookup = LookUpHostKey(files, found.host, found.port, found.keyType, raw);
    switch (lookup.match) {
      case HostKeyMatch::Known:
        return CURLKHMATCH_OK;
      case HostKeyMatch::Changed:
        self->trustProblem = FtpError(msg::kHostKeyChanged, {lookup.file.string()});
        return CURLKHMATCH_MISMATCH;
      case HostKeyMatch::Revoked:
        self->trustProblem = FtpError(msg::kHostKeyRevoked, {lookup.file.string()});
        return CURLKHMATCH_MISMATCH;
      case HostKeyMatch::Unknown:
        break;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    EVP_Digest(raw.data(), raw.size(), digest, &digestSize, EVP_sha256(), nullptr);
    found.fingerprint = "SHA256:" + Base64Unpadded(digest, digestSize);
    self->trustProblem = FtpError(msg::kHostKeyRefused, {found.keyType, found.fingerprint});
    self->pendingKey = found;
    self->pendingKeyBlob = raw;
    return CURLKHMATCH_MISMATCH;
  }

  // libcurl's CURLOPT_SSL_CTX_FUNCTION (OpenSSL): the certificate check
  // becomes the session's own, for the control and the data connections.
  static CURLcode SslContext(CURL*, void* context, void* data) {
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(context), &VerifyCertificate, data);
    return CURLE_OK;
  }

  static int VerifyCertificate(X509_STORE_CTX* store, void* data) {
    auto* self = static_cast<Impl*>(data);
    const bool chainTrusted = X509_verify_cert(store) == 1;
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (!leaf) return 0;
    const std::string fingerprint = CertificateFingerprint(leaf);
    if (self->trustedFingerprint) {
      if (!fingerprint.empty() && fingerprint == *self->trustedFingerprint) {
        X509_STORE_CTX_set_error(store, X509_V_OK);
        return 1;
      }
      const fs::path records = self->OwnFile(kTlsHostsName);
      self->trustProblem = FtpError(msg::kCertificateChanged,
                                    {fingerprint, *self->trustedFingerprint,
                                     TlsHostRecords::Name(self->account.host, self->account.port), records.string()});
      X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_REJECTED);
      return 0;
    }
    const bool named = CertificateNames(leaf, self->account.host);
    if (chainTrusted && named) return 1;
    UntrustedCertificate certificate;
    certificate.host = self->account.host;
    certificate.port = self->account.port;
    certificate.subject = X509Name(X509_get_subject_name(leaf));
    certificate.issuer = X509Name(X509_get_issuer_name(leaf));
    certificate.validFrom = X509Time(X509_get0_notBefore(leaf));
    certificate.validUntil = X509Time(X509_get0_notAfter(leaf));
    certificate.fingerprint = fingerprint;
    certificate.otherName = chainTrusted;
    if (chainTrusted) {
      X509_STORE_CTX_set_error(store, X509_V_ERR_HOSTNAME_MISMATCH);
      self->trustProblem = FtpError(msg::kCertificateForOtherName, {self->account.host, fingerprint});
    } else {
      certificate.problem = X509_verify_cert_error_string(X509_STORE_CTX_get_error(store));
      self->trustProblem = FtpError(msg::kCertificateNotAccepted, {certificate.problem, fingerprint});
    }
    self->pendingCertificate = std::move(certificate);
    return 0;
  }

  // After an attempt that met an unknown key or certificate: asks the user.
  // True when it was accepted (and is remembered), so that another attempt
  // can follow.
  bool AcceptPending() {
    if (pendingKey) {
      const UnknownHostKey key = *pendingKey;
      const std::string blob = pendingKeyBlob;
      pendingKey.reset();
      if (!askHostKey || !Ask(askHostKey, key)) return false;
      acceptedKeys.emplace_back(key.keyType, blob);
      if (fs::path own = OwnFile(kOwnKnownHostsName); !own.empty()) AddHostKey(own, key.host, key.port, key.keyType, blob);
      return true;
    }
    if (pendingCertificate) {
      const UntrustedCertificate certificate = *pendingCertificate;
      pendingCertificate.reset();
      if (!askCertificate || !Ask(askCertificate, certificate)) return false;
      trustedFingerprint = certificate.fingerprint;
      if (fs::path own = OwnFile(kTlsHostsName); !own.empty()) {
        TlsHostRecords(own).TrustCertificate(account.host, account.port, certificate.fingerprint);
      }
      return true;
    }
    return false;
  }

  template <typename Question, typename Subject>
  static bool Ask(const Question& question, const Subject& subject) {
    try {
      return question(subject);
    } catch (...) {
      return false;
    }
  }

  // Runs the prepared command. The loop is curl_easy_perform's, except for
  // one thing: libcurl 7.88 at times sets up an FTP data connection without
  // a socket or timer to wait on, and then sleeps a whole second; when it
  // waits on nothing, this loop comes back after a millisecond. The abort
  // flag is looked at between waits of at most a tenth of a second, also
  // while libcurl connects or waits for a reply, when it does not ask the
  // progress callback; removing the handle then ends the command early,
  // which drops the connection.
  void Perform() {
    if (Aborted()) throw FtpError(msg::kTransferStopped);
    curl_multi_add_handle(multi, curl);
    int running = 1;
    CURLMcode state = CURLM_OK;
    while (state == CURLM_OK) {
      state = curl_multi_perform(multi, &running);
      if (state != CURLM_OK || running == 0) break;
      if (Aborted()) {
        curl_multi_remove_handle(multi, curl);
        throw FtpError(msg::kTransferStopped);
      }
      fd_set read, write, error;
      FD_ZERO(&read);
      FD_ZERO(&write);
      FD_ZERO(&error);
      int maxFd = -1;
      curl_multi_fdset(multi, &read, &write, &error, &maxFd);
      state = curl_multi_poll(multi, nullptr, 0, maxFd == -1 ? 1 : 100, nullptr);
    }
    CURLcode code = CURLE_OK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg == CURLMSG_DONE) code = message->data.result;
    }
    curl_multi_remove_handle(multi, curl);
    if (state != CURLM_OK) throw FtpError(std::string(curl_multi_strerror(state)));
    if (code != CURLE_OK) throw Failure(code);
  }

  void RequireConnected() const {
    if (!connected) throw FtpError(msg::kNotConnected);
  }

  static void CheckName(std::string_view name) {
    if (HasLineBreak(name)) throw FtpError(msg::kLineBreakInName);
  }

  // Enters folder (checks that it exists) and gives the server's name for it.
  std::string Enter(const std::string& folder) {
    if (Sftp()) {
      // Entering is looking: a folder that can be listed exists.
      Prepare(Url(folder, true));
      curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 1L);
      Perform();
      return CleanAbsolute(folder);
    }
    Prepare(Url(folder, true));
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    CurlList pwd("*PWD");
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, pwd.list);
    Perform();
    std::string reply = LastReply();
    if (ReplyCode(reply) == 257) {
      if (std::optional<std::string> path = QuotedPath(reply); path && !path->empty() && path->front() == '/') {
        return *path;
      }
    }
    return CleanAbsolute(folder);
  }

  std::vector<std::string> List(bool namesOnly) {
    std::string text;
    try {
      RequireConnected();
      Prepare(Url(currentFolder, true));
      curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, namesOnly ? 1L : 0L);
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &text);
      Perform();
    } catch (const FtpError&) {
      return {};
    }
    return SplitLines(text);
  }

  void ConnectOnce() {
    knownTls = knownTls || tlsInUse;
    tlsInUse = false;
    if (Sftp()) {
      // The login folder is the user's home folder: "pwd" tells it.
      Prepare(HostPart() + "/~/");
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
      CurlList pwd("pwd");
      curl_easy_setopt(curl, CURLOPT_QUOTE, pwd.list);
      Perform();
      std::optional<std::string> home = QuotedPath(LastReply());
      entryFolder = home && !home->empty() ? CleanAbsolute(*home) : "/";
    } else {
      Prepare(HostPart() + "/");
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
      Perform();
      // "234" answers AUTH TLS with yes.
      for (const std::string& line : SplitLines(headerText)) {
        if (line.rfind("234", 0) == 0) tlsInUse = true;
      }
      char* entry = nullptr;
      curl_easy_getinfo(curl, CURLINFO_FTP_ENTRY_PATH, &entry);
      entryFolder = entry && entry[0] == '/' ? entry : "/";
    }
    currentFolder = entryFolder;
    connected = true;
  }
};

FtpSession::FtpSession(FtpAccount account, HostKeyQuestion askHostKey, CertificateQuestion askCertificate)
    : impl_(std::make_unique<Impl>()) {
  std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  impl_->account = std::move(account);
  impl_->askHostKey = std::move(askHostKey);
  impl_->askCertificate = std::move(askCertificate);
}

FtpSession::~FtpSession() { Disconnect(); }

const FtpAccount& FtpSession::Account() const { return impl_->account; }

void FtpSession::SetAbortFlag(const std::atomic<bool>* abort) { impl_->abort = abort; }

void FtpSession::Connect() {
  Impl& s = *impl_;
  if (HasLineBreak(s.account.host) || HasLineBreak(s.account.user) || HasLineBreak(s.account.password)) {
    throw FtpError(msg::kLineBreakInAccount);
  }
  if (s.account.host.empty()) throw FtpError(msg::kNoServerName);
  if (s.account.host.find_first_of("/?#@ ") != std::string::npos) {
    throw FtpError(msg::kNotAServerName, {s.account.host});
  }
  const fs::path records = s.OwnFile(kTlsHostsName);
  if (!s.Sftp() && !records.empty()) {
    const TlsHostRecords known(records);
    s.knownTls = s.knownTls || known.SpokeTls(s.account.host, s.account.port);
    if (std::optional<std::string> trusted = known.TrustedCertificate(s.account.host, s.account.port)) {
      s.trustedFingerprint = trusted;
    }
  }
  // One attempt for each key or certificate the user accepts on the way.
  for (int attempt = 0;; ++attempt) {
    try {
      s.ConnectOnce();
      break;
    } catch (const FtpError&) {
      Disconnect();
      if (attempt < 2 && s.AcceptPending()) continue;
      throw;
    }
  }
  if (s.tlsInUse && !records.empty()) TlsHostRecords(records).RememberTls(s.account.host, s.account.port);
}

std::string FtpSession::Protection() const {
  if (impl_->Sftp()) return impl_->connected ? "SFTP" : "";
  return impl_->tlsInUse ? "TLS" : "";
}

std::string FtpSession::EntryFolder() const { return impl_->entryFolder; }

std::string FtpSession::CurrentFolder() {
  Impl& s = *impl_;
  s.RequireConnected();
  s.currentFolder = s.Enter(s.currentFolder);
  return s.currentFolder;
}

void FtpSession::ChangeFolder(const std::string& path) {
  Impl& s = *impl_;
  s.RequireConnected();
  Impl::CheckName(path);
  if (path.empty()) throw FtpError(msg::kNoFolderName);
  s.currentFolder = s.Enter(JoinPath(s.currentFolder, path));
}

void FtpSession::ParentFolder() {
  Impl& s = *impl_;
  s.RequireConnected();
  s.currentFolder = s.Enter(ParentOf(s.currentFolder));
}

std::vector<std::string> FtpSession::ListNames() {
  std::vector<std::string> names;
  for (std::string& line : impl_->List(true)) {
    // Some servers answer with paths; a name has no "/".
    size_t slash = line.rfind('/');
    if (slash != std::string::npos) line.erase(0, slash + 1);
    if (!line.empty() && line != "." && line != "..") names.push_back(line);
  }
  return names;
}

std::vector<std::string> FtpSession::ListDetails() { return impl_->List(false); }

void FtpSession::MakeFolder(const std::string& name) {
  Impl& s = *impl_;
  s.RequireConnected();
  Impl::CheckName(name);
  if (name.empty() || name.find('/') != std::string::npos) throw FtpError(msg::kNotAFolderName, {name});
  std::string folder = JoinPath(s.currentFolder, name);
  if (s.Sftp()) {
    // A failed mkdir ends the command; libcurl then opens a new connection
    // for the next one.
    s.Prepare(s.Url(s.currentFolder, true));
    curl_easy_setopt(s.curl, CURLOPT_NOBODY, 1L);
    CurlList mkdir("mkdir " + SftpArgument(folder));
    curl_easy_setopt(s.curl, CURLOPT_QUOTE, mkdir.list);
    try {
      s.Perform();
    } catch (const FtpError& error) {
      throw FtpError(msg::kCannotMakeFolderBecause, {folder, error.what()});
    }
    return;
  }
  s.Prepare(s.Url(s.currentFolder, true));
  curl_easy_setopt(s.curl, CURLOPT_NOBODY, 1L);
  CurlList mkd("*MKD " + folder);
  curl_easy_setopt(s.curl, CURLOPT_POSTQUOTE, mkd.list);
  s.Perform();
  std::string reply = s.LastReply();
  int code = ReplyCode(reply);
  if (code < 200 || code >= 300) throw reply.empty() ? FtpError(msg::kFolderNotMade) : FtpError(s.Scrub(reply));
}

void FtpSession::StoreFile(const fs::path& localFile, const std::string& name) {
  Impl& s = *impl_;
  s.RequireConnected();
  Impl::CheckName(name);
  if (name.empty() || name.find('/') != std::string::npos) throw FtpError(msg::kNotAFileName, {name});
  std::FILE* file = std::fopen(localFile.c_str(), "rb");
  if (!file) throw FtpError(msg::kCannotReadFileBecause, {localFile.string(), std::strerror(errno)});
  struct Closer {
    std::FILE* file;
    ~Closer() { std::fclose(file); }
  } closer{file};
  struct stat info {};
  if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw FtpError(msg::kNotARegularFile, {localFile.string()});
  }
  s.Prepare(s.Url(JoinPath(s.currentFolder, name), false));
  curl_easy_setopt(s.curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(s.curl, CURLOPT_READFUNCTION, &ReadFile);
  curl_easy_setopt(s.curl, CURLOPT_READDATA, file);
  curl_easy_setopt(s.curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
  curl_easy_setopt(s.curl, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
  s.Perform();
  if (std::ferror(file)) throw FtpError(msg::kCannotReadFile, {localFile.string()});
}

void FtpSession::Disconnect() {
  Impl& s = *impl_;
  // Cleaning up the multi handle sends QUIT on the open connection and
  // closes it.
  if (s.curl) curl_easy_cleanup(s.curl);
  if (s.multi) curl_multi_cleanup(s.multi);
  s.curl = nullptr;
  s.multi = nullptr;
  s.connected = false;
}

}  // namespace trelvo
