/*
 * Binds the four site text line edits to the document's site texts. A field change writes its text
 * through WriteSiteText, marks the project modified and emits FieldEdited. ShowTexts and
 * ClearTexts set showing_ while filling the fields, so their changes are not written back. An
 * event filter on each field turns focus moves into FieldEntered and FieldLeft. Field maps each
 * SiteText to its edit, and both the loops and the handler look fields up through it.
 */
#include "app/design/sitetextspanel.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/common/controls.h"
#include "app/common/qtstrings.h"
#include "core/document/project.h"

TSiteTextsPanel::TSiteTextsPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("panelSiteTextFields"));
  auto* layout = new QFormLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Creates one labelled row. The label's buddy is its field, and this panel filters the field's
  // events. Each field's change handler is bound to its SiteText value.
  const auto add = [this, layout](QLabel*& label, const char* labelName, const QString& caption, QLineEdit*& field,
                                  const char* fieldName, trelvo::SiteText text) {
    label = NewLabel(this, labelName, caption);
    field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(fieldName));
    label->setBuddy(field);
    layout->addRow(label, field);
    field->installEventFilter(this);
    // textChanged, not textEdited: the tag buttons change the field as well.
    connect(field, &QLineEdit::textChanged, this, [this, text] { FieldChanged(text); });
  };
  add(lblCompany, "lblCompany", tr("Site Title"), editCompany, "editCompany", trelvo::SiteText::Title);
  add(lblDescr1, "lblDescr1", tr("Description 1"), editDescr1, "editDescr1", trelvo::SiteText::Description1);
  add(lblDescr2, "lblDescr2", tr("Description 2"), editDescr2, "editDescr2", trelvo::SiteText::Description2);
  add(lblFooter, "lblFooter", tr("Footer"), editFooter, "editFooter", trelvo::SiteText::Footer);
}

QLineEdit* TSiteTextsPanel::Field(trelvo::SiteText text) const {
  switch (text) {
    case trelvo::SiteText::Title: return editCompany;
    case trelvo::SiteText::Description1: return editDescr1;
    case trelvo::SiteText::Description2: return editDescr2;
    case trelvo::SiteText::Footer: return editFooter;
  }
  return nullptr;
}

void TSiteTextsPanel::ShowTexts() {
  showing_ = true;
  for (trelvo::SiteText text : trelvo::kSiteTexts)
    Field(text)->setText(project_ ? QStr(trelvo::ReadSiteText(*project_, text)) : QString());
  showing_ = false;
}

void TSiteTextsPanel::ClearTexts() {
  showing_ = true;
  for (trelvo::SiteText text : trelvo::kSiteTexts) Field(text)->clear();
  showing_ = false;
}

void TSiteTextsPanel::FieldChanged(trelvo::SiteText text) {
  // Changes are also ignored while the project object has no document loaded, so nothing is
  // written or marked.
  if (showing_ || !project_ || !project_->Loaded) return;
  trelvo::WriteSiteText(*project_, text, StdStr(Field(text)->text()));
  project_->MarkModified();
  emit FieldEdited();
}

bool TSiteTextsPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    // Both event types carry a QFocusEvent, so the cast holds for them.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // The window or a pop-up taking the focus for a while is no move to
    // another control.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (event->type() == QEvent::FocusIn)
        emit FieldEntered(qobject_cast<QLineEdit*>(watched));
      else
        emit FieldLeft();
    }
  }
  // The event is always passed on and never consumed here.
  return QWidget::eventFilter(watched, event);
}
