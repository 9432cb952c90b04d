/*
 * Finds the places where the project shows a file and words them for the import question. FileUses
 * classifies each src the project reports for the file by its element's name and its two
 * ancestors, then drops duplicates. FileUseName turns a place into a caption from the text tables.
 * ReplaceImportedQuestion joins those captions into message 4 and adds the keep-both note when the
 * file is shown somewhere other than the import's own place.
 */
#include "core/design/file_uses.h"

#include <algorithm>
#include <cstring>

#include "core/common/helpers.h"
#include "core/design/site_images.h"
#include "core/settings/text_tables.h"

namespace trelvo {

namespace {

// Caption ids of the place names.
constexpr int kCapSiteImageUse = 85;
constexpr int kCapPagePictureUse = 86;
constexpr int kCapPageFileUse = 87;
constexpr int kCapMusicUse = 88;
constexpr int kCapPageBackgroundUse = 89;
constexpr int kCapOtherUse = 90;
// Message ids of the question's parts.
constexpr int kMsgReplaceImported = 4;
constexpr int kMsgFileUsedAs = 147;
constexpr int kMsgNoKeepsBoth = 148;

bool Named(pugi::xml_node node, const char* name) { return std::strcmp(node.name(), name) == 0; }

// The page an "item" of the content or menu lists stands for.
ItemRef ItemOf(pugi::xml_node item, bool sub) {
  // A missing or non-numeric id reads as -1 through the default text; sub items also carry their
  // parent's "pid".
  const int id = StrToIntDefText(item.attribute("id").value(), "-1");
  if (!sub) return ItemRef::MainItem(id);
  return ItemRef::SubItem(StrToIntDefText(item.attribute("pid").value(), "-1"), id);
}

// An img directly under template/main is a site image, except the one with id "HTMLBGImage", which
// is the page background. An img in an item of maincontent or subcontent is that page's picture. A
// mainmenu or submenu item itself is a linked file, and bgm under main is the music. Anything else
// is Other.
TFileUse UseOf(pugi::xml_node owner) {
  const pugi::xml_node parent = owner.parent();
  const pugi::xml_node list = parent.parent();
  const bool underRoot = Named(list, "template");
  if (Named(owner, "img") && Named(parent, "main") && underRoot) {
    const std::string id = owner.attribute("id").value();
    return id == "HTMLBGImage" ? TFileUse::PageBackground() : TFileUse::SiteImage(id);
  }
  if (Named(owner, "img") && Named(parent, "item") && (Named(list, "maincontent") || Named(list, "subcontent")))
    return TFileUse::ContentImage(ItemOf(parent, Named(list, "subcontent")));
  if (Named(owner, "item") && (Named(parent, "mainmenu") || Named(parent, "submenu")))
    return TFileUse::ExternalFile(ItemOf(owner, Named(parent, "submenu")));
  if (Named(owner, "bgm") && Named(parent, "main")) return {TFileUse::Kind::Music, {}, {}};
  return {};
}

std::string Quoted(const std::string& caption, const std::string& fallback) {
  return caption.empty() ? fallback : caption;
}

}  // namespace

std::vector<TFileUse> FileUses(const TProject& project, const fs::path& file) {
  const TProject::FileReferences references = project.ReferencesTo(file);
  std::vector<TFileUse> uses;
  // Whole TFileUse values are compared, so two pictures of one page collapse to one entry, while
  // one file shown on two pages stays as two entries.
  auto add = [&uses](TFileUse use) {
    if (std::find(uses.begin(), uses.end(), use) == uses.end()) uses.push_back(std::move(use));
  };
  for (const pugi::xpath_node& src : references.Srcs) add(UseOf(src.parent()));
  // Added after the loop, so the page background comes last, and only once even when an
  // HTMLBGImage src already produced it.
  if (references.PageBackground) add(TFileUse::PageBackground());
  return uses;
}

std::string FileUseName(const TProject& project, const TextTables& texts, const TFileUse& use) {
  switch (use.kind) {
    case TFileUse::Kind::SiteImage: {
      // Starts from the raw id and takes the caption of the last matching entry, so an id without
      // an entry still names the place.
      std::string caption = use.Id;
      for (const TSiteImageEntry& entry : SiteImageList(project))
        if (entry.Id == use.Id) caption = entry.Caption;
      return FormatText(texts.Caption(kCapSiteImageUse), {caption});
    }
    case TFileUse::Kind::ContentImage:
      // An empty page caption is shown as "?".
      return FormatText(texts.Caption(kCapPagePictureUse), {Quoted(project.GetItemCaption(use.Item), "?")});
    case TFileUse::Kind::ExternalFile:
      return FormatText(texts.Caption(kCapPageFileUse), {Quoted(project.GetItemCaption(use.Item), "?")});
    case TFileUse::Kind::Music:
      return texts.Caption(kCapMusicUse);
    case TFileUse::Kind::PageBackground:
      return texts.Caption(kCapPageBackgroundUse);
    case TFileUse::Kind::Other:
      break;
  }
  return texts.Caption(kCapOtherUse);
}

std::string ReplaceImportedQuestion(const TextTables& texts, const TProject* project,
                                    const std::optional<TFileUse>& forPlace, const fs::path& existing,
                                    const fs::path& keepBothName) {
  bool usedElsewhere = false;
  std::string usedAs;
  if (project) {
    std::string names;
    for (const TFileUse& use : FileUses(*project, existing)) {
      if (!names.empty()) names += ", ";
      names += FileUseName(*project, texts, use);
      // Without forPlace every use counts as elsewhere. With it, only differing uses count, so
      // replacing a file shown at that place alone gets no keep-both note.
      if (!forPlace || use != *forPlace) usedElsewhere = true;
    }
    if (!names.empty()) usedAs = "\n" + FormatText(texts.Message(kMsgFileUsedAs), {names}) + "\n";
  }
  // When nothing was listed, a single line break fills the second marker instead of the used-as
  // paragraph.
  std::string question = FormatText(texts.Message(kMsgReplaceImported),
                                    {existing.filename().string(), usedAs.empty() ? std::string("\n") : usedAs});
  if (usedElsewhere)
    question += "\n\n" + FormatText(texts.Message(kMsgNoKeepsBoth), {keepBothName.filename().string()});
  return question;
}

}  // namespace trelvo
