// Makes a new site from a template variant, as the new-site wizard does, with
// the contact form switched on (as its settings window leaves it) and "Show
// Image Grids" on, and puts it on an FTP server the way "Publish To FTP" with
// the built-in uploader does: the contact pages in publish mode while the
// published site is written into the data folder's upload folder, then that
// folder sent by the uploader's job into the server's root folder. The
// working folder is left as the editor needs it.
//
//   trelvo_ftp_site <application folder> <variant folder> <working folder> <data folder> <port> <user> <password>
//
// The server is plain FTP on 127.0.0.1. The owner's address of the form is
// kOwnerAddress.
#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "core/modules/contact_form.h"
#include "core/projectfiles/project_files.h"
#include "core/publish/ftp_session.h"
#include "core/publish/ftp_upload.h"
#include "core/publish/publish_folder.h"
#include "site_tool.h"

namespace {

constexpr const char* kOwnerAddress = "owner.check@example.com";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: %s <application folder> <variant folder> <working folder> <data folder> <port> <user> "
                 "<password>\n",
                 argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  try {
    sitetool::Site site;
    sitetool::MakeSite(site, fs::u8path(argv[1]), fs::u8path(argv[2]), fs::u8path(argv[3]));
    const fs::path data = fs::u8path(argv[4]);
    trelvo::TProject& project = site.project;

    // The editor's state: the form set up, its working pages written, the
    // image grids shown.
    trelvo::TContactFormSetting form;
    form.IsSetup = true;
    form.MailTo = kOwnerAddress;
    form.MailSubject = "From the web site";
    form.FormTitle = "Write to us";
    for (const trelvo::TContactText& text : trelvo::ContactFormTexts()) form.*text.Field = text.Default;
    trelvo::WriteContactFormSetting(project, form);
    const fs::path contactSource = site.app / trelvo::kContactFolder;
    const fs::path contactPages = site.work / trelvo::kContentFolder / trelvo::kContactFolder;
    trelvo::GenerateContactPages(form, contactSource, contactPages, trelvo::ContactPageMode::Working);
    project.SetAttribute("/template/showhint", "value", "on");
    project.Save(false);

    // "Publish To FTP": the published site staged, the working pages back.
    trelvo::GenerateContactPages(form, contactSource, contactPages, trelvo::ContactPageMode::Publish);
    trelvo::PublishRequest request;
    request.Target = data / trelvo::kUploadFolder;
    request.AppDir = site.app;
    request.ContactForm = true;
    request.PageBackgroundImage = site.fields.BGImage;
    const trelvo::PublishResult staged = trelvo::StageSite(project, site.settings, request);
    trelvo::GenerateContactPages(form, contactSource, contactPages, trelvo::ContactPageMode::Working);
    if (!staged.NotWritten.empty()) throw std::runtime_error("not staged: " + staged.NotWritten.front());

    // The uploader's job on the staged folder.
    trelvo::FtpAccount account;
    account.host = "127.0.0.1";
    account.port = std::stoi(argv[5]);
    account.user = argv[6];
    account.password = argv[7];
    account.encryption = trelvo::FtpEncryption::PlainOnly;
    fs::create_directories(data / "ftplog");
    trelvo::FtpLog log(data / "ftplog", std::chrono::system_clock::now());
    trelvo::UploadJob job;
    job.localRoot = trelvo::NormaliseLocalRoot(request.Target.string());
    job.remoteFolder = trelvo::NormaliseRemoteFolder("/");
    job.total = static_cast<int>(trelvo::ScanLocalFolder(request.Target, &log, {}).size());
    trelvo::FtpSession session(account);
    session.Connect();
    session.ChangeFolder(job.remoteFolder);
    const trelvo::UploadJob::Result result = job.Run(session, log, [] {}, [] { return false; });
    session.Disconnect();
    if (result != trelvo::UploadJob::Result::Completed) throw std::runtime_error("upload failed: " + job.errorText);
    std::printf("uploaded %d files from %s\n", job.total, request.Target.string().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
