/*
 * Moves the host page's fields between the project's "htmldata" XML element and THtmlPageFields,
 * and hands them to the page writers. LoadHtmlData reads each child, fills blanks with defaults,
 * then derives the project's page size. BuildHtmlData appends the children with indentation text
 * before each and writes every text as CDATA, so load and build round-trip. Other helpers keep
 * width and height in the movie's aspect ratio and prepare the resizer request for the page's
 * background image.
 */
#include "core/design/html_page.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "core/common/helpers.h"
#include "core/common/html_text.h"
#include "core/common/xml_text.h"
#include "core/document/project.h"
#include "core/preview/web_player.h"

namespace trelvo {

namespace {

constexpr const char* kDefaultWidth = "760";
constexpr const char* kDefaultHeight = "420";
constexpr const char* kDefaultColor = "#FFFFFF";
constexpr const char* kFullSize = "100%";
// The whitespace of a written "htmldata": before each child, and before its
// end tag.
constexpr const char* kChildIndent = "\r\n        ";
constexpr const char* kEndIndent = "\r\n    ";

// Zero-padded to two digits: 1 gives "KeyWord01", 12 gives "KeyWord12".
std::string KeywordElement(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "KeyWord%02d", number);
  return name;
}

// The integer value of an attribute as the settings read it; an empty or
// non-numeric text is no value.
std::optional<long> IntegerValue(const std::string& text) {
  // from_chars accepts no leading blank or "+" and must consume the whole text, so " 5", "5px" and
  // overflowing digits give no value, while "-3" gives -3.
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Rounds to the nearest integer, halves to the even neighbour.
long long RoundHalfEven(double value) {
  // 2.5 floors to 2 with fraction 0.5, and 2 is even, so it stays 2; 3.5 gives 4; -2.5 floors to
  // -3, which is odd, so the result is -2.
  const double lower = std::floor(value);
  const double fraction = value - lower;
  long long result = static_cast<long long>(lower);
  if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0)) ++result;
  return result;
}

// An unreadable typed text, or a factor that is NaN, infinite, zero or negative, gives no value.
std::optional<std::string> Scaled(const std::string& typed, double factor) {
  const std::optional<long> value = IntegerValue(typed);
  if (!value || !std::isfinite(factor) || factor <= 0) return std::nullopt;
  return std::to_string(RoundHalfEven(static_cast<double>(*value) * factor));
}

// The indent node before each child puts one child per line in the written file; BuildHtmlData
// adds the closing indent itself.
pugi::xml_node AppendChild(pugi::xml_node parent, const char* name) {
  parent.append_child(pugi::node_pcdata).set_value(kChildIndent);
  return parent.append_child(name);
}

void AppendValue(pugi::xml_node parent, const char* name, const char* attribute, const std::string& value) {
  AppendChild(parent, name).append_attribute(attribute).set_value(value.c_str());
}

void AppendText(pugi::xml_node parent, const char* name, const std::string& text) {
  // The section is written for an empty text as well.
  AppendChild(parent, name).append_child(pugi::node_cdata).set_value(text.c_str());
}

std::string Text(pugi::xml_node htmldata, const char* name) { return ElementText(htmldata.child(name)); }

std::string Value(pugi::xml_node htmldata, const char* name, const char* attribute = "value") {
  return htmldata.child(name).attribute(attribute).value();
}

}  // namespace

// Empty keywords are skipped, so {"a", "", "b"} gives "a, b" rather than "a, , b".
std::string THtmlPageFields::KeywordList() const {
  std::string list;
  for (const std::string& keyword : Keywords) {
    if (keyword.empty()) continue;
    if (!list.empty()) list += ", ";
    list += keyword;
  }
  return list;
}

std::string THtmlPageFields::PageTitle(const TProject& project) const {
  // The site title is written in the movie's HTML subset; a title bar shows
  // its words, not its tags.
  return Title.empty() ? HtmlPlainText(project.GetNodeText("/template/main/title")) : Title;
}

// Page width and height come from the project, so they follow Fixed, Width and Height only as
// ApplyDisplaySize last applied them. The web player lines are added only when publishing with the
// player.
HostPageInput THtmlPageFields::ToHostPageInput(const TProject& project, bool publish, bool webPlayer) const {
  HostPageInput in;
  in.Description = Description;
  in.Keywords = KeywordList();
  in.Title = PageTitle(project);
  in.HtmlText = HTMLText;
  in.Color = BGColor;
  in.Image = BGImage;
  in.CenterTable = CenterTableOn();
  in.PageWidth = project.PageWidth;
  in.PageHeight = project.PageHeight;
  in.Publish = publish;
  if (publish && webPlayer) in.AfterObject = PublishedWebPlayerLines();
  return in;
}

// Blank Width and Height fall back to 760 and 420. Fixed stays true unless BestFit reads as a
// nonzero integer, so a missing or garbled BestFit means a fixed size. CenterVertically changes
// only when VertInPage is an integer; otherwise it keeps its earlier value.
void LoadHtmlData(THtmlPageFields& fields, TProject& project, pugi::xml_node htmldata) {
  project.TemplatePath = Value(htmldata, "TemplPth", "src");
  fields.Width = Value(htmldata, "Width");
  if (fields.Width.empty()) fields.Width = kDefaultWidth;
  fields.Height = Value(htmldata, "Height");
  if (fields.Height.empty()) fields.Height = kDefaultHeight;
  const std::optional<long> bestFit = IntegerValue(Value(htmldata, "BestFit"));
  fields.Fixed = !(bestFit && *bestFit != 0);
  if (const std::optional<long> vert = IntegerValue(Value(htmldata, "VertInPage"))) fields.CenterVertically = *vert != 0;
  fields.Title = Text(htmldata, "Title");
  fields.Description = Text(htmldata, "Description");
  for (int i = 0; i < kKeywordCount; ++i) fields.Keywords[i] = Text(htmldata, KeywordElement(i + 1).c_str());
  fields.HTMLText = Text(htmldata, "HTMLText");
  const std::string color = Value(htmldata, "HTMLBGColor");
  // The first two characters are dropped whatever they are and "#" is put in front: "0xFF8800"
  // gives "#FF8800". A missing value, or one of two characters or fewer, gives the white default.
  fields.BGColor = "#" + (color.size() > 2 ? color.substr(2) : std::string());
  if (fields.BGColor == "#") fields.BGColor = kDefaultColor;
  fields.BGImage = Value(htmldata, "HTMLBGImage", "src");
  // Runs last so that the project's page size follows the fields just read.
  ApplyDisplaySize(fields, project);
}

void BuildHtmlData(const THtmlPageFields& fields, const TProject& project, pugi::xml_node root) {
  pugi::xml_node htmldata = root.append_child("htmldata");
  AppendValue(htmldata, "TemplPth", "src", project.TemplatePath);
  AppendValue(htmldata, "Width", "value", fields.Width);
  AppendValue(htmldata, "Height", "value", fields.Height);
  // BestFit is the inverse of Fixed, matching how LoadHtmlData reads it back.
  AppendValue(htmldata, "BestFit", "value", fields.Fixed ? "0" : "1");
  AppendValue(htmldata, "VertInPage", "value", fields.CenterVertically ? "1" : "0");
  AppendText(htmldata, "Title", fields.Title);
  AppendText(htmldata, "Description", fields.Description);
  for (int i = 0; i < kKeywordCount; ++i) AppendText(htmldata, KeywordElement(i + 1).c_str(), fields.Keywords[i]);
  AppendText(htmldata, "HTMLText", fields.HTMLText);
  // One leading "#" is stripped and "0x" is put in front: "#FF8800" is written as "0xFF8800". An
  // empty colour writes "0x", which LoadHtmlData reads back as white.
  const std::string color = !fields.BGColor.empty() && fields.BGColor[0] == '#' ? fields.BGColor.substr(1) : fields.BGColor;
  AppendValue(htmldata, "HTMLBGColor", "value", "0x" + color);
  AppendValue(htmldata, "HTMLBGImage", "src", fields.BGImage);
  // Indents the end tag of htmldata to match its own depth.
  htmldata.append_child(pugi::node_pcdata).set_value(kEndIndent);
}

void ApplyDisplaySize(const THtmlPageFields& fields, TProject& project) {
  // A page that fits the window uses 100% for both sides; the typed sizes stay in the fields and
  // apply again once Fixed is set.
  project.PageWidth = fields.Fixed ? fields.Width : kFullSize;
  project.PageHeight = fields.Fixed ? fields.Height : kFullSize;
}

// For a 760×420 movie and width "760", the factor is 420/760, about 0.5526, and 760 times that is
// 420, giving "420". A non-positive movie side or an unreadable width gives no value.
std::optional<std::string> AspectHeight(const std::string& width, int movieWidth, int movieHeight) {
  if (movieWidth <= 0 || movieHeight <= 0) return std::nullopt;
  const double ratio = static_cast<double>(movieWidth) / static_cast<double>(movieHeight);
  return Scaled(width, 1.0 / ratio);
}

std::optional<std::string> AspectWidth(const std::string& height, int movieWidth, int movieHeight) {
  if (movieWidth <= 0 || movieHeight <= 0) return std::nullopt;
  const double ratio = static_cast<double>(movieWidth) / static_cast<double>(movieHeight);
  // Mirrors AspectHeight: height "420" on a 760×420 movie gives "760".
  return Scaled(height, ratio);
}

std::string PageImageSrc(const TProject& project, const fs::path& writtenFile) {
  return ProjectRelativePath(project, writtenFile);
}

// The src is resolved against the document's folder with its separators turned to forward slashes.
// A ".swf" file in any letter case cannot be changed. A path that is not a regular file, or that
// cannot be checked, is reported missing. Only an existing file opens, with the import request
// aimed at it.
TImageChange PageImageChangeRequest(const TProject& project, const std::string& src) {
  TImageChange change;
  if (src.empty()) return change;
  change.File = project.DocPath.parent_path() / fs::u8path(ToSlashes(src));
  std::error_code ec;
  if (LowerAscii(change.File.extension().string()) == ".swf") {
    change.result = TImageChange::Result::CannotChange;
  } else if (!fs::is_regular_file(change.File, ec)) {
    change.result = TImageChange::Result::FileMissing;
  } else {
    change.result = TImageChange::Result::Open;
    change.Request = PageImageImportRequest(project);
    change.Request.ImageFile = change.File;
  }
  return change;
}

// Place is the page background, so ReplaceImportedQuestion treats that place as the import's own.
// The request stores the project's address, so the project must outlive it.
TResizerRequest PageImageImportRequest(const TProject& project) {
  TResizerRequest request;
  request.DocPath = project.DocPath;
  request.LegacyTemplate = project.LegacyTemplate;
  request.OfferSwf = false;
  request.Project = &project;
  request.Place = TFileUse::PageBackground();
  return request;
}

DefaultPageInput PublishedDefaultPageInput(const TProject& project, bool webPlayer) {
  DefaultPageInput in;
  in.Variant = DefaultPageVariant::Publish;
  in.LegacyTemplate = project.LegacyTemplate;
  // The web player lines follow the object only when the player is requested.
  if (webPlayer) in.AfterObject = PublishedWebPlayerLines();
  return in;
}

}  // namespace trelvo
