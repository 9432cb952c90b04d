// The video player's records and its file video.xml on real files: the exact
// layout, actualsize appended or kept where it stands and read back, the
// thumbnail's name and the files a deleted video takes with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "core/modules/modules.h"
#include "core/modules/video.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

TEST(VideoFile, ANewVideoAndItsThumbnail) {
  EXPECT_EQ(NewVideoItem("clip.flv"), (TProVideoItem{"", "clip.flv", "clip.flv"}));
  EXPECT_EQ(ThumbnailName("clip.flv"), "clip.flv.jpg");
  EXPECT_EQ(MiniPlayerFlashVars("/w/zqcontent/zqprovideo", "clip.flv"),
            "videopath=%2Fw%2Fzqcontent%2Fzqprovideo%2Fclip%2Eflv&width=320&height=240");
  EXPECT_EQ(MiniPlayerFlashVars("/a&b=c/", "50% off.flv"),
            "videopath=%2Fa%26b%3Dc%2F50%25%20off%2Eflv&width=320&height=240");
}

// A list of older days without actualsize, saved with the stretch box
// checked: the element is appended before the videos, and read back the box
// is checked again.
TEST(VideoFile, ActualSizeAppendedAndReadBack) {
  TempDir dir;
  const fs::path file = dir / "video.xml";
  WriteFile(file,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<videoplayer width=\"400\" height=\"300\">\n"
            "  <video id=\"0\" src=\"old.flv\" img=\"\">\n    <desc><![CDATA[Old]]></desc>\n  </video>\n"
            "</videoplayer>\n");
  pugi::xml_document doc;
  ASSERT_TRUE(LoadModuleXml(doc, file));
  TProVideoData data = ReadVideoPlayer(doc);
  EXPECT_TRUE(data.Stretch);
  EXPECT_EQ(data.Width, "400");
  ASSERT_EQ(data.Items.size(), 1u);
  EXPECT_EQ(data.Items[0], (TProVideoItem{"", "old.flv", "Old"}));

  data.Items.push_back({"clip.flv.jpg", "clip.flv", "Harbour & <boats> ]]> at dawn"});
  std::swap(data.Items[0], data.Items[1]);
  WriteVideoPlayer(doc, "720", "480", true, data.Items);
  SaveModuleXml(doc, file);
  const std::string written = ReadFile(file);
  EXPECT_EQ(written,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<videoplayer width=\"720\" height=\"480\">\n"
            "  <actualsize value=\"off\"/>\n"
            "\n"
            "  <video id=\"0\" src=\"clip.flv\" img=\"clip.flv.jpg\">\n"
            "    <desc><![CDATA[Harbour & <boats> ]]]]><![CDATA[> at dawn]]></desc>\n"
            "  </video>\n"
            "\n"
            "  <video id=\"1\" src=\"old.flv\" img=\"\">\n"
            "    <desc><![CDATA[Old]]></desc>\n"
            "  </video>\n"
            "</videoplayer>\n");

  // Read back as written, and written again the same.
  pugi::xml_document again;
  ASSERT_TRUE(LoadModuleXml(again, file));
  const TProVideoData back = ReadVideoPlayer(again);
  EXPECT_TRUE(back.Stretch);
  EXPECT_EQ(back.Items, data.Items);
  WriteVideoPlayer(again, "720", "480", true, back.Items);
  SaveModuleXml(again, file);
  EXPECT_EQ(ReadFile(file), written);
}

// An actualsize that is there keeps its place among the root's other
// children; its value is set in both directions.
TEST(VideoFile, ActualSizeKeepsItsPlace) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<videoplayer><skin/><actualsize value=\"on\"/><logo/>"
                              "<video src=\"a.flv\" img=\"a.jpg\"><desc>A</desc></video></videoplayer>"));
  EXPECT_FALSE(ReadVideoPlayer(doc).Stretch);
  WriteVideoPlayer(doc, "1", "2", true, {{"a.jpg", "a.flv", "A"}});
  EXPECT_EQ(ReadVideoPlayer(doc).Stretch, true);
  std::string names;
  for (pugi::xml_node child : doc.document_element().children())
    if (child.type() == pugi::node_element) names += std::string(child.name()) + " ";
  EXPECT_EQ(names, "skin actualsize logo video ");
  WriteVideoPlayer(doc, "1", "2", false, {});
  EXPECT_STREQ(doc.document_element().child("actualsize").attribute("value").value(), "on");
  EXPECT_FALSE(doc.document_element().child("video"));
}

TEST(VideoFile, ActualSizeValuesAndMissingParts) {
  struct Case {
    const char* xml;
    bool stretch;
  };
  for (const Case& c : {Case{"<videoplayer><actualsize value=\"off\"/></videoplayer>", true},
                        Case{"<videoplayer><actualsize value=\"on\"/></videoplayer>", false},
                        Case{"<videoplayer><actualsize value=\"OFF\"/></videoplayer>", false},
                        Case{"<videoplayer><actualsize/></videoplayer>", false},
                        Case{"<videoplayer/>", true}}) {
    SCOPED_TRACE(c.xml);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(c.xml));
    EXPECT_EQ(ReadVideoPlayer(doc).Stretch, c.stretch);
  }
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<videoplayer><video src=\"a.flv\"/><video/></videoplayer>"));
  const TProVideoData data = ReadVideoPlayer(doc);
  EXPECT_FALSE(data.Width);
  EXPECT_FALSE(data.Height);
  EXPECT_EQ(data.Items, (std::vector<TProVideoItem>{{"", "a.flv", ""}, {}}));
}

// A deleted video takes its file and src + ".jpg" along, but not a thumbnail
// set by other means, and nothing outside the folder.
TEST(VideoFile, DeletingAVideoRemovesItsThumbnail) {
  TempDir dir;
  const fs::path folder = dir / "zqprovideo";
  for (const char* name : {"clip.flv", "clip.flv.jpg", "poster.jpg", "other.flv"}) WriteFile(folder / name, name);
  WriteFile(dir / "outside.flv.jpg", "outside");
  DeleteVideoFiles(folder, {"poster.jpg", "clip.flv", "clip.flv"});
  DeleteVideoFiles(folder, {"", "../outside.flv", ""});
  DeleteVideoFiles(folder, {"", "", ""});
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"other.flv", "poster.jpg"}));
  EXPECT_TRUE(fs::exists(dir / "outside.flv.jpg"));
}

}  // namespace
