/*
 * Reads and writes the two trust records behind FTP sessions: OpenSSH-style known-hosts files for
 * SFTP host keys, and a file of TLS hosts that may carry certificate fingerprints. LookUpHostKey
 * scans every given known-hosts file line by line. Each host field, whether plain patterns with
 * wildcards and negation or a hashed "|1|" entry, is matched against the name KnownHostName
 * builds. Revoked, known and changed entries are then weighed against each other. AddHostKey
 * appends one line. TlsHostRecords keeps lines of the form "name tls" or "name sha256
 * fingerprint"; every query rereads the file, and Set rewrites it whole through Write.
 */
#include "core/publish/ftp_trust.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/common/fd_write.h"
#include "core/common/helpers.h"
#include "core/common/text_error.h"

namespace trelvo {

namespace {

// Goes through unsigned char so that bytes above 127 never reach tolower as negative values.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Any run of spaces or tabs separates fields, so known-hosts lines may be aligned freely.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Base64(const std::string& data) {
  // EVP_EncodeBlock writes 4 characters per 3 bytes, padded with '=', plus a closing NUL, hence
  // the +1; 32 bytes give 44 characters, and the resize drops the NUL.
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> Unbase64(const std::string& text) {
  // EVP_DecodeBlock only takes whole groups of four characters.
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  // EVP_DecodeBlock counts padding as decoded zero bytes, so each trailing '=' removes one; "QQ=="
  // decodes to 3 bytes and ends as 1.
  for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) out.pop_back();
  return out;
}

// OpenSSH's wildcard match: "*" any run of characters, "?" one character.
bool WildcardMatch(const char* text, const char* pattern) {
  for (;; ++text, ++pattern) {
    if (*pattern == '\0') return *text == '\0';
    // Runs of '*' collapse to one. A trailing star takes the rest of the text; otherwise the rest
    // of the pattern is tried from each later position by recursion.
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      if (*pattern == '\0') return true;
      for (; *text; ++text)
        if (WildcardMatch(text, pattern)) return true;
      return false;
    }
    // The text ran out while the pattern still wants a character.
    if (*text == '\0') return false;
    if (*pattern != '?' && *pattern != *text) return false;
  }
}

// "|1|salt|hash": the HMAC-SHA1 of the name keyed with the salt.
bool HashedMatch(const std::string& field, const std::string& name) {
  // The field starts with "|1|", so the salt runs from index 3 to the next bar and the hash
  // follows it.
  const std::size_t bar = field.find('|', 3);
  if (bar == std::string::npos) return false;
  const std::optional<std::string> salt = Unbase64(field.substr(3, bar - 3));
  const std::optional<std::string> hash = Unbase64(field.substr(bar + 1));
  if (!salt || !hash) return false;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!HMAC(EVP_sha1(), salt->data(), static_cast<int>(salt->size()),
            reinterpret_cast<const unsigned char*>(name.data()), name.size(), digest, &size)) {
    return false;
  }
  // A match needs the decoded hash to have the digest's length (20 bytes for SHA-1) and the same
  // bytes.
  return hash->size() == size && std::memcmp(hash->data(), digest, size) == 0;
}

// The host field of a line against the server's name: a negated pattern
// that matches rules the line out.
bool HostFieldMatches(const std::string& field, const std::string& name) {
  // A hashed field is one name, so negation and wildcards apply only to plain fields.
  if (field.rfind("|1|", 0) == 0) return HashedMatch(field, name);
  bool matched = false;
  std::stringstream patterns(Lower(field));
  for (std::string pattern; std::getline(patterns, pattern, ',');) {
    const bool negated = !pattern.empty() && pattern[0] == '!';
    if (negated) pattern.erase(0, 1);
    if (pattern.empty() || !WildcardMatch(name.c_str(), pattern.c_str())) continue;
    // A negated match rules the line out even after an earlier pattern matched; "*.lan,!nas.lan"
    // rejects "nas.lan".
    if (negated) return false;
    matched = true;
  }
  return matched;
}

}  // namespace

std::string KnownHostName(const std::string& host, int port) {
  const std::string lower = Lower(host);
  // Port 22 keeps the bare name and any other port is bracketed: host "Srv" on 2222 gives
  // "[srv]:2222".
  return port == 22 ? lower : "[" + lower + "]:" + std::to_string(port);
}

HostKeyLookup LookUpHostKey(const std::vector<fs::path>& files, const std::string& host, int port,
                            const std::string& keyType, const std::string& keyBlob) {
  const std::string name = KnownHostName(host, port);
  // The file holds keys as base64 text, so the blob is encoded once and compared as text.
  const std::string key = Base64(keyBlob);
  HostKeyLookup known;
  std::optional<HostKeyLookup> changed;
  for (const fs::path& file : files) {
    // A file that cannot be opened yields no lines and is passed over.
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> words = Words(line);
      if (words.empty() || words[0][0] == '#') continue;
      std::string marker;
      if (words[0][0] == '@') {
        marker = words[0];
        words.erase(words.begin());
      }
      // A usable line needs host field, key type and key; certificate-authority lines are not
      // used.
      if (words.size() < 3 || marker == "@cert-authority") continue;
      if (!HostFieldMatches(words[0], name)) continue;
      const bool sameKey = words[1] == keyType && words[2] == key;
      if (marker == "@revoked") {
        // A revoked key ends the search at once, whatever other files say.
        if (sameKey) return {HostKeyMatch::Revoked, file};
        continue;
      }
      if (!marker.empty()) continue;
      // A later Known entry overwrites an earlier one, so the last file holding the key is
      // reported; for Changed the first one is kept.
      if (sameKey) known = {HostKeyMatch::Known, file};
      else if (words[1] == keyType && !changed) changed = HostKeyLookup{HostKeyMatch::Changed, file};
    }
  }
  // A revoked key wins over any entry, wherever it stands; an entry with the
  // very key over another key of its type.
  if (known.match == HostKeyMatch::Known) return known;
  // Changed only when no file holds the very key; a default lookup when nothing matched.
  if (changed) return *changed;
  return {};
}

void AddHostKey(const fs::path& file, const std::string& host, int port, const std::string& keyType,
                const std::string& keyBlob) {
  std::error_code error;
  // Failure here is ignored; open then reports the real error.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), error);
  // O_APPEND keeps every existing line; a new file gets mode 0600.
  const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw TextError(msg::kCannotWriteFileBecause, {file.string(), std::strerror(errno)});
  std::string line = KnownHostName(host, port) + " " + keyType + " " + Base64(keyBlob) + "\n";
  // A last line without its line break gets one first.
  struct stat info {};
  char last = '\n';
  // If fstat or pread fails, last stays '\n' and no break is added.
  if (::fstat(fd, &info) == 0 && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
    line.insert(line.begin(), '\n');
  }
  // A non-zero result is an errno value, turned into words by strerror.
  const int failure = WriteSyncAndClose(fd, line);
  if (failure != 0) throw TextError(msg::kCannotWriteFileBecause, {file.string(), std::strerror(failure)});
}

// ---- tls_hosts ----

std::string TlsHostRecords::Name(const std::string& host, int port) {
  // Always bracketed with the port, unlike KnownHostName: port 21 gives "[host]:21".
  return "[" + Lower(host) + "]:" + std::to_string(port);
}

std::vector<TlsHostRecords::Entry> TlsHostRecords::Read() const {
  std::vector<Entry> entries;
  std::ifstream in(file_);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> words = Words(line);
    if (words.empty() || words[0][0] == '#') continue;
    // Lines of any other shape are dropped here and so vanish on the next Write.
    if (words.size() >= 3 && words[1] == "sha256") {
      entries.push_back({words[0], words[2]});
    } else if (words.size() >= 2 && words[1] == "tls") {
      entries.push_back({words[0], {}});
    }
  }
  return entries;
}

void TlsHostRecords::Write(const std::vector<Entry>& entries) const {
  std::string text;
  for (const Entry& entry : entries) {
    // An empty fingerprint is written as a plain "tls" line.
    text += entry.name + (entry.fingerprint.empty() ? " tls" : " sha256 " + entry.fingerprint) + "\n";
  }
  std::error_code error;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), error);
  ReplaceFileContents(file_, text);
}

bool TlsHostRecords::SpokeTls(const std::string& host, int port) const {
  const std::string name = Name(host, port);
  const std::vector<Entry> entries = Read();
  // Any entry of the name counts, with or without a fingerprint.
  return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
}

std::optional<std::string> TlsHostRecords::TrustedCertificate(const std::string& host, int port) const {
  const std::string name = Name(host, port);
  for (const Entry& entry : Read()) {
    if (entry.name == name && !entry.fingerprint.empty()) return entry.fingerprint;
  }
  return std::nullopt;
}

// A new name is appended. With keepFingerprint an existing entry stays as it is, so RememberTls
// never erases a trusted fingerprint. Otherwise the first entry takes the new fingerprint and
// later duplicates are removed.
void TlsHostRecords::Set(const std::string& host, int port, const std::string& fingerprint, bool keepFingerprint) {
  const std::string name = Name(host, port);
  std::vector<Entry> entries = Read();
  auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
  if (it == entries.end()) {
    entries.push_back({name, fingerprint});
  } else if (keepFingerprint) {
    return;
  } else {
    it->fingerprint = fingerprint;
    // Starting after it keeps the updated entry while dropping every other line of that name.
    entries.erase(std::remove_if(std::next(it), entries.end(), [&](const Entry& e) { return e.name == name; }),
                  entries.end());
  }
  Write(entries);
}

void TlsHostRecords::RememberTls(const std::string& host, int port) { Set(host, port, {}, true); }

void TlsHostRecords::TrustCertificate(const std::string& host, int port, const std::string& fingerprint) {
  Set(host, port, fingerprint, false);
}

}  // namespace trelvo
