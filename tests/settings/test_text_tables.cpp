/*
 * Checks the message, caption and filter tables. A default-built table holds the English texts.
 * Ids without a text, and ids out of range, read as empty. Set calls change one table while the
 * static English lookups and new tables stay as they were, and ResetToEnglish restores every
 * entry. It also checks how FormatText fills "%s" markers, and how TextError gives English through
 * what() and a table's language through Text().
 */
#include "core/settings/text_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/common/text_error.h"
#include "core/images/codecs.h"

namespace {

using namespace trelvo;

// Ids appear both as named constants and as raw numbers. Filters 15 and 17 are only required to
// equal 14 and 16, whatever text they share.
TEST(TextTables, EnglishSpotChecks) {
  const TextTables t;
  EXPECT_EQ(t.Message(msg::kSaveChanges), "Do you want to save changes to this project?");
  EXPECT_EQ(t.Message(msg::kErrorOpeningXml), "Error in opening XML file");
  EXPECT_EQ(t.Message(msg::kFileDoesNotExist), "File %s does not exist");
  EXPECT_EQ(t.Message(msg::kExitTrelvo), "Are you sure to exit Trelvo?");
  EXPECT_EQ(t.Message(34),
            "Your music player is in old version! %s Please adjust the song name and composer of each item record "
            "accordingly!");
  EXPECT_EQ(t.Caption(cap::kMainInfo), "Main Info");
  EXPECT_EQ(t.Caption(1), "Original Image Size:  %sx%s (pixels)");
  EXPECT_EQ(t.Caption(6), "SAVE && IMPORT");
  EXPECT_EQ(t.Caption(44), "Connected to your server successfully!");
  EXPECT_EQ(t.Filter(filt::kProjects), "Trelvo Projects (*.zqp)|*.zqp|All Files (*.*)|*.*");
  EXPECT_EQ(t.Filter(9), "MP3 Files (*.mp3)|*.mp3|SWF Files(*.swf)|*.swf|All Files (*.*)|*.*");
  EXPECT_EQ(t.Filter(14), "MP3 Files (*.mp3)|*.mp3");
  EXPECT_EQ(t.Filter(15), t.Filter(14));
  EXPECT_EQ(t.Filter(16), "Image Files (*.jpg;*.gif;*.png)|*.jpg;*.gif;*.png");
  EXPECT_EQ(t.Filter(17), t.Filter(16));
}

// Empty ids fall into two groups: ids inside a range that have no English text, and ids outside
// every range. The same out-of-range ids go to messages and captions alike, so 0 and -1 cover the
// low side.
TEST(TextTables, UnlistedAndOutOfRangeIdsAreEmpty) {
  const TextTables t;
  for (int id : {19, 20, 23, 25}) EXPECT_EQ(t.Message(id), "") << id;
  for (int id : {34}) EXPECT_EQ(t.Caption(id), "") << id;
  for (int id : {18, 19, 20}) EXPECT_EQ(t.Filter(id), "") << id;
  for (int id : {0, -1, TextTables::kMessageCount + 1, 1000}) {
    EXPECT_EQ(t.Message(id), "") << id;
    EXPECT_EQ(t.Caption(id), "") << id;
    EXPECT_EQ(TextTables::EnglishMessage(id), "") << id;
  }
  // Filters are checked on their own: id 21 must be empty both in a table and in the static
  // English lookup.
  EXPECT_EQ(t.Filter(21), "");
  EXPECT_EQ(TextTables::EnglishFilter(21), "");
}

// The two Set calls with ids out of range (one past kMessageCount, and caption 0) must be ignored;
// the message read afterwards confirms that nothing was stored.
TEST(TextTables, SetAndReset) {
  TextTables t;
  t.SetMessage(14, "Datei %s existiert nicht");
  t.SetCaption(cap::kPreview, "Vorschau");
  t.SetFilter(filt::kText, "Textdatei|*.txt");
  t.SetMessage(TextTables::kMessageCount + 1, "ignored");
  t.SetCaption(0, "ignored");
  EXPECT_EQ(t.Message(14), "Datei %s existiert nicht");
  EXPECT_EQ(t.Caption(cap::kPreview), "Vorschau");
  EXPECT_EQ(t.Filter(filt::kText), "Textdatei|*.txt");
  EXPECT_EQ(t.Message(TextTables::kMessageCount + 1), "");
  // The English originals are not touched by a table's changes.
  EXPECT_EQ(TextTables::EnglishMessage(14), "File %s does not exist");
  EXPECT_EQ(TextTables().Message(14), "File %s does not exist");

  // ResetToEnglish must bring back every id, the three changed ones included, so each range is
  // compared whole against the static English lookup.
  t.ResetToEnglish();
  for (int id = 1; id <= TextTables::kMessageCount; ++id) EXPECT_EQ(t.Message(id), TextTables::EnglishMessage(id));
  for (int id = 1; id <= TextTables::kCaptionCount; ++id) EXPECT_EQ(t.Caption(id), TextTables::EnglishCaption(id));
  for (int id = 1; id <= TextTables::kFilterCount; ++id) EXPECT_EQ(t.Filter(id), TextTables::EnglishFilter(id));
}

// Each "%s" takes the next value in order. For example, {"640", "480"} turns "%sx%s" into
// "640x480". A "%" that is not followed by "s", as in "100%", stays as written.
TEST(TextTables, FormatText) {
  EXPECT_EQ(FormatText("File %s does not exist", {"a.xml"}), "File a.xml does not exist");
  EXPECT_EQ(FormatText("Original Image Size:  %sx%s (pixels)", {"640", "480"}),
            "Original Image Size:  640x480 (pixels)");
  EXPECT_EQ(FormatText("Page %s of %s", {"2"}), "Page 2 of ");  // a marker without a value goes
  EXPECT_EQ(FormatText("%s%s", {"a", "b", "c"}), "ab");
  EXPECT_EQ(FormatText("no marker", {"x"}), "no marker");
  EXPECT_EQ(FormatText("%s|%s", {"%s", "b"}), "%s|b");  // a value is not scanned again
  EXPECT_EQ(FormatText("100%", {"x"}), "100%");
  EXPECT_EQ(FormatText("", {}), "");
}

}  // namespace

namespace {

using namespace trelvo;

// An error told by a table message reads in English as what() and in the
// language of the tables at hand; a picture that cannot be read is one.
TEST(TextError, EnglishWhatAndTranslatedText) {
  // The message's two markers take "0" and "480". what() holds the English text filled in when the
  // error is made, while Text() fills the same values into the given tables' entry, so a default
  // table gives what() back.
  const TextError error(msg::kPictureCannotResize, {"0", "480"});
  EXPECT_STREQ(error.what(), "The picture cannot be resized to 0 x 480 pixels.");
  TextTables french;
  french.SetMessage(msg::kPictureCannotResize, "L'image ne peut pas être redimensionnée à %s x %s pixels.");
  EXPECT_EQ(error.Text(french), "L'image ne peut pas être redimensionnée à 0 x 480 pixels.");
  EXPECT_EQ(error.Text(TextTables()), error.what());

  // DecodeImage must throw an ImageError that carries the damaged-picture message id; reaching
  // FAIL means the call returned normally.
  try {
    DecodeImage(std::string_view("GIF89a\0\0", 8));
    FAIL() << "a damaged picture was decoded";
  } catch (const ImageError& damaged) {
    EXPECT_EQ(damaged.MessageId(), msg::kPictureDamaged);
    EXPECT_STREQ(damaged.what(), "The picture file is damaged or incomplete.");
  }
}

}  // namespace
