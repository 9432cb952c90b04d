// Small helpers shared by every part of the program: on/off texts, number and
// address tests, file and folder copying, path separators and colour texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace trelvo {

namespace fs = std::filesystem;

// Asks the desktop to open a file, folder or web address with its default
// application (xdg-open, started without a shell). The result is not checked.
void OpenInShell(std::string_view target);

// True exactly when the text, lower-cased, is "on".
bool IsOn(std::string_view text);
// "on" or "off".
std::string OnOff(bool on);

// Trims the text; an empty text is replaced by defaultText; when the text is not
// an integer, defaultText is converted instead. Throws std::invalid_argument
// when defaultText is not an integer either.
int StrToIntDefText(std::string_view text, std::string_view defaultText);

// True when the lower-cased text contains "http://", "https://", "ftp://", "file:///",
// "mailto:" or "about:" anywhere.
bool IsUrl(std::string_view text);

// Upper-cases the text, drops one trailing "H" and reads the rest as hexadecimal;
// any other character, or an empty text, gives 0.
long long HexToInt(std::string_view text);

// Copies a file, replacing an existing target. No folder is created. The
// target is written in place: a failure can leave it truncated (see
// CopyFileAtomically).
bool CopyFileOverwrite(const fs::path& source, const fs::path& target);

// Deletes every file and sub-folder below folder (clearing read-only bits
// first). With removeSelf the folder itself goes too. True when everything could
// be deleted. Once a sub-folder could not be emptied, later sub-folders of the
// same folder are left alone.
bool EmptyFolder(const fs::path& folder, bool removeSelf);

// Copies a folder with everything in it, empty sub-folders included; existing
// files are overwritten; a copy that fails is skipped.
void CopyFolderTree(const fs::path& source, const fs::path& destination);
// Replaces the file's contents with data: the bytes go to a temporary file in
// the same folder, flushed to disk, which is then renamed over the file, so a
// failed write never leaves a truncated file behind. A link is followed; a
// read-only file is not replaced. Throws std::runtime_error ("Cannot write
// file ...").
void ReplaceFileContents(const fs::path& file, const std::string& data);

// True when path lies below folder, folder itself excluded. Both must be
// normal paths of the same kind (absolute, or links resolved where that
// matters); a trailing separator of folder does not count.
bool IsBelow(const fs::path& path, const fs::path& folder);
// The file a document names with src, a path relative to folder; empty when
// src is empty, absolute or leads out of folder.
fs::path FileInFolder(const fs::path& folder, std::string_view src);
// Replaces target with a byte-for-byte copy of source the same way: through
// a temporary file in target's folder and a rename, so that target is either
// the old file or the whole copy. No folder is created. Throws
// std::runtime_error ("Cannot read file ..." or "Cannot write file ...").
void CopyFileAtomically(const fs::path& source, const fs::path& target);

std::string ToSlashes(std::string_view path);
std::string ToBackslashes(std::string_view path);

std::string Trim(std::string_view text);
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);

// Colours. In memory a colour is the 32-bit 0x00BBGGRR value.
using Color = std::uint32_t;

// Reads six hexadecimal digits RRGGBB (after an optional "0x" or "#" prefix)
// into a 0x00BBGGRR value. Returns false for anything else.
bool ParseColorText(std::string_view text, Color& out);
// "0xRRGGBB", the form used in the site document.
std::string ColorToDocText(Color color);
// "#RRGGBB", the form used in edit fields and font tags.
std::string ColorToEditText(Color color);
// "RRGGBB", the form used in module XML files.
std::string ColorToPlainText(Color color);
// The site document's "0xRRGGBB" as an edit field shows it: the six
// characters after "0x" (characters 3 to 8, fewer when the value is shorter)
// behind "#". The digits keep their case.
std::string DocColorToEditText(std::string_view value);
// An edit field's text in the site document's form: one leading "#" dropped and
// "0x" put in front; the digits are kept as typed, in their case.
std::string EditColorToDocText(std::string_view text);

}  // namespace trelvo
