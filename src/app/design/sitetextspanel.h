// The four site text fields of the page "Main Information" (site title,
// descriptions and footer). Each keystroke goes into the document at once;
// the main window lends the fields its tag tool bar while one has the focus
// and refreshes the preview when a changed field is left.
#pragma once

#include <QWidget>

#include "core/design/site_texts.h"

class QEvent;
class QLabel;
class QLineEdit;

namespace trelvo {
class TProject;
}

class TSiteTextsPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TSiteTextsPanel(QWidget* parent);

  // The project object the fields write to from now on.
  void AttachProject(trelvo::TProject* project) { project_ = project; }
  // Fills the fields from the document without counting as an edit.
  void ShowTexts();
  // Empties the fields quietly.
  void ClearTexts();
  // The field bound to a site text.
  QLineEdit* Field(trelvo::SiteText text) const;

  QLabel* lblCompany = nullptr;
  QLineEdit* editCompany = nullptr;  // "Site Title"
  QLabel* lblDescr1 = nullptr;
  QLineEdit* editDescr1 = nullptr;
  QLabel* lblDescr2 = nullptr;
  QLineEdit* editDescr2 = nullptr;
  QLabel* lblFooter = nullptr;
  QLineEdit* editFooter = nullptr;

 signals:
  // A field got the focus: it becomes the tag tool bar's target.
  void FieldEntered(QLineEdit* field);
  // The user changed a field; the document holds the new text already.
  void FieldEdited();
  // The field lost the focus.
  void FieldLeft();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FieldChanged(trelvo::SiteText text);

  trelvo::TProject* project_ = nullptr;
  bool showing_ = false;
};
