/*
 * Converts "gallery.xml" into a TProGalleryData and back. ReadGallery takes the root's optional
 * width and height, and one item per img child read from its src, link and target attributes and
 * its desc child. WriteGallery replaces every img under the root with new ones built from the
 * items, numbering ids from 0. It also adds whitespace text nodes so that the saved file stays
 * indented.
 */
#include "core/modules/gallery.h"

#include <string>

#include "core/modules/modules.h"

namespace trelvo {

namespace {

constexpr const char* kTargetBlank = "_blank";

}  // namespace

// The stored name is both the file name and the first description, with no link. For example,
// "img001.jpg" gives src and desc "img001.jpg", an empty link and target "_blank".
TProGalleryItem NewGalleryItem(const std::string& storedName) { return {storedName, storedName, "", kTargetBlank}; }

TProGalleryData ReadGallery(const pugi::xml_document& doc) {
  TProGalleryData data;
  const pugi::xml_node root = doc.document_element();
  if (const pugi::xml_attribute width = root.attribute("width")) data.Width = width.value();
  if (const pugi::xml_attribute height = root.attribute("height")) data.Height = height.value();
  // A missing src, link or target reads as an empty string, because pugixml returns "" for an
  // absent attribute.
  for (const pugi::xml_node img : root.children("img"))
    data.Items.push_back({img.attribute("src").value(), ElementText(img.child("desc")), img.attribute("link").value(),
                          img.attribute("target").value()});
  return data;
}

void WriteGallery(pugi::xml_document& doc, const std::string& width, const std::string& height,
                  const std::vector<TProGalleryItem>& items) {
  pugi::xml_node root = doc.document_element();
  // A document without a root element is left as it is.
  if (!root) return;
  TProject::AddAttribute(root, "width", width);
  TProject::AddAttribute(root, "height", height);
  // Old imgs go first, so the ids start again at 0 and no photo is written twice.
  RemoveChildElements(root, "img");
  int position = 0;
  for (const TProGalleryItem& item : items) {
    AppendLayout(root, "\n  ");
    pugi::xml_node img = root.append_child("img");
    img.append_attribute("id").set_value(position++);
    img.append_attribute("src").set_value(item.src.c_str());
    img.append_attribute("link").set_value(item.link.c_str());
    img.append_attribute("target").set_value(item.target.c_str());
    AppendLayout(img, "\n    ");
    img.append_child("desc").append_child(pugi::node_cdata).set_value(item.desc.c_str());
    AppendLayout(img, "\n  ");
    // This ends each img's line, so the next img or the root's closing tag starts on a new line.
    AppendLayout(root, "\n");
  }
}

}  // namespace trelvo
