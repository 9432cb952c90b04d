/*
 * Builds a modal, fixed-size dialog: a white header with an information icon and a red bold title,
 * two bold wrapped text lines, and a bottom row with an unchecked "do not show" box and a default
 * Close button. The caller runs it with exec() and then reads DoNotShowAgain(), whichever way the
 * dialog was closed.
 */
#include "app/preview/frmsecurereminder.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/common/icons.h"

namespace {

// Width of both body labels; with word wrap on and a fixed-size layout, it decides where lines
// break and so how wide the dialog is.
constexpr int kTextWidth = 420;
constexpr int kIconSize = 32;

// Every label made here is bold and word-wrapped; its object name is set from the Latin-1 name
// given.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

TfrmSecureReminder::TfrmSecureReminder(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSecureReminder"));
  setWindowTitle(tr("Preview in Browser"));
  // A fixed dialog border: no resizing, no context help button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  // SetFixedSize fixes the dialog at its layout's size hint, so it cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // No top or side margin, so the white header reaches the dialog's edges.
  layout->setContentsMargins(0, 0, 0, 12);

  panelHeader = new QWidget(this);
  panelHeader->setObjectName(QStringLiteral("panelHeader"));
  // Without autofill the palette's white Window colour would not be painted behind the header.
  panelHeader->setAutoFillBackground(true);
  QPalette headerPalette = panelHeader->palette();
  headerPalette.setColor(QPalette::Window, Qt::white);
  panelHeader->setPalette(headerPalette);
  auto* headerLayout = new QHBoxLayout(panelHeader);
  headerLayout->setContentsMargins(12, 12, 12, 12);
  imageIcon = new QLabel(panelHeader);
  imageIcon->setObjectName(QStringLiteral("imageIcon"));
  imageIcon->setPixmap(
      ThemeIcon("dialog-information", QStyle::SP_MessageBoxInformation).pixmap(kIconSize, kIconSize));
  headerLayout->addWidget(imageIcon, 0, Qt::AlignVCenter);
  lblTitle = NewLabel(panelHeader, "lblTitle", tr("Reminder: About previewing website in browser locally"));
  lblTitle->setAlignment(Qt::AlignCenter);
  QPalette titlePalette = lblTitle->palette();
  titlePalette.setColor(QPalette::WindowText, Qt::red);
  lblTitle->setPalette(titlePalette);
  headerLayout->addWidget(lblTitle, 1);
  layout->addWidget(panelHeader);

  auto* body = new QVBoxLayout();
  body->setContentsMargins(16, 8, 16, 0);
  body->setSpacing(10);
  lblText1 = NewLabel(this, "lblText1",
                      tr("When preview website in browser locally, all hyperlinks to remote websites are blocked by "
                         "the browser or Adobe plug-in and you will see a security warning. "));
  lblText1->setFixedWidth(kTextWidth);
  body->addWidget(lblText1);
  lblText2 = NewLabel(this, "lblText2",
                      tr("This is perfectly normal and all hyperlink will work correctly when viewing online."));
  lblText2->setFixedWidth(kTextWidth);
  body->addWidget(lblText2);

  auto* bottom = new QHBoxLayout();
  chbDoNotShow = new QCheckBox(tr("Do not show this reminder next time"), this);
  chbDoNotShow->setObjectName(QStringLiteral("chbDoNotShow"));
  // Starts unchecked at every showing, so DoNotShowAgain() is false unless the user ticks it.
  chbDoNotShow->setChecked(false);
  bottom->addWidget(chbDoNotShow);
  bottom->addStretch(1);
  butClose = new QPushButton(tr("Close"), this);
  butClose->setObjectName(QStringLiteral("butClose"));
  // As the default button, Close answers the Enter key.
  butClose->setDefault(true);
  connect(butClose, &QPushButton::clicked, this, &QDialog::accept);
  bottom->addWidget(butClose);
  body->addLayout(bottom);
  layout->addLayout(body);
}

// Read after exec() returns; the check box still exists because the dialog object does.
bool TfrmSecureReminder::DoNotShowAgain() const { return chbDoNotShow->isChecked(); }
