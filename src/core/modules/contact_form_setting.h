// The contact form's settings record. Kept apart from the operations on it
// so that the site document object can hold one without depending on the
// modules.
#pragma once

#include <string>

namespace trelvo {

// What the site owner set up for the contact form. Company name and baseline
// come from the site texts each time and are never stored with the rest.
struct TContactFormSetting {
  bool IsSetup = false;  // the contact form is switched on
  std::string MailTo;         // the address that receives the submissions
  std::string MailSubject;    // the subject of those mails
  std::string CompanyName;    // the site's company name
  std::string Baseline;       // the site's first description line
  std::string FormTitle;
  std::string FormDescription;  // several lines
  // The labels of the fields and the send button, and the note on required fields.
  std::string CaptionName, CaptionCompany, CaptionEmail, CaptionPhone, CaptionCountry, CaptionCity,
      CaptionSubject, CaptionMessage, CaptionSend, CaptionRequired;
  // What the form says when a required field is empty.
  std::string WarningName, WarningEmail, WarningSubject, WarningMessage;
  // Heading and text after a successful and after a failed send.
  std::string ResultSuccess, ResultMsgSuccess, ResultFail, ResultMsgFail;

  bool operator==(const TContactFormSetting&) const = default;
};

}  // namespace trelvo
