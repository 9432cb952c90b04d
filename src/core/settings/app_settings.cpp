// Reading and writing "trelvo.xml", the application's own settings file.
#include "core/settings/app_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

#include <pugixml.hpp>

#include "core/common/fd_write.h"
#include "core/common/helpers.h"
#include "core/common/text_error.h"
#include "core/settings/secret_store.h"

namespace trelvo {

namespace {

constexpr const char* kEol = "\r\n";

// Attribute value text: the XML special characters as entities, tab and line
// breaks as character references (so that they survive attribute value
// normalisation); other control characters cannot appear in XML at all and
// are left out.
std::string Escape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t': out += "&#9;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
        break;
    }
  }
  return out;
}

// One element line: tabs, name, attributes, " />", CR LF.
class Line {
 public:
  Line(std::string& out, int indent, const char* name) : out_(out) {
    out_.append(static_cast<std::size_t>(indent), '\t');
    out_ += '<';
    out_ += name;
  }
  ~Line() {
    out_ += " />";
    out_ += kEol;
  }
  Line& Attr(const char* name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    out_ += Escape(value);
    out_ += '"';
    return *this;
  }
  Line& Attr(const char* name, long long value) { return Attr(name, std::to_string(value)); }

 private:
  std::string& out_;
};

// Integer attribute of a hand-edited file: anything that is not a whole
// number (empty included) counts as 0.
long long IntAttr(const pugi::xml_node& node, const char* name) {
  const std::string text = Trim(node.attribute(name).as_string());
  long long value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (!text.empty() && text[0] == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last) return 0;
  return value;
}

int IntAttr32(const pugi::xml_node& node, const char* name) {
  const long long value = IntAttr(node, name);
  if (value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<int>(value);
}

std::string TextAttr(const pugi::xml_node& node, const char* name) { return node.attribute(name).as_string(); }

std::string SystemError(int error) { return std::strerror(error); }

}  // namespace

bool TAppSettings::HoldsSecret() const { return FtpPasswordInFile && !FtpPassword.empty(); }

std::string TAppSettings::ToXml() const {
  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  out += kEol;
  out += "<settings>";
  out += kEol;
  Line(out, 1, "html_editor").Attr("src", HtmlEditorPath);
  Line(out, 1, "ftp").Attr("src", FtpProgramPath);
  Line(out, 1, "autorefresh").Attr("value", OnOff(AutoRefresh));

  out += "\t<recent>";
  out += kEol;
  for (const std::string& path : RecentProjects) Line(out, 2, "item").Attr("src", path);
  out += "\t</recent>";
  out += kEol;

  out += "\t<fonts>";
  out += kEol;
  const auto& names = TFontSettings::SlotNames();
  for (int i = 0; i < TFontSettings::kSlotCount; ++i) {
    const TMyFont& font = DefaultFonts.Fonts[static_cast<std::size_t>(i)];
    Line(out, 2, "item")
        .Attr("fontname", names[static_cast<std::size_t>(i)])
        .Attr("face", font.Face)
        .Attr("size", font.Size)
        .Attr("color", static_cast<long long>(font.Color))
        .Attr("isbold", font.IsBold ? 1 : 0)
        .Attr("isitalic", font.IsItalic ? 1 : 0);
  }
  Line(out, 2, "item")
      .Attr("fontname", "boolparams")
      .Attr("usedef", DefaultFonts.UseDef ? 1 : 0)
      .Attr("displ", DefaultFonts.Displ ? 1 : 0)
      .Attr("applynew", DefaultFonts.ApplyNew ? 1 : 0);
  {
    Line align(out, 2, "item");
    align.Attr("fontname", "alignar");
    for (int k = 0; k < TFontSettings::kAlignCount; ++k) {
      const std::string name = "align" + std::to_string(k);
      align.Attr(name.c_str(), DefaultFonts.Align[static_cast<std::size_t>(k)]);
    }
  }
  out += "\t</fonts>";
  out += kEol;

  Line(out, 1, "last_open_project").Attr("path", LastOpenFolder);
  Line(out, 1, "last_publ_project").Attr("path", LastPublishFolder);
  // The password lives in the secret store; the attribute stays for readers
  // that expect every attribute, and holds the password only where nothing
  // else keeps it.
  Line(out, 1, "ftp_set")
      .Attr("ftphost", FtpHost)
      .Attr("hostdir", FtpHostDir)
      .Attr("l", FtpLogin)
      .Attr("p", FtpPasswordInFile ? FtpPassword : std::string())
      .Attr("transfermode", FtpTransferMode)
      .Attr("port", FtpPort)
      .Attr("encryption", FtpEncryption);
  Line(out, 1, "ftp_option").Attr("ftype", FtpOption);
  Line(out, 1, "showsecurereminder").Attr("value", OnOff(ShowSecureReminder));
  Line(out, 1, "webplayer").Attr("value", OnOff(PlayWithWebPlayer));
  out += "</settings>";
  out += kEol;
  return out;
}

bool TAppSettings::Read(const std::filesystem::path& file, SecretStore& secrets) {
  *this = TAppSettings();

  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_file(file.c_str(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed) return false;

  const pugi::xml_node root = doc.child("settings");
  HtmlEditorPath = TextAttr(root.child("html_editor"), "src");
  FtpProgramPath = TextAttr(root.child("ftp"), "src");

  for (const pugi::xml_node item : root.child("recent").children("item")) {
    if (RecentProjects.size() >= kMaxRecent) break;
    RecentProjects.push_back(TextAttr(item, "src"));
  }

  AutoRefresh = IsOn(TextAttr(root.child("autorefresh"), "value"));

  const pugi::xml_node fonts = root.child("fonts");
  const auto& names = TFontSettings::SlotNames();
  for (int i = 0; i < TFontSettings::kSlotCount; ++i) {
    const pugi::xml_node item = fonts.find_child_by_attribute("item", "fontname", names[static_cast<std::size_t>(i)]);
    if (!item) continue;
    TMyFont& font = DefaultFonts.Fonts[static_cast<std::size_t>(i)];
    font.Face = TextAttr(item, "face");
    font.Size = IntAttr32(item, "size");
    const long long color = IntAttr(item, "color");
    font.Color = (color < INT32_MIN || color > UINT32_MAX) ? 0 : static_cast<std::uint32_t>(color);
    font.IsBold = IntAttr(item, "isbold") != 0;
    font.IsItalic = IntAttr(item, "isitalic") != 0;
  }
  if (const pugi::xml_node flags = fonts.find_child_by_attribute("item", "fontname", "boolparams")) {
    if (flags.attribute("usedef")) DefaultFonts.UseDef = IntAttr(flags, "usedef") != 0;
    if (flags.attribute("displ")) DefaultFonts.Displ = IntAttr(flags, "displ") != 0;
    if (flags.attribute("applynew")) DefaultFonts.ApplyNew = IntAttr(flags, "applynew") != 0;
  }
  if (const pugi::xml_node align = fonts.find_child_by_attribute("item", "fontname", "alignar")) {
    for (int k = 0; k < TFontSettings::kAlignCount; ++k) {
      const std::string name = "align" + std::to_string(k);
      DefaultFonts.Align[static_cast<std::size_t>(k)] = IntAttr32(align, name.c_str());
    }
  }

  LastOpenFolder = TextAttr(root.child("last_open_project"), "path");
  LastPublishFolder = TextAttr(root.child("last_publ_project"), "path");

  if (const pugi::xml_node ftp = root.child("ftp_set")) {
    FtpHost = TextAttr(ftp, "ftphost");
    FtpHostDir = TextAttr(ftp, "hostdir");
    FtpLogin = TextAttr(ftp, "l");
    FtpTransferMode = "active";
    if (ftp.attribute("transfermode")) FtpTransferMode = TextAttr(ftp, "transfermode");
    FtpPort = "21";
    if (ftp.attribute("port")) FtpPort = TextAttr(ftp, "port");
    FtpEncryption = TextAttr(ftp, "encryption");
    const std::string filePassword = TextAttr(ftp, "p");
    if (!filePassword.empty()) {
      // A file from before the secret store. The password leaves the file
      // only for a store that keeps it; a store that lives in memory would
      // lose it at the end of the run.
      FtpPassword = filePassword;
      const bool moved = secrets.Persistent() && secrets.Store(kFtpPasswordSecret, FtpPassword) &&
                         secrets.Persistent();
      FtpPasswordInFile = !moved;
      // The file holds a secret now: nobody else may read it.
      if (FtpPasswordInFile) {
        struct stat info {};
        if (::stat(file.c_str(), &info) == 0 && (info.st_mode & 077) != 0) ::chmod(file.c_str(), info.st_mode & 0700);
      }
    } else {
      FtpPassword = secrets.Lookup(kFtpPasswordSecret).value_or("");
    }
  }

  FtpOption = TextAttr(root.child("ftp_option"), "ftype");

  ShowSecureReminder = true;
  if (const pugi::xml_node reminder = root.child("showsecurereminder")) {
    ShowSecureReminder = IsOn(TextAttr(reminder, "value"));
  }

  // Files written before the setting existed play published sites with the
  // web player as well.
  PlayWithWebPlayer = true;
  if (const pugi::xml_node player = root.child("webplayer")) {
    PlayWithWebPlayer = IsOn(TextAttr(player, "value"));
  }
  return true;
}

void TAppSettings::Write(const std::filesystem::path& file, SecretStore& secrets) const {
  const std::string text = ToXml();
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  const std::string target = file.string();

  // Write a sibling file first and move it over the old one, so that a failed
  // write never leaves a truncated settings file behind. A file that holds
  // the password is its owner's only, from its first byte on.
  const mode_t mode = HoldsSecret() ? 0600 : 0666;
  std::random_device random;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
    temp = (folder / (file.filename().string() + suffix)).string();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    throw TextError(msg::kCannotWriteSettings, {target, SystemError(errno)});
  }

  int error = WriteSyncAndClose(fd, text);
  if (error == 0 && std::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    throw TextError(msg::kCannotWriteSettings, {target, SystemError(error)});
  }
  // The rename itself reaches the disk with the folder.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }

  if (!FtpPasswordInFile) secrets.Store(kFtpPasswordSecret, FtpPassword);
}

void TAppSettings::AddRecent(const std::string& path) {
  RecentProjects.erase(std::remove(RecentProjects.begin(), RecentProjects.end(), path), RecentProjects.end());
  RecentProjects.insert(RecentProjects.begin(), path);
  if (RecentProjects.size() > kMaxRecent) RecentProjects.resize(kMaxRecent);
}

}  // namespace trelvo
