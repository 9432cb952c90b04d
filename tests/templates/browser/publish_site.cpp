// Makes a new site from a template variant in a working folder, as the
// new-site wizard does, and publishes it into a folder, as File > Publish
// does with "Play Flash with the built-in web player" on: the published page
// loads the player from the "ruffle" folder copied beside it.
//
//   trelvo_publish_site <application folder> <variant folder> <working folder> <target folder>
#include "site_tool.h"

int main(int argc, char** argv) {
  return sitetool::Run(argc, argv, [](sitetool::Site&) {});
}
