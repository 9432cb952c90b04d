// The numbered texts that the code itself shows: file-dialog filters, messages
// and captions. They start in English; a language file can replace them.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

// Owns one translatable copy of each table, so two objects can hold different languages while the
// English originals stay shared.
class TextTables {
 public:
  // Capacities, not counts of listed texts: the highest usable id of each table, and the size of
  // its array. A new text needs an id no larger than these, or BuildTable would write past the
  // array.
  static constexpr int kFilterCount = 20;
  static constexpr int kMessageCount = 150;
  static constexpr int kCaptionCount = 100;

  // A new object is usable at once, with every id showing its English text.
  TextTables() { ResetToEnglish(); }
  void ResetToEnglish();

  // Ids count from 1; an id out of range gives an empty text.
  const std::string& Filter(int id) const;
  // These return references into the object, valid while the object lives, whose contents change
  // after a setter or ResetToEnglish.
  const std::string& Message(int id) const;
  const std::string& Caption(int id) const;

  // An id outside 1..count is ignored without a sign of failure.
  void SetFilter(int id, std::string text);
  void SetMessage(int id, std::string text);
  void SetCaption(int id, std::string text);

  // These read the shared built-in English tables, whatever language the object holds.
  static const std::string& EnglishFilter(int id);
  static const std::string& EnglishMessage(int id);
  static const std::string& EnglishCaption(int id);

 private:
  // Slot id-1 holds text id; unlisted ids are empty strings.
  std::array<std::string, kFilterCount> filters_;
  std::array<std::string, kMessageCount> messages_;
  std::array<std::string, kCaptionCount> captions_;
};

// Replaces each "%s" of text, left to right, by the next value; a "%s" without
// a value left is removed.
std::string FormatText(std::string_view text, std::initializer_list<std::string_view> values);
// Same substitution as the overload above, for values collected at run time.
std::string FormatText(std::string_view text, const std::vector<std::string>& values);

// Message ids that the code names, to keep the numbers in one place.
namespace msg {
// Each constant is the id of that text in the message table; the English wording lives under the
// same number in text_tables.cpp.
inline constexpr int kUploadInProgress = 1;
inline constexpr int kFileInUse = 5;
inline constexpr int kSaveChanges = 6;
inline constexpr int kNotSavedCreateNew = 7;
inline constexpr int kOverwriteProject = 8;
inline constexpr int kNotSavedOpenNew = 9;
inline constexpr int kSaveBeforePublish = 10;
inline constexpr int kNotSavedClose = 11;
inline constexpr int kNoFtpSettings = 12;
inline constexpr int kNoFtpProgram = 13;
inline constexpr int kFileDoesNotExist = 14;
inline constexpr int kErrorOpeningXml = 15;
inline constexpr int kDeleteStyle = 16;
inline constexpr int kPublished = 17;
inline constexpr int kCannotPublish = 18;
inline constexpr int kExitTrelvo = 22;
inline constexpr int kFtpHostWithScheme = 29;
inline constexpr int kAlreadyExistOverwrite = 30;
inline constexpr int kInvalidItemPrice = 31;
inline constexpr int kOldShopCart = 32;
inline constexpr int kNoPaypalAccount = 33;
inline constexpr int kNotAnInteger = 35;
inline constexpr int kBadStyleName = 41;
inline constexpr int kAutorunLauncherMissing = 42;
// The constants are not in numeric order, so look up a number here before reusing it.
inline constexpr int kOldMusicPlayer = 34;
inline constexpr int kMediaNotConverted = 55;
inline constexpr int kCannotSaveProject = 56;
inline constexpr int kWrongFileProject = 57;
inline constexpr int kRestoreBackup = 58;
inline constexpr int kCannotRestoreBackup = 59;
inline constexpr int kReplaceStyle = 60;
inline constexpr int kNoSecretService = 61;
inline constexpr int kInvalidColour = 62;
inline constexpr int kCannotCreateFolder = 63;
inline constexpr int kFtpDirectoryExists = 64;
inline constexpr int kFtpCannotCreateDirectory = 65;
inline constexpr int kPictureNotShown = 66;
inline constexpr int kSizeBelowOnePixel = 67;
inline constexpr int kPictureTooLarge = 68;
inline constexpr int kNotWholeNumber = 69;
inline constexpr int kLegacyTemplate = 70;
inline constexpr int kUnexpectedError = 71;
// Pictures that cannot be read, resized or written.
inline constexpr int kPictureDamaged = 72;
// Ids 72 to 87 follow the same numbering as the message table in text_tables.cpp.
inline constexpr int kPictureFormatUnknown = 73;
inline constexpr int kPictureOverLimit = 74;
inline constexpr int kNoPictureToSave = 75;
inline constexpr int kPictureCannotOpen = 76;
inline constexpr int kPictureCannotRead = 77;
inline constexpr int kPictureCannotSaveAs = 78;
inline constexpr int kPictureCannotSaveJpeg = 79;
inline constexpr int kPictureCannotSavePng = 80;
inline constexpr int kPicturesDifferInSize = 81;
inline constexpr int kRowsNotInPicture = 82;
inline constexpr int kPictureCannotResize = 83;
inline constexpr int kPictureEmpty = 84;
inline constexpr int kBmpKindUnsupported = 85;
inline constexpr int kAnimatedWebp = 86;
inline constexpr int kHeifCompression = 87;
// Files that cannot be read or written; the last value is the system's reason.
inline constexpr int kCannotReadFileBecause = 88;
inline constexpr int kCannotWriteFileBecause = 89;
inline constexpr int kNotARegularFile = 90;
inline constexpr int kCannotReadFile = 91;
inline constexpr int kCannotWriteFile = 92;
inline constexpr int kCannotWriteSettings = 93;
// Uploads.
inline constexpr int kTlsRequired = 94;
inline constexpr int kServerStoppedAnswering = 95;
inline constexpr int kCertificateNotTrusted = 96;
inline constexpr int kHostKeyChanged = 97;
inline constexpr int kHostKeyRefused = 98;
inline constexpr int kConnectionNotPrepared = 99;
inline constexpr int kNoKnownHostsFile = 100;
inline constexpr int kNotConnected = 101;
inline constexpr int kLineBreakInName = 102;
inline constexpr int kLineBreakInAccount = 103;
inline constexpr int kNoServerName = 104;
inline constexpr int kNotAServerName = 105;
inline constexpr int kNoFolderName = 106;
inline constexpr int kNotAFolderName = 107;
inline constexpr int kCannotMakeFolderBecause = 108;
inline constexpr int kFolderNotMade = 109;
inline constexpr int kNotAFileName = 110;
inline constexpr int kCannotCreateLog = 111;
inline constexpr int kCannotReadFolder = 112;
// Media conversion.
inline constexpr int kConverterNotStarted = 113;
inline constexpr int kNoVideo = 114;
inline constexpr int kNoSound = 115;
inline constexpr int kNoVideoBecause = 116;
inline constexpr int kNoSoundBecause = 117;
inline constexpr int kMediaNotFound = 118;
inline constexpr int kConversionCancelled = 119;
inline constexpr int kCannotConvert = 120;
inline constexpr int kCannotConvertBecause = 121;
inline constexpr int kConvertedNotWritten = 122;
inline constexpr int kPreviewServerNotStarted = 123;
inline constexpr int kNotWritten = 124;
inline constexpr int kMoreNotWritten = 125;
inline constexpr int kPublishIntoForeignFolder = 126;
inline constexpr int kPublishIntoWorkingFolder = 127;
inline constexpr int kUploadFolderForProgram = 128;
// Template packages.
inline constexpr int kTemplateNotInstalled = 129;
inline constexpr int kTemplatePackageTooLarge = 130;
inline constexpr int kTemplateVariantOfOtherId = 131;
// Id 133 is listed before 132, which belongs to the contact form below; only the value matters,
// not the order.
inline constexpr int kTemplateNotUpdated = 133;
// The contact form's page while the site is edited.
inline constexpr int kContactFormPreviewOnly = 132;
// Languages.
inline constexpr int kLanguageFileDamaged = 134;
// Trust in servers.
inline constexpr int kTlsRefusedByKnownServer = 136;
inline constexpr int kCertificateChanged = 137;
inline constexpr int kCertificateNotAccepted = 138;
inline constexpr int kCertificateForOtherName = 139;
inline constexpr int kHostKeyRevoked = 140;
// The uploader.
inline constexpr int kTransferStopped = 146;
}  // namespace msg

namespace cap {
// Ids into the caption table; each is read through Caption or EnglishCaption.
inline constexpr int kPreview = 10;
inline constexpr int kEdit = 11;
inline constexpr int kAutoRefreshEnabled = 12;
inline constexpr int kAutoRefreshDisabled = 13;
inline constexpr int kMainInfo = 14;
inline constexpr int kMenuHeader = 15;
inline constexpr int kDisabledItem = 16;
inline constexpr int kNewItem = 20;
inline constexpr int kYourTextHere = 21;
// Center and Right are read as kAlignLeft + 1 and + 2, so these three ids must stay consecutive.
inline constexpr int kAlignLeft = 22;  // then Center and Right
inline constexpr int kSelectStyle = 25;
inline constexpr int kRemoveFontStyles = 26;
inline constexpr int kFontLabel = 27;
inline constexpr int kDefaultFont = 28;
inline constexpr int kClose = 33;
inline constexpr int kFtpConnected = 44;
inline constexpr int kVideoFiles = 55;
inline constexpr int kSoundFiles = 56;
inline constexpr int kConvertingMedia = 57;
inline constexpr int kConnectingTo = 58;
inline constexpr int kSelectSampleProject = 59;
inline constexpr int kSelectYourProject = 60;
inline constexpr int kNotSet = 61;
inline constexpr int kPasswordInFile = 62;
inline constexpr int kPasswordForRun = 63;
inline constexpr int kAboutTitle = 64;
inline constexpr int kVersion = 65;
inline constexpr int kComponent = 66;
inline constexpr int kLicence = 67;
inline constexpr int kWebPlayer = 68;
inline constexpr int kWebPlayerVersion = 69;
inline constexpr int kFilesCount = 70;
inline constexpr int kNotAFolder = 71;
inline constexpr int kTemplateNamed = 73;
inline constexpr int kInstallingTemplate = 74;
// Trust in servers.
inline constexpr int kConnectionEncrypted = 81;
inline constexpr int kConnectionNotEncrypted = 82;
inline constexpr int kCertificateUntrustedIssuer = 83;
inline constexpr int kCertificateOtherName = 84;
// Listed last but numbered 72, between kNotAFolder and kTemplateNamed.
inline constexpr int kNewSite = 72;
}  // namespace cap

namespace filt {
// Ids into the filter table; each is read through Filter or EnglishFilter.
inline constexpr int kText = 8;
inline constexpr int kMusic = 9;
inline constexpr int kProjects = 10;
inline constexpr int kVideo = 12;
inline constexpr int kGalleryImages = 13;
inline constexpr int kSongs = 14;
inline constexpr int kShopImage = 16;
inline constexpr int kShopImages = 17;
}  // namespace filt

// Pictures a language can bring (its "Paths" items).
namespace pic {
// These ids number pictures, not texts; no table in this class holds them.
inline constexpr int kAbout = 1;
inline constexpr int kBanner = 2;
}  // namespace pic

}  // namespace trelvo
