#include "core/design/html_page.h"

#include "core/document/project.h"
#include "core/preview/web_player.h"

namespace trelvo {

HostPageInput THtmlPageFields::ToHostPageInput(const TProject& project, bool publish, bool webPlayer) const {
  HostPageInput in;
  in.Description = Description;
  in.Keywords = Keywords;
  in.Title = Title;
  in.HtmlText = HTMLText;
  in.Color = BGColor;
  in.Image = BGImage;
  in.CenterTable = CenterTableOn();
  in.PageWidth = project.PageWidth;
  in.PageHeight = project.PageHeight;
  in.Publish = publish;
  if (publish && webPlayer) in.AfterObject = PublishedWebPlayerLines();
  return in;
}

DefaultPageInput PublishedDefaultPageInput(const TProject& project, bool webPlayer) {
  DefaultPageInput in;
  in.Variant = DefaultPageVariant::Publish;
  in.LegacyTemplate = project.LegacyTemplate;
  if (webPlayer) in.AfterObject = PublishedWebPlayerLines();
  return in;
}

}  // namespace trelvo
