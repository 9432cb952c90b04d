/*
 * Lists every window that follows the chosen language, by object name, and is read through
 * TranslatedWindows and FindTranslatedWindow. Each entry pairs the name with a factory that builds
 * the window from what the main window holds, and a list of controls whose texts code or data fill
 * in. The localizer passes that list to TranslatableTexts as its skip list. In that list "=name"
 * skips one control alone, and "prefix*" skips every name that starts with the prefix. The main
 * window has no factory, since it already exists.
 */
#include "app/settings/translatedwindows.h"

#include <QWidget>

#include "app/design/frmprofonts.h"
#include "app/design/frmstylesaveas.h"
#include "app/document/frmaddlink.h"
#include "app/document/frmfontsize.h"
#include "app/document/frmlink.h"
#include "app/images/frmimagemanager.h"
#include "app/images/frmimgresize.h"
#include "app/mainwindow/frmabout.h"
#include "app/mainwindow/frmmain.h"
#include "app/modules/frmcontactform.h"
#include "app/modules/frmmediaconvert.h"
#include "app/modules/frmprogallery.h"
#include "app/modules/frmpromusic.h"
#include "app/modules/frmproshopcart.h"
#include "app/modules/frmprovideo.h"
#include "app/preview/frmsecurereminder.h"
#include "app/projectfiles/frmprogressbar.h"
#include "app/publish/frmdefltftpsettings.h"
#include "app/publish/frmftpcreatedirectory.h"
#include "app/publish/frmftpmodule.h"
#include "app/publish/frmcertificate.h"
#include "app/publish/frmhostkey.h"
#include "app/publish/frmnewfolder.h"
#include "app/publish/frmpublish.h"
#include "app/publish/frmpublishurl.h"
#include "app/templates/frmwizard.h"

namespace {

// What a module's settings window works on, as the main window hands it over.
TfrmProModule::Site ModuleSite(TfrmMain& main) {
  // Dereferences main.Project, so a project must be open. The site's folder is the folder that
  // holds the project's document.
  return {*main.Project, main.Texts, main.treeMenu, main.Project->DocPath.parent_path(), main.Folders.appDir};
}

// Returning the window as unique_ptr<QWidget> gives every factory lambda the same return type,
// whatever window it builds. The arguments are forwarded unchanged to the window's constructor.
template <typename Window, typename... Args>
std::unique_ptr<QWidget> Make(Args&&... args) {
  return std::make_unique<Window>(std::forward<Args>(args)...);
}

std::vector<TTranslatedWindow> BuildList() {
  // Naming "frmMain" in its own skip list keeps the window title out of the texts, because
  // TranslatableTexts leaves the title out when the skip list holds the window's object name.
  // "=pageMenuHeader" skips that page alone and not the controls on it.
  std::vector<TTranslatedWindow> windows = {
      {QStringLiteral("frmMain"),
       {},
       // The title names the project; the auto-refresh texts, the edit
       // button and the menu header's tab come from the tables.
       {QStringLiteral("frmMain"), QStringLiteral("menuMain_View_AutoRefresh"), QStringLiteral("spbtnAutoRefresh"),
        QStringLiteral("btnEdit"), QStringLiteral("=pageMenuHeader"), QStringLiteral("languageGroup"),
        QStringLiteral("cbxBGMusic"), QStringLiteral("miRecentProject_*")}},
      {QStringLiteral("frmAbout"),
       [](TfrmMain& main) { return Make<TfrmAbout>(main); },
       // The title names the product; the version and the component table
       // come from the tables.
       {QStringLiteral("frmAbout"), QStringLiteral("lblProductName"), QStringLiteral("lblVersion"),
        QStringLiteral("tblComponents")}},
      {QStringLiteral("frmWizard"),
       [](TfrmMain& main) { return Make<TfrmWizard>(main); },
       {QStringLiteral("frmWizard"), QStringLiteral("cbxProThemeList"), QStringLiteral("lblSelPage"),
        QStringLiteral("lblOPrSelect")}},
      {QStringLiteral("frmPublish"), [](TfrmMain& main) { return Make<TfrmPublish>(main); }, {}},
      {QStringLiteral("frmNewFolder"),
       [](TfrmMain& main) -> std::unique_ptr<QWidget> {
         // The folder dialog belongs to a publish window, which goes with it.
         auto* publish = new TfrmPublish(main);
         // The folder dialog takes the publish window by reference, so the publish window has to
         // exist first.
         auto window = std::make_unique<TfrmNewFolder>(*publish);
         // When the dialog is destroyed, the publish window is deleted with deleteLater. The
         // lambda's explicit return type converts the unique_ptr<TfrmNewFolder> into the factory's
         // unique_ptr<QWidget>.
         QObject::connect(window.get(), &QObject::destroyed, publish, &QObject::deleteLater);
         return window;
       },
       {}},
      {QStringLiteral("frmFtpModule"),
       [](TfrmMain& main) {
         // The window connects when it is shown: a port on this machine that
         // no server listens on fails at once and touches no network.
         const TFtpUploadSettings upload{"127.0.0.1", "9", "user", "", main.Folders.workDir.string(), "/",
                                         "passive",         ""};
         // Takes the upload settings, the tables for messages, the folder of the FTP logs and the
         // main window as parent.
         return Make<TfrmFtpModule>(upload, main.Texts, main.Folders.ftpLogDir, &main);
       },
       {QStringLiteral("lblFtpServer"), QStringLiteral("lblPort"), QStringLiteral("lblUsername"),
        QStringLiteral("lblPassword"), QStringLiteral("lblLocalFolder"), QStringLiteral("lblRemoteFolder"),
        QStringLiteral("lblC_Url_suggest"), QStringLiteral("lblC_Url"), QStringLiteral("lblConnecting"),
        QStringLiteral("lblF_Error"), QStringLiteral("lblU_From"), QStringLiteral("lblU_To")}},
      {QStringLiteral("frmDefltFtpSettings"),
       [](TfrmMain& main) { return Make<TfrmDefltFtpSettings>(main.Texts, &main); },
       {QStringLiteral("lbTestResult"), QStringLiteral("lblPasswordNote")}},
      {QStringLiteral("frmFtpCreateDirectory"), [](TfrmMain& main) { return Make<TfrmFtpCreateDirectory>(&main); }, {}},
      {QStringLiteral("frmPublishUrl"),
       [](TfrmMain& main) { return Make<TfrmPublishUrl>(QStringLiteral("ftp://ftp.example.com/"), &main); },
       {}},
      {QStringLiteral("frmHostKey"),
       [](TfrmMain& main) {
         // The host, port, key type and fingerprint feed lblHost, lblKeyType and lblFingerprint,
         // which the skip list below leaves untranslated.
         const trelvo::UnknownHostKey key{"sftp.example.com", 22, "ssh-ed25519",
                                          "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"};
         return Make<TfrmHostKey>(key, &main);
       },
       {QStringLiteral("lblHost"), QStringLiteral("lblKeyType"), QStringLiteral("lblFingerprint")}},
      {QStringLiteral("frmCertificate"),
       [](TfrmMain& main) {
         // Each field shown in a label is filled here, and the matching labels are skipped below,
         // so only the fixed texts are translated.
         trelvo::UntrustedCertificate certificate;
         certificate.host = "ftp.example.com";
         certificate.subject = "CN=ftp.example.com";
         certificate.issuer = "CN=ftp.example.com";
         certificate.validFrom = "2026-01-01 00:00 UTC";
         certificate.validUntil = "2027-01-01 00:00 UTC";
         // Joins 32 pairs with colons, giving "AB:AB:…:AB", 32·2 + 31 = 95 characters.
         for (int pair = 0; pair < 32; ++pair) certificate.fingerprint += pair == 0 ? "AB" : ":AB";
         certificate.problem = "self-signed certificate";
         return Make<TfrmCertificate>(certificate, main.Texts, &main);
       },
       {QStringLiteral("lblReason"), QStringLiteral("lblHost"), QStringLiteral("lblSubject"),
        QStringLiteral("lblIssuer"), QStringLiteral("lblValidFrom"), QStringLiteral("lblValidUntil"),
        QStringLiteral("lblFingerprint")}},
      {QStringLiteral("frmProGallery"),
       [](TfrmMain& main) {
         // Builds the same Site that ModuleSite returns, so it also needs an open project.
         const TfrmProModule::Site site{*main.Project, main.Texts, main.treeMenu, main.Project->DocPath.parent_path(),
                                        main.Folders.appDir};
         return Make<TfrmProGallery>(site, &main);
       },
       {QStringLiteral("lbMenuSelected"), QStringLiteral("lbTemplateSizeWH")}},
      {QStringLiteral("frmProVideo"),
       [](TfrmMain& main) { return Make<TfrmProVideo>(ModuleSite(main), &main); },
       {QStringLiteral("lbMenuSelected"), QStringLiteral("lbTemplateSizeWH")}},
      {QStringLiteral("frmProMusic"),
       [](TfrmMain& main) { return Make<TfrmProMusic>(ModuleSite(main), &main); },
       {QStringLiteral("lbMenuSelected"), QStringLiteral("lbTemplateSizeWH")}},
      {QStringLiteral("frmProShopCart"),
       [](TfrmMain& main) { return Make<TfrmProShopCart>(ModuleSite(main), &main); },
       // The currency codes are PayPal's.
       {QStringLiteral("lbMenuSelected"), QStringLiteral("lbTemplateSizeWH"), QStringLiteral("cbCurrency")}},
      {QStringLiteral("frmContactForm"),
       [](TfrmMain& main) {
         // The preview works from the contact folder under the application folder and one under
         // the work folder's content. Its callback does nothing.
         const TfrmContactForm::PreviewSite preview{main.Folders.appDir / "zqcontact",
                                                    main.Folders.workDir / "zqcontent" / "zqcontact",
                                                    [](const std::filesystem::path&) {}};
         return Make<TfrmContactForm>(main.Project->ContactFormSetting, main.Texts, preview, &main);
       },
       {}},
      {QStringLiteral("frmMediaConvert"), [](TfrmMain& main) { return Make<TfrmMediaConvert>(main.Texts, &main); },
       {}},
      {QStringLiteral("frmImageManager"),
       [](TfrmMain& main) { return Make<TfrmImageManager>(*main.Project, main.Texts, main.treeMenu, &main); },
       {QStringLiteral("cbImageTarget"), QStringLiteral("cbResizeMethodIM"), QStringLiteral("lbSizeInfo"),
        QStringLiteral("lbImageDescription")}},
      {QStringLiteral("frmImgResize"),
       [](TfrmMain& main) {
         // Only the document path and the offer of a resize mode are set; every other field keeps
         // its default.
         trelvo::TResizerRequest request;
         request.DocPath = main.Project->DocPath;
         request.OfferResizeMode = true;
         return Make<TfrmImgResize>(request, main.Folders, main.Texts, &main);
       },
       {QStringLiteral("cbxFlType"), QStringLiteral("cbResizeMethod*"), QStringLiteral("comboQuality"),
        QStringLiteral("bbtnImprt"), QStringLiteral("bbtnNext"), QStringLiteral("lblOImgSize"),
        QStringLiteral("lblOImgPth"), QStringLiteral("lblRImgPth")}},
      {QStringLiteral("frmProFonts"),
       [](TfrmMain& main) { return Make<TfrmProFonts>(main.Texts, main.Folders.stylesDir, &main); },
       {QStringLiteral("comboStyles"), QStringLiteral("lblPreview_*"), QStringLiteral("lblFont_*"),
        QStringLiteral("butAlign_*")}},
      {QStringLiteral("frmStyleSaveAs"),
       [](TfrmMain& main) { return Make<TfrmStyleSaveAs>(QStringLiteral("My style"), &main); },
       {}},
      {QStringLiteral("FM_Link"),
       [](TfrmMain& main) { return Make<TFM_Link>(trelvo::LinkDialogMode::LinkItem, &main); },
       {}},
      {QStringLiteral("frmAddLink"), [](TfrmMain& main) { return Make<TfrmAddLink>(&main); }, {}},
      {QStringLiteral("frmFontSize"), [](TfrmMain& main) { return Make<TfrmFontSize>(&main); }, {}},
      {QStringLiteral("FontDialog"), [](TfrmMain& main) { return Make<TFontColorDialog>(&main); }, {}},
      {QStringLiteral("frmSecureReminder"), [](TfrmMain& main) { return Make<TfrmSecureReminder>(&main); }, {}},
      {QStringLiteral("frmProgressBar"), [](TfrmMain& main) { return Make<TfrmProgressBar>(&main); }, {}},
  };
  // Returned by value; TranslatedWindows keeps its single copy.
  return windows;
}

}  // namespace

// The list is built once, on the first call; C++ makes that first initialization thread-safe. The
// returned reference stays valid until the program ends.
const std::vector<TTranslatedWindow>& TranslatedWindows() {
  static const std::vector<TTranslatedWindow> windows = BuildList();
  return windows;
}

// A linear search that ignores case, as object names in the language files do. The first match
// wins, and null means the window is not translated.
const TTranslatedWindow* FindTranslatedWindow(const QString& name) {
  for (const TTranslatedWindow& window : TranslatedWindows())
    if (window.name.compare(name, Qt::CaseInsensitive) == 0) return &window;
  return nullptr;
}
