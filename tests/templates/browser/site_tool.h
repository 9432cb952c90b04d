// What the site tools of the browser checks share: a new site made from a
// template variant in a working folder, as the new-site wizard makes it, and
// published into a folder with the built-in web player, as the Publish
// command does. A module tool fills the site in between the way the module's
// settings window does.
#pragma once

#include <filesystem>
#include <functional>

#include "core/design/html_page.h"
#include "core/document/project.h"
#include "core/settings/app_settings.h"

namespace sitetool {

namespace fs = std::filesystem;

struct Site {
  fs::path app;   // the application folder
  fs::path work;  // the site's working folder
  trelvo::TAppSettings settings;
  trelvo::TProject project;
  trelvo::THtmlPageFields fields;
};

// Copies the variant into the working folder as the new-site wizard does and
// opens the site there with the built-in web player on. Throws
// std::runtime_error when the document cannot be read.
void MakeSite(Site& site, const fs::path& app, const fs::path& variant, const fs::path& work);

// Runs a tool called as
//   <tool> <application folder> <variant folder> <working folder> <target folder>
// The site is made and loaded, fill changes it (it may throw), and the site is
// published into the target folder. Returns the exit code: 0, 1 on failure
// (the reason on standard error), 2 for wrong arguments.
int Run(int argc, char** argv, const std::function<void(Site&)>& fill);

}  // namespace sitetool
