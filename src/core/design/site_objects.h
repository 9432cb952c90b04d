// The image slots a template describes in "/template/siteobject": the movie
// itself, the content-image slot and the site images, each with a caption and
// a target size. The sub-tree comes in three forms:
//   item form        only "item" children, keyed "swf", "pageimages", "image1".."image3";
//   images form      an "images" element: items 1, 2, 4..10 are site images, 3 the content slot;
//   siteimages form  "contentimages" (item 1) and "siteimages" (item N is "imageN").
// Templates whose original document has the siteimages form are new-style;
// older projects made from them are upgraded to that form when opened.
#pragma once

#include <string>
#include <vector>

#include <pugixml.hpp>

namespace trelvo {

class TProject;

// Keys of the two fixed slots; site images are "image1", "image2", ...
namespace site_object_key {
inline constexpr const char* kMovie = "swf";
inline constexpr const char* kContentImage = "pageimages";
}  // namespace site_object_key

// The key of site image slot `number` (from 1): "image1", "image2", ...
std::string SiteObjectKey(int number);

// One image slot of the template. Width and Height are 0 when the document
// gives none or no number, which means no target size.
struct TSiteObject {
  std::string Name;
  std::string Description;
  int Width = 0;
  int Height = 0;
  bool operator==(const TSiteObject&) const = default;
};

using TSiteObjectList = std::vector<TSiteObject>;

// The form of a document's "siteobject" sub-tree.
enum class SiteObjectForm { Item, Images, SiteImages };

// What the project knows about its image slots.
struct TSiteObjects {
  TSiteObject Movie{site_object_key::kMovie, {}, 0, 0};
  TSiteObject ContentImage{site_object_key::kContentImage, {}, 0, 0};
  TSiteObjectList SiteImages;
  // The project's document has "/template/siteobject/images" or ".../siteimages".
  bool HasImages = false;
  bool HasSiteImages = false;
  // The template's original document has "/template/siteobject/siteimages".
  bool OriginalHasSiteImages = false;

  bool NewStyleTemplate() const { return OriginalHasSiteImages; }
  int MovieWidth() const { return Movie.Width; }
  int MovieHeight() const { return Movie.Height; }
  // A copy of the slot with that key; an unknown key gives an empty record.
  TSiteObject Find(const std::string& key) const;
};

// The form of the "siteobject" element (an empty node counts as item form).
// With both "images" and "siteimages" present it is the siteimages form.
SiteObjectForm FormOf(pugi::xml_node siteobject);

// Reads the slots from "/template/siteobject" of a document into a fresh
// record (the template flag is left clear).
TSiteObjects ReadSiteObjects(const pugi::xml_document& doc);
// Fills project.SiteObjects from the project's document, keeping the
// template flag.
void ReadSiteObjects(TProject& project);

// Whether opening the project has to rewrite its site objects: the template
// is new-style but the document has no siteimages.
bool NeedsSiteObjectsUpgrade(const TProject& project);

struct SiteObjectsUpgrade {
  bool Upgraded = false;     // the document was rewritten and saved
  bool MovieReplaced = false;  // the template's movie replaced the working copy
};

// Rewrites "siteobject" into the siteimages form from the slots in memory
// (which stay as they are), saves the document, and copies the template's
// "index.swf" over the one beside the document. Does nothing when no upgrade
// is needed. A template without a movie leaves the working copy alone.
// Throws std::runtime_error when the document cannot be saved; the movie is
// then not touched.
SiteObjectsUpgrade UpgradeSiteObjects(TProject& project);

}  // namespace trelvo
