// The rules of the image resizer that do not need its window: where an
// imported file goes, the name it takes when that one is taken, the file
// types it offers, the proportions of "auto scale" and what an import does
// with a chosen file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

namespace fs = std::filesystem;

// The file an import or a save writes for the file P: the working folder (the
// folder of the document index.xml) + "zqcontent/" + P's file name without
// its last four characters (meant as a dot and a three-letter extension; a
// longer extension keeps its first letters and the dot, "a.jpeg" gives "a.")
// + ".swf" or ".png" when P's extension is one of them in any letter case,
// otherwise ".jpg". A name of four characters or fewer leaves just the new
// extension. The photo formats (".webp", ".heic", ".heif", ".avif") keep
// their whole base name instead ("IMG_1.heic" gives "IMG_1.jpg"). Empty for a document of a legacy template, which has no place
// for imported files.
fs::path DestinationName(const fs::path& workingFolder, const fs::path& file, bool legacyTemplate);

// The file with "_1", "_2", ... before its extension: the first of them that
// does not exist.
fs::path UniqueName(const fs::path& file);

// Whether a slot has a best-fit size (neither side 0); without one there is
// nothing to fit to and "auto scale" is off.
bool HasBestFitSize(int bestFitWidth, int bestFitHeight);

// "auto scale": the other side for a typed width or height, in the
// proportions of the best-fit size (not of the picture), with the division
// rounding towards zero. nullopt without a best-fit size or when the result
// does not fit an int.
std::optional<int> AutoScaleHeight(int width, int bestFitWidth, int bestFitHeight);
std::optional<int> AutoScaleWidth(int height, int bestFitWidth, int bestFitHeight);

// One entry of the resizer's file-type list: its name (the English text, also
// the key of its translation) and the file masks it selects, separated by
// ";" ("*.bmp;*.jpg").
struct ImageFileType {
  std::string name;
  std::string mask;
};

// The file-type list in the order of the drop-down: "Supported Image
// Formats" with everything the resizer imports, then one type per format;
// "SWF files" only when the caller offers movies.
std::vector<ImageFileType> ResizerFileTypes(bool swfOffered);

// Whether the file's extension, in lower case, is one of the mask's entries
// ("photo.JPG" matches "*.bmp;*.jpg"; a file without extension matches none).
bool MatchesFileMask(const fs::path& file, std::string_view mask);

// What an import from the choose step does with the chosen file, by its
// extension in lower case.
enum class ImportAction {
  None,           // not a file the resizer imports
  Copy,           // copied byte for byte: ".swf", ".png", and ".jpg" at its own size
  ConvertToJpeg,  // ".gif", ".bmp", ".jpeg", and ".jpg" fitted to the best-fit
                  // size: decoded, resampled, written as JPEG at the chosen quality
  ConvertPhoto,   // ".webp", ".heic", ".heif", ".avif": like ConvertToJpeg, but
                  // written as PNG when the decoded picture has transparency
};
ImportAction ChooseImportAction(const fs::path& file, bool bestFit);

// Whether a converted picture is written as PNG rather than JPEG.
bool ConvertsToPng(ImportAction action, bool pictureHasTransparency);

// The destination of an import: DestinationName, with ".png" in place of its
// extension when the picture is written as PNG. Empty for a legacy template.
fs::path ImportDestination(const fs::path& workingFolder, const fs::path& file, bool legacyTemplate, bool writesPng);

}  // namespace trelvo
