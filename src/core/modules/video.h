// The video player: its videos with their thumbnails and descriptions, the
// player settings and the file "video.xml" that the video player movie reads
// from its module folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace trelvo {

// One video of the player.
struct TProVideoItem {
  std::string img;   // the thumbnail's file name in the module folder, or empty
  std::string src;   // the video's file name in the module folder
  std::string desc;  // its description
  bool operator==(const TProVideoItem&) const = default;
};

// A video just imported under the stored file name: no thumbnail yet.
TProVideoItem NewVideoItem(const std::string& storedName);

// The thumbnail "Set Thumbnail" writes for a video: its whole file name with
// ".jpg" appended ("clip.flv" -> "clip.flv.jpg").
std::string ThumbnailName(const std::string& src);

// The parameters of the preview movie for a video of the module folder:
// "videopath=" + the folder's full path with its trailing separator + src,
// "&width=320&height=240". The path is percent-encoded (the movie decodes its
// parameters), so that a "&", "=" or "%" in a folder name stays in the path.
std::string MiniPlayerFlashVars(const std::filesystem::path& moduleFolder, const std::string& src);

// What "video.xml" holds: the player size (when the root gives it), whether
// videos are stretched to the player (actualsize "off", or no actualsize at
// all) and the videos in their order.
struct TProVideoData {
  std::optional<std::string> Width, Height;
  bool Stretch = true;
  std::vector<TProVideoItem> Items;
};

// Reads the root's width and height, actualsize and every video under the
// root, in order.
TProVideoData ReadVideoPlayer(const pugi::xml_document& doc);

// Sets width and height on the root; sets the value of the first actualsize
// ("off" when stretched, "on" at the videos' own size) where it stands, or
// appends one before the videos; removes every video under the root and
// appends one per item, in order, with id = its position. Each video stands
// on a line of its own, indented by two blanks, its desc on the next line by
// four; the root's other children stay where they are.
void WriteVideoPlayer(pugi::xml_document& doc, const std::string& width, const std::string& height, bool stretch,
                      const std::vector<TProVideoItem>& items);

// Deletes the files a deleted video takes with it from folder: the video and
// ThumbnailName(src) - not a thumbnail of another name, which other videos may
// share. Names that lead out of folder are left alone.
void DeleteVideoFiles(const std::filesystem::path& folder, const TProVideoItem& item);

}  // namespace trelvo
