/*
 * Checks TdsLocalization, which loads a language file and turns each CDATA section with text into
 * a key built from the element names above it. LoadLanguage fills these pairs and the current
 * language, and TranslateTables, Message, Caption, Find, WindowKeys and PicturePath then read
 * them. Exclusions added with AddExclusion hide pairs from WindowKeys and survive later loads. A
 * load that fails keeps whatever was loaded before it. The file also covers the list of languages,
 * the stored choice of language and the page tag taken from a language folder's name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/localization.h"
#include "support/test_support.h"

namespace {

using namespace trelvo;
using testsupport::TempDir;
using testsupport::WriteFile;

// The sample gives each rule a case of its own. Some items have plain text or an empty CDATA
// section and must give no pair. One item has no Id, and one Item sits in the window tree. One
// window is spelled in capitals, and another only starts with frmMain.
constexpr const char* kFrench = R"(<?xml version="1.0" encoding="utf-8"?>
<Localization Language="French">
  <Messages>
    <Item Id="14"><![CDATA[Le fichier %s n'existe pas]]></Item>
    <Item Id="15">Erreur en texte simple</Item>
    <Item Id="6"><![CDATA[]]></Item>
  </Messages>
  <Strings>
    <Item Id="10"><![CDATA[Aperçu]]></Item>
    <Item><![CDATA[sans numéro]]></Item>
  </Strings>
  <Filters><Item Id="10"><![CDATA[Projets Trelvo (*.zqp)|*.zqp]]></Item></Filters>
  <Paths><Item Id="1"><![CDATA[pictures\about.png]]></Item><Item Id="2"><![CDATA[missing.png]]></Item></Paths>
  <Application>
    <frmMain>
      <Caption><![CDATA[Fenêtre]]></Caption>
      <butRefresh><Caption><![CDATA[Actualiser]]></Caption><Hint><![CDATA[Recharger]]></Hint></butRefresh>
      <cbxMainScrollbar><Items><String0><![CDATA[Flèche]]></String0></Items></cbxMainScrollbar>
      <Item Id="3"><![CDATA[pas numéroté ici]]></Item>
    </frmMain>
    <FRMABOUT><lblAppName><Caption><![CDATA[Nom]]></Caption></lblAppName></FRMABOUT>
    <frmMainX><a><![CDATA[autre fenêtre]]></a></frmMainX>
  </Application>
</Localization>
)";

TEST(Localization, KeysFollowTheElementsAboveEachCdataSection) {
  TempDir dir;
  WriteFile(dir / "fr/Language.xml", kFrench);
  TdsLocalization loc;
  ASSERT_TRUE(loc.LoadLanguage(dir / "fr/Language.xml"));
  std::vector<std::string> keys;
  for (const TLocalizedText& pair : loc.Keys()) keys.push_back(pair.Key);
  // Plain element text and empty CDATA sections give no pair; an Item outside
  // the numbered sections keeps its name.
  const std::vector<std::string> expected = {
      "Messages.ItemId14",
      "Strings.ItemId10",
      "Strings.Item",
      "Filters.ItemId10",
      "Paths.ItemId1",
      "Paths.ItemId2",
      "Application.frmMain.Caption",
      "Application.frmMain.butRefresh.Caption",
      "Application.frmMain.butRefresh.Hint",
      "Application.frmMain.cbxMainScrollbar.Items.String0",
      "Application.frmMain.Item",
      "Application.FRMABOUT.lblAppName.Caption",
      "Application.frmMainX.a",
  };
  // Items in the numbered sections get their Id appended after "ItemId", so Item Id="14" under
  // Messages becomes Messages.ItemId14. The keys follow the order of the CDATA sections in the
  // file.
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(loc.Current().Id, "French");
  // Folder is the directory of the loaded file, ending in a slash.
  EXPECT_EQ(loc.Current().Folder, (dir / "fr").string() + "/");
  ASSERT_NE(loc.Find("application.FRMMAIN.butrefresh.caption"), nullptr);  // case is ignored
  // Find returns a pointer to the translated text, or null when no key matches.
  EXPECT_EQ(*loc.Find("Application.frmMain.butRefresh.Caption"), "Actualiser");
}

TEST(Localization, TablesTranslatedOnlyWhereAKeyExists) {
  TempDir dir;
  WriteFile(dir / "fr/Language.xml", kFrench);
  TdsLocalization loc;
  TextTables tables;
  tables.SetMessage(22, "stale");
  // With no language loaded, translating writes the English text back over every entry, so the
  // stale message set above is gone.
  loc.TranslateTables(tables);  // no language: English again
  EXPECT_EQ(tables.Message(22), TextTables::EnglishMessage(22));

  ASSERT_TRUE(loc.LoadLanguage(dir / "fr/Language.xml"));
  loc.TranslateTables(tables);
  EXPECT_EQ(tables.Message(14), "Le fichier %s n'existe pas");
  EXPECT_EQ(tables.Message(15), "Error in opening XML file");                    // plain text has no effect
  EXPECT_EQ(tables.Message(6), "Do you want to save changes to this project?");  // empty text
  EXPECT_EQ(tables.Caption(10), "Aperçu");
  EXPECT_EQ(tables.Filter(10), "Projets Trelvo (*.zqp)|*.zqp");
  // Message and Caption return the given fallback when no pair exists for that Id. Message 15
  // falls back because the file holds only plain text for it.
  EXPECT_EQ(loc.Message(14, "x"), "Le fichier %s n'existe pas");
  EXPECT_EQ(loc.Message(15, "fallback"), "fallback");
  EXPECT_EQ(loc.Caption(11, "Edit"), "Edit");

  // Translating twice gives the same; after English is back nothing stale stays.
  loc.TranslateTables(tables);
  EXPECT_EQ(tables.Message(14), "Le fichier %s n'existe pas");
  loc.Clear();
  loc.TranslateTables(tables);
  // Clear drops the language, and the next TranslateTables puts English back in every slot from 1
  // up to each table's count.
  for (int id = 1; id <= TextTables::kMessageCount; ++id) EXPECT_EQ(tables.Message(id), TextTables::EnglishMessage(id));
  for (int id = 1; id <= TextTables::kCaptionCount; ++id) EXPECT_EQ(tables.Caption(id), TextTables::EnglishCaption(id));
}

TEST(Localization, WindowKeysStripThePrefixAndSkipExclusions) {
  TempDir dir;
  WriteFile(dir / "fr/Language.xml", kFrench);
  TdsLocalization loc;
  ASSERT_TRUE(loc.LoadLanguage(dir / "fr/Language.xml"));
  std::vector<std::string> rests;
  // WindowKeys takes the pairs under Application.<window>. and removes that prefix. frmMainX is
  // left out even though its name starts with frmMain.
  for (const TLocalizedText& pair : loc.WindowKeys("frmMain")) rests.push_back(pair.Key);
  EXPECT_EQ(rests, (std::vector<std::string>{"Caption", "butRefresh.Caption", "butRefresh.Hint",
                                             "cbxMainScrollbar.Items.String0", "Item"}));
  // The window name is matched without regard to case, so frmAbout finds the FRMABOUT element.
  ASSERT_EQ(loc.WindowKeys("frmAbout").size(), 1u);
  EXPECT_EQ(loc.WindowKeys("frmAbout")[0].Key, "lblAppName.Caption");

  loc.AddExclusion("Application.frmAbout.lblAppName");
  loc.AddExclusion("application.frmabout.lblappname");  // already there
  // Exclusions are compared without regard to case, so the second spelling adds nothing. The
  // excluded prefix hides the pairs below it from WindowKeys.
  EXPECT_EQ(loc.Exclusions().size(), 1u);
  EXPECT_TRUE(loc.WindowKeys("frmAbout").empty());
  // The exclusions stay when another language is loaded.
  ASSERT_TRUE(loc.LoadLanguage(dir / "fr/Language.xml"));
  EXPECT_TRUE(loc.WindowKeys("frmAbout").empty());
}

TEST(Localization, LanguageList) {
  TempDir dir;
  // Only Language elements with an Id are listed, and the Id is trimmed of blanks. Each entry's
  // file is <Id>/Language.xml under the folder passed to LoadLanguageList.
  WriteFile(dir / "Languages.xml", R"(<Languages>
    <Language><Id>en</Id><Display>English</Display></Language>
    <Other><Id>xx</Id></Other>
    <Language><Display>No id</Display></Language>
    <Language><Id> fr </Id><Display>Français</Display></Language>
  </Languages>)");
  TdsLocalization loc;
  ASSERT_TRUE(loc.LoadLanguageList(dir.path()));
  ASSERT_EQ(loc.Languages().size(), 2u);
  EXPECT_EQ(loc.Languages()[0].Id, "en");
  EXPECT_EQ(loc.Languages()[1].Id, "fr");
  EXPECT_EQ(loc.Languages()[1].Display, "Français");
  EXPECT_EQ(loc.Languages()[1].FileName, dir.path() / "fr" / "Language.xml");
  ASSERT_NE(loc.FindLanguage("fr"), nullptr);
  // FindLanguage compares Ids with case, so FR finds nothing.
  EXPECT_EQ(loc.FindLanguage("FR"), nullptr);

  // A missing or malformed list empties the list.
  WriteFile(dir / "Languages.xml", "<Languages><Language>");
  // A list that does not parse makes LoadLanguageList return false and empties the languages; a
  // folder without any list gives false as well.
  EXPECT_FALSE(loc.LoadLanguageList(dir.path()));
  EXPECT_TRUE(loc.Languages().empty());
  ASSERT_TRUE(loc.LoadLanguageList(dir.path() / "none") == false);
}

TEST(Localization, MissingOrDamagedFileKeepsTheLanguageInUse) {
  TempDir dir;
  WriteFile(dir / "fr/Language.xml", kFrench);
  // The bad file breaks off inside a CDATA section, and the other file has a root element other
  // than Localization. Both are refused just like a file that does not exist.
  WriteFile(dir / "bad/Language.xml", "<Localization Language=\"Bad\"><Messages><Item Id=\"14\"><![CDATA[x");
  WriteFile(dir / "other/Language.xml",
            "<Something><Messages><Item Id=\"14\"><![CDATA[x]]></Item></Messages></Something>");
  TdsLocalization loc;
  ASSERT_TRUE(loc.LoadLanguage(dir / "fr/Language.xml"));
  const size_t frenchKeys = loc.Keys().size();
  // After each refused file, the current language, its file name, its pairs and the translated
  // tables are still those of the French load.
  for (const char* broken : {"missing", "bad", "other"}) {
    EXPECT_FALSE(loc.LoadLanguage(dir / broken / "Language.xml")) << broken;
    EXPECT_EQ(loc.Current().Id, "French") << broken;
    EXPECT_EQ(loc.Current().FileName, dir / "fr/Language.xml") << broken;
    EXPECT_EQ(loc.Keys().size(), frenchKeys) << broken;
    TextTables tables;
    loc.TranslateTables(tables);
    EXPECT_EQ(tables.Message(14), "Le fichier %s n'existe pas") << broken;
  }
  // With no language loaded a damaged file leaves English.
  TdsLocalization fresh;
  // A failed first load leaves no pairs and an empty language Id.
  EXPECT_FALSE(fresh.LoadLanguage(dir / "bad/Language.xml"));
  EXPECT_TRUE(fresh.Keys().empty());
  EXPECT_EQ(fresh.Current().Id, "");
}

TEST(Localization, PicturePathsAreRelativeToTheLanguageFolder) {
  TempDir dir;
  WriteFile(dir / "fr/Language.xml", kFrench);
  TdsLocalization loc;
  ASSERT_TRUE(loc.LoadLanguage(dir / "fr/Language.xml"));
  // PicturePath returns the file under the language folder only when the key exists and the file
  // is there; otherwise it returns the default it was given.
  EXPECT_EQ(loc.PicturePath(1, "builtin"), "builtin");  // file missing
  WriteFile(dir / "fr/pictures/about.png", "x");
  EXPECT_EQ(loc.PicturePath(1, "builtin"), dir / "fr/" / "pictures/about.png");
  EXPECT_EQ(loc.PicturePath(2, "builtin"), "builtin");
  EXPECT_EQ(loc.PicturePath(3, "builtin"), "builtin");  // no key
}

TEST(Localization, LayoutRulesNameTheLongerLanguages) {
  // Only these exact names ask for wider controls. The comparison is case sensitive, so "french"
  // gets no match.
  for (const char* name : {"French", "German", "Italian", "Spanish", "Hungarian"})
    EXPECT_TRUE(TdsLocalization::NeedsWiderControls(name)) << name;
  for (const char* name : {"English", "", "french", "Dutch"})
    EXPECT_FALSE(TdsLocalization::NeedsWiderControls(name)) << name;
}

TEST(Localization, StoredChoice) {
  TempDir dir;
  const auto file = dir / "data/Trelvo/language.txt";
  // A missing file reads as no choice. WriteStoredLanguage works even though the test never made
  // the data/Trelvo folders, and a second write replaces the first.
  EXPECT_EQ(ReadStoredLanguage(file), "");
  WriteStoredLanguage(file, "de");
  EXPECT_EQ(ReadStoredLanguage(file), "de");
  WriteStoredLanguage(file, "fr");
  EXPECT_EQ(ReadStoredLanguage(file), "fr");
}

}  // namespace

// The published pages' "lang" comes from the language's folder name.
TEST(Localization, LanguageTagFromTheFolderName) {
  // As these cases show, a last folder part of two letters passes as the tag, and so does one with
  // hyphen-joined parts after it. A full name, a single letter, a trailing hyphen, an underscore
  // or an empty folder all give en.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/app/Languages/fr", "fr"}, {"/app/Languages/de", "de"},       {"/data/Languages/pt-BR", "pt-BR"},
      {"", "en"},                  {"/app/Languages/French", "en"},   {"/app/Languages/f", "en"},
      {"/app/Languages/fr-", "en"}, {"/app/Languages/fr_FR", "en"},   {"/app/Languages/zh-Hant-TW", "zh-Hant-TW"},
  };
  for (const auto& [folder, tag] : cases) {
    trelvo::TLanguageInfo language;
    language.Folder = folder;
    EXPECT_EQ(trelvo::LanguageTag(language), tag) << folder;
  }
}
