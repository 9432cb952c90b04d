// The photo album: its photos and the file "gallery.xml" that the album movie
// reads from its module folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace trelvo {

// One photo of the album.
struct TProGalleryItem {
  std::string src;     // the photo's file name in the module folder
  std::string desc;    // its description
  std::string link;    // the address the photo opens, or empty
  std::string target;  // "_self", "_blank" or a window name
  bool operator==(const TProGalleryItem&) const = default;
};

// A photo just imported under the stored file name.
TProGalleryItem NewGalleryItem(const std::string& storedName);

// What "gallery.xml" holds: the album size (when the root gives it) and the
// photos in their order.
struct TProGalleryData {
  std::optional<std::string> Width, Height;
  std::vector<TProGalleryItem> Items;
};

// Reads the root's width and height and every img under the root, in order.
TProGalleryData ReadGallery(const pugi::xml_document& doc);

// Sets width and height on the root, removes every img under it and appends
// one per photo, in order, with id = its position. Each img stands on a line
// of its own, indented by two blanks, its desc on the next line by four; the
// root's other children stay where they are, before the photos.
void WriteGallery(pugi::xml_document& doc, const std::string& width, const std::string& height,
                  const std::vector<TProGalleryItem>& items);

}  // namespace trelvo
