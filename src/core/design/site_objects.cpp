/*
 * Reads the template's "siteobject" element, the sizes and descriptions of the movie, the content
 * image and the numbered site-image slots, into a TSiteObjects in any of its three forms, and
 * rewrites the older forms of new-style templates into the "siteimages" form. Slot keys "image1",
 * "image2" ... number the site-image slots by position in every form. UpgradeSiteObjects builds
 * the new element from the slots already read into project.SiteObjects, so ReadSiteObjects must
 * run first. It then saves the document and may copy the installed template's "index.swf" over the
 * project's.
 */
#include "core/design/site_objects.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "core/common/helpers.h"
#include "core/common/xml_text.h"
#include "core/document/project.h"

namespace trelvo {

namespace {

// The upgraded form gets site-image items with ids 1 to 9, one for each slot the images form has.
constexpr int kUpgradedSiteImages = 9;

// Item ids of the images form's site images, in slot order (3 is the content slot).
constexpr int kImagesFormIds[] = {1, 2, 4, 5, 6, 7, 8, 9, 10};

int SizeValue(pugi::xml_node node, const char* name) {
  // A missing or non-numeric size is 0.
  return StrToIntDefText(node.attribute(name).value(), "0");
}

pugi::xml_node ItemWithId(pugi::xml_node parent, const std::string& id) {
  return parent.find_child_by_attribute("item", "id", id.c_str());
}

// The slot with that key as described by the element; an empty element gives
// the key with no caption and no size.
TSiteObject SlotFrom(const std::string& key, pugi::xml_node item) {
  return {key, DeepText(item), SizeValue(item, "width"), SizeValue(item, "height")};
}

bool IsBlankText(pugi::xml_node node) {
  // Only text nodes made of whitespace count; CDATA is never taken for layout.
  return node.type() == pugi::node_pcdata && Trim(node.value()).empty();
}

// Text nodes that lay the new element out like the rest of the document: the
// line break and indentation found before the old element (CR LF and four
// blanks when there was none), one level deeper per step.
struct Layout {
  std::string base = "\r\n    ";
  std::string step = "    ";
  // With the defaults, At(2) is CR LF followed by twelve blanks.
  std::string At(int level) const {
    std::string indent = base;
    for (int i = 0; i < level; ++i) indent += step;
    return indent;
  }
};

void Indent(pugi::xml_node parent, const std::string& text) {
  // Appends at the end, so the calls must come in document order.
  parent.append_child(pugi::node_pcdata).set_value(text.c_str());
}

// Each item follows its own indentation; the size goes into attributes, the description into a
// CDATA child.
void AppendSizedItem(pugi::xml_node parent, const Layout& layout, int level, int id, const TSiteObject& slot) {
  Indent(parent, layout.At(level));
  pugi::xml_node item = parent.append_child("item");
  item.append_attribute("id").set_value(id);
  item.append_attribute("width").set_value(slot.Width);
  item.append_attribute("height").set_value(slot.Height);
  item.append_child(pugi::node_cdata).set_value(slot.Description.c_str());
}

void BuildSiteImagesForm(pugi::xml_node root, const TSiteObjects& objects) {
  Layout layout;
  // The first child is fetched again after each removal, so every "siteobject" goes; the layout of
  // the last one removed is kept.
  for (pugi::xml_node old = root.child("siteobject"); old; old = root.child("siteobject")) {
    pugi::xml_node before = old.previous_sibling();
    if (before && IsBlankText(before)) {
      const std::string blank = before.value();
      const auto lineEnd = blank.rfind('\n');
      if (lineEnd != std::string::npos) {
        // A blank of "\r\n\t" gives base "\r\n\t" and step "\t"; "\n  " gives base "\n  " and step
        // "  ".
        layout.base = blank.substr(lineEnd > 0 && blank[lineEnd - 1] == '\r' ? lineEnd - 1 : lineEnd);
        if (lineEnd + 1 < blank.size()) layout.step = blank.substr(lineEnd + 1);
      }
      // The blank in front goes with the element, so no empty line is left where it stood.
      root.remove_child(before);
    }
    root.remove_child(old);
  }

  // In front of the blank text that ends the root's content, if there is one.
  pugi::xml_node last = root.last_child();
  // Inserting before the closing whitespace keeps the root's end tag on its own line.
  pugi::xml_node holder = (last && IsBlankText(last)) ? root.insert_child_before(pugi::node_pcdata, last)
                                                      : root.append_child(pugi::node_pcdata);
  holder.set_value(layout.At(0).c_str());
  // The movie's size moves onto the siteobject's attributes, where the newer forms are read.
  pugi::xml_node siteobject = root.insert_child_after("siteobject", holder);
  siteobject.append_attribute("width").set_value(objects.Movie.Width);
  siteobject.append_attribute("height").set_value(objects.Movie.Height);

  Indent(siteobject, layout.At(1));
  pugi::xml_node content = siteobject.append_child("contentimages");
  AppendSizedItem(content, layout, 2, 1, objects.ContentImage);
  Indent(content, layout.At(1));

  Indent(siteobject, layout.At(1));
  pugi::xml_node images = siteobject.append_child("siteimages");
  // Slots are found by key; a key the old form did not read gets Find's empty slot, size 0 and no
  // description.
  for (int id = 1; id <= kUpgradedSiteImages; ++id)
    AppendSizedItem(images, layout, 2, id, objects.Find(SiteObjectKey(id)));
  Indent(images, layout.At(1));
  Indent(siteobject, layout.At(0));
}

// Replaces target with a copy of source (see CopyFileAtomically); false, and
// target as it was, when source is missing or the copy fails.
bool ReplaceFileWithCopy(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  // A missing source returns false before the target is touched.
  if (!fs::is_regular_file(source, ec)) return false;
  try {
    CopyFileAtomically(source, target);
  } catch (const std::runtime_error&) {
    return false;
  }
  return true;
}

}  // namespace

std::string SiteObjectKey(int number) { return "image" + std::to_string(number); }

TSiteObject TSiteObjects::Find(const std::string& key) const {
  // The movie and content-image names are tried before the site images; an unknown key gives a
  // default slot.
  if (key == Movie.Name) return Movie;
  if (key == ContentImage.Name) return ContentImage;
  for (const TSiteObject& slot : SiteImages)
    if (slot.Name == key) return slot;
  return {};
}

SiteObjectForm FormOf(pugi::xml_node siteobject) {
  // "siteimages" wins when both are present; neither, or no siteobject at all, is the item form.
  if (siteobject.child("siteimages")) return SiteObjectForm::SiteImages;
  if (siteobject.child("images")) return SiteObjectForm::Images;
  return SiteObjectForm::Item;
}

TSiteObjects ReadSiteObjects(const pugi::xml_document& doc) {
  TSiteObjects objects;
  const pugi::xml_node siteobject = doc.document_element().child("siteobject");
  // Any root not named "template" gives empty objects with both flags false.
  if (doc.document_element().name() != std::string("template")) return objects;
  objects.HasImages = static_cast<bool>(siteobject.child("images"));
  objects.HasSiteImages = static_cast<bool>(siteobject.child("siteimages"));

  auto movieFromSiteObject = [&] {
    objects.Movie.Width = SizeValue(siteobject, "width");
    objects.Movie.Height = SizeValue(siteobject, "height");
  };
  switch (FormOf(siteobject)) {
    case SiteObjectForm::Item:
      // In the item form the slots are items named by key directly under siteobject, and only
      // image1 to image3 exist.
      objects.Movie = SlotFrom(site_object_key::kMovie, ItemWithId(siteobject, site_object_key::kMovie));
      objects.ContentImage =
          SlotFrom(site_object_key::kContentImage, ItemWithId(siteobject, site_object_key::kContentImage));
      for (int n = 1; n <= 3; ++n)
        objects.SiteImages.push_back(SlotFrom(SiteObjectKey(n), ItemWithId(siteobject, SiteObjectKey(n))));
      break;
    case SiteObjectForm::Images: {
      const pugi::xml_node images = siteobject.child("images");
      movieFromSiteObject();
      objects.ContentImage = SlotFrom(site_object_key::kContentImage, ItemWithId(images, "3"));
      int n = 0;
      for (int id : kImagesFormIds)
        objects.SiteImages.push_back(SlotFrom(SiteObjectKey(++n), ItemWithId(images, std::to_string(id))));
      break;
    }
    case SiteObjectForm::SiteImages: {
      const pugi::xml_node images = siteobject.child("siteimages");
      movieFromSiteObject();
      objects.ContentImage =
          SlotFrom(site_object_key::kContentImage, ItemWithId(siteobject.child("contentimages"), "1"));
      int count = 0;
      // Items are counted, then ids 1 to the count are looked up: a missing id gives an empty
      // slot, and an id above the count is never read.
      for ([[maybe_unused]] pugi::xml_node item : images.children("item")) ++count;
      for (int n = 1; n <= count; ++n)
        objects.SiteImages.push_back(SlotFrom(SiteObjectKey(n), ItemWithId(images, std::to_string(n))));
      break;
    }
  }
  return objects;
}

void ReadSiteObjects(TProject& project) {
  // This flag is not read from the document, so it is carried over the re-read instead of being
  // reset.
  const bool newStyle = project.SiteObjects.OriginalHasSiteImages;
  project.SiteObjects = project.Loaded ? ReadSiteObjects(project.Doc) : TSiteObjects();
  project.SiteObjects.OriginalHasSiteImages = newStyle;
}

bool NeedsSiteObjectsUpgrade(const TProject& project) {
  // Once "siteimages" exists nothing more is needed, so a second upgrade does nothing.
  return project.Loaded && project.SiteObjects.NewStyleTemplate() &&
         project.CountNodes("/template/siteobject/siteimages") == 0;
}

SiteObjectsUpgrade UpgradeSiteObjects(TProject& project) {
  SiteObjectsUpgrade result;
  if (!NeedsSiteObjectsUpgrade(project)) return result;
  pugi::xml_node root = project.Doc.document_element();
  BuildSiteImagesForm(root, project.SiteObjects);
  project.SiteObjects.HasImages = false;
  project.SiteObjects.HasSiteImages = true;
  // Saved before the movie is copied, so the document upgrade stands even when the copy fails.
  project.Save(false);
  result.Upgraded = true;

  const std::string id = Trim(root.attribute("id").value());
  // Without a template id the document is still upgraded, but no movie is copied.
  if (id.empty()) return result;
  // MovieReplaced is false when the installed template has no "index.swf" or the copy fails.
  result.MovieReplaced = ReplaceFileWithCopy(project.InstalledTemplateFolder(id) / "index.swf",
                                             project.DocPath.parent_path() / "index.swf");
  return result;
}

}  // namespace trelvo
