// The built-in modules' common rules on real folders and documents: the
// module folder a project gets once and keeps, the import of media files
// under free names, the size check, the row list and the link between a
// module and the menu item that holds it; and the photo album's file.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/document/project.h"
#include "core/modules/gallery.h"
#include "core/modules/modules.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::kSiteObject;
using testsupport::MenuItem;
using testsupport::Menus;
using testsupport::ReadFile;
using testsupport::SiteDocument;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

constexpr const char* kGalleryMovie = "zqcontent/zqprogallery/gallery.swf";
constexpr const char* kVideoMovie = "zqcontent/zqprovideo/video.swf";

// Main items 1, 2, 3 and 9; sub items 1/1, 2/1, 1/9 and 9/1.
const std::string kSiteDocument = SiteDocument(
    Menus({MenuItem("1", "content", "", "Home"), MenuItem("2", "external", kGalleryMovie, "Album"),
           MenuItem("3", "external", kVideoMovie, "Films"), MenuItem("9", "external", kGalleryMovie, "Ninth")},
          {MenuItem("1", "external", kGalleryMovie, "Sub", "", "1"),
           MenuItem("2", "external", std::string(kGalleryMovie) + " ", "Spaced", "", "1"),
           MenuItem("1", "external", kGalleryMovie, "Under ninth", "", "9"),
           MenuItem("9", "external", kGalleryMovie, "Ninth sub", "", "1")}) +
    kSiteObject);

// A fixture that gives each test a fresh temporary folder with index.xml written from
// kSiteDocument, and a project loaded from that file.
class ModuleSite : public ::testing::Test {
 protected:
  // The linking test also calls SetUp at the start of each case: index.xml is rewritten from
  // kSiteDocument and reloaded, so a link saved by an earlier case does not carry over.
  void SetUp() override {
    work_ = dir_ / "work";
    app_ = dir_ / "app";
    WriteFile(work_ / "index.xml", kSiteDocument);
    project_.DocPath = work_ / "index.xml";
    // ASSERT stops the test here when the document fails to load, so no test runs against an empty
    // project.
    ASSERT_TRUE(project_.Load());
  }

  // type and src of an item as the saved file has them.
  std::string SavedLink(const ItemRef& item) const {
    // Reads through a second project loaded from disk, so the result shows only what was saved,
    // not what project_ holds in memory. The two attributes are joined by one blank: an item of
    // type "empty" with no src gives "empty ", and the unchosen content item gives "content ".
    TProject saved;
    saved.DocPath = project_.DocPath;
    EXPECT_TRUE(saved.Load());
    const std::string path = TProject::MenuItemPath(item);
    return saved.GetAttribute(path, "type") + " " + saved.GetAttribute(path, "src");
  }

  TempDir dir_;
  fs::path work_, app_;
  TProject project_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Module table

TEST(ModuleTable, FoldersMoviesFilesAndMediaFolders) {
  // The values each module kind is expected to carry. The media folder is built under the project
  // root "w", and the source folder is built under the application root "a".
  struct Row {
    ModuleKind kind;
    const char* folder;
    const char* movie;
    const char* xml;
    const char* root;
    const char* media;
  };
  const Row rows[] = {
      {ModuleKind::Gallery, "zqprogallery", kGalleryMovie, "gallery.xml", "gallery", "w/zqcontent/zqprogallery"},
      {ModuleKind::Video, "zqprovideo", kVideoMovie, "video.xml", "videoplayer", "w/zqcontent/zqprovideo"},
      {ModuleKind::Music, "zqpromusic", "zqcontent/zqpromusic/music.swf", "music.xml", "musicplayer",
       "w/zqcontent/zqpromusic/data"},
      {ModuleKind::ShopCart, "zqproshopcart", "zqcontent/zqproshopcart/shop.swf", "shop.xml", "shop",
       "w/zqcontent/zqproshopcart"},
  };
  // Asserting the size first means the four rows below cover every entry of the table.
  ASSERT_EQ(ModuleTable().size(), 4u);
  for (const Row& row : rows) {
    const TModuleInfo& module = ModuleInfo(row.kind);
    SCOPED_TRACE(row.folder);
    EXPECT_STREQ(module.Folder, row.folder);
    EXPECT_STREQ(module.MoviePath, row.movie);
    EXPECT_STREQ(module.XmlName, row.xml);
    EXPECT_STREQ(module.RootElement, row.root);
    // Music is the one kind whose media folder is its data subfolder; the other three keep media
    // in the module folder itself.
    EXPECT_EQ(ModuleMediaFolder("w", module).generic_string(), row.media);
    EXPECT_EQ(ModuleSourceFolder("a", module).generic_string(), std::string("a/") + row.folder);
  }
}

// ---------------------------------------------------------------------------
// Provisioning

TEST(ModuleFolders, ProvisioningCopiesOnceAndNeverOverAProjectsOwnFile) {
  // The three starting states of the project's module folder, each with whether a copy is
  // expected.
  struct Case {
    const char* name;
    bool folder;      // the module folder exists
    bool xml;         // with its XML file (edited by the user)
    bool copied;      // the source is copied in
  };
  const Case cases[] = {
      {"no folder", false, false, true},
      {"folder without its file", true, false, true},
      {"folder with the user's file", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new TempDir for each case, so files from one case never reach the next.
    TempDir dir;
    const fs::path work = dir / "work", app = dir / "app";
    const TModuleInfo& module = ModuleInfo(ModuleKind::Gallery);
    // The application's module folder holds the XML file, the movie and a file in a subfolder, so
    // the test can check that subfolders are copied too.
    WriteFile(app / "zqprogallery/gallery.xml", "<gallery/>");
    WriteFile(app / "zqprogallery/gallery.swf", "FWS movie");
    WriteFile(app / "zqprogallery/skins/frame.png", "frame");
    const fs::path folder = work / "zqcontent/zqprogallery";
    if (c.folder) {
      fs::create_directories(folder);
      // The project's own movie is written whenever the folder exists. In the "folder without its
      // file" case the copy replaces it, so only the XML file decides whether provisioning
      // happens.
      WriteFile(folder / "gallery.swf", "the project's movie");
    }
    if (c.xml) WriteFile(folder / "gallery.xml", "<gallery><img src=\"mine.jpg\"/></gallery>");

    // The return value reports whether the source was copied in.
    EXPECT_EQ(ProvisionModuleFolder(work, app, module), c.copied);
    if (c.copied) {
      EXPECT_EQ(ReadFile(folder / "gallery.xml"), "<gallery/>");
      EXPECT_EQ(ReadFile(folder / "gallery.swf"), "FWS movie");
      EXPECT_EQ(ReadFile(folder / "skins/frame.png"), "frame");
    } else {
      EXPECT_EQ(ReadFile(folder / "gallery.xml"), "<gallery><img src=\"mine.jpg\"/></gallery>");
      EXPECT_EQ(ReadFile(folder / "gallery.swf"), "the project's movie");
      // When the user's XML file is there, nothing from the source is added, not even the skins
      // subfolder.
      EXPECT_FALSE(fs::exists(folder / "skins"));
    }
    // A second opening changes nothing.
    WriteFile(folder / "gallery.xml", "<gallery width=\"10\"/>");
    // The XML file now exists in every case, so this call copies nothing and returns false, and
    // the edit written just before survives.
    EXPECT_FALSE(ProvisionModuleFolder(work, app, module));
    EXPECT_EQ(ReadFile(folder / "gallery.xml"), "<gallery width=\"10\"/>");
  }
}

// The source has only music.xml, yet the project also gets an empty data/ folder; PathsBelow marks
// folders with a trailing slash.
TEST(ModuleFolders, TheMusicPlayerGetsItsDataFolder) {
  TempDir dir;
  WriteFile(dir / "app/zqpromusic/music.xml", "<musicplayer/>");
  EXPECT_TRUE(ProvisionModuleFolder(dir / "work", dir / "app", ModuleInfo(ModuleKind::Music)));
  EXPECT_EQ(testsupport::PathsBelow(dir / "work/zqcontent/zqpromusic"), (std::set<std::string>{"data/", "music.xml"}));
}

// ---------------------------------------------------------------------------
// Importing media files

TEST(ModuleFolders, ImportsTakeFreeNumberedNamesOrReplaceOnYes) {
  // The case lists the names CopyIntoModuleFolder returns for the three copies, and the names
  // passed to the question callback.
  struct Case {
    const char* name;
    bool overwrite;  // the answer to every question
    std::vector<std::string> stored;
    std::vector<std::string> asked;
  };
  // The first copy finds no clash and asks nothing; the second and third each ask about photo.jpg.
  // With "no", each refusal takes the next free numbered name (photo001.jpg, then photo002.jpg).
  // With "yes", each answer replaces photo.jpg.
  const Case cases[] = {
      {"no", false, {"photo.jpg", "photo001.jpg", "photo002.jpg"}, {"photo.jpg", "photo.jpg"}},
      {"yes", true, {"photo.jpg", "photo.jpg", "photo.jpg"}, {"photo.jpg", "photo.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path folder = dir / "album";
    fs::create_directories(folder);
    std::vector<std::string> stored, asked;
    for (int i = 0; i < 3; ++i) {
      // The source gets new content on each round, so the checks below can tell which copy ended
      // up in which file.
      WriteFile(dir / "in/photo.jpg", "picture " + std::to_string(i));
      // The callback gets the clashing name and returns true to overwrite that file.
      stored.push_back(CopyIntoModuleFolder(dir / "in/photo.jpg", folder, [&](const std::string& name) {
        asked.push_back(name);
        return c.overwrite;
      }));
    }
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(asked, c.asked);
    // Without overwriting, photo.jpg keeps the first copy and the third copy sits in photo002.jpg.
    EXPECT_EQ(ReadFile(folder / "photo.jpg"), c.overwrite ? "picture 2" : "picture 0");
    if (!c.overwrite) EXPECT_EQ(ReadFile(folder / "photo002.jpg"), "picture 2");
  }
}

// NumberedFreeName always adds a number, starting at 001, even for a name that is free: neither
// full.gif nor Ölbild.jpg exists in the folder. photo001.jpg is taken, so photo.jpg gives 002. A
// name without a dot gets the number at its end. For a.b.png the number goes before the last dot.
TEST(ModuleFolders, NumberedNames) {
  TempDir dir;
  const fs::path folder = dir / "album";
  for (const char* name : {"photo.jpg", "photo001.jpg", "notes", "a.b.png"}) WriteFile(folder / name, "x");
  // full001.gif through full999.gif take every three-digit number, so the next name is
  // full1000.gif.
  for (int k = 1; k <= 999; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "full%03d.gif", k);
    WriteFile(folder / name, "x");
  }
  EXPECT_EQ(NumberedFreeName(folder, "photo.jpg"), "photo002.jpg");
  EXPECT_EQ(NumberedFreeName(folder, "notes"), "notes001");
  EXPECT_EQ(NumberedFreeName(folder, "a.b.png"), "a.b001.png");
  EXPECT_EQ(NumberedFreeName(folder, "full.gif"), "full1000.gif");
  EXPECT_EQ(NumberedFreeName(folder, "Ölbild.jpg"), "Ölbild001.jpg");
}

TEST(ModuleFolders, AFailedCopyIsAnErrorAndLeavesNothing) {
  TempDir dir;
  fs::create_directories(dir / "album");
  // The source is missing, so the copy throws and leaves no file in the album. No name clashes in
  // either call here, so no callback is given (nullptr).
  EXPECT_THROW(CopyIntoModuleFolder(dir / "missing.jpg", dir / "album", nullptr), std::runtime_error);
  EXPECT_FALSE(fs::exists(dir / "album/missing.jpg"));
  // A folder that cannot be written keeps no part of the file.
  WriteFile(dir / "photo.jpg", "jpg");
  // The destination folder does not exist, so the copy throws and the folder is not created.
  EXPECT_THROW(CopyIntoModuleFolder(dir / "photo.jpg", dir / "no-such-folder", nullptr), std::runtime_error);
  EXPECT_FALSE(fs::exists(dir / "no-such-folder"));
}

// ---------------------------------------------------------------------------
// Size

TEST(ModuleSize, LargerThanTheAreaOrBelowOneResetsBothSidesToEightyPercent) {
  // The area is 900 by 601. 80% of it gives 720 by 480: 601 × 0.8 = 480.8, and the fraction is
  // dropped.
  const TModuleArea area{900, 601};
  struct Case {
    TModuleSize typed, stored;
  };
  // The cases cover sizes inside the area, exactly the area, one side too wide, one side too high,
  // the smallest allowed 1×1, zero and a negative side. Each failing case resets both sides, not
  // only the bad one.
  const Case cases[] = {
      {{720, 480}, {720, 480}},
      {{900, 601}, {900, 601}},
      {{901, 100}, {720, 480}},
      {{100, 602}, {720, 480}},
      {{1, 1}, {1, 1}},
      // Pasted past the key filter: nothing of the module would show.
      {{0, 0}, {720, 480}},
      {{300, -5}, {720, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.typed.Width) + "x" + std::to_string(c.typed.Height));
    EXPECT_EQ(CheckModuleSize(c.typed, area), c.stored);
  }
  // 599 × 0.8 = 479.2, which truncates to 479, the same rounding as the 480 above.
  EXPECT_EQ(DefaultModuleSide(599), 479);
}

// ParseModuleSide trims blanks and accepts leading zeros. It returns nullopt for empty or
// blank-only text, for a trailing letter, for a decimal and for the eleven-digit value.
TEST(ModuleSize, SizeFieldTexts) {
  EXPECT_EQ(ParseModuleSide("720"), 720);
  EXPECT_EQ(ParseModuleSide(" 15 "), 15);
  EXPECT_EQ(ParseModuleSide("0012"), 12);
  for (const char* bad : {"", "  ", "12a", "1.5", "99999999999"}) EXPECT_EQ(ParseModuleSide(bad), std::nullopt) << bad;
}

// The area is read from the loaded project; with kSiteObject the template's movie slot is 900 by
// 600.
TEST_F(ModuleSite, TheAreaIsTheTemplatesMovieSlot) {
  const TModuleArea area = ContentMovieArea(project_);
  EXPECT_EQ(area.Width, 900);
  EXPECT_EQ(area.Height, 600);
}

// ---------------------------------------------------------------------------
// Rows

namespace {

// A window's item array with its rows.
template <class Item>
struct Items {
  // Records is only appended to; deleted items stay in it.
  std::vector<Item> Records;
  // Maps each visible row to the index of its record in Records.
  TModuleRows Rows;
  int Append(Item item) {
    Records.push_back(std::move(item));
    // Returns the row that Rows.Add gives the new record, which is the last row.
    return Rows.Add(static_cast<int>(Records.size()) - 1);
  }
  // Returns the records of the rows still present, in row order. Records whose rows were removed
  // are left out.
  std::vector<Item> InRowOrder() const { return trelvo::InRowOrder(Records, Rows); }
};

}  // namespace

// Trace: the rows start as a b c d. Move(2,-1) gives a c b d and returns row 1. Move(1,-1) gives c
// a b d and returns 0. Remove(1) drops a, and b now sits at the returned row 1. Remove(2) drops d
// and returns the new last row, 1.
TEST(ModuleRows, MovesAndDeletesKeepRecordsAndSelectTheNeighbour) {
  Items<std::string> items;
  for (const char* name : {"a", "b", "c", "d"}) items.Append(name);
  EXPECT_FALSE(items.Rows.CanMoveUp(0));
  EXPECT_TRUE(items.Rows.CanMoveDown(0));
  EXPECT_FALSE(items.Rows.CanMoveDown(3));
  // -1 stands for no selection, and it can move in neither direction.
  EXPECT_FALSE(items.Rows.CanMoveDown(-1));
  EXPECT_EQ(items.Rows.Move(2, -1), 1);
  EXPECT_EQ(items.Rows.Move(1, -1), 0);
  EXPECT_EQ(items.Rows.Move(0, -1), 0);  // the first row stays
  EXPECT_EQ(items.InRowOrder(), (std::vector<std::string>{"c", "a", "b", "d"}));
  EXPECT_EQ(items.Rows.Remove(1), 1);  // "b" now stands where "a" stood
  EXPECT_EQ(items.Rows.Remove(2), 1);  // the last row goes: the new last row
  EXPECT_EQ(items.InRowOrder(), (std::vector<std::string>{"c", "b"}));
  // The array is only appended to: a new record gets the next index.
  EXPECT_EQ(items.Append("e"), 2);
  // Row 2 points at record 4, because the records of a and d still sit at indices 0 and 3.
  EXPECT_EQ(items.Rows.Record(2), 4);
  EXPECT_EQ(items.Records.size(), 5u);
  // The rows are c b e. Each Remove(0) returns 0 while a row is left; removing the last one
  // returns -1.
  EXPECT_EQ(items.Rows.Remove(0), 0);
  EXPECT_EQ(items.Rows.Remove(0), 0);
  EXPECT_EQ(items.Rows.Remove(0), -1);
}

// ---------------------------------------------------------------------------
// Linking a module to a menu item

TEST_F(ModuleSite, OnlyTheChosenItemHoldsTheModuleBeyondIdsAboveEight) {
  // Each case links the gallery to one item, or to none. The gallery movie path is then cleared
  // from every other item with an id of 8 or less. Items of another module, and the src with a
  // trailing blank, are left as they are.
  struct Case {
    const char* name;
    std::optional<ItemRef> holder;
  };
  const Case cases[] = {
      {"main item 1", ItemRef::MainItem(1)},
      {"sub item 1/1", ItemRef::SubItem(1, 1)},
      {"no node", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewrites and reloads index.xml, so each case starts from the unlinked document.
    SetUp();
    // The checks read the saved file, so this call writes the changed document to disk.
    LinkModuleToMenu(project_, kGalleryMovie, c.holder);
    const std::string held = std::string("external ") + kGalleryMovie;
    const std::string freed = "empty ";
    // Main item 1 starts as a content item with no src and changes only when it is the chosen
    // holder.
    EXPECT_EQ(SavedLink(ItemRef::MainItem(1)), c.holder == ItemRef::MainItem(1) ? held : "content ");
    // Album held the gallery in the document, so it is cleared to "empty " in every case.
    EXPECT_EQ(SavedLink(ItemRef::MainItem(2)), freed);
    EXPECT_EQ(SavedLink(ItemRef::SubItem(1, 1)), c.holder == ItemRef::SubItem(1, 1) ? held : freed);
    // Another module and a src that is not exactly the movie path are not touched.
    EXPECT_EQ(SavedLink(ItemRef::MainItem(3)), std::string("external ") + kVideoMovie);
    EXPECT_EQ(SavedLink(ItemRef::SubItem(1, 2)), std::string("external ") + kGalleryMovie + " ");
    // Ids above 8 keep the module.
    EXPECT_EQ(SavedLink(ItemRef::MainItem(9)), held);
    EXPECT_EQ(SavedLink(ItemRef::SubItem(9, 1)), held);
    EXPECT_EQ(SavedLink(ItemRef::SubItem(1, 9)), held);
  }
}

// The item's src must equal the movie path exactly. The content item, the src with a trailing
// blank, an item that does not exist and the main info node all give false.
TEST_F(ModuleSite, HoldersAreItemsWithExactlyTheMoviePath) {
  EXPECT_TRUE(ItemHoldsModule(project_, ItemRef::MainItem(2), kGalleryMovie));
  EXPECT_FALSE(ItemHoldsModule(project_, ItemRef::MainItem(2), kVideoMovie));
  EXPECT_FALSE(ItemHoldsModule(project_, ItemRef::MainItem(1), kGalleryMovie));
  EXPECT_TRUE(ItemHoldsModule(project_, ItemRef::SubItem(1, 1), kGalleryMovie));
  EXPECT_FALSE(ItemHoldsModule(project_, ItemRef::SubItem(1, 2), kGalleryMovie));
  EXPECT_FALSE(ItemHoldsModule(project_, ItemRef::SubItem(7, 7), kGalleryMovie));
  EXPECT_FALSE(ItemHoldsModule(project_, ItemRef::MainInfo(), kGalleryMovie));
}

// ---------------------------------------------------------------------------
// gallery.xml

TEST(ModuleRows, AFileIsUnsharedWhenNoOtherRowNamesIt) {
  // The row type needs only a src field; FileUnshared is given &Row::src to read each record's
  // file name.
  struct Row {
    std::string src;
  };
  // Records 0..3; record 3 has lost its row.
  const std::vector<Row> records{{"a.jpg"}, {" a.jpg "}, {"b.jpg"}, {"b.jpg"}};
  trelvo::TModuleRows rows;
  // Records 0 to 2 get rows; record 3 stays in the array with no row.
  for (int record : {0, 1, 2}) rows.Add(record);
  struct Case {
    int record;
    std::string name;
    bool unshared;
  };
  // FileUnshared is true only when no other record that still has a row names the same file,
  // comparing names with blanks trimmed. Record 3 has no row, so it does not count. An empty name
  // gives false.
  const Case cases[] = {
      {0, "a.jpg", false},  // row 1 names it too (blanks do not count)
      {1, " a.jpg ", false},  // and the later row of the two: row 0 still shows it
      {2, "b.jpg", true},   // only a deleted row names it as well
      {2, "", false},       // no file at all
  };
  for (const Case& c : cases)
    EXPECT_EQ(trelvo::FileUnshared(records, rows, c.record, c.name, &Row::src), c.unshared) << c.record << c.name;
}

// Traced from records old(0), beach(1), dock(2). Two moves lift dock from row 2 to row 0, which
// gives dock old beach. Remove(1) drops old. The written file keeps the skin and replaces width.
// It adds height, drops the old img with id 7 and numbers the photos 0 and 1 in list order.
TEST(GalleryFile, WritesTheExactLayoutWithIdsInListOrder) {
  TempDir dir;
  const fs::path file = dir / "gallery.xml";
  WriteFile(file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gallery width=\"1\">\n  <skin name=\"dark\"/>\n"
                  "  <img id=\"7\" src=\"old.jpg\" link=\"\" target=\"_blank\"><desc><![CDATA[Old]]></desc></img>\n"
                  "</gallery>\n");
  pugi::xml_document doc;
  ASSERT_TRUE(LoadModuleXml(doc, file));
  Items<TProGalleryItem> photos;
  for (const TProGalleryItem& item : ReadGallery(doc).Items) photos.Append(item);
  photos.Append(NewGalleryItem("beach.jpg"));
  photos.Append({"dock.png", "The dock ]]> at dusk", "https://example.org/?a=1&b=2", "_top"});
  // The third photo to the top, the old one deleted.
  photos.Rows.Move(photos.Rows.Move(2, -1), -1);
  photos.Rows.Remove(1);
  // Width and height go in as text, exactly as they are written to the attributes.
  WriteGallery(doc, "720", "480", photos.InRowOrder());
  SaveModuleXml(doc, file);
  // Compared byte for byte. The & in the link is escaped as &amp;. A "]]>" inside the description
  // is split across two CDATA sections. A blank line separates the two img blocks.
  EXPECT_EQ(ReadFile(file),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<gallery width=\"720\" height=\"480\"><skin name=\"dark\"/>\n"
            "  <img id=\"0\" src=\"dock.png\" link=\"https://example.org/?a=1&amp;b=2\" target=\"_top\">\n"
            "    <desc><![CDATA[The dock ]]]]><![CDATA[> at dusk]]></desc>\n"
            "  </img>\n"
            "\n"
            "  <img id=\"1\" src=\"beach.jpg\" link=\"\" target=\"_blank\">\n"
            "    <desc><![CDATA[beach.jpg]]></desc>\n"
            "  </img>\n"
            "</gallery>\n");

  // Read back as written, and written again the same.
  pugi::xml_document again;
  ASSERT_TRUE(LoadModuleXml(again, file));
  // Width and Height are optional texts. Here both are present, and the split CDATA sections join
  // back into the original description.
  const TProGalleryData data = ReadGallery(again);
  EXPECT_EQ(data.Width, "720");
  EXPECT_EQ(data.Height, "480");
  ASSERT_EQ(data.Items.size(), 2u);
  EXPECT_EQ(data.Items[0], (TProGalleryItem{"dock.png", "The dock ]]> at dusk", "https://example.org/?a=1&b=2", "_top"}));
  EXPECT_EQ(data.Items[1], NewGalleryItem("beach.jpg"));
  const std::string first = ReadFile(file);
  // Writing the same data into the already loaded document gives identical bytes, so the old img
  // elements are replaced, not added to.
  WriteGallery(again, "720", "480", data.Items);
  SaveModuleXml(again, file);
  EXPECT_EQ(ReadFile(file), first);
}

TEST(GalleryFile, ANewPhotoAndMissingParts) {
  // A new photo uses its file name as the description, with an empty link and target _blank.
  EXPECT_EQ(NewGalleryItem("beach.jpg"), (TProGalleryItem{"beach.jpg", "beach.jpg", "", "_blank"}));
  pugi::xml_document doc;
  // The root has no size attributes, one img has only a src and one img has nothing.
  ASSERT_TRUE(doc.load_string("<gallery><img src=\"a.jpg\"/><img/></gallery>"));
  const TProGalleryData data = ReadGallery(doc);
  EXPECT_FALSE(data.Width);
  EXPECT_FALSE(data.Height);
  ASSERT_EQ(data.Items.size(), 2u);
  // Parts missing from the file stay empty; they are not filled with NewGalleryItem's defaults
  // such as _blank.
  EXPECT_EQ(data.Items[0], (TProGalleryItem{"a.jpg", "", "", ""}));
  EXPECT_EQ(data.Items[1], TProGalleryItem{});
}

TEST(GalleryFile, UnreadableFiles) {
  TempDir dir;
  pugi::xml_document doc;
  // Both a missing file and malformed XML make LoadModuleXml return false, and the failed load
  // leaves doc without a root element.
  EXPECT_FALSE(LoadModuleXml(doc, dir / "missing.xml"));
  WriteFile(dir / "broken.xml", "<gallery><img></gallery>");
  EXPECT_FALSE(LoadModuleXml(doc, dir / "broken.xml"));
  EXPECT_FALSE(doc.document_element());
}
