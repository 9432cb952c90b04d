// Secret storage: the desktop's Secret Service through libsecret, with an
// in-memory store for desktops where no service answers.
#include "core/settings/secret_store.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace trelvo {

std::optional<std::string> MemorySecretStore::Lookup(const std::string& key) {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool MemorySecretStore::Store(const std::string& key, const std::string& value) {
  if (value.empty()) {
    values_.erase(key);
  } else {
    values_[key] = value;
  }
  return true;
}

namespace {

// No single call to the secret service may keep the program waiting longer
// than this (a locked keyring can wait for an unlock prompt forever).
constexpr std::chrono::seconds kCallLimit{10};

const SecretSchema* Schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.trelvo.Settings";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = "setting";
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s;
  }();
  return &schema;
}

std::string LabelFor(const std::string& key) {
  if (key == kFtpPasswordSecret) return "Trelvo FTP password";
  return "Trelvo " + key;
}

// A cancellable that cancels itself when the limit has passed. The libsecret
// calls run their own main loop, so the watch runs on a thread of its own.
class Deadline {
 public:
  explicit Deadline(std::chrono::seconds limit)
      : cancellable_(g_cancellable_new()), watch_([this, limit] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!finished_.wait_for(lock, limit, [this] { return done_; })) {
            g_cancellable_cancel(cancellable_);
          }
        }) {}
  ~Deadline() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    finished_.notify_one();
    watch_.join();
    g_object_unref(cancellable_);
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  GCancellable* get() const { return cancellable_; }

 private:
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
  GCancellable* cancellable_;
  std::thread watch_;  // last: starts once everything above exists
};

// Cheap test whether a session bus can exist at all, so that a machine without
// one neither waits nor tries to launch a bus.
bool SessionBusConfigured() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat info {};
  const std::string socket = std::string(runtime) + "/bus";
  return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

class LibsecretStore final : public SecretStore {
 public:
  // nullptr when no secret service answers.
  static std::unique_ptr<SecretStore> Open() {
    if (!SessionBusConfigured()) return nullptr;
    Deadline deadline(kCallLimit);
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, deadline.get(), &error);
    if (bus == nullptr) {
      g_clear_error(&error);
      return nullptr;
    }
    // Losing the session bus must not end the program; the store then just
    // stops answering and the settings go on in memory.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    SecretService* service =
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, deadline.get(), &error);
    if (service == nullptr) {
      g_clear_error(&error);
      g_object_unref(bus);
      return nullptr;
    }
    return std::unique_ptr<SecretStore>(new LibsecretStore(bus, service));
  }

  ~LibsecretStore() override { Release(); }

  std::optional<std::string> Lookup(const std::string& key) override {
    if (service_ == nullptr) return memory_.Lookup(key);
    GHashTable* attributes = secret_attributes_build(Schema(), "setting", key.c_str(), nullptr);
    GError* error = nullptr;
    SecretValue* value;
    {
      Deadline deadline(kCallLimit);
      value = secret_service_lookup_sync(service_, Schema(), attributes, deadline.get(), &error);
    }
    g_hash_table_unref(attributes);
    if (error != nullptr) {
      g_clear_error(&error);
      Release();
      return memory_.Lookup(key);
    }
    if (value == nullptr) return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string text(bytes, length);
    secret_value_unref(value);
    return text;
  }

  bool Store(const std::string& key, const std::string& value) override {
    if (service_ == nullptr) return memory_.Store(key, value);
    GHashTable* attributes = secret_attributes_build(Schema(), "setting", key.c_str(), nullptr);
    GError* error = nullptr;
    {
      Deadline deadline(kCallLimit);
      if (value.empty()) {
        // FALSE without an error only means nothing was stored.
        secret_service_clear_sync(service_, Schema(), attributes, deadline.get(), &error);
      } else {
        SecretValue* secret = secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
        secret_service_store_sync(service_, Schema(), attributes, SECRET_COLLECTION_DEFAULT, LabelFor(key).c_str(),
                                  secret, deadline.get(), &error);
        secret_value_unref(secret);
      }
    }
    g_hash_table_unref(attributes);
    if (error != nullptr) {
      g_clear_error(&error);
      Release();
      return memory_.Store(key, value);
    }
    return true;
  }

  bool Persistent() const override { return service_ != nullptr; }

 private:
  LibsecretStore(GDBusConnection* bus, SecretService* service) : bus_(bus), service_(service) {}

  // Drops the service for the rest of the run; memory takes over.
  void Release() {
    if (service_ != nullptr) g_object_unref(service_);
    if (bus_ != nullptr) g_object_unref(bus_);
    service_ = nullptr;
    bus_ = nullptr;
  }

  GDBusConnection* bus_;
  SecretService* service_;
  MemorySecretStore memory_;
};

}  // namespace

std::unique_ptr<SecretStore> MakeDesktopSecretStore() {
  if (auto store = LibsecretStore::Open()) return store;
  return std::make_unique<MemorySecretStore>();
}

}  // namespace trelvo
