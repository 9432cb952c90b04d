// The settings file "trelvo.xml" and the secret store behind the FTP password.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings/app_settings.h"
#include "core/design/fonts.h"
#include "core/settings/secret_store.h"
#include "support/test_support.h"

// PrivateKeyring::Environment reads environ so that the spawned daemons get this process's current
// environment, including the variables that ScopedEnv has changed.
extern char** environ;

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using trelvo::MemorySecretStore;
using trelvo::TAppSettings;
using trelvo::TFontSettings;
using trelvo::TMyFont;

namespace fs = std::filesystem;

// The file a first start writes, byte for byte.
const char* const kDefaultFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<settings>\r\n"
    "\t<html_editor src=\"\" />\r\n"
    "\t<ftp src=\"\" />\r\n"
    "\t<autorefresh value=\"off\" />\r\n"
    "\t<recent>\r\n"
    "\t</recent>\r\n"
    "\t<fonts>\r\n"
    "\t\t<item fontname=\"deffont\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"namefont\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"basefont\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"emailfont\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"menufont\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"contentfont\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"title\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"desc1\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"desc2\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"footer\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"mainnormal\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"mainactive\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"subnormal\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"subactive\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"content\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"subtitle\" face=\"\" size=\"0\" color=\"0\" isbold=\"0\" isitalic=\"0\" />\r\n"
    "\t\t<item fontname=\"boolparams\" usedef=\"0\" displ=\"0\" applynew=\"0\" />\r\n"
    "\t\t<item fontname=\"alignar\" align0=\"0\" align1=\"0\" align2=\"0\" align3=\"0\" align4=\"0\" "
    "align5=\"0\" align6=\"0\" align7=\"0\" align8=\"0\" align9=\"0\" />\r\n"
    "\t</fonts>\r\n"
    "\t<last_open_project path=\"\" />\r\n"
    "\t<last_publ_project path=\"\" />\r\n"
    "\t<ftp_set ftphost=\"\" hostdir=\"\" l=\"\" p=\"\" transfermode=\"\" port=\"\" encryption=\"\" />\r\n"
    "\t<ftp_option ftype=\"\" />\r\n"
    "\t<showsecurereminder value=\"on\" />\r\n"
    "\t<webplayer value=\"on\" />\r\n"
    "</settings>\r\n";

// Wraps element lines in the same declaration and settings root that Write produces, so each test
// spells out only the part it checks.
std::string Settings(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<settings>\r\n" + body + "</settings>\r\n";
}

// Used to check fragments of a written file without pinning down the whole text.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Compares each field that Write and Read carry, one at a time, so a failure names the field.
// FtpPasswordInFile is included, so where the password is kept is part of the comparison.
void ExpectSameSettings(const TAppSettings& expected, const TAppSettings& actual) {
  EXPECT_EQ(expected.RecentProjects, actual.RecentProjects);
  EXPECT_EQ(expected.HtmlEditorPath, actual.HtmlEditorPath);
  EXPECT_EQ(expected.FtpProgramPath, actual.FtpProgramPath);
  EXPECT_EQ(expected.AutoRefresh, actual.AutoRefresh);
  EXPECT_TRUE(expected.DefaultFonts == actual.DefaultFonts);
  EXPECT_EQ(expected.LastOpenFolder, actual.LastOpenFolder);
  EXPECT_EQ(expected.LastPublishFolder, actual.LastPublishFolder);
  EXPECT_EQ(expected.FtpHost, actual.FtpHost);
  EXPECT_EQ(expected.FtpHostDir, actual.FtpHostDir);
  EXPECT_EQ(expected.FtpLogin, actual.FtpLogin);
  EXPECT_EQ(expected.FtpPassword, actual.FtpPassword);
  EXPECT_EQ(expected.FtpPasswordInFile, actual.FtpPasswordInFile);
  EXPECT_EQ(expected.FtpTransferMode, actual.FtpTransferMode);
  EXPECT_EQ(expected.FtpPort, actual.FtpPort);
  EXPECT_EQ(expected.FtpOption, actual.FtpOption);
  EXPECT_EQ(expected.FtpEncryption, actual.FtpEncryption);
  EXPECT_EQ(expected.ShowSecureReminder, actual.ShowSecureReminder);
  EXPECT_EQ(expected.PlayWithWebPlayer, actual.PlayWithWebPlayer);
}

// A record with something other than the default in every field.
TAppSettings FilledSettings() {
  // Each value differs from what a new TAppSettings holds. That lets a test tell a Read that reset
  // the fields to defaults from one that left the earlier values in place.
  TAppSettings s;
  s.RecentProjects = {"/home/ana/sites/one.zqp", "/home/ana/sites/two.zqp"};
  s.HtmlEditorPath = "/usr/bin/bluefish";
  s.FtpProgramPath = "/usr/bin/filezilla";
  s.AutoRefresh = true;
  s.LastOpenFolder = "/home/ana/sites";
  s.LastPublishFolder = "/home/ana/public";
  s.FtpHost = "ftp.example.org";
  s.FtpHostDir = "/www";
  s.FtpLogin = "ana";
  s.FtpPassword = "hunter2";
  s.FtpTransferMode = "passive";
  s.FtpPort = "2121";
  s.FtpOption = "custom";
  s.FtpEncryption = "sftp";
  s.ShowSecureReminder = false;
  s.PlayWithWebPlayer = false;
  return s;
}

// --- first start and the layout ------------------------------------------

TEST(SettingsFile, FirstStartUsesDefaultsAndWritesTheDefaultFile) {
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  MemorySecretStore secrets;
  TAppSettings settings = FilledSettings();

  // With no file present, Read returns false and still sets every field back to its default,
  // discarding what FilledSettings put there.
  EXPECT_FALSE(settings.Read(file, secrets));
  ExpectSameSettings(TAppSettings(), settings);
  EXPECT_FALSE(settings.AutoRefresh);
  EXPECT_TRUE(settings.ShowSecureReminder);
  EXPECT_TRUE(settings.PlayWithWebPlayer);
  EXPECT_TRUE(settings.RecentProjects.empty());
  EXPECT_EQ("", settings.FtpHost);
  EXPECT_EQ("", settings.FtpTransferMode);
  EXPECT_EQ("", settings.FtpPort);

  // Writing the defaults gives exactly kDefaultFile. ToXml builds the same text without touching
  // the disk.
  settings.Write(file, secrets);
  EXPECT_EQ(kDefaultFile, ReadFile(file));
  EXPECT_EQ(kDefaultFile, settings.ToXml());

  TAppSettings again = FilledSettings();
  // The default file reads back as true and yields the defaults again.
  ASSERT_TRUE(again.Read(file, secrets));
  ExpectSameSettings(TAppSettings(), again);
}

TEST(SettingsFile, WritesRecentItemsAndNumbersInTheLayout) {
  TAppSettings s;
  s.RecentProjects = {"/a.zqp", "/b.zqp"};
  // Colors are written as decimal numbers: 0x00FFFFFF becomes 16777215, and the 0x000000FF below
  // becomes 255.
  s.DefaultFonts.Fonts[0] = {"Arial", 12, 0x00FFFFFF, true, false};
  s.DefaultFonts.Fonts[1].Color = 0x000000FF;  // pure red
  s.DefaultFonts.ApplyNew = true;
  s.DefaultFonts.Align[9] = 2;
  s.FtpPassword = "never-in-xml";
  // The password set above must not appear in the text ToXml returns.
  const std::string xml = s.ToXml();
  EXPECT_TRUE(Contains(xml, "\t<recent>\r\n\t\t<item src=\"/a.zqp\" />\r\n\t\t<item src=\"/b.zqp\" />\r\n\t</recent>\r\n"));
  EXPECT_TRUE(Contains(
      xml, "\t\t<item fontname=\"deffont\" face=\"Arial\" size=\"12\" color=\"16777215\" isbold=\"1\" isitalic=\"0\" />\r\n"));
  EXPECT_TRUE(Contains(xml, "fontname=\"namefont\" face=\"\" size=\"0\" color=\"255\" "));
  EXPECT_TRUE(Contains(xml, "<item fontname=\"boolparams\" usedef=\"0\" displ=\"0\" applynew=\"1\" />"));
  EXPECT_TRUE(Contains(xml, "align8=\"0\" align9=\"2\" />"));
  EXPECT_FALSE(Contains(xml, "never-in-xml"));
}

// --- reading -------------------------------------------------------------

TEST(SettingsFile, FtpTransferModeAndPortDefaultOnlyWhenTheElementIsPresent) {
  // Mode and port become active and 21 only when ftp_set is present but lacks the attribute. An
  // attribute that is present but empty stays empty, and a file with no ftp_set leaves both fields
  // empty.
  struct Case {
    const char* body;
    const char* mode;
    const char* port;
  };
  const Case cases[] = {
      {"\t<ftp_set ftphost=\"h\" hostdir=\"/\" l=\"u\" p=\"\" />\r\n", "active", "21"},
      {"\t<ftp_set ftphost=\"h\" transfermode=\"passive\" />\r\n", "passive", "21"},
      {"\t<ftp_set ftphost=\"h\" port=\"2121\" />\r\n", "active", "2121"},
      {"\t<ftp_set transfermode=\"\" port=\"\" />\r\n", "", ""},
      {"\t<ftp_option ftype=\"msie\" />\r\n", "", ""},
  };
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    WriteFile(file, Settings(c.body));
    MemorySecretStore secrets;
    TAppSettings s;
    ASSERT_TRUE(s.Read(file, secrets));
    EXPECT_EQ(c.mode, s.FtpTransferMode);
    EXPECT_EQ(c.port, s.FtpPort);
  }
}

TEST(SettingsFile, FtpEncryptionIsAnAttributeOfTheFtpSettings) {
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  MemorySecretStore secrets;

  // Files from before the setting have no attribute: the text stays empty.
  WriteFile(file, Settings("\t<ftp_set ftphost=\"h\" transfermode=\"passive\" port=\"21\" />\r\n"));
  TAppSettings s;
  ASSERT_TRUE(s.Read(file, secrets));
  EXPECT_EQ("", s.FtpEncryption);

  s.FtpEncryption = "requiretls";
  s.Write(file, secrets);
  // Write gives every ftp_set attribute in a fixed order, with the ones that were not in the file
  // left empty and encryption last.
  EXPECT_TRUE(Contains(ReadFile(file),
                       "\t<ftp_set ftphost=\"h\" hostdir=\"\" l=\"\" p=\"\" transfermode=\"passive\" port=\"21\" "
                       "encryption=\"requiretls\" />\r\n"));
  TAppSettings again;
  ASSERT_TRUE(again.Read(file, secrets));
  EXPECT_EQ("requiretls", again.FtpEncryption);
}

TEST(SettingsFile, TakesTheFirstTenRecentItemsInFileOrder) {
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  std::string body = "\t<recent>\r\n";
  std::vector<std::string> expected;
  // Twelve items go into the file, and only the first ten in file order are kept, p1 to p10.
  for (int i = 1; i <= 12; ++i) {
    const std::string path = "/sites/p" + std::to_string(i) + ".zqp";
    body += "\t\t<item src=\"" + path + "\" />\r\n";
    if (i <= 10) expected.push_back(path);
  }
  body += "\t</recent>\r\n";
  WriteFile(file, Settings(body));
  MemorySecretStore secrets;
  TAppSettings s;
  ASSERT_TRUE(s.Read(file, secrets));
  EXPECT_EQ(expected, s.RecentProjects);
}

TEST(SettingsFile, OnOffValuesAreOnOnlyForOnInAnyCase) {
  struct Case {
    const char* value;
    bool on;
  };
  // Only the letters o and n, in any case, count as on. A leading blank, other words or digits all
  // read as off.
  const Case cases[] = {{"On", true}, {"ON", true}, {"on", true},  {"oN", true},   {"yes", false},
                        {"1", false}, {"off", false}, {"", false}, {" on", false}, {"true", false}};
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string v = c.value;
    WriteFile(file, Settings("\t<autorefresh value=\"" + v + "\" />\r\n\t<showsecurereminder value=\"" + v +
                             "\" />\r\n\t<webplayer value=\"" + v + "\" />\r\n"));
    MemorySecretStore secrets;
    TAppSettings s;
    ASSERT_TRUE(s.Read(file, secrets));
    EXPECT_EQ(c.on, s.AutoRefresh);
    EXPECT_EQ(c.on, s.ShowSecureReminder);
    EXPECT_EQ(c.on, s.PlayWithWebPlayer);
  }
}

TEST(SettingsFile, ReminderAndWebPlayerAreOnWhenTheirElementsAreMissing) {
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  // The file names autorefresh but neither showsecurereminder nor webplayer. Read turns both of
  // the missing ones on, even though they were false beforehand.
  WriteFile(file, Settings("\t<autorefresh value=\"on\" />\r\n"));
  MemorySecretStore secrets;
  TAppSettings s;
  s.ShowSecureReminder = false;
  s.PlayWithWebPlayer = false;
  ASSERT_TRUE(s.Read(file, secrets));
  EXPECT_TRUE(s.AutoRefresh);
  EXPECT_TRUE(s.ShowSecureReminder);
  EXPECT_TRUE(s.PlayWithWebPlayer);
}

TEST(SettingsFile, MalformedFileGivesFalseAndDefaults) {
  // The texts are: empty text, text that is not XML, a settings root that is never closed, an
  // attribute value without its closing quote, and an element without its end tag.
  const char* const texts[] = {
      "",
      "not xml at all",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<settings>\r\n\t<html_editor src=\"/x\" />\r\n",
      "<settings><html_editor src=\"/x /></settings>",
      "<settings><autorefresh value=\"on\"></settings>",
  };
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    WriteFile(file, text);
    MemorySecretStore secrets;
    // A secret waiting in the store neither makes Read succeed nor survives into the result. Every
    // field, the password included, comes back as its default.
    secrets.Store(trelvo::kFtpPasswordSecret, "kept");
    TAppSettings s = FilledSettings();
    EXPECT_FALSE(s.Read(file, secrets));
    ExpectSameSettings(TAppSettings(), s);
  }
}

TEST(SettingsFile, ReadsFontItemsByNameFromAHandEditedFile) {
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  // Items are matched by fontname, not by position. An unknown name is skipped, and attributes
  // that are missing or not numbers leave zero.
  WriteFile(file, Settings("\t<fonts>\r\n"
                           "\t\t<item fontname=\"alignar\" align0=\"1\" align3=\"2\" align9=\"x\" />\r\n"
                           "\t\t<item fontname=\"subtitle\" face=\"Verdana\" size=\"14\" color=\"255\" isbold=\"1\" "
                           "isitalic=\"7\" />\r\n"
                           "\t\t<item fontname=\"boolparams\" applynew=\"1\" />\r\n"
                           "\t\t<item fontname=\"deffont\" face=\"Tahoma\" size=\"big\" color=\"\" isbold=\"no\" />\r\n"
                           "\t\t<item fontname=\"unknown\" face=\"Ignored\" size=\"99\" />\r\n"
                           "\t</fonts>\r\n"));
  MemorySecretStore secrets;
  TAppSettings s;
  ASSERT_TRUE(s.Read(file, secrets));
  const TFontSettings& f = s.DefaultFonts;
  // subtitle is slot 15. isitalic="7" reads as true here.
  EXPECT_EQ((TMyFont{"Verdana", 14, 255, true, true}), f.Fonts[15]);
  // deffont is slot 0. Its size "big" and its empty color read as 0, and isbold="no" reads as
  // false.
  EXPECT_EQ((TMyFont{"Tahoma", 0, 0, false, false}), f.Fonts[0]);
  for (int i = 1; i < 15; ++i) EXPECT_EQ(TMyFont(), f.Fonts[static_cast<std::size_t>(i)]) << i;
  EXPECT_FALSE(f.UseDef);
  EXPECT_FALSE(f.Displ);
  EXPECT_TRUE(f.ApplyNew);
  // align9="x" reads as 0, while align0 and align3 take their numbers.
  EXPECT_EQ((std::array<int, 10>{1, 0, 0, 2, 0, 0, 0, 0, 0, 0}), f.Align);
}

TEST(SettingsFile, NonNumericNumbersCountAsZero) {
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  // The values are partly numeric text, a decimal, hex notation and a number too large to hold.
  // Each one reads as 0 or false in size, color, the flags and align5.
  const char* const values[] = {"", "abc", "12abc", "1.5", "0x10", "99999999999999999999"};
  for (const char* v : values) {
    SCOPED_TRACE(v);
    const std::string value = v;
    WriteFile(file, Settings("\t<fonts>\r\n\t\t<item fontname=\"title\" face=\"F\" size=\"" + value + "\" color=\"" +
                             value + "\" isbold=\"" + value + "\" isitalic=\"" + value +
                             "\" />\r\n\t\t<item fontname=\"boolparams\" usedef=\"" + value +
                             "\" />\r\n\t\t<item fontname=\"alignar\" align5=\"" + value + "\" />\r\n\t</fonts>\r\n"));
    MemorySecretStore secrets;
    TAppSettings s;
    ASSERT_TRUE(s.Read(file, secrets));
    // title is slot 6. Only the face survives, and every number is zero.
    EXPECT_EQ((TMyFont{"F", 0, 0, false, false}), s.DefaultFonts.Fonts[6]);
    EXPECT_FALSE(s.DefaultFonts.UseDef);
    EXPECT_EQ(0, s.DefaultFonts.Align[5]);
  }
}

// --- round trips ---------------------------------------------------------

TEST(SettingsFile, EveryFieldSurvivesWriteAndRead) {
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  TAppSettings written = FilledSettings();
  // Every slot gets its own face, size, color and flags, so a slot read back into the wrong place
  // fails the comparison. The mask keeps only the low 24 bits of the color; for i = 1, for
  // example, the color is 0x00204060.
  for (int i = 0; i < TFontSettings::kSlotCount; ++i) {
    written.DefaultFonts.Fonts[static_cast<std::size_t>(i)] =
        TMyFont{"Face " + std::to_string(i), 8 + i, static_cast<std::uint32_t>(0x00102030 * (i + 1)) & 0x00FFFFFFu,
                i % 2 == 0, i % 3 == 0};
  }
  written.DefaultFonts.UseDef = true;
  written.DefaultFonts.Displ = true;
  written.DefaultFonts.ApplyNew = true;
  written.DefaultFonts.Align = {0, 1, 2, 0, 1, 2, 0, 1, 2, 1};
  MemorySecretStore secrets;
  written.Write(file, secrets);
  TAppSettings read;
  ASSERT_TRUE(read.Read(file, secrets));
  ExpectSameSettings(written, read);
}

TEST(SettingsFile, FooterDefaultFontComesBackUnderItsName) {
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  TAppSettings written;
  // SlotIndex finds a slot by its name; footer is the tenth name, so its index is 9.
  const int footer = TFontSettings::SlotIndex("footer");
  ASSERT_EQ(9, footer);
  const TMyFont font{"Trebuchet MS", 9, 0x00332211, true, false};
  written.DefaultFonts.Fonts[static_cast<std::size_t>(footer)] = font;
  written.DefaultFonts.ApplyNew = true;
  MemorySecretStore secrets;
  written.Write(file, secrets);
  // 0x00332211 is written as its decimal value, 3351057.
  EXPECT_TRUE(Contains(ReadFile(file), "\t\t<item fontname=\"footer\" face=\"Trebuchet MS\" size=\"9\" color=\"3351057\" "
                                       "isbold=\"1\" isitalic=\"0\" />\r\n"));
  TAppSettings read;
  ASSERT_TRUE(read.Read(file, secrets));
  EXPECT_EQ(font, read.DefaultFonts.Fonts[static_cast<std::size_t>(footer)]);
  EXPECT_TRUE(read.DefaultFonts.ApplyNew);
}

TEST(SettingsFile, ReminderOffSurvivesWhateverTheAutoRefreshState) {
  for (bool autoRefresh : {false, true}) {
    SCOPED_TRACE(autoRefresh);
    TempDir dir;
    const fs::path file = dir / "trelvo.xml";
    TAppSettings written;
    written.AutoRefresh = autoRefresh;
    written.ShowSecureReminder = false;
    MemorySecretStore secrets;
    written.Write(file, secrets);
    // The on/off elements are written on lines of their own. The reminder line comes just before
    // the webplayer line, whatever autorefresh holds.
    EXPECT_TRUE(Contains(ReadFile(file), "\t<showsecurereminder value=\"off\" />\r\n\t<webplayer value=\"on\" />\r\n"));
    TAppSettings read;
    ASSERT_TRUE(read.Read(file, secrets));
    EXPECT_FALSE(read.ShowSecureReminder);
    EXPECT_EQ(autoRefresh, read.AutoRefresh);
  }
}

TEST(SettingsFile, WebPlayerOffIsTheLastElementAndSurvives) {
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  TAppSettings written;
  written.PlayWithWebPlayer = false;
  MemorySecretStore secrets;
  written.Write(file, secrets);
  // webplayer is the last element before the closing settings tag.
  EXPECT_TRUE(Contains(ReadFile(file), "\t<showsecurereminder value=\"on\" />\r\n"
                                       "\t<webplayer value=\"off\" />\r\n</settings>\r\n"));
  TAppSettings read;
  ASSERT_TRUE(read.Read(file, secrets));
  EXPECT_FALSE(read.PlayWithWebPlayer);
  EXPECT_TRUE(read.ShowSecureReminder);

  // Turned on again, the next write says so.
  read.PlayWithWebPlayer = true;
  read.Write(file, secrets);
  TAppSettings again;
  // again starts with the flag false, so only Read can make it true.
  again.PlayWithWebPlayer = false;
  ASSERT_TRUE(again.Read(file, secrets));
  EXPECT_TRUE(again.PlayWithWebPlayer);
}

TEST(SettingsFile, SpecialAndNonAsciiCharactersSurvive) {
  // The values cover characters that XML must escape, non-ASCII text, a Windows path, tabs and
  // line breaks, and text that already looks like entities. Each has to come back unchanged in
  // every text field and in the password.
  const std::string values[] = {
      "/home/jürgen/Meine Sites/Café & Bar <neu> \"2024\".zqp",
      "C:\\Users\\Zoë\\sites\\a&b.zqp",
      "ftp.例え.jp",
      "user'name&<>\"",
      "tab\there\nline\r\nbreak",
      "&amp; &lt; literal entities",
  };
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  for (const std::string& v : values) {
    SCOPED_TRACE(v);
    TAppSettings written;
    written.RecentProjects = {v, v + "2"};
    written.HtmlEditorPath = v;
    written.FtpProgramPath = v;
    written.LastOpenFolder = v;
    written.LastPublishFolder = v;
    written.FtpHost = v;
    written.FtpHostDir = v;
    written.FtpLogin = v;
    written.FtpPassword = "pässwörd " + v;
    written.FtpTransferMode = v;
    written.FtpPort = v;
    written.FtpOption = v;
    written.DefaultFonts.Fonts[3].Face = v;
    MemorySecretStore secrets;
    written.Write(file, secrets);
    TAppSettings read;
    ASSERT_TRUE(read.Read(file, secrets));
    ExpectSameSettings(written, read);
  }
}

TEST(SettingsFile, ControlCharactersThatXmlCannotHoldAreDropped) {
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  TAppSettings written;
  // \x01 and \x1f are control characters that XML 1.0 cannot hold. Write drops them, so the host
  // reads back as "host".
  written.FtpHost = std::string("ho\x01st\x1f");
  MemorySecretStore secrets;
  written.Write(file, secrets);
  TAppSettings read;
  ASSERT_TRUE(read.Read(file, secrets));
  EXPECT_EQ("host", read.FtpHost);
}

// --- the password ----------------------------------------------------------

TEST(SettingsPassword, NeverReachesTheFile) {
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  TAppSettings written = FilledSettings();
  written.FtpPassword = "S3cr3t-pässwörd";
  MemorySecretStore secrets;
  written.Write(file, secrets);
  const std::string bytes = ReadFile(file);
  EXPECT_FALSE(Contains(bytes, "S3cr3t"));
  EXPECT_TRUE(Contains(bytes, " l=\"ana\" p=\"\" transfermode=\"passive\" "));
  // Write hands the password to the secret store under kFtpPasswordSecret and leaves p empty in
  // the file; Read then takes it back from the store.
  EXPECT_EQ("S3cr3t-pässwörd", secrets.Lookup(trelvo::kFtpPasswordSecret));

  TAppSettings read;
  ASSERT_TRUE(read.Read(file, secrets));
  EXPECT_EQ("S3cr3t-pässwörd", read.FtpPassword);

  // Clearing the password removes it from the store.
  read.FtpPassword.clear();
  read.Write(file, secrets);
  EXPECT_EQ(std::nullopt, secrets.Lookup(trelvo::kFtpPasswordSecret));
}

// A secret store that outlives the program, like a desktop keyring: every
// instance on the same keyring sees what the others stored. It can be made to
// refuse secrets, as a keyring that stops answering falls back to memory.
class FakeKeyring final : public trelvo::SecretStore {
 public:
  // Keeps a reference to a map that the test owns. Every FakeKeyring built on that map therefore
  // shares its contents across simulated program runs.
  FakeKeyring(std::map<std::string, std::string>& keyring, bool refuses) : keyring_(keyring), refuses_(refuses) {}
  std::optional<std::string> Lookup(const std::string& key) override {
    const auto it = keyring_.find(key);
    if (it == keyring_.end()) return std::nullopt;
    return it->second;
  }
  // A refusing keyring returns false and reports Persistent as false from then on. Otherwise an
  // empty value erases the key, and any other value sets or replaces it.
  bool Store(const std::string& key, const std::string& value) override {
    if (refuses_) {
      persistent_ = false;
      return false;
    }
    if (value.empty()) {
      keyring_.erase(key);
    } else {
      keyring_[key] = value;
    }
    return true;
  }
  // True until the first refused Store, then false for the rest of this instance's life.
  bool Persistent() const override { return persistent_; }

 private:
  // Borrowed, not owned: the map must outlive every store built on it.
  std::map<std::string, std::string>& keyring_;
  bool refuses_;
  bool persistent_ = true;
};

// A settings file from before the secret store, with the password in it.
TEST(SettingsPassword, PlainPasswordOfAnOlderFileLeavesTheFileOnlyForAStoreThatKeepsIt) {
  // The p attribute holds &amp;, so the password read back is old&plain-pass.
  const std::string ftpLine =
      "\t<ftp_set ftphost=\"h\" hostdir=\"/\" l=\"u\" p=\"old&amp;plain-pass\" transfermode=\"active\" port=\"21\" />\r\n";
  // As written again: with the encryption, which that file did not have.
  const std::string ftpLineWritten =
      "\t<ftp_set ftphost=\"h\" hostdir=\"/\" l=\"u\" p=\"old&amp;plain-pass\" transfermode=\"active\" port=\"21\" "
      "encryption=\"\" />\r\n";
  // The keyring that refuses and the memory-only store both keep the password in the file. Only a
  // keyring that keeps secrets takes it out.
  enum class Store { Keyring, KeyringThatRefuses, MemoryOnly };
  const struct {
    const char* what;
    Store store;
    bool movesToTheStore;
  } cases[] = {
      {"keyring", Store::Keyring, true},
      {"keyring that refuses the secret", Store::KeyringThatRefuses, false},
      {"no secret service", Store::MemoryOnly, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path file = dir / "trelvo.xml";
    WriteFile(file, Settings(ftpLine));
    std::map<std::string, std::string> keyring;
    // A new store for every start of the program: memory starts empty.
    auto start = [&]() -> std::unique_ptr<trelvo::SecretStore> {
      if (c.store == Store::MemoryOnly) return std::make_unique<MemorySecretStore>();
      return std::make_unique<FakeKeyring>(keyring, c.store == Store::KeyringThatRefuses);
    };

    // Three runs of read then write. With a working keyring, the first run moves the password out
    // of the file, and later runs find it in the keyring with p empty. Otherwise the file keeps
    // the password on every run and the keyring stays empty.
    for (int run = 1; run <= 3; ++run) {
      SCOPED_TRACE(run);
      auto secrets = start();
      TAppSettings s;
      ASSERT_TRUE(s.Read(file, *secrets));
      EXPECT_EQ("old&plain-pass", s.FtpPassword);
      // FtpPasswordInFile marks a password that lives in the file and will be written there again.
      EXPECT_EQ(!c.movesToTheStore, s.FtpPasswordInFile);
      s.Write(file, *secrets);
      const std::string bytes = ReadFile(file);
      if (c.movesToTheStore) {
        EXPECT_TRUE(Contains(bytes, "\t<ftp_set ftphost=\"h\" hostdir=\"/\" l=\"u\" p=\"\" transfermode=\"active\" "
                                    "port=\"21\" encryption=\"\" />\r\n"));
        EXPECT_EQ("old&plain-pass", keyring[trelvo::kFtpPasswordSecret]);
      } else {
        EXPECT_TRUE(Contains(bytes, ftpLineWritten)) << bytes;
        EXPECT_TRUE(keyring.empty());
      }
    }
  }
}

// A password kept in the file follows the user's changes there; cleared, it
// leaves the file.
TEST(SettingsPassword, PasswordKeptInTheFileIsWrittenAsItIsNow) {
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  WriteFile(file, Settings("\t<ftp_set ftphost=\"h\" l=\"u\" p=\"first\" />\r\n"));
  // The first pass changes the password kept in the file to one with XML special characters. The
  // second pass clears it, and the cleared password is no longer marked as kept in the file.
  for (const char* password : {"second <&>", ""}) {
    SCOPED_TRACE(password);
    MemorySecretStore secrets;
    TAppSettings s;
    ASSERT_TRUE(s.Read(file, secrets));
    s.FtpPassword = password;
    s.Write(file, secrets);
    // A new, empty memory store stands in for the next start of the program, so the password can
    // only come from the file.
    MemorySecretStore nextRun;
    TAppSettings again;
    ASSERT_TRUE(again.Read(file, nextRun));
    EXPECT_EQ(password, again.FtpPassword);
    EXPECT_EQ(*password != '\0', again.FtpPasswordInFile);
  }
  EXPECT_TRUE(Contains(ReadFile(file), " p=\"\" "));
}

// Declared here because the permission test below uses it before its definition further down.
std::vector<std::string> FolderEntries(const fs::path& folder);

namespace {

// Keeps only the permission and special bits, so the result compares directly with 0600 or 0644. A
// failing stat shows up as a test failure.
mode_t FileMode(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(0, ::stat(file.c_str(), &info));
  return info.st_mode & 07777;
}

}  // namespace

// Whenever the file holds the password it is readable by its owner only: as
// it is read (an older file, world-readable) and every time it is written.
// Without a secret in it the file is as readable as any other.
TEST(SettingsPassword, AFileWithThePasswordIsTheOwnersOnly) {
  // With umask 022, new files are created 0644, so any 0600 seen later was set by the settings
  // code. The old mask is put back at the end.
  const mode_t oldMask = ::umask(022);
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  WriteFile(file, Settings("\t<ftp_set ftphost=\"h\" l=\"u\" p=\"in the file\" />\r\n"));
  ::chmod(file.c_str(), 0644);
  MemorySecretStore secrets;
  TAppSettings s;
  ASSERT_TRUE(s.Read(file, secrets));
  ASSERT_TRUE(s.FtpPasswordInFile);
  // Read alone narrows the world-readable file to 0600 once it finds a password in it.
  EXPECT_EQ(0600u, FileMode(file));
  s.Write(file, secrets);
  EXPECT_EQ(0600u, FileMode(file));
  EXPECT_TRUE(Contains(ReadFile(file), "p=\"in the file\""));
  // Writing leaves no temporary file beside the settings file.
  EXPECT_EQ(std::vector<std::string>{"trelvo.xml"}, FolderEntries(dir.path()));

  // The password cleared: nothing secret in the file any more.
  s.FtpPassword.clear();
  s.Write(file, secrets);
  // Once no password is in the file, the mode goes back to 0644.
  EXPECT_EQ(0644u, FileMode(file));
  // A password in the secret store leaves the file as readable as before.
  s.FtpPasswordInFile = false;
  s.FtpPassword = "in the store";
  s.Write(file, secrets);
  EXPECT_EQ(0644u, FileMode(file));
  EXPECT_FALSE(Contains(ReadFile(file), "in the store"));
  ::umask(oldMask);
}

TEST(MemorySecretStoreTest, StoresReplacesAndRemoves) {
  // A memory store is never persistent. Storing an empty value removes that key and leaves the
  // other keys alone.
  MemorySecretStore store;
  EXPECT_FALSE(store.Persistent());
  EXPECT_EQ(std::nullopt, store.Lookup("k"));
  EXPECT_TRUE(store.Store("k", "one"));
  EXPECT_TRUE(store.Store("k", "two"));
  EXPECT_TRUE(store.Store("other", "x"));
  EXPECT_EQ("two", store.Lookup("k"));
  EXPECT_TRUE(store.Store("k", ""));
  EXPECT_EQ(std::nullopt, store.Lookup("k"));
  EXPECT_EQ("x", store.Lookup("other"));
}

// --- writing -------------------------------------------------------------

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Sorted so that comparisons do not depend on the order in which the directory lists its
  // entries.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SettingsWrite, ReplacesALongerFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path file = dir / "trelvo.xml";
  // An old file longer than the default text has to be replaced whole, with none of its bytes left
  // after the new end.
  WriteFile(file, std::string(20000, 'x'));
  TAppSettings s;
  MemorySecretStore secrets;
  s.Write(file, secrets);
  EXPECT_EQ(kDefaultFile, ReadFile(file));
  EXPECT_EQ(std::vector<std::string>{"trelvo.xml"}, FolderEntries(dir.path()));
}

TEST(SettingsWrite, UnwritableTargetThrowsAReadableError) {
  TempDir dir;
  WriteFile(dir / "plainfile", "data");
  // The three targets: a folder that does not exist, a path below a plain file, and a path that is
  // a folder which is not empty.
  fs::create_directories(dir / "taken" / "trelvo.xml" / "inside");
  const fs::path targets[] = {dir / "missing" / "trelvo.xml", dir / "plainfile" / "trelvo.xml",
                              dir / "taken" / "trelvo.xml"};
  for (const fs::path& target : targets) {
    SCOPED_TRACE(target.string());
    TAppSettings s;
    s.FtpPassword = "pw";
    MemorySecretStore secrets;
    try {
      s.Write(target, secrets);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      // The error text names the target, so the user can see which file failed.
      EXPECT_TRUE(Contains(e.what(), target.string())) << e.what();
    }
    // A failed write stores nothing either.
    EXPECT_EQ(std::nullopt, secrets.Lookup(trelvo::kFtpPasswordSecret));
  }
  // After the failures, the directory named trelvo.xml and its contents are still there, and the
  // plain file keeps its data.
  EXPECT_EQ((std::vector<std::string>{"trelvo.xml"}), FolderEntries(dir / "taken"));
  EXPECT_TRUE(fs::is_directory(dir / "taken" / "trelvo.xml" / "inside"));
  EXPECT_EQ("data", ReadFile(dir / "plainfile"));
}

// --- recent list and slot names ---------------------------------------------

TEST(SettingsRecent, AddRecentMovesToTopWithoutDuplicatesAndKeepsTen) {
  TAppSettings s;
  // AddRecent puts each path first and keeps ten, so after twelve calls the list runs from p12
  // down to p3.
  for (int i = 1; i <= 12; ++i) s.AddRecent("/p" + std::to_string(i));
  ASSERT_EQ(10u, s.RecentProjects.size());
  EXPECT_EQ("/p12", s.RecentProjects.front());
  EXPECT_EQ("/p3", s.RecentProjects.back());

  // A path already in the list moves to the front instead of appearing twice. The entries behind
  // it close up, so p6 now follows p8.
  s.AddRecent("/p7");
  EXPECT_EQ((std::vector<std::string>{"/p7", "/p12", "/p11", "/p10", "/p9", "/p8", "/p6", "/p5", "/p4", "/p3"}),
            s.RecentProjects);
  // Adding the entry that is already first changes neither the order nor the size.
  s.AddRecent("/p7");
  EXPECT_EQ("/p7", s.RecentProjects[0]);
  EXPECT_EQ("/p12", s.RecentProjects[1]);
  EXPECT_EQ(10u, s.RecentProjects.size());
}

TEST(FontSlots, NamesAndIndexes) {
  const std::vector<std::string> expected = {"deffont", "namefont",   "basefont",   "emailfont", "menufont",
                                             "contentfont", "title",  "desc1",      "desc2",     "footer",
                                             "mainnormal",  "mainactive", "subnormal", "subactive", "content",
                                             "subtitle"};
  // SlotNames gives the sixteen names in slot order, and SlotIndex maps each name back to its
  // position. The match is case sensitive, and names that are not slots, such as boolparams or the
  // empty string, give -1.
  const auto& names = TFontSettings::SlotNames();
  ASSERT_EQ(expected.size(), names.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i], names[i]);
    EXPECT_EQ(static_cast<int>(i), TFontSettings::SlotIndex(expected[i]));
  }
  EXPECT_EQ(-1, TFontSettings::SlotIndex("Footer"));
  EXPECT_EQ(-1, TFontSettings::SlotIndex("boolparams"));
  EXPECT_EQ(-1, TFontSettings::SlotIndex(""));
}

// --- the desktop secret store ------------------------------------------------

// Sets environment variables for one scope and puts the old values back.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  // Restores each changed variable: one that existed gets its saved value back, and one that was
  // unset is removed again.
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void Set(const std::string& name, const std::optional<std::string>& value) {
    // Only the first Set of a name saves the old value, so several Sets of one variable still
    // restore what it held before the scope began.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  // Each changed name, mapped to its value before its first Set; nullopt stands for a variable
  // that was unset.
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DesktopSecretStore, FallsBackToMemoryWithoutASessionBus) {
  TempDir dir;
  // Either no bus address at all, or one pointing at a socket path in the temporary folder that
  // does not exist.
  const std::optional<std::string> addresses[] = {std::nullopt, std::string("unix:path=") + (dir / "no-bus").string()};
  for (const auto& address : addresses) {
    SCOPED_TRACE(address.value_or("(unset)"));
    ScopedEnv env;
    env.Set("DBUS_SESSION_BUS_ADDRESS", address);
    // The runtime folder also points into the temporary folder, so no bus in the usual runtime
    // location is found either.
    env.Set("XDG_RUNTIME_DIR", dir.path().string());
    auto store = trelvo::MakeDesktopSecretStore();
    ASSERT_NE(nullptr, store);
    // The store still works, from memory: it is not persistent, but what it stores in this run
    // comes back and lets Write and Read carry the password.
    EXPECT_FALSE(store->Persistent());
    EXPECT_EQ(std::nullopt, store->Lookup(trelvo::kFtpPasswordSecret));
    EXPECT_TRUE(store->Store(trelvo::kFtpPasswordSecret, "for this run"));
    EXPECT_EQ("for this run", store->Lookup(trelvo::kFtpPasswordSecret));

    const fs::path file = dir / "trelvo.xml";
    TAppSettings written;
    written.FtpHost = "h";
    written.FtpPassword = "pw";
    written.Write(file, *store);
    TAppSettings read;
    ASSERT_TRUE(read.Read(file, *store));
    EXPECT_EQ("pw", read.FtpPassword);
  }
}

// A started helper program, stopped (and reaped) when the object goes.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { Stop(); }

  // Starts argv[0] from PATH with the given environment and standard handles.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int in, int out, int err) {
    // The child's standard input, output and error are dup2 copies of the given descriptors.
    // Descriptors opened with O_CLOEXEC are closed in the child, so only these three reach it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    std::vector<char*> args;
    // posix_spawnp takes arrays of char pointers ending in a null. The strings in argv and env
    // must stay alive until the call returns.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // On failure pid_ becomes -1, so Running and Stop treat the child as absent.
    if (rc != 0) pid_ = -1;
    return rc == 0;
  }

  // Reaps the child without blocking if it has ended. After that pid_ is -1, so later calls answer
  // false at once.
  bool Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    return true;
  }

  // Asks the child to end with SIGTERM and checks every 100 ms for about five seconds. If it is
  // still running, SIGKILL follows and a blocking waitpid reaps it, so no zombie remains.
  void Stop() {
    if (!Running()) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (!Running()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// Reads one line from fd, waiting at most limit.
std::optional<std::string> ReadLine(int fd, std::chrono::milliseconds limit) {
  // Reads one byte at a time, so nothing past the newline is taken from the pipe. Returns the line
  // without its newline, or nullopt on end of file, on a read error or when the time runs out.
  const auto end = std::chrono::steady_clock::now() + limit;
  std::string line;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // The wait is at least 1 ms, so a remaining time rounded down to 0 does not turn poll into an
    // instant check. A timeout or failed poll simply loops until the deadline.
    if (poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 1))) <= 0) continue;
    char c;
    const ssize_t n = read(fd, &c, 1);
    if (n <= 0) return std::nullopt;
    if (c == '\n') return line;
    line += c;
  }
  return std::nullopt;
}

// A private session bus with a GNOME keyring on it, both stopped at the end.
class PrivateKeyring {
 public:
  // Gives the daemons their own home, runtime, data, config and cache folders inside the temporary
  // folder. It also unsets the bus address and both display variables, so nothing of the user's
  // session is reached. ScopedEnv puts everything back when the object goes.
  explicit PrivateKeyring(const TempDir& home) : home_(home) {
    for (const char* sub : {"run", "data", "config", "cache"}) fs::create_directories(home_ / sub);
    // The runtime folder is made owner-only, 0700, as the XDG base directory rules ask of a
    // runtime folder.
    fs::permissions(home_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    env_.Set("HOME", home_.path().string());
    env_.Set("XDG_RUNTIME_DIR", (home_ / "run").string());
    env_.Set("XDG_DATA_HOME", (home_ / "data").string());
    env_.Set("XDG_CONFIG_HOME", (home_ / "config").string());
    env_.Set("XDG_CACHE_HOME", (home_ / "cache").string());
    env_.Set("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    env_.Set("DISPLAY", std::nullopt);
    env_.Set("WAYLAND_DISPLAY", std::nullopt);
  }
  // Stops the keyring before the bus it is connected to, then closes the shared log.
  ~PrivateKeyring() {
    keyring_.Stop();
    bus_.Stop();
    if (log_ >= 0) close(log_);
  }
  PrivateKeyring(const PrivateKeyring&) = delete;
  PrivateKeyring& operator=(const PrivateKeyring&) = delete;

  // Starts the bus and points this process at it. Empty on success, otherwise
  // why it could not start.
  std::string StartBus() {
    // A bus of our own without service activation, so nothing starts on it
    // that this test does not stop again.
    const fs::path config = home_ / "bus.conf";
    // The bus listens in the temporary home and allows any destination and any name to be owned,
    // so the keyring can take its service name without further policy.
    WriteFile(config,
              "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
              "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=" +
                  home_.path().string() +
                  "</listen>\n  <auth>EXTERNAL</auth>\n"
                  "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                  "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
    // Both daemons write their errors to daemons.log, and Log reads it back into the reason
    // returned on failure.
    log_ = open((home_ / "daemons.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out[2];
    if (log_ < 0 || devnull < 0 || pipe2(out, O_CLOEXEC) != 0) return "cannot create pipes";
    // --print-address=1 makes dbus-daemon print its address on standard output, which is the pipe.
    // --nofork keeps it as the very child that Stop can end.
    const bool started = bus_.Start({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address=1"},
                                    Environment(), devnull, out[1], log_);
    // The parent closes its copy of the write end. Otherwise ReadLine could never see end of file
    // if the daemon dies without printing.
    close(out[1]);
    close(devnull);
    std::optional<std::string> address;
    if (started) address = ReadLine(out[0], std::chrono::seconds(10));
    close(out[0]);
    if (!started) return "dbus-daemon could not be started";
    if (!address || address->empty()) return "dbus-daemon gave no address: " + Log();
    // From here on this process, and every helper started later, uses the private bus.
    env_.Set("DBUS_SESSION_BUS_ADDRESS", *address);
    return "";
  }

  // Starts gnome-keyring's secret service with an unlocked login keyring and
  // waits until it stores secrets. Empty on success, otherwise the reason.
  std::string StartKeyring() {
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0) return "cannot create pipes";
    // With --unlock the daemon reads the login keyring's password from standard input, which is
    // the read end of the in pipe.
    const bool started = keyring_.Start({"gnome-keyring-daemon", "--foreground", "--components=secrets", "--unlock"},
                                        Environment(), in[0], log_, log_);
    close(in[0]);
    if (started) {
      // The login keyring is created with this password; an empty one leaves
      // the keyring without a default collection.
      const std::string password = "trelvo-test-keyring";
      [[maybe_unused]] ssize_t n = write(in[1], password.data(), password.size());
    }
    // Closing the write end ends the password input; this happens on the failure path too.
    close(in[1]);
    if (!started) return "gnome-keyring-daemon could not be started";

    // Polls every 200 ms for up to 30 seconds. Each attempt builds a new store until one reports
    // persistent and accepts a probe secret.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      if (!keyring_.Running()) return "gnome-keyring-daemon ended: " + Log();
      {
        auto probe = trelvo::MakeDesktopSecretStore();
        // Persistent is checked again after Store, so a Store that left the store non-persistent
        // does not count as ready. The probe is then removed so it does not stay in the keyring.
        if (probe->Persistent() && probe->Store("readiness-probe", "1") && probe->Persistent()) {
          probe->Store("readiness-probe", "");
          return "";
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return "the keyring did not answer: " + Log();
  }

 private:
  // Copies the current environment, with ScopedEnv's changes, for the daemons to start with.
  std::vector<std::string> Environment() const {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    return env;
  }
  std::string Log() const { return ReadFile(home_ / "daemons.log"); }

  // Borrowed: the TempDir must outlive this object, and in the test it is declared first.
  const TempDir& home_;
  ScopedEnv env_;
  int log_ = -1;
  ChildProcess bus_;
  ChildProcess keyring_;
};

// A helper that ends early must not take the test down with SIGPIPE.
class IgnoreSigpipe {
 public:
  // Ignores SIGPIPE for the object's lifetime and restores the previous action afterwards. A write
  // to a pipe whose reader has gone then fails with an error instead of ending the process.
  IgnoreSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old_);
  }
  ~IgnoreSigpipe() { sigaction(SIGPIPE, &old_, nullptr); }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

 private:
  struct sigaction old_ {};
};

// Runs only where dbus-daemon and gnome-keyring-daemon can be started; otherwise it reports the
// reason as a skip at the end.
TEST(DesktopSecretStore, PasswordOutlivesTheStoreInARealKeyring) {
  IgnoreSigpipe sigpipe;

  TempDir home;
  std::string problem;
  {
    PrivateKeyring keyring(home);
    problem = keyring.StartBus();
    if (problem.empty()) {
      // A bus without a secret service: the store answers from memory.
      auto store = trelvo::MakeDesktopSecretStore();
      EXPECT_FALSE(store->Persistent());
      EXPECT_TRUE(store->Store(trelvo::kFtpPasswordSecret, "x"));
      EXPECT_EQ("x", store->Lookup(trelvo::kFtpPasswordSecret));
      problem = keyring.StartKeyring();
    }
    if (problem.empty()) {
      const fs::path file = home / "trelvo.xml";
      const std::string password = "Kéyring & <pass> \"1\"";
      {
        auto store = trelvo::MakeDesktopSecretStore();
        // Each block builds a new store, so the secret has to come from the keyring and not from
        // an earlier store object.
        ASSERT_TRUE(store->Persistent());
        TAppSettings written = FilledSettings();
        written.FtpPassword = password;
        written.Write(file, *store);
        EXPECT_TRUE(store->Persistent());
      }
      const std::string bytes = ReadFile(file);
      // The file keeps p empty and holds none of the password.
      EXPECT_TRUE(Contains(bytes, " p=\"\" "));
      EXPECT_FALSE(Contains(bytes, "Kéyring"));
      {
        // A new store, as after a restart of the program.
        auto store = trelvo::MakeDesktopSecretStore();
        ASSERT_TRUE(store->Persistent());
        TAppSettings read;
        ASSERT_TRUE(read.Read(file, *store));
        EXPECT_EQ(password, read.FtpPassword);
        EXPECT_TRUE(store->Persistent());

        // Clearing the password and writing removes it from the keyring, which the next block's
        // new store confirms.
        read.FtpPassword.clear();
        read.Write(file, *store);
      }
      {
        auto store = trelvo::MakeDesktopSecretStore();
        EXPECT_EQ(std::nullopt, store->Lookup(trelvo::kFtpPasswordSecret));

        // An older file with the password in it hands it over to the keyring.
        WriteFile(file, Settings("\t<ftp_set ftphost=\"h\" l=\"u\" p=\"migrated-ü\" />\r\n"));
        TAppSettings read;
        ASSERT_TRUE(read.Read(file, *store));
        EXPECT_EQ("migrated-ü", read.FtpPassword);
        read.Write(file, *store);
        // The migrated password has left the file, and the store is still persistent after the
        // write.
        EXPECT_FALSE(Contains(ReadFile(file), "migrated"));
        EXPECT_TRUE(store->Persistent());
      }
      {
        auto store = trelvo::MakeDesktopSecretStore();
        ASSERT_TRUE(store->Persistent());
        EXPECT_EQ("migrated-ü", store->Lookup(trelvo::kFtpPasswordSecret));
        // Storing an empty value removes the migrated secret, leaving the private keyring empty.
        EXPECT_TRUE(store->Store(trelvo::kFtpPasswordSecret, ""));
      }
    }
  }
  if (!problem.empty()) GTEST_SKIP() << "no private secret service here: " << problem;
}

}  // namespace
