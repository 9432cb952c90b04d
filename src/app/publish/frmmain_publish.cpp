// The main window's publish command: the project made ready, then the publish
// dialog, which writes the site into the folder the user picks.
#include "app/mainwindow/frmmain.h"

#include "app/common/messagebox.h"
#include "app/publish/frmpublish.h"
#include "core/settings/text_tables.h"

void TfrmMain::butPublishClick() {
  if (!Project || !Project->Loaded) return;
  StorePendingEdits();
  // 1.
  CleanUnusedFiles();
  // 2. An unsaved project is saved first, or published as it stands.
  if (Project->Modified) {
    switch (ShowMessage(Texts.Message(trelvo::msg::kSaveBeforePublish), MsgType::Confirmation,
                        MsgButtons::YesNoCancel)) {
      case MsgResult::Yes:
        menuMain_File_SaveClick();
        if (Project->Modified) return;
        break;
      case MsgResult::No:
        break;
      default:
        return;
    }
  }
  // 3. to 6. The contact pages are in publish mode only while the dialog is open.
  GenerateContactPages(true);
  {
    TfrmPublish publish(*this);
    publish.Execute();
  }
  GenerateContactPages(false);
}

trelvo::PublishRequest TfrmMain::PublishRequestFor(const std::filesystem::path& target) const {
  trelvo::PublishRequest request;
  request.Target = target;
  request.AppDir = Folders.appDir;
  request.ContactForm = ContactFormSwitchedOn();
  request.PageBackgroundImage = PageBackgroundImage();
  request.Language = trelvo::LanguageTag(Localization.Current());
  return request;
}
