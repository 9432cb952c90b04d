// The settings of the HTML page that hosts the movie. While a project is open
// they live here once the document's LoadHtmlData and BuildHtmlData hooks are
// connected to them (the "htmldata" element is then rebuilt from them at every
// save); without those hooks the document holds the element aside and writes
// it back unchanged (TProject::HeldHtmlData).
#pragma once

#include <string>

#include "core/preview/host_page.h"

namespace trelvo {

class TProject;

struct THtmlPageFields {
  std::string BGColor = "#FFFFFF";   // edHTMLBGColor
  std::string BGImage;               // edHTMLBGImage
  std::string Title = "Your Company Name, Trelvo";
  std::string Description;           // memoDescription
  std::string Keywords;
  std::string HTMLText;              // MemoHTMLText
  std::string Width = "700";
  std::string Height = "400";
  bool Fixed = true;                 // "Fixed" chosen (else "Best Fit")
  bool CenterVertically = true;      // "Center Vertically in Page"

  void ResetToDefaults() { *this = THtmlPageFields(); }
  // The centring table is written when the box is enabled (only with "Fixed")
  // and checked.
  bool CenterTableOn() const { return Fixed && CenterVertically; }
  // The inputs of the generated host page for this project. webPlayer is the
  // application's "Play Flash with the built-in web player" setting: a page
  // written for publishing then gets the player's lines after the movie.
  // Pages of the working folder never get them (the preview adds the player
  // itself).
  HostPageInput ToHostPageInput(const TProject& project, bool publish, bool webPlayer) const;
};

// The inputs of the default page of a published site (the publish variant),
// with the player's lines after the movie when webPlayer is set.
DefaultPageInput PublishedDefaultPageInput(const TProject& project, bool webPlayer);

}  // namespace trelvo
