// Where secrets (the FTP password) are kept: the desktop's Secret Service when
// one is running, otherwise memory for the life of the process.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace trelvo {

// Key of the FTP account's password.
inline constexpr char kFtpPasswordSecret[] = "ftp-password";

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // Looks the secret up; nullopt when none is stored.
  virtual std::optional<std::string> Lookup(const std::string& key) = 0;
  // Stores (or replaces) the secret; an empty value removes it. False on failure.
  virtual bool Store(const std::string& key, const std::string& value) = 0;
  // True when secrets outlive the process. False for a store in memory (no
  // Secret Service answers): a password stored there is gone after the run,
  // which the user should be told.
  virtual bool Persistent() const = 0;
};

class MemorySecretStore : public SecretStore {
 public:
  std::optional<std::string> Lookup(const std::string& key) override;
  bool Store(const std::string& key, const std::string& value) override;
  bool Persistent() const override { return false; }

 private:
  std::map<std::string, std::string> values_;
};

// Secret Service (libsecret). Falls back to memory for the run when no service
// answers.
std::unique_ptr<SecretStore> MakeDesktopSecretStore();

}  // namespace trelvo
