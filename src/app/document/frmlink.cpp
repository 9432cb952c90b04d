/*
 * Builds the "Insert a link" dialog and turns its fields into a link. The constructor lays out
 * three parts: the address and description, the "Show Link in" radio group with its target name
 * and size fields, and the PayPal box, whose button writes a generated payment address into the
 * address field. On "&Add", ShowIn and Fields read the current choice and texts and the core
 * builds Result from them and the mode. In text mode the anchor then replaces Target's selection
 * before the dialog is accepted. An event filter checks "Target Window" when the target name field
 * gains focus, and the currency field is kept upper case while it is typed.
 */
#include "app/document/frmlink.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/common/qtstrings.h"
#include "app/document/textbinding.h"

namespace {

// Each helper sets the object name from a Latin-1 literal, so every control can be found by that
// name.
QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& text = {}) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

QRadioButton* NewRadio(QWidget* parent, const char* name, const QString& caption) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(QString::fromLatin1(name));
  return radio;
}

// A buddy lets the label's mnemonic move the focus to that control.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, QWidget* buddy = nullptr) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  if (buddy) label->setBuddy(buddy);
  return label;
}

}  // namespace

TFM_Link::TFM_Link(trelvo::LinkDialogMode mode, QWidget* parent) : QDialog(parent), Mode(mode) {
  setObjectName(QStringLiteral("FM_Link"));
  setWindowTitle(tr("Insert a link"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // A default-constructed set of fields supplies the initial texts of the line edits, so the
  // dialog opens on the core's defaults.
  const trelvo::LinkDialogFields initial;

  auto* layout = new QVBoxLayout(this);
  auto* fields = new QGridLayout();
  ed_url = NewEdit(this, "ed_url", QStr(initial.address));
  lblUrl = NewLabel(this, "lblUrl", tr("Link Address:"), ed_url);
  ed_desc = NewEdit(this, "ed_desc", QStr(initial.description));
  ed_desc->setFont(QFont(QStringLiteral("Arial")));
  lblDesc = NewLabel(this, "lblDesc", tr("Link Description:"), ed_desc);
  fields->addWidget(lblUrl, 0, 0);
  fields->addWidget(ed_url, 0, 1);
  fields->addWidget(lblDesc, 1, 0);
  fields->addWidget(ed_desc, 1, 1);
  layout->addLayout(fields);

  gbShowLinkIn = new QGroupBox(tr("Show Link in"), this);
  gbShowLinkIn->setObjectName(QStringLiteral("gbShowLinkIn"));
  auto* show = new QGridLayout(gbShowLinkIn);
  rbSameWindow = NewRadio(gbShowLinkIn, "rbSameWindow", tr("Same Window"));
  // Same Window starts checked, which matches ShowIn's final fallback.
  rbSameWindow->setChecked(true);
  rbPopupWindow = NewRadio(gbShowLinkIn, "rbPopupWindow", tr("Popup Window"));
  rbTargetWindow = NewRadio(gbShowLinkIn, "rbTargetWindow", tr("Target Window"));
  editTarget = NewEdit(gbShowLinkIn, "editTarget", QStr(initial.targetName));
  rbJavascriptPopup = NewRadio(gbShowLinkIn, "rbJavascriptPopup", tr("Javascript Pop-up with custom size"));
  edWidth = NewEdit(gbShowLinkIn, "edWidth", QStr(initial.width));
  edHeight = NewEdit(gbShowLinkIn, "edHeight", QStr(initial.height));
  show->addWidget(rbSameWindow, 0, 0, 1, 3);
  show->addWidget(rbPopupWindow, 1, 0, 1, 3);
  show->addWidget(rbTargetWindow, 2, 0);
  show->addWidget(editTarget, 2, 1, 1, 2);
  show->addWidget(rbJavascriptPopup, 3, 0);
  show->addWidget(edWidth, 3, 1);
  show->addWidget(edHeight, 3, 2);
  layout->addWidget(gbShowLinkIn);
  // eventFilter below watches this field and checks Target Window when it gains focus.
  editTarget->installEventFilter(this);

  gbPaypal = new QGroupBox(tr("Generate Paypal payment link"), this);
  gbPaypal->setObjectName(QStringLiteral("gbPaypal"));
  auto* paypal = new QGridLayout(gbPaypal);
  edPaypalAccount = NewEdit(gbPaypal, "edPaypalAccount");
  edPaypalItemName = NewEdit(gbPaypal, "edPaypalItemName");
  edPaypalPrice = NewEdit(gbPaypal, "edPaypalPrice");
  edPaypalCurrency = NewEdit(gbPaypal, "edPaypalCurrency");
  lblPaypalCurrencyHint = NewLabel(gbPaypal, "lblPaypalCurrencyHint", tr("(e.g. USD, EUR, CAD)"));
  paypal->addWidget(NewLabel(gbPaypal, "lblPaypalAccount", tr("Paypal Account"), edPaypalAccount), 0, 0);
  paypal->addWidget(edPaypalAccount, 0, 1, 1, 2);
  paypal->addWidget(NewLabel(gbPaypal, "lblPaypalItemName", tr("Item Name"), edPaypalItemName), 1, 0);
  paypal->addWidget(edPaypalItemName, 1, 1, 1, 2);
  paypal->addWidget(NewLabel(gbPaypal, "lblPaypalPrice", tr("Price"), edPaypalPrice), 2, 0);
  paypal->addWidget(edPaypalPrice, 2, 1, 1, 2);
  paypal->addWidget(NewLabel(gbPaypal, "lblPaypalCurrency", tr("Currency"), edPaypalCurrency), 3, 0);
  paypal->addWidget(edPaypalCurrency, 3, 1);
  paypal->addWidget(lblPaypalCurrencyHint, 3, 2);
  butGeneratePaypal = new QPushButton(tr("Generate Payment Link"), gbPaypal);
  butGeneratePaypal->setObjectName(QStringLiteral("butGeneratePaypal"));
  // Because it is not auto-default, Enter in a PayPal field presses the default button "&Add"
  // rather than generating a link.
  butGeneratePaypal->setAutoDefault(false);
  paypal->addWidget(butGeneratePaypal, 4, 1, 1, 2);
  layout->addWidget(gbPaypal);
  connect(butGeneratePaypal, &QPushButton::clicked, this, &TFM_Link::butGeneratePaypalClick);
  connect(edPaypalCurrency, &QLineEdit::textEdited, this, &TFM_Link::edPaypalCurrencyEdited);

  auto* buttons = new QHBoxLayout();
  butAdd = new QPushButton(tr("&Add"), this);
  butAdd->setObjectName(QStringLiteral("butAdd"));
  butAdd->setDefault(true);
  butCancel = new QPushButton(tr("&Cancel"), this);
  butCancel->setObjectName(QStringLiteral("butCancel"));
  buttons->addStretch(1);
  buttons->addWidget(butAdd);
  buttons->addWidget(butCancel);
  layout->addLayout(buttons);
  connect(butAdd, &QPushButton::clicked, this, &TFM_Link::butAddClick);
  connect(butCancel, &QPushButton::clicked, this, &QDialog::reject);

  // A link item has no description.
  const bool textMode = Mode == trelvo::LinkDialogMode::Text;
  // In link-item mode the description row is hidden, but Fields still reads ed_desc, which then
  // keeps its initial text.
  lblDesc->setVisible(textMode);
  ed_desc->setVisible(textMode);
}

trelvo::LinkShowIn TFM_Link::ShowIn() const {
  // Radios in one group box are exclusive, so at most one of these tests matches; the final return
  // covers Same Window.
  if (rbJavascriptPopup->isChecked()) return trelvo::LinkShowIn::JavascriptPopup;
  if (rbPopupWindow->isChecked()) return trelvo::LinkShowIn::PopupWindow;
  if (rbTargetWindow->isChecked()) return trelvo::LinkShowIn::TargetWindow;
  return trelvo::LinkShowIn::SameWindow;
}

trelvo::LinkDialogFields TFM_Link::Fields() const {
  trelvo::LinkDialogFields fields;
  // Every field is copied as typed, with no trimming.
  fields.address = StdStr(ed_url->text());
  fields.description = StdStr(ed_desc->text());
  fields.targetName = StdStr(editTarget->text());
  fields.width = StdStr(edWidth->text());
  fields.height = StdStr(edHeight->text());
  return fields;
}

void TFM_Link::butGeneratePaypalClick() {
  // Any address typed earlier is overwritten; the four PayPal texts go to the core as typed.
  ed_url->setText(QStr(trelvo::BuildPayPalLink(StdStr(edPaypalAccount->text()), StdStr(edPaypalItemName->text()),
                                               StdStr(edPaypalPrice->text()), StdStr(edPaypalCurrency->text()))));
}

void TFM_Link::butAddClick() {
  Result = trelvo::BuildLinkResult(Mode, ShowIn(), Fields());
  // In link-item mode, or with no Target, the caller reads Result after OK.
  if (Mode == trelvo::LinkDialogMode::Text && Target) {
    // The anchor is copied into a local that the lambda captures by reference. This works because
    // ApplyTextOperation runs the lambda while that local is alive.
    const std::string anchor = Result.anchor;
    ApplyTextOperation(Target, [&anchor](const trelvo::TextSelection& value) {
      return trelvo::ReplaceSelection(value, anchor);
    });
  }
  // Accepting only after Result is set means a caller seeing Accepted from this button finds
  // Result filled.
  accept();
}

void TFM_Link::editTargetEnter() { rbTargetWindow->setChecked(true); }

void TFM_Link::edPaypalCurrencyEdited(const QString& text) {
  const QString upper = text.toUpper();
  // If the text is already upper case there is nothing to do, and the cursor stays where the user
  // left it.
  if (upper == text) return;
  // setText moves the cursor to the end, so the position is saved and restored. Otherwise typing
  // "u" in the middle of "USD" would jump the cursor to the end.
  const int position = edPaypalCurrency->cursorPosition();
  edPaypalCurrency->setText(upper);
  edPaypalCurrency->setCursorPosition(position);
}

void TFM_Link::showEvent(QShowEvent* event) {
  // The base handler runs first so the window has its frame geometry before it is moved.
  QDialog::showEvent(event);
  // Centred on the desktop.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Frame geometry includes the title bar, so the whole window is centred and not only its
    // contents.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

bool TFM_Link::eventFilter(QObject* watched, QEvent* event) {
  // Only focus-in on editTarget is acted on. The event is still passed on, so the field receives
  // the focus as usual.
  if (watched == editTarget && event->type() == QEvent::FocusIn) editTargetEnter();
  return QDialog::eventFilter(watched, event);
}
