#include "core/modules/video.h"

#include "core/common/helpers.h"
#include "core/document/links.h"
#include "core/document/project.h"
#include "core/modules/modules.h"

namespace trelvo {

namespace {

constexpr const char* kStretched = "off";
constexpr const char* kOwnSize = "on";

}  // namespace

TProVideoItem NewVideoItem(const std::string& storedName) { return {"", storedName, storedName}; }

std::string ThumbnailName(const std::string& src) { return src + ".jpg"; }

std::string MiniPlayerFlashVars(const std::filesystem::path& moduleFolder, const std::string& src) {
  std::string folder = moduleFolder.string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return "videopath=" + PercentEncodeUtf8(folder + src) + "&width=320&height=240";
}

TProVideoData ReadVideoPlayer(const pugi::xml_document& doc) {
  TProVideoData data;
  const pugi::xml_node root = doc.document_element();
  if (const pugi::xml_attribute width = root.attribute("width")) data.Width = width.value();
  if (const pugi::xml_attribute height = root.attribute("height")) data.Height = height.value();
  // Exactly "off" stretches; any other value shows the videos at their own
  // size; a file without the element (older lists) stretches.
  if (const pugi::xml_node actualSize = root.child("actualsize"))
    data.Stretch = std::string(actualSize.attribute("value").value()) == kStretched;
  for (const pugi::xml_node video : root.children("video"))
    data.Items.push_back({video.attribute("img").value(), video.attribute("src").value(),
                          ElementText(video.child("desc"))});
  return data;
}

void WriteVideoPlayer(pugi::xml_document& doc, const std::string& width, const std::string& height, bool stretch,
                      const std::vector<TProVideoItem>& items) {
  pugi::xml_node root = doc.document_element();
  if (!root) return;
  // 1. The player size.
  TProject::AddAttribute(root, "width", width);
  TProject::AddAttribute(root, "height", height);
  // 2. The stretch flag, in the element where it stands; a new one goes
  //    after the root's other children, which puts it before the videos
  //    appended next.
  RemoveChildElements(root, "video");
  pugi::xml_node actualSize = root.child("actualsize");
  if (!actualSize) {
    AppendLayout(root, "\n  ");
    actualSize = root.append_child("actualsize");
    AppendLayout(root, "\n");
  } else {
    // Read files lose their blanks: the element gets its line back, so that
    // a file written, read and written again stays the same.
    if (actualSize.previous_sibling().type() != pugi::node_pcdata)
      root.insert_child_before(pugi::node_pcdata, actualSize).set_value("\n  ");
    if (actualSize.next_sibling().type() != pugi::node_pcdata)
      root.insert_child_after(pugi::node_pcdata, actualSize).set_value("\n");
  }
  TProject::AddAttribute(actualSize, "value", stretch ? kStretched : kOwnSize);
  // 3. The videos in row order.
  int position = 0;
  for (const TProVideoItem& item : items) {
    AppendLayout(root, "\n  ");
    pugi::xml_node video = root.append_child("video");
    video.append_attribute("id").set_value(position++);
    video.append_attribute("src").set_value(item.src.c_str());
    video.append_attribute("img").set_value(item.img.c_str());
    AppendLayout(video, "\n    ");
    video.append_child("desc").append_child(pugi::node_cdata).set_value(item.desc.c_str());
    AppendLayout(video, "\n  ");
    AppendLayout(root, "\n");
  }
}

void DeleteVideoFiles(const std::filesystem::path& folder, const TProVideoItem& item) {
  std::error_code ec;
  for (const std::string& name : {item.src, ThumbnailName(item.src)}) {
    if (item.src.empty()) break;
    const std::filesystem::path file = FileInFolder(folder, name);
    if (!file.empty()) std::filesystem::remove(file, ec);
  }
}

}  // namespace trelvo
