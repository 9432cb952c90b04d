/*
 * Copies a page's stored fields into a HostPageInput, adding the project's page width and height
 * and the caller's publish flag.
 */
#include "html_page.h"

#include "project.h"

namespace trelvo {

HostPageInput THtmlPageFields::ToHostPageInput(const TProject& project, bool publish) const {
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
  return in;
}

}  // namespace trelvo
