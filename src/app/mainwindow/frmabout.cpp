/*
 * Builds the About dialog from the main window's text tables, its language picture and its staged
 * web player. The top row holds the emblem, the product name and the version. Below it is a
 * read-only two-column table of components and licences, and a Close button that accepts. Rows
 * come in a fixed order: Qt with its run-time version, each entry of kLibraries, then the web
 * player. PlayerVersion reads the player's version from its package.json.
 */
#include "app/common/controls.h"
#include "app/mainwindow/frmabout.h"

#include <QFile>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtGlobal>

#include "app/common/productart.h"
#include "app/common/qtstrings.h"
#include "app/mainwindow/frmmain.h"
#include "app/preview/preview.h"
#include "core/settings/text_tables.h"

namespace {

// One table row; both fields point at string literals, so the array owns nothing.
struct Component {
  const char* name;
  const char* licence;
};

// What the program is linked with, besides Qt and the web player (whose rows
// carry their versions). A library joins the list with the feature that
// links it.
constexpr Component kLibraries[] = {
    {"pugixml", "MIT"},
    {"libzip", "BSD-3-Clause"},
    {"cpp-httplib", "MIT"},
    {"libsecret", "LGPL-2.1+"},
};

}  // namespace

TfrmAbout::TfrmAbout(TfrmMain& main) : QDialog(&main) {
  setObjectName(QStringLiteral("frmAbout"));
  const trelvo::TextTables& texts = main.Texts;
  const QString product = QString::fromLatin1(TfrmMain::kProductTitle);
  setWindowTitle(QStr(trelvo::FormatText(texts.Caption(trelvo::cap::kAboutTitle), {TfrmMain::kProductTitle})));
  resize(460, 500);
  auto* layout = new QVBoxLayout(this);

  auto* header = new QHBoxLayout;
  imgAbout = NewLabel(this, "imgAbout", {});
  // Uses the language's picture when there is one, else the emblem drawn at size 72.
  imgAbout->setPixmap(PictureOr(main.Localization.PicturePath(trelvo::pic::kAbout, {}), DrawProductEmblem(72)));
  header->addWidget(imgAbout, 0, Qt::AlignTop);
  auto* names = new QVBoxLayout;
  lblProductName = NewLabel(this, "lblProductName", product);
  QFont title = lblProductName->font();
  // Scales the default size by 1.5, keeping fractions: a 9 pt label font becomes 13.5 pt.
  title.setPointSizeF(title.pointSizeF() * 1.5);
  title.setBold(true);
  lblProductName->setFont(title);
  names->addWidget(lblProductName);
  lblVersion =
      NewLabel(this, "lblVersion", QStr(trelvo::FormatText(texts.Caption(trelvo::cap::kVersion), {TRELVO_VERSION})));
  lblVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
  names->addWidget(lblVersion);
  names->addStretch(1);
  header->addLayout(names, 1);
  layout->addLayout(header);
  layout->addSpacing(12);

  lblComponents = NewLabel(this, "lblComponents", tr("Built with:"));
  layout->addWidget(lblComponents);
  tblComponents = new QTableWidget(0, 2, this);
  tblComponents->setObjectName(QStringLiteral("tblComponents"));
  tblComponents->setHorizontalHeaderLabels(
      {QStr(texts.Caption(trelvo::cap::kComponent)), QStr(texts.Caption(trelvo::cap::kLicence))});
  tblComponents->verticalHeader()->hide();
  tblComponents->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tblComponents->setSelectionBehavior(QAbstractItemView::SelectRows);
  tblComponents->horizontalHeader()->setStretchLastSection(true);
  // Each call appends one row at the current end, so rows appear in call order.
  auto addRow = [this](const QString& name, const QString& licence) {
    const int row = tblComponents->rowCount();
    tblComponents->insertRow(row);
    tblComponents->setItem(row, 0, new QTableWidgetItem(name));
    tblComponents->setItem(row, 1, new QTableWidgetItem(licence));
  };
  // qVersion reports the Qt library loaded at run time, which can differ from the one the program
  // was built against.
  addRow(QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion())), QStringLiteral("LGPLv3"));
  for (const Component& library : kLibraries)
    addRow(QString::fromLatin1(library.name), QString::fromLatin1(library.licence));
  // An empty version, from a missing file or no "version" key, falls back to the plain caption
  // without a number.
  const QString playerVersion = PlayerVersion(main.Preview->PlayerDir());
  addRow(playerVersion.isEmpty()
             ? QStr(texts.Caption(trelvo::cap::kWebPlayer))
             : QStr(trelvo::FormatText(texts.Caption(trelvo::cap::kWebPlayerVersion), {StdStr(playerVersion)})),
         QStringLiteral("MIT OR Apache-2.0"));
  // The name column is sized to its text, and the licence column stretches to the right edge.
  tblComponents->resizeColumnToContents(0);
  layout->addWidget(tblComponents, 1);

  butClose = new QPushButton(tr("&Close"), this);
  butClose->setObjectName(QStringLiteral("butClose"));
  butClose->setDefault(true);
  connect(butClose, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(butClose);
  layout->addLayout(buttons);
  // Close is both the default button and the focused control, so Enter closes the window at once.
  butClose->setFocus();
}

// Every failure yields an empty string: an unopenable file returns early, invalid JSON gives an
// empty object, and a missing or non-string "version" converts to empty.
QString TfrmAbout::PlayerVersion(const std::filesystem::path& playerDir) {
  QFile file(QPathStr(playerDir / "package.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("version")).toString();
}
