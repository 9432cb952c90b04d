// The music player's file on real files: music.xml read and written in its
// exact layout, the songs in list order with ids 0, 1, 2 after moves and
// deletes, the autoplay flag as its values read back, lists of an older
// player and the movie they get anew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/modules/modules.h"
#include "core/modules/music_player.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// A window's array of songs with its rows.
struct Songs {
  // Records is only appended to; deleted songs stay in it.
  std::vector<TProMusicItem> Records;
  // Maps each visible row to the index of its song in Records.
  TModuleRows Rows;
  int Append(TProMusicItem item) {
    Records.push_back(std::move(item));
    // Returns the row the new song gets, which is the last row.
    return Rows.Add(static_cast<int>(Records.size()) - 1);
  }
  // Returns the songs of the rows still present, in row order.
  std::vector<TProMusicItem> InRowOrder() const { return trelvo::InRowOrder(Records, Rows); }
};

// A failed parse is reported with the text, and the test goes on with whatever loaded.
pugi::xml_document Parse(const std::string& text) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(text.c_str())) << text;
  return doc;
}

}  // namespace

// Traced from records harbour(0), old(1), intro(2), night(3). Three moves lift night from row 3 to
// row 0, which gives night harbour old intro. Remove(2) drops old. The written ids 0, 1 and 2
// follow the list order and replace the ids the songs carried (7, 2 and 3).
TEST(MusicFile, WritesTheExactLayoutWithIdsInListOrder) {
  TempDir dir;
  const fs::path file = dir / "music.xml";
  WriteFile(file,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<musicplayer width=\"1\" height=\"2\">\n"
            "\t<skin name=\"dark\"/>\n"
            "\t<autoplay value=\"no\"/>\n"
            "\t<album>\n"
            "\t\t<song id=\"7\">\n"
            "\t\t\t<title><![CDATA[Harbour Song]]></title>\n"
            "\t\t\t<src><![CDATA[harbour.mp3]]></src>\n"
            "\t\t\t<composer><![CDATA[J. Doe]]></composer>\n"
            "\t\t</song>\n"
            "\t\t<song id=\"3\">\n"
            "\t\t\t<title><![CDATA[Old]]></title>\n"
            "\t\t\t<src><![CDATA[old.mp3]]></src>\n"
            "\t\t\t<composer><![CDATA[]]></composer>\n"
            "\t\t</song>\n"
            "\t</album>\n"
            "</musicplayer>\n");
  pugi::xml_document doc;
  ASSERT_TRUE(LoadModuleXml(doc, file));
  const TProMusicData read = ReadMusic(doc);
  // The file's autoplay value is "no", so the flag reads as clear.
  EXPECT_FALSE(read.AutoPlay);
  // Every song has title, src and composer, so the list is not older.
  EXPECT_FALSE(read.Older);
  Songs songs;
  for (const TProMusicItem& item : read.Items) songs.Append(item);
  EXPECT_EQ(songs.Records[0], (TProMusicItem{"7", "Harbour Song", "harbour.mp3", "J. Doe"}));
  // The id given is 2, the index this song gets in Records.
  songs.Append(NewMusicItem(2, "intro.mp3"));
  songs.Append({"3", "Night ]]> & day", "night.mp3", "Ölund"});
  // The fourth song to the top, the old one deleted.
  songs.Rows.Move(songs.Rows.Move(songs.Rows.Move(3, -1), -1), -1);
  songs.Rows.Remove(2);
  // The arguments are width, height, the autoplay box and the songs in row order.
  WriteMusic(doc, "400", "300", true, songs.InRowOrder());
  SaveModuleXml(doc, file);
  // The ]]> in the title is split across two CDATA sections. The & stays raw inside CDATA, and the
  // old song with id 3 is gone.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<musicplayer width=\"400\" height=\"300\"><skin name=\"dark\"/>\n"
      "\t<autoplay value=\"yes\"/>\n"
      "\t<album>\n"
      "\t\t<song id=\"0\">\n"
      "\t\t\t<title><![CDATA[Night ]]]]><![CDATA[> & day]]></title>\n"
      "\t\t\t<src><![CDATA[night.mp3]]></src>\n"
      "\t\t\t<composer><![CDATA[Ölund]]></composer>\n"
      "\t\t</song>\n"
      "\t\t<song id=\"1\">\n"
      "\t\t\t<title><![CDATA[Harbour Song]]></title>\n"
      "\t\t\t<src><![CDATA[harbour.mp3]]></src>\n"
      "\t\t\t<composer><![CDATA[J. Doe]]></composer>\n"
      "\t\t</song>\n"
      "\t\t<song id=\"2\">\n"
      "\t\t\t<title><![CDATA[intro.mp3]]></title>\n"
      "\t\t\t<src><![CDATA[intro.mp3]]></src>\n"
      "\t\t\t<composer><![CDATA[]]></composer>\n"
      "\t\t</song>\n"
      "\t</album>\n"
      "</musicplayer>\n";
  EXPECT_EQ(ReadFile(file), expected);

  // Read back as written (the ids are the new positions), and written again
  // the same, from the file and from the document already written.
  pugi::xml_document again;
  ASSERT_TRUE(LoadModuleXml(again, file));
  // The ids read back are the positions just written.
  const TProMusicData data = ReadMusic(again);
  EXPECT_EQ(data.Width, "400");
  EXPECT_EQ(data.Height, "300");
  EXPECT_TRUE(data.AutoPlay);
  ASSERT_EQ(data.Items.size(), 3u);
  EXPECT_EQ(data.Items[0], (TProMusicItem{"0", "Night ]]> & day", "night.mp3", "Ölund"}));
  EXPECT_EQ(data.Items[2], (TProMusicItem{"2", "intro.mp3", "intro.mp3", ""}));
  // Writing the read songs into the already written document twice gives the same bytes each time,
  // so the album's songs are replaced, not added.
  WriteMusic(again, "400", "300", true, data.Items);
  SaveModuleXml(again, file);
  EXPECT_EQ(ReadFile(file), expected);
  WriteMusic(again, "400", "300", true, data.Items);
  SaveModuleXml(again, file);
  EXPECT_EQ(ReadFile(file), expected);
}

// With no songs, autoplay and an empty album are still written, each on its own tab-indented line.
TEST(MusicFile, AnEmptyPlayer) {
  pugi::xml_document doc = Parse("<musicplayer/>");
  WriteMusic(doc, "720", "480", false, {});
  TempDir dir;
  SaveModuleXml(doc, dir / "music.xml");
  EXPECT_EQ(ReadFile(dir / "music.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<musicplayer width=\"720\" height=\"480\">\n"
            "\t<autoplay value=\"no\"/>\n"
            "\t<album>\n"
            "\t</album>\n"
            "</musicplayer>\n");
}

// The first argument becomes the id as text; the title is the file name and the composer is empty.
TEST(MusicFile, NewSongs) {
  // Adding intro.mp3 as the fifth record of the array.
  EXPECT_EQ(NewMusicItem(4, "intro.mp3"), (TProMusicItem{"4", "intro.mp3", "intro.mp3", ""}));
}

// Only the exact value "no" clears the flag. "No", an empty value, a missing attribute and any
// other word set it. No autoplay element at all also reads as clear.
TEST(MusicFile, AutoplayReadsNoAsClearAndAnythingElseAsSet) {
  struct Case {
    const char* autoplay;  // the element as the file has it, "" for none
    bool checked;
    const char* written;
  };
  const Case cases[] = {
      {"", false, "no"},
      {"<autoplay value=\"no\"/>", false, "no"},
      {"<autoplay value=\"yes\"/>", true, "yes"},
      {"<autoplay value=\"off\"/>", true, "yes"},
      {"<autoplay value=\"No\"/>", true, "yes"},
      {"<autoplay value=\"\"/>", true, "yes"},
      {"<autoplay/>", true, "yes"},
      {"<autoplay value=\"no\"/><autoplay value=\"yes\"/>", false, "no"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.autoplay);
    pugi::xml_document doc = Parse(std::string("<musicplayer>") + c.autoplay + "<album/></musicplayer>");
    const TProMusicData data = ReadMusic(doc);
    EXPECT_EQ(data.AutoPlay, c.checked);
    WriteMusic(doc, "1", "1", data.AutoPlay, data.Items);
    // One autoplay, written back as the box stands.
    int count = 0;
    // Counts every autoplay child of the root after the write, checking the value of each.
    for (pugi::xml_node autoPlay : doc.document_element().children("autoplay")) {
      ++count;
      EXPECT_STREQ(autoPlay.attribute("value").value(), c.written);
    }
    EXPECT_EQ(count, 1);
  }
}

// Songs of several albums are read one after the other and written as one
// album; no album is left to add its songs a second time.
TEST(MusicFile, SeveralAlbumsBecomeOne) {
  // The songs use plain text rather than CDATA, with an empty composer element.
  const char* song = "<title>T</title><src>s.mp3</src><composer/>";
  // Two albums separated by an unrelated element, with one song in the first and two in the
  // second.
  pugi::xml_document doc = Parse(std::string("<musicplayer><album><song id=\"0\">") + song +
                                 "</song></album><other/><album><song id=\"0\">" + song +
                                 "</song><song id=\"1\">" + song + "</song></album></musicplayer>");
  TProMusicData data = ReadMusic(doc);
  ASSERT_EQ(data.Items.size(), 3u);
  WriteMusic(doc, "1", "1", false, data.Items);
  // Reading after the write still gives three songs, renumbered so the last id is "2".
  data = ReadMusic(doc);
  EXPECT_EQ(data.Items.size(), 3u);
  EXPECT_EQ(data.Items[2].id, "2");
  int albums = 0;
  // Counts the album elements left under the root.
  for (pugi::xml_node album : doc.document_element().children("album")) albums += album ? 1 : 0;
  EXPECT_EQ(albums, 1);
  // Elements that WriteMusic does not manage stay in the document.
  EXPECT_TRUE(doc.document_element().child("other"));
}

TEST(MusicFile, MissingPartsAreEmpty) {
  // The first song has only a src; the second has empty title and src elements and a composer made
  // of two CDATA sections.
  pugi::xml_document doc = Parse(
      "<musicplayer><album><song><src>a.mp3</src></song><song id=\"5\"><title/><src/><composer>"
      "<![CDATA[Two ]]><![CDATA[parts]]></composer></song></album></musicplayer>");
  const TProMusicData data = ReadMusic(doc);
  EXPECT_FALSE(data.Width);
  EXPECT_FALSE(data.Height);
  ASSERT_EQ(data.Items.size(), 2u);
  // A missing id and missing elements give empty texts, and the two CDATA sections join into one
  // text.
  EXPECT_EQ(data.Items[0], (TProMusicItem{"", "", "a.mp3", ""}));
  EXPECT_EQ(data.Items[1], (TProMusicItem{"5", "", "", "Two parts"}));
}

TEST(MusicFile, OlderListsLackTitleOrComposer) {
  struct Case {
    const char* album;
    bool older;
  };
  // A list is older when any song in any album lacks a title or a composer element; an empty
  // element still counts as present. No album, or an empty album, is not older. In the last case
  // only the song in the second album makes the list older.
  const Case cases[] = {
      {"", false},
      {"<album/>", false},
      {"<album><song id=\"0\"><title/><src>a.mp3</src><composer/></song></album>", false},
      {"<album><song id=\"0\"><src>a.mp3</src></song></album>", true},
      {"<album><song id=\"0\"><title>A</title><src>a.mp3</src></song></album>", true},
      {"<album><song id=\"0\"><src>a.mp3</src><composer>C</composer></song></album>", true},
      {"<album><song><title/><src/><composer/></song></album><album><song><src>b.mp3</src></song></album>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.album);
    pugi::xml_document doc = Parse(std::string("<musicplayer>") + c.album + "</musicplayer>");
    // IsOlderMusicList on the document and the Older flag from ReadMusic agree in every case.
    EXPECT_EQ(IsOlderMusicList(doc), c.older);
    EXPECT_EQ(ReadMusic(doc).Older, c.older);
    // Written by the player of today, it is older no more.
    const TProMusicData data = ReadMusic(doc);
    // WriteMusic gives every song all three elements, so the list is older no more.
    WriteMusic(doc, "1", "1", false, data.Items);
    EXPECT_FALSE(IsOlderMusicList(doc));
  }
}

TEST(MusicFile, TheUpgradeGivesTheProjectTheApplicationsMovie) {
  TempDir dir;
  WriteFile(dir / "app/zqpromusic/music.swf", "FWS new player");
  WriteFile(dir / "app/zqpromusic/music.xml", "<musicplayer/>");
  WriteFile(dir / "work/zqcontent/zqpromusic/music.swf", "FWS old player");
  WriteFile(dir / "work/zqcontent/zqpromusic/music.xml", "<musicplayer><album/></musicplayer>");
  // Copies the application's movie over the project's and returns true; the project's music.xml is
  // left as it was.
  EXPECT_TRUE(UpgradeMusicMovie(dir / "work", dir / "app"));
  EXPECT_EQ(ReadFile(dir / "work/zqcontent/zqpromusic/music.swf"), "FWS new player");
  EXPECT_EQ(ReadFile(dir / "work/zqcontent/zqpromusic/music.xml"), "<musicplayer><album/></musicplayer>");
  // Without the application's movie the project's stays.
  fs::remove(dir / "app/zqpromusic/music.swf");
  // Without the application's movie nothing is copied, the call returns false and the project
  // keeps the movie it has.
  EXPECT_FALSE(UpgradeMusicMovie(dir / "work", dir / "app"));
  EXPECT_EQ(ReadFile(dir / "work/zqcontent/zqpromusic/music.swf"), "FWS new player");
}
