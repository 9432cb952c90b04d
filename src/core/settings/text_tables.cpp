/*
 * Builds the built-in English texts from sparse id-and-text lists into dense arrays indexed by id
 * minus one. Those arrays serve two roles: they are the fixed English reference, and they are the
 * starting contents of each TextTables object. A language file may then overwrite an object's own
 * copies through the setters. Every read and write checks the id against the table's capacity, so
 * a bad id reads as empty text or is ignored. FormatText fills each "%s" of a text, left to right,
 * from a list of values.
 */
#include "core/settings/text_tables.h"

#include <utility>

namespace trelvo {

namespace {

// One numbered text of a list. Ids need not be contiguous or sorted, because BuildTable places
// each text by its id rather than by its position.
struct Entry {
  int id;
  const char* text;
};

// File-dialog filters and file-type names.
constexpr Entry kEnglishFilters[] = {
    {1, "Applications (*.exe)|*.exe|All Files (*.*)|*.*"},
    {2, "Supported Image Formats"},
    {3, "JPG files"},
    {4, "BMP files"},
    {5, "GIF files"},
    {6, "SWF files"},
    {7, "JPG files|*.jpg|All files|*.*"},
    {8, "Text File (*.txt)|*.txt|All Files (*.*)|*.*"},
    {9, "MP3 Files (*.mp3)|*.mp3|SWF Files(*.swf)|*.swf|All Files (*.*)|*.*"},
    {10, "Trelvo Projects (*.zqp)|*.zqp|All Files (*.*)|*.*"},
    {11, "PNG files"},
    {12, "Video Files (*.flv)|*.flv"},
    {13, "Image Files (*.jpg;*.gif;*.png)|*.jpg;*.gif;*.png"},
    {14, "MP3 Files (*.mp3)|*.mp3"},
    {15, "MP3 Files (*.mp3)|*.mp3"},
    {16, "Image Files (*.jpg;*.gif;*.png)|*.jpg;*.gif;*.png"},
    {17, "Image Files (*.jpg;*.gif;*.png)|*.jpg;*.gif;*.png"},
};

// Messages; "%s" is replaced by a value when the message is shown.
constexpr Entry kEnglishMessages[] = {
    {1, "Upload is still in progress.%sAre you sure you want to exit?"},
    {2, "Files %s already exist in remote server, overwrite all?"},
    {3, "Do you want to apply all changes?"},
    {4, "There is a imported file already named [%s]. %sReplace it with the newly selected file?"},
    {5, "%s now in use by other application. Try to close other application that can works with this file"},
    {6, "Do you want to save changes to this project?"},
    {7, "Project has not been saved. Create new?"},
    {8, "Are you sure to overwrite existing project?"},
    {9, "Project has not been saved. Open new?"},
    {10, "Project must be saved first before publish -- Save Project now?"},
    {11, "Project has not been saved. Close project?"},
    {12, "Please input Default FTP Settings [Options->FTP Settings]"},
    {13, "Please input external FTP program path [Options->FTP Settings]"},
    {14, "File %s does not exist"},
    {15, "Error in opening XML file"},
    {16, "Delete style [%s]. Are you sure?"},
    {17, "Project published in [%s], open HTML file in browser now?"},
    {18, "%s (Cannot Publish)"},
    {22, "Are you sure to exit Trelvo?"},
    {26, "Template Updated."},
    {27, "Template ID: %s installed"},
    {28, "Invalid template package."},
    {29, "Please do not fill in any http:// or ftp:// in Ftp Host"},
    {30, "%s already exist, overwrite the existing one?"},
    {31, "Item price is invalid, please fill in the correct item price!"},
    {32, "Your shopping cart is in old version! %s Please adjust the item name, price of each item record "
         "accordingly!"},
    {33, "To generate the PayPal payment link, please fill in your PayPal account information!"},
    {34, "Your music player is in old version! %s Please adjust the song name and composer of each item record "
         "accordingly!"},
    {35, "'%s' is not a valid integer value"},
    {41, "The style name [%s] cannot be used. A style is kept as a file in the styles folder: "
         "its name must not be empty and must not contain \"/\", \"\\\" or \"..\"."},
    {42, "autorun.inf has been written to [%s], but the CD-ROM launcher autorun.exe is missing from the program "
         "folder. Put a launcher named autorun.exe beside autorun.inf before you burn the CD."},
    {55, "%s cannot be added: it could not be converted into a file the site plays.\n%s"},
    {56, "Cannot save project!"},
    {57, "Wrong file project!"},
    {58, "The project file %s is missing, but the backup %s of a save that did not finish lies beside it.\n\n"
         "Restore the project from this backup?"},
    {59, "The backup cannot be restored: %s"},
    {60, "The style [%s] exists already. Replace it?"},
    {61, "No secret service (such as GNOME Keyring or KWallet) is running, so the FTP password stays in the "
         "settings file \"trelvo.xml\" as it was, readable by anyone who can read that file. Start a secret "
         "service and the password moves into it at the next start."},
    {62, "'%s' is not a valid integer value."},
    {63, "Cannot create the folder \"%s\": %s"},
    {64, "Directory already exist, please select another directory name!"},
    {65, "Fail to create directory, please check your account permission!"},
    {66, "The picture %s cannot be shown."},
    {67, "The width and the height must be at least 1 pixel."},
    {68, "A picture of %s x %s pixels is too large."},
    {69, "\"%s\" is not a valid whole number."},
    {70, "This site's template is of an older kind that has no folder for imported pictures, so no picture or "
         "movie can be imported into it."},
    {71, "An unexpected error occurred."},
    {72, "The picture file is damaged or incomplete."},
    {73, "Unknown picture format."},
    {74, "This picture is too large (%s \u00d7 %s pixels); pictures of up to %s megapixels can be imported."},
    {75, "There is no picture to save."},
    {76, "The picture file cannot be opened: %s"},
    {77, "The picture file cannot be read: %s"},
    {78, "The picture cannot be saved as %s."},
    {79, "The picture cannot be saved as a JPEG file."},
    {80, "The picture cannot be saved as a PNG file."},
    {81, "The pictures differ in size."},
    {82, "The rows are not in the picture."},
    {83, "The picture cannot be resized to %s x %s pixels."},
    {84, "The picture is empty or damaged."},
    {85, "This kind of BMP picture is not supported."},
    {86, "Animated WebP pictures cannot be imported."},
    {87, "This HEIC or AVIF picture cannot be read: its compression is not supported."},
    {88, "Cannot read file \"%s\": %s"},
    {89, "Cannot write file \"%s\": %s"},
    {90, "Cannot read file \"%s\": it is not a regular file"},
    {91, "Cannot read file \"%s\""},
    {92, "Cannot write file \"%s\""},
    {93, "Cannot write the settings file \"%s\": %s"},
    {94, "The server does not offer an encrypted connection (TLS), and the settings require one."},
    {95, "The server stopped answering (%s)."},
    {96, "The server's certificate is not trusted: %s"},
    {97, "The server's host key has changed since the last connection (%s). Someone may be intercepting the "
         "connection; it was refused. If the server's key was changed on purpose, remove its old entry from that "
         "file."},
    {98, "The server's host key (%s %s) is not known, and it was not accepted."},
    {99, "The connection could not be prepared."},
    {100, "The known-hosts file for SSH cannot be found: HOME is not set."},
    {101, "Not connected to the server."},
    {102, "A name on the server cannot contain a line break."},
    {103, "The host, user name and password cannot contain a line break."},
    {104, "No server name is set."},
    {105, "\"%s\" is not a server name."},
    {106, "No folder name given."},
    {107, "\"%s\" is not a folder name."},
    {108, "Cannot make the folder %s: %s"},
    {109, "The folder could not be made."},
    {110, "\"%s\" is not a file name."},
    {111, "Cannot create the log file %s: %s"},
    {112, "Cannot read folder %s: %s"},
    {113, "%s cannot be started: %s. FFmpeg must be installed to convert media."},
    {114, "%s holds no video that can be read."},
    {115, "%s holds no sound that can be read."},
    {116, "%s holds no video that can be read. (%s)"},
    {117, "%s holds no sound that can be read. (%s)"},
    {118, "%s cannot be found."},
    {119, "The conversion of %s was cancelled."},
    {120, "%s cannot be converted."},
    {121, "%s cannot be converted. (%s)"},
    {122, "%s cannot be written: %s"},
    {123, "The local web server for the preview could not be started."},
    {124, "The site in [%s] is incomplete. These files could not be written:%s"},
    {125, "... and %s more"},
    {126,
     "[%s] already holds other files. Publish the site into it anyway? Files with the same names will be replaced."},
    {127,
     "The site cannot be published into [%s]: it is the project's working folder, lies inside it or contains it. "
     "Please choose or make another folder."},
    {128, "The site to upload has been written to [%s]. Upload everything in that folder with your FTP program."},
    // Template packages.
    {129, "The template %s could not be installed; the template library has not been changed: %s"},
    {130, "This package is not installed: a template may unpack to at most %s MB in at most %s files and "
          "folders, and none of its large files may be compressed more than %s times."},
    {131, "The variant \"%s\" of this package belongs to the template %s, not to %s. Nothing was installed."},
    {133, "The template could not be updated completely. These files were not replaced:%s"},
    {132, "This is a preview: nothing is sent from this page. Messages are sent from the published site, "
          "on a web server with PHP."},
    {134, "The language file %s cannot be used: it is damaged or incomplete. The current language stays in use."},
    // Trust in servers.
    {136, "The server refused an encrypted connection (TLS), although it has used one before. Someone may be "
          "intercepting the connection; the password was not sent. If the server really no longer offers TLS, "
          "choose \"Plain FTP only\" in the FTP settings."},
    {137, "The server's certificate has changed since you trusted it (now %s, trusted %s). Someone may be "
          "intercepting the connection; it was refused. If your hosting company has changed its certificate on "
          "purpose, remove the line of %s from \"%s\"."},
    {138, "The server's certificate is not trusted (%s), and it was not accepted. Its SHA-256 fingerprint is %s."},
    {139, "The server's certificate is issued for another name than %s, and it was not accepted. Its SHA-256 "
          "fingerprint is %s."},
    {140, "The server's host key is marked as revoked in \"%s\"; the connection was refused."},
    {146, "The upload was stopped."},
    {147, "It is used as %s."},
    {148, "No keeps both: the new file is saved as [%s], and the other places keep the present one."},
};

// Captions.
constexpr Entry kEnglishCaptions[] = {
    {1, "Original Image Size:  %sx%s (pixels)"},
    {2, "IMPORT IMAGE"},
    {3, "IMPORT SWF"},
    {4, "RESIZE IMAGE"},
    {5, "Save"},
    {6, "SAVE && IMPORT"},
    {7, "High (100)"},
    {8, "Standard (75)"},
    {9, "Low (50)"},
    {10, "Preview"},
    {11, "Edit"},
    {12, "Auto-Refresh Enabled"},
    {13, "Auto-Refresh Disabled"},
    {14, "Main Info"},
    {15, "Menu Header"},
    {16, "Disabled item"},
    {17, "No Music"},
    {18, "<..Import music..>"},
    {19, "<..Browse music folder..>"},
    {20, "New Item"},
    {21, "Your Text Here"},
    {22, "Left"},
    {23, "Center"},
    {24, "Right"},
    {25, "-- Select Style --"},
    {26, "[Remove Font Styles]"},
    {27, "%s, %s pts"},
    {28, "Default Font"},
    {29, "Page %s of %s"},
    {30, "Trelvo Flash Website Builder - Starting Wizard"},
    {31, "Trelvo Flash Website Builder - Create New Flash Website"},
    {32, "Trelvo Flash Website Builder - Project Browser"},
    {33, "Close"},
    {35, "No Image"},
    {36, "Not applicable"},
    {37, "Image Dimension : %s x %s px"},
    {38, "View Online Sample"},
    {39, "None"},
    {40, "Ratio"},
    {41, "Bestfit"},
    {42, "Full"},
    {43, "ALL Templates"},
    {44, "Connected to your server successfully!"},
    {55, "Video Files"},
    {56, "Sound Files"},
    {57, "Converting %s ..."},
    {58, "Connecting to %s ..."},
    {59, "Select Sample Project"},
    {60, "Select Your Project"},
    {61, "[ Not Set]"},
    {62, "No secret service keeps the password: it stays readable in the settings file."},
    {63, "No secret service keeps the password: it is kept only until Trelvo ends."},
    {64, "About %s"},
    {65, "Version %s"},
    {66, "Component"},
    {67, "Licence"},
    {68, "Ruffle web player"},
    {69, "Ruffle web player %s"},
    {70, "(%s of %s)"},
    {71, "it is not a folder"},
    // The publish dialog's folder for a project without a name.
    {72, "New Site"},
    // Template packages: the template in message 30's question, the progress window.
    {73, "Template %s"},
    {74, "Installing the template..."},
    // Trust in servers.
    {81, "The connection is encrypted (%s)."},
    {82, "The connection is not encrypted: the password and the files cross the network readable."},
    {83, "The certificate is not issued by an authority this computer trusts (%s)."},
    {84, "The certificate is issued for another server name."},
    {85, "the site image \"%s\""},
    {86, "the picture of the page \"%s\""},
    {87, "the file of the page \"%s\""},
    {88, "the background music"},
    {89, "the page background"},
    {90, "another part of the site"},
};

// Expands a sparse list into a dense array of N strings, with N set by the capacities in
// TextTables and M deduced from the list's length. Entry id k lands in slot k-1. Ids missing from
// the list stay empty, and if an id appears twice the later entry wins. Example: kEnglishCaptions
// has no id 34, so slot 33 stays "" and Caption(34) gives an empty text.
template <size_t N, size_t M>
std::array<std::string, N> BuildTable(const Entry (&entries)[M]) {
  // Every slot starts as an empty string, which is what unlisted ids read as.
  std::array<std::string, N> table;
  for (const Entry& entry : entries) table[entry.id - 1] = entry.text;
  return table;
}

// One shared empty string with static lifetime, so an out-of-range lookup can return a reference
// that never dangles.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

// Maps a 1-based id to its slot and answers empty for 0, negatives and anything above N. Example:
// with N = 20, id 20 reads slot 19 and id 21 gives the empty text. The returned reference points
// into the table itself, so a later Set or ResetToEnglish on the same object changes what it
// reads.
template <size_t N>
const std::string& Lookup(const std::array<std::string, N>& table, int id) {
  if (id < 1 || id > static_cast<int>(N)) return EmptyText();
  return table[id - 1];
}

// Uses the same range check as Lookup, but an out-of-range id is dropped silently with no error.
// The text is moved into the slot.
template <size_t N>
void Store(std::array<std::string, N>& table, int id, std::string text) {
  if (id < 1 || id > static_cast<int>(N)) return;
  table[id - 1] = std::move(text);
}

// Built on first call as a function-local static, which C++ initialises once even under concurrent
// first calls, and then shared by every object. The deduced return type is a reference to the
// std::array.
const auto& EnglishFilters() {
  static const auto table = BuildTable<TextTables::kFilterCount>(kEnglishFilters);
  return table;
}

// The message table, built once like the filters; its capacity of 150 holds the highest listed id,
// 148.
const auto& EnglishMessages() {
  static const auto table = BuildTable<TextTables::kMessageCount>(kEnglishMessages);
  return table;
}

// The caption table, built once like the filters; its highest listed id, 90, fits the capacity of
// 100.
const auto& EnglishCaptions() {
  static const auto table = BuildTable<TextTables::kCaptionCount>(kEnglishCaptions);
  return table;
}

}  // namespace

// Copies each English array into the object's own arrays, replacing every slot, including slots a
// language file set. Because these are copies, later setters never alter the shared English
// tables.
void TextTables::ResetToEnglish() {
  filters_ = EnglishFilters();
  messages_ = EnglishMessages();
  captions_ = EnglishCaptions();
}

// Reads the object's current text, which is English or whatever a setter last stored for that id.
const std::string& TextTables::Filter(int id) const { return Lookup(filters_, id); }
const std::string& TextTables::Message(int id) const { return Lookup(messages_, id); }
const std::string& TextTables::Caption(int id) const { return Lookup(captions_, id); }

// Overwrites the object's copy only; the shared English tables and other TextTables objects are
// not touched.
void TextTables::SetFilter(int id, std::string text) { Store(filters_, id, std::move(text)); }
void TextTables::SetMessage(int id, std::string text) { Store(messages_, id, std::move(text)); }
void TextTables::SetCaption(int id, std::string text) { Store(captions_, id, std::move(text)); }

// Static readers of the shared English tables, unaffected by any object's setters or loaded
// language.
const std::string& TextTables::EnglishFilter(int id) { return Lookup(EnglishFilters(), id); }
const std::string& TextTables::EnglishMessage(int id) { return Lookup(EnglishMessages(), id); }
const std::string& TextTables::EnglishCaption(int id) { return Lookup(EnglishCaptions(), id); }

namespace {

// Walks the text, copying the stretch before each "%s" and then the next value in place of it.
// Values may be any container whose elements can be appended to a std::string. Example: "Page %s
// of %s" with {"2"} gives "Page " and "2", then " of " with no value left, then stops at the end:
// "Page 2 of ".
template <typename Values>
std::string FormatWith(std::string_view text, const Values& values) {
  // Reserves only the template's size; longer substituted values simply grow the string on append.
  std::string result;
  result.reserve(text.size());
  auto next = values.begin();
  size_t pos = 0;
  while (pos < text.size()) {
    // The search runs over the original text, not the result, so a "%s" inside a substituted value
    // is never expanded again. A lone "%" not followed by "s" is copied unchanged.
    const size_t found = text.find("%s", pos);
    if (found == std::string_view::npos) break;
    result.append(text.substr(pos, found - pos));
    // A placeholder with no value left is dropped; values beyond the number of placeholders are
    // ignored.
    if (next != values.end()) result.append(*next++);
    // Skips the two characters of the placeholder itself.
    pos = found + 2;
  }
  // Copies the tail after the last placeholder, or the whole text when there is none because pos
  // is still 0. An empty text never enters the loop and yields an empty result.
  if (pos < text.size()) result.append(text.substr(pos));
  return result;
}

}  // namespace

// Overload for a brace list of values known at the call site.
std::string FormatText(std::string_view text, std::initializer_list<std::string_view> values) {
  return FormatWith(text, values);
}

// Overload for a list of values built at run time.
std::string FormatText(std::string_view text, const std::vector<std::string>& values) {
  return FormatWith(text, values);
}

}  // namespace trelvo
