// Writes the contact form's pages the way the settings window and a publish
// write them: into the first folder as the working folder has them while the
// site is edited (with the preview note of the text tables), into the second
// as they are published. The owner's address has an international domain name.
//
//   trelvo_contact_site <application folder> <working pages folder> <published pages folder>
#include <exception>
#include <filesystem>
#include <iostream>

#include "core/modules/contact_form.h"
#include "core/settings/text_tables.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: trelvo_contact_site <application folder> <working pages folder> <published pages folder>\n";
    return 2;
  }
  try {
    trelvo::TContactFormSetting setting;
    setting.IsSetup = true;
    setting.MailTo = "info@b\xC3\xBC" "cher.de";
    setting.MailSubject = "From the site";
    setting.CompanyName = "Harbour Bakery";
    setting.FormTitle = "Write to us";
    for (const trelvo::TContactText& text : trelvo::ContactFormTexts()) setting.*text.Field = text.Default;
    const fs::path source = fs::path(argv[1]) / trelvo::kContactFolder;
    const trelvo::TextTables texts;
    for (const fs::path target : {fs::path(argv[2]), fs::path(argv[3])}) fs::create_directories(target.parent_path());
    trelvo::GenerateContactPages(setting, source, argv[2], trelvo::ContactPageMode::Working,
                                 texts.Message(trelvo::msg::kContactFormPreviewOnly));
    trelvo::GenerateContactPages(setting, source, argv[3], trelvo::ContactPageMode::Publish);
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
