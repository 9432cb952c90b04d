// The settings of the HTML page that hosts the movie. While a project is open
// they live here once the document's LoadHtmlData and BuildHtmlData hooks are
// connected to them (the "htmldata" element is then rebuilt from them at every
// save); without those hooks the document holds the element aside and writes
// it back unchanged (TProject::HeldHtmlData).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <pugixml.hpp>

#include "core/design/site_images.h"
#include "core/preview/host_page.h"

namespace trelvo {

class TProject;

inline constexpr int kKeywordCount = 15;

struct THtmlPageFields {
  std::string BGColor = "#FFFFFF";   // edHTMLBGColor
  std::string BGImage;               // edHTMLBGImage
  std::string Title = "Your Company Name, Trelvo";
  std::string Description;           // memoDescription
  std::array<std::string, kKeywordCount> Keywords;  // editKey1 .. editKey15
  std::string HTMLText;              // MemoHTMLText
  std::string Width = "760";
  std::string Height = "420";
  bool Fixed = true;                 // "Fixed" chosen (else "Best Fit")
  bool CenterVertically = true;      // "Center Vertically in Page"

  void ResetToDefaults() { *this = THtmlPageFields(); }
  // The centring table is written when the box is enabled (only with "Fixed")
  // and checked.
  bool CenterTableOn() const { return Fixed && CenterVertically; }
  // The non-empty keywords in field order, joined by ", ".
  std::string KeywordList() const;
  // The page's <title>: Title, or the plain text of the site title when
  // Title is empty.
  std::string PageTitle(const TProject& project) const;
  // The inputs of the generated host page for this project. webPlayer is the
  // application's "Play Flash with the built-in web player" setting: a page
  // written for publishing then gets the player's lines after the movie.
  // Pages of the working folder never get them (the preview adds the player
  // itself).
  HostPageInput ToHostPageInput(const TProject& project, bool publish, bool webPlayer) const;
};

// Fills the fields (and the project's TemplatePath, PageWidth and PageHeight)
// from a loaded "htmldata" element; an empty node gives the loaded defaults
// (760 x 420, Fixed, "#FFFFFF", empty texts). The box "Center Vertically in
// Page" keeps its state unless the element gives one.
void LoadHtmlData(THtmlPageFields& fields, TProject& project, pugi::xml_node htmldata);
// Appends a new "htmldata" element holding the fields to root (the caller has
// removed the old one).
void BuildHtmlData(const THtmlPageFields& fields, const TProject& project, pugi::xml_node root);

// The movie's size on the page for the chosen mode: "100%" for Best Fit, the
// typed width and height for Fixed.
void ApplyDisplaySize(const THtmlPageFields& fields, TProject& project);

// Keeping the movie's aspect ratio while a size is typed: the height for a
// typed width (AspectHeight) and the width for a typed height (AspectWidth),
// rounded half to even. None when the text is no whole number or the movie
// has no size.
std::optional<std::string> AspectHeight(const std::string& width, int movieWidth, int movieHeight);
std::optional<std::string> AspectWidth(const std::string& height, int movieWidth, int movieHeight);

// The background image path as the field holds it, from the file the resizer
// wrote into the project folder.
std::string PageImageSrc(const TProject& project, const fs::path& writtenFile);
// Changing the background image: the resizer on the existing file; a movie
// cannot be changed, a file that has gone is reported.
TImageChange PageImageChangeRequest(const TProject& project, const std::string& src);
// The resizer for a new background image: no target size, no movies.
TResizerRequest PageImageImportRequest(const TProject& project);

// The inputs of the default page of a published site (the publish variant),
// with the player's lines after the movie when webPlayer is set.
DefaultPageInput PublishedDefaultPageInput(const TProject& project, bool webPlayer);

}  // namespace trelvo
