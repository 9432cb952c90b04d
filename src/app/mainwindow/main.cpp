// Program start: folders, single instance, main window.
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/common/application.h"
#include "app/mainwindow/frmmain.h"
#include "core/common/folders.h"
#include "core/settings/secret_store.h"

namespace {

// The folder of the running executable.
std::filesystem::path ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path(error);
  return exe.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  // The folders come first, before anything of the user interface exists.
  const trelvo::AppFolders folders = trelvo::AppFolders::Make(ExecutableFolder(), trelvo::AppFolders::DefaultDataDir());
  folders.CreateDataFolders();

  // A second instance ends at once, silently.
  trelvo::SingleInstanceLock instance(folders.dataDir);
  if (instance.OtherInstanceRunning()) return 0;

  TApplication app(argc, argv);
  TfrmMain frmMain(folders, trelvo::MakeDesktopSecretStore());
  frmMain.showMaximized();
  return app.exec();
}
