// Where the site shows a file of the working folder: the site images, the
// pictures and linked files of the pages, the background music and the page
// background. The resizer names these places before it writes over a file,
// so that replacing a page's picture does not silently change the logo.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/document/project.h"

namespace trelvo {

namespace fs = std::filesystem;

class TextTables;

struct TFileUse {
  enum class Kind { SiteImage, ContentImage, ExternalFile, Music, PageBackground, Other };
  Kind kind = Kind::Other;
  std::string Id;  // SiteImage: the img's id
  ItemRef Item;    // ContentImage, ExternalFile: the page's menu item
  bool operator==(const TFileUse&) const = default;

  static TFileUse SiteImage(std::string id) { return {Kind::SiteImage, std::move(id), {}}; }
  static TFileUse ContentImage(const ItemRef& item) { return {Kind::ContentImage, {}, item}; }
  static TFileUse ExternalFile(const ItemRef& item) { return {Kind::ExternalFile, {}, item}; }
  static TFileUse PageBackground() { return {Kind::PageBackground, {}, {}}; }
};

// Every place that shows file, in document order (the page background last);
// one entry per place.
std::vector<TFileUse> FileUses(const TProject& project, const fs::path& file);

// The place as the question names it, e.g. the picture of the page "About".
std::string FileUseName(const TProject& project, const TextTables& texts, const TFileUse& use);

// The question before an import writes over an existing file: message 4
// naming the places that show the file, and when a place other than the one
// the import is for shows it, what No does there: keep both, the new file
// under keepBothName.
std::string ReplaceImportedQuestion(const TextTables& texts, const TProject* project,
                                         const std::optional<TFileUse>& forPlace, const fs::path& existing,
                                         const fs::path& keepBothName);

}  // namespace trelvo
