/*
 * Builds and runs the shopping-cart editor window: a list of articles on the left, the selected
 * article's fields in the middle, and tabbed cart settings with a menu link on the right. Articles
 * live in articles_ and cart-wide values in settings_; each list row is added with its article's
 * index in articles_, and the list's row order, read through Rows(), decides the order WriteItems
 * writes. Edits flow from the widgets straight into the selected article or settings_ through
 * change signals, while ShowItem and ShowSettings refill the widgets with those signals blocked so
 * that filling writes nothing back. The price is the exception: it is checked and stored only when
 * its field loses focus, before an item image is loaded, and on close or reject. Picture files
 * come in through ImportFile, are found through MediaFile, and are removed only when
 * DeleteImageUnlessShared finds no other user.
 */
#include "app/modules/frmproshopcart.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/common/controls.h"
#include "app/common/filedialogs.h"
#include "app/common/messagebox.h"
#include "app/common/qtstrings.h"
#include "app/document/frmfontsize.h"
#include "app/document/textbinding.h"
#include "app/modules/shoptexttoolbar.h"
#include "core/common/helpers.h"
#include "core/settings/text_tables.h"

namespace fs = std::filesystem;
using trelvo::TProShopCartItem;
using trelvo::TProShopCartSettings;

namespace {

// The two fixed link targets an article can store; any other text is kept as a custom target and
// shown under "Others".
constexpr const char* kTargetSelf = "_self";
constexpr const char* kTargetBlank = "_blank";
// Both preview labels get a fixed size, and ShowPicture scales each picture to the label's size,
// so these values are also the largest a preview can appear.
constexpr QSize kItemPreviewSize(200, 150);
constexpr QSize kBgPreviewSize(200, 150);
constexpr QSize kSwatchSize(40, 14);

QLineEdit* NewField(QWidget* parent, const char* name) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(name));
  return field;
}

// Tab moves on to the next field instead of typing a tab character, and the height is capped so
// that the short multi-line fields fit in the grids.
QPlainTextEdit* NewMemo(QWidget* parent, const char* name) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(QString::fromLatin1(name));
  memo->setTabChangesFocus(true);
  memo->setMaximumHeight(70);
  return memo;
}

QRadioButton* NewRadio(QWidget* parent, const char* name, const QString& caption) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(QString::fromLatin1(name));
  return radio;
}

QToolButton* NewToolButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(caption);
  return button;
}

// Opacity and gradient values are percentages, so the spin box only accepts 0 to 100.
QSpinBox* NewPercent(QWidget* parent, const char* name) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(0, 100);
  return spin;
}

// The size is fixed before any picture is shown, because ShowPicture scales to the label's current
// size.
QLabel* NewPreview(QWidget* parent, const char* name, QSize size) {
  QLabel* preview = NewLabel(parent, name, QString());
  preview->setFixedSize(size);
  preview->setAlignment(Qt::AlignCenter);
  preview->setFrameShape(QFrame::StyledPanel);
  return preview;
}

// Shows the picture file scaled to fit the label, proportions kept; false
// (and an empty label) when there is no such picture.
bool ShowPicture(QLabel* label, const fs::path& file) {
  QPixmap picture;
  std::error_code ec;
  // The error_code overload keeps a missing or unreadable path from throwing; in that case the
  // pixmap stays null and the label is cleared below.
  if (!file.empty() && fs::is_regular_file(file, ec)) picture.load(QPathStr(file));
  if (picture.isNull()) {
    label->clear();
    return false;
  }
  label->setPixmap(picture.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return true;
}

// A row of widgets with a caption in front.
void AddFieldRow(QGridLayout* grid, int row, QWidget* parent, const char* labelName, const QString& caption,
            QWidget* field) {
  QLabel* label = NewLabel(parent, labelName, caption);
  // The buddy ties the caption to its field, so the label's shortcut moves the focus to the field.
  label->setBuddy(field);
  grid->addWidget(label, row, 0);
  grid->addWidget(field, row, 1);
}

}  // namespace

// The base class gets the module kind and the object names of its list and menu tree; OpenLink
// defaults to opening the link in the system shell, and bbTestLinkClick calls it only when it is
// set.
TfrmProShopCart::TfrmProShopCart(const Site& site, QWidget* parent)
    : TfrmProModule(trelvo::ModuleKind::ShopCart, site, "listboxProShopCart", "TreeMenuProShopCart", parent),
      OpenLink([](const std::string& link) { trelvo::OpenInShell(link); }),
      workDir_(site.workDir),
      appDir_(site.appDir) {
  setObjectName(QStringLiteral("frmProShopCart"));
  setWindowTitle(tr("Trelvo Shopping Cart Setting"));
  // The base class's list and menu tree are reached through these names too in the rest of this
  // window.
  listboxProShopCart = List;
  TreeMenuProShopCart = TreeMenu;

  auto* outer = new QVBoxLayout(this);
  // The tool bar keeps its room while hidden, so that the fields below do
  // not move when it comes and goes.
  auto* toolRoom = new QWidget(this);
  auto* toolLayout = new QHBoxLayout(toolRoom);
  toolLayout->setContentsMargins(0, 0, 0, 0);
  panelTextStyle = new TShopTextToolBar(toolRoom);
  toolLayout->addWidget(panelTextStyle);
  toolRoom->setFixedHeight(panelTextStyle->sizeHint().height());
  // The bar starts hidden and is shown only by TextFieldEntered, when one of the seven cart text
  // fields gets the focus.
  panelTextStyle->hide();
  outer->addWidget(toolRoom);
  auto* layout = new QHBoxLayout();
  outer->addLayout(layout, 1);

  // Left: the articles.
  auto* left = new QVBoxLayout();
  left->addWidget(NewListHeader(tr("List of items")));
  left->addWidget(listboxProShopCart, 1);
  bbAddImage = NewButton(this, "bbAddImage", tr("Add Item"));
  bbImportItem = NewButton(this, "bbImportItem", tr("Add Multiple Items"));
  bbDelete = NewButton(this, "bbDelete", tr("Delete Item"));
  left->addWidget(bbAddImage);
  left->addWidget(bbImportItem);
  left->addWidget(bbDelete);
  layout->addLayout(left, 2);

  // Middle: the selected article.
  layout->addWidget(NewArticlePanel(), 4);

  // Right: the cart's settings, the menu item and Close.
  auto* right = new QVBoxLayout();
  pageShopCartSetting = new QTabWidget(this);
  pageShopCartSetting->setObjectName(QStringLiteral("pageShopCartSetting"));
  pageShopCartSetting->setUsesScrollButtons(false);
  pageShopCartSetting->addTab(NewGeneralPage(), tr("General Settings"));
  pageShopCartSetting->addTab(NewBackgroundPage(), tr("Background Settings"));
  pageShopCartSetting->addTab(NewPaypalPage(), tr("PayPal Settings"));
  pageShopCartSetting->addTab(NewMiscPage(), tr("Miscellaneous:"));
  right->addWidget(pageShopCartSetting);
  right->addWidget(NewMenuLinkPanel(tr("Link shopping cart to menu:")), 1);
  right->addLayout(NewButtonRow({bbApply}));
  layout->addLayout(right, 5);

  connect(bbAddImage, &QPushButton::clicked, this, &TfrmProShopCart::bbAddImageClick);
  connect(bbImportItem, &QPushButton::clicked, this, &TfrmProShopCart::bbImportItemClick);
  connect(bbDelete, &QPushButton::clicked, this, &TfrmProShopCart::bbDeleteClick);

  // The seven text fields carry the text tool bar.
  for (QWidget* field : std::initializer_list<QWidget*>{mmoShopCartTitle, mmoShopCartFooter, mmoItemDescription,
                                                        edItemHint, edPurchaseButtonText, edNoItemImageText,
                                                        edNoCartItemText})
    field->installEventFilter(this);
  // These two get the same filter for other reasons: the price is checked when its field loses
  // focus, and entering the custom target field selects "Others".
  edItemPrice->installEventFilter(this);
  edOthers->installEventFilter(this);

  // With no row, ShowItem disables the article panel and its buttons and clears the fields, so the
  // window opens with nothing editable until a row is chosen.
  ShowItem(-1);
  resize(1280, 660);
}

QWidget* TfrmProShopCart::NewArticlePanel() {
  gbItem = new QGroupBox(tr("Item Settings"), this);
  gbItem->setObjectName(QStringLiteral("gbItem"));
  auto* grid = new QGridLayout(gbItem);
  edItemID = NewField(gbItem, "edItemID");
  AddFieldRow(grid, 0, gbItem, "lbItemID", tr("Item Name:"), edItemID);
  mmoItemDescription = NewMemo(gbItem, "mmoItemDescription");
  AddFieldRow(grid, 1, gbItem, "lbItemDescription", tr("Item Description:"), mmoItemDescription);
  edItemPrice = NewField(gbItem, "edItemPrice");
  edItemPrice->setToolTip(tr("( 2 decimal places only e.g 999.00 )"));
  AddFieldRow(grid, 2, gbItem, "lbItemPrice", tr("Item Price:"), edItemPrice);
  edPurchaseLink = NewField(gbItem, "edPurchaseLink");
  AddFieldRow(grid, 3, gbItem, "lbPurchaseLink", tr("Purchase Link:"), edPurchaseLink);

  auto* targets = new QHBoxLayout();
  rbSameWindow = NewRadio(gbItem, "rbSameWindow", tr("Same Window"));
  rbPopupWindow = NewRadio(gbItem, "rbPopupWindow", tr("Popup Window"));
  rbOthers = NewRadio(gbItem, "rbOthers", tr("Others"));
  edOthers = NewField(gbItem, "edOthers");
  edOthers->setMinimumWidth(100);
  targets->addWidget(rbSameWindow);
  targets->addWidget(rbPopupWindow);
  targets->addWidget(rbOthers);
  targets->addWidget(edOthers, 1);
  grid->addLayout(targets, 4, 1);

  edItemHint = NewField(gbItem, "edItemHint");
  AddFieldRow(grid, 5, gbItem, "lbItemHint", tr("Tooltip:"), edItemHint);

  auto* image = new QHBoxLayout();
  sbLoadItemImage = NewToolButton(gbItem, "sbLoadItemImage", tr("Load..."));
  sbDeleteItemImage = NewToolButton(gbItem, "sbDeleteItemImage", tr("Delete"));
  imgPreview = NewPreview(gbItem, "imgPreview", kItemPreviewSize);
  auto* imageButtons = new QVBoxLayout();
  imageButtons->addWidget(sbLoadItemImage);
  imageButtons->addWidget(sbDeleteItemImage);
  imageButtons->addStretch(1);
  image->addWidget(imgPreview);
  image->addLayout(imageButtons);
  image->addStretch(1);
  QLabel* imageLabel = NewLabel(gbItem, "lbItemImage", tr("Item Image:"));
  grid->addWidget(imageLabel, 6, 0, Qt::AlignTop);
  grid->addLayout(image, 6, 1);

  bbGeneratePaypalLink = NewButton(this, "bbGeneratePaypalLink", tr("PayPal Link"));
  bbTestLink = NewButton(this, "bbTestLink", tr("Test Link"));
  bbUpdatePaymentLink = NewButton(this, "bbUpdatePaymentLink", tr("Update All Item to PayPal Link"));

  // Each of these fields writes into the selected article on every change; the price has no such
  // link and is taken only through edItemPriceExit or TakePendingPrice.
  connect(edItemID, &QLineEdit::textChanged, this, &TfrmProShopCart::edItemIDChange);
  connect(mmoItemDescription, &QPlainTextEdit::textChanged, this, &TfrmProShopCart::mmoItemDescriptionChange);
  connect(edPurchaseLink, &QLineEdit::textChanged, this, &TfrmProShopCart::edPurchaseLinkChange);
  // All three radios and the custom text share UpdateLinkTarget, which works out the target again
  // from whichever radio is checked.
  for (QRadioButton* radio : {rbSameWindow, rbPopupWindow, rbOthers})
    connect(radio, &QRadioButton::clicked, this, &TfrmProShopCart::UpdateLinkTarget);
  connect(edOthers, &QLineEdit::textChanged, this, &TfrmProShopCart::UpdateLinkTarget);
  connect(edItemHint, &QLineEdit::textChanged, this, &TfrmProShopCart::edItemHintChange);
  connect(sbLoadItemImage, &QToolButton::clicked, this, &TfrmProShopCart::sbLoadItemImageClick);
  connect(sbDeleteItemImage, &QToolButton::clicked, this, &TfrmProShopCart::sbDeleteItemImageClick);
  connect(bbGeneratePaypalLink, &QPushButton::clicked, this, &TfrmProShopCart::bbGeneratePaypalLinkClick);
  connect(bbTestLink, &QPushButton::clicked, this, &TfrmProShopCart::bbTestLinkClick);
  connect(bbUpdatePaymentLink, &QPushButton::clicked, this, &TfrmProShopCart::bbUpdatePaymentLinkClick);

  auto* panel = new QWidget(this);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(gbItem);
  column->addLayout(NewButtonRow({bbGeneratePaypalLink, bbTestLink}));
  column->addWidget(bbUpdatePaymentLink);
  column->addStretch(1);
  return panel;
}

QWidget* TfrmProShopCart::NewGeneralPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("tsGeneral"));
  auto* column = new QVBoxLayout(page);
  column->addWidget(NewSizeGroup(tr("Shopping Cart Size:"), tr("Width"), tr("Height")));
  auto* grid = new QGridLayout();
  mmoShopCartTitle = NewSettingMemo(page, "mmoShopCartTitle", &TProShopCartSettings::Title);
  AddFieldRow(grid, 0, page, "lbShopCartTitle", tr("Title:"), mmoShopCartTitle);
  mmoShopCartFooter = NewSettingMemo(page, "mmoShopCartFooter", &TProShopCartSettings::Footer);
  AddFieldRow(grid, 1, page, "lbShopCartFooter", tr("Footer:"), mmoShopCartFooter);
  column->addLayout(grid);
  column->addStretch(1);
  return page;
}

QWidget* TfrmProShopCart::NewBackgroundPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("tsBackground"));
  auto* grid = new QGridLayout(page);
  cpbBgColor = NewColorButton(page, "cpbBgColor", &TProShopCartSettings::BgColor);
  AddFieldRow(grid, 0, page, "lbBgColor", tr("Background Color:"), cpbBgColor);
  edBgGradient = NewPercent(page, "edBgGradient");
  AddFieldRow(grid, 1, page, "lbBgGradient", tr("Gradient Opacity:"), edBgGradient);

  auto* image = new QHBoxLayout();
  edBgImage = NewField(page, "edBgImage");
  // The background file name is set only by the load and delete buttons, never by typing.
  edBgImage->setReadOnly(true);
  sbLoadBgImage = NewToolButton(page, "sbLoadBgImage", tr("Load..."));
  sbDeleteBgImage = NewToolButton(page, "sbDeleteBgImage", tr("Delete"));
  image->addWidget(edBgImage, 1);
  image->addWidget(sbLoadBgImage);
  image->addWidget(sbDeleteBgImage);
  QLabel* imageLabel = NewLabel(page, "lbBgImage", tr("Background Image:"));
  grid->addWidget(imageLabel, 2, 0);
  grid->addLayout(image, 2, 1);
  imgBgPreview = NewPreview(page, "imgBgPreview", kBgPreviewSize);
  grid->addWidget(imgBgPreview, 3, 1);
  cbKeepRatio = new QCheckBox(tr("Keep aspect ratio"), page);
  cbKeepRatio->setObjectName(QStringLiteral("cbKeepRatio"));
  grid->addWidget(cbKeepRatio, 4, 1);
  edBgImageOpacity = NewPercent(page, "edBgImageOpacity");
  AddFieldRow(grid, 5, page, "lbBgImageOpacity", tr("Background Image Opacity:"), edBgImageOpacity);
  grid->setRowStretch(6, 1);

  // These write straight into settings_; ShowSettings blocks the three widgets while it fills
  // them, so loading does not write the same values back.
  connect(edBgGradient, &QSpinBox::valueChanged, this, [this](int value) { settings_.GradientAlpha = value; });
  connect(edBgImageOpacity, &QSpinBox::valueChanged, this, [this](int value) { settings_.BgImageAlpha = value; });
  connect(cbKeepRatio, &QCheckBox::toggled, this, [this](bool on) { settings_.KeepRatio = on; });
  connect(sbLoadBgImage, &QToolButton::clicked, this, &TfrmProShopCart::sbLoadBgImageClick);
  connect(sbDeleteBgImage, &QToolButton::clicked, this, &TfrmProShopCart::sbDeleteBgImageClick);
  return page;
}

QWidget* TfrmProShopCart::NewPaypalPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("tsPaypal"));
  auto* grid = new QGridLayout(page);
  edPaypalAccount = NewSettingField(page, "edPaypalAccount", &TProShopCartSettings::PaypalAccount);
  edPaypalAccount->setPlaceholderText(QStringLiteral("seller@example.com"));
  AddFieldRow(grid, 0, page, "lbPaypalAccount", tr("PayPal Account:"), edPaypalAccount);
  cbCurrency = new QComboBox(page);
  cbCurrency->setObjectName(QStringLiteral("cbCurrency"));
  // The combo lists the currencies in the order ShopCurrencies gives them; cbCurrencyChange stores
  // the shown code, not the index.
  for (const std::string& code : trelvo::ShopCurrencies()) cbCurrency->addItem(QStr(code));
  AddFieldRow(grid, 1, page, "lbCurrency", tr("Default Currency:"), cbCurrency);
  edCurrencySymbol = NewSettingField(page, "edCurrencySymbol", &TProShopCartSettings::Symbol);
  edCurrencySymbol->setToolTip(tr("( e.g $, US$, €, £, ¥ )"));
  AddFieldRow(grid, 2, page, "lbCurrencySymbol", tr("Currency Symbol:"), edCurrencySymbol);
  cpbItemNameColor = NewColorButton(page, "cpbItemNameColor", &TProShopCartSettings::TitleColor);
  AddFieldRow(grid, 3, page, "lbItemNameColor", tr("Item Name Color:"), cpbItemNameColor);
  cpbItemDescColor = NewColorButton(page, "cpbItemDescColor", &TProShopCartSettings::DescColor);
  AddFieldRow(grid, 4, page, "lbItemDescColor", tr("Item Description Color:"), cpbItemDescColor);
  cpbItemPriceColor = NewColorButton(page, "cpbItemPriceColor", &TProShopCartSettings::PriceColor);
  AddFieldRow(grid, 5, page, "lbItemPriceColor", tr("Item Price Color:"), cpbItemPriceColor);
  cpbPurchaseButtonColor = NewColorButton(page, "cpbPurchaseButtonColor", &TProShopCartSettings::BuyButtonTextColor);
  AddFieldRow(grid, 6, page, "lbPurchaseButtonColor", tr("Purchase Button Text Color:"), cpbPurchaseButtonColor);
  grid->setRowStretch(7, 1);

  connect(cbCurrency, &QComboBox::currentIndexChanged, this, &TfrmProShopCart::cbCurrencyChange);
  return page;
}

QWidget* TfrmProShopCart::NewMiscPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("tsMisc"));
  auto* grid = new QGridLayout(page);
  edPurchaseButtonText = NewSettingField(page, "edPurchaseButtonText", &TProShopCartSettings::BuyText);
  AddFieldRow(grid, 0, page, "lbPurchaseButtonText", tr("Purchase Button Text:"), edPurchaseButtonText);
  edNoItemImageText = NewSettingField(page, "edNoItemImageText", &TProShopCartSettings::NoImageText);
  AddFieldRow(grid, 1, page, "lbNoItemImageText", tr("No Item Image Text:"), edNoItemImageText);
  edNoCartItemText = NewSettingField(page, "edNoCartItemText", &TProShopCartSettings::NoItemText);
  AddFieldRow(grid, 2, page, "lbNoCartItemText", tr("Empty Cart Text:"), edNoCartItemText);
  grid->setRowStretch(3, 1);
  return page;
}

// The member pointer ties a button to one colour string in settings_, so one ChooseColor serves
// all five colour buttons.
QPushButton* TfrmProShopCart::NewColorButton(QWidget* parent, const char* name,
                                             std::string TProShopCartSettings::*member) {
  QPushButton* button = NewButton(parent, name, QString());
  button->setIconSize(kSwatchSize);
  connect(button, &QPushButton::clicked, this, [this, button, member] { ChooseColor(button, member); });
  return button;
}

// Every change copies the whole field text into the given settings_ member; ShowSettings blocks
// the signal while filling the field.
QLineEdit* TfrmProShopCart::NewSettingField(QWidget* parent, const char* name,
                                            std::string TProShopCartSettings::*member) {
  QLineEdit* field = NewField(parent, name);
  connect(field, &QLineEdit::textChanged, this,
          [this, member](const QString& text) { settings_.*member = StdStr(text); });
  return field;
}

QPlainTextEdit* TfrmProShopCart::NewSettingMemo(QWidget* parent, const char* name,
                                                std::string TProShopCartSettings::*member) {
  QPlainTextEdit* memo = NewMemo(parent, name);
  connect(memo, &QPlainTextEdit::textChanged, this,
          [this, memo, member] { settings_.*member = StdStr(FieldText(memo)); });
  return memo;
}

// ---------------------------------------------------------------------------
// Loading and saving

void TfrmProShopCart::LoadItems(const pugi::xml_document& doc) {
  // Settings are replaced while articles are appended; ClearItems empties articles_, and each new
  // row gets the index of its article in articles_.
  trelvo::TProShopCartData data = trelvo::ReadShopCart(doc);
  settings_ = data.Settings;
  ShowSettings();
  for (TProShopCartItem& article : data.Items) {
    articles_.push_back(std::move(article));
    AddRow(static_cast<int>(articles_.size()) - 1, QStr(articles_.back().name));
  }
  // An older cart gets the application's movie, which reads the elements
  // the save on close will add.
  if (data.Old) {
    // The old-cart flag upgrades the movie in the working folder from the application folder
    // before the user is told about it.
    trelvo::UpgradeShopCartMovie(workDir_, appDir_);
    ShowMessage(trelvo::FormatText(texts_.Message(trelvo::msg::kOldShopCart), {"\n"}), MsgType::Information);
  }
}

void TfrmProShopCart::WriteItems(pugi::xml_document& doc, const std::string& width, const std::string& height) {
  // A valid price still in the field (the window closed while the field had
  // the focus) goes in with the rest.
  if (TProShopCartItem* article = Selected())
    if (const auto price = trelvo::FormatShopPrice(StdStr(edItemPrice->text()))) article->price = *price;
  // The articles go out in the list's row order, which InRowOrder takes from Rows(), not in the
  // order they sit in articles_.
  trelvo::WriteShopCart(doc, width, height, settings_, trelvo::InRowOrder(articles_, Rows()));
}

void TfrmProShopCart::ClearItems() {
  articles_.clear();
  // Default settings are shown at once, so no field keeps a value from the previous cart.
  settings_ = {};
  ShowSettings();
  // Every opening starts on "General Settings".
  pageShopCartSetting->setCurrentIndex(0);
}

void TfrmProShopCart::ShowSettings() {
  // Blocking every field and combo filled below keeps their change handlers from writing into
  // settings_ during the fill; the colour buttons react only to clicks and need no blocker.
  const QSignalBlocker b1(mmoShopCartTitle), b2(mmoShopCartFooter), b3(edPurchaseButtonText),
      b4(edNoItemImageText), b5(edNoCartItemText), b6(edBgGradient), b7(edBgImageOpacity), b8(cbKeepRatio),
      b9(edPaypalAccount), b10(cbCurrency), b11(edCurrencySymbol);
  mmoShopCartTitle->setPlainText(QStr(settings_.Title));
  mmoShopCartFooter->setPlainText(QStr(settings_.Footer));
  edPurchaseButtonText->setText(QStr(settings_.BuyText));
  edNoItemImageText->setText(QStr(settings_.NoImageText));
  edNoCartItemText->setText(QStr(settings_.NoItemText));
  edBgGradient->setValue(settings_.GradientAlpha);
  edBgImageOpacity->setValue(settings_.BgImageAlpha);
  cbKeepRatio->setChecked(settings_.KeepRatio);
  edPaypalAccount->setText(QStr(settings_.PaypalAccount));
  // A code the list does not know shows no selection and stays as it is.
  cbCurrency->setCurrentIndex(trelvo::ShopCurrencyIndex(settings_.Currency));
  edCurrencySymbol->setText(QStr(settings_.Symbol));
  ShowColor(cpbBgColor, settings_.BgColor);
  ShowColor(cpbItemNameColor, settings_.TitleColor);
  ShowColor(cpbItemDescColor, settings_.DescColor);
  ShowColor(cpbItemPriceColor, settings_.PriceColor);
  ShowColor(cpbPurchaseButtonColor, settings_.BuyButtonTextColor);
  ShowBgImage();
}

// ---------------------------------------------------------------------------
// Showing an article

int TfrmProShopCart::SelectedRecord() const { return RecordOfRow(SelectedRow()); }

// Returns null when no row is selected or the row's record index falls outside articles_; the
// pointer points into the vector, so it must not be kept across a push_back.
TProShopCartItem* TfrmProShopCart::Selected() {
  const int record = SelectedRecord();
  return record >= 0 && record < static_cast<int>(articles_.size()) ? &articles_[static_cast<size_t>(record)]
                                                                     : nullptr;
}

void TfrmProShopCart::ShowItem(int row) {
  // A negative row means "show nothing" even when the list still has a selection.
  TProShopCartItem* article = row >= 0 ? Selected() : nullptr;
  const QSignalBlocker b1(edItemID), b2(mmoItemDescription), b3(edItemPrice), b4(edPurchaseLink), b5(edOthers),
      b6(edItemHint);
  // The article panel and the delete and link buttons are enabled only while an article is shown.
  gbItem->setEnabled(article);
  bbDelete->setEnabled(article);
  for (QPushButton* button : {bbGeneratePaypalLink, bbTestLink, bbUpdatePaymentLink}) button->setEnabled(article);
  if (!article) {
    for (QLineEdit* field : {edItemID, edItemPrice, edPurchaseLink, edOthers, edItemHint}) field->clear();
    mmoItemDescription->clear();
    imgPreview->clear();
    sbDeleteItemImage->setEnabled(false);
    return;
  }
  edItemID->setText(QStr(article->name));
  mmoItemDescription->setPlainText(QStr(article->desc));
  edItemPrice->setText(QStr(article->price));
  edPurchaseLink->setText(QStr(article->link));
  edItemHint->setText(QStr(article->tooltip));
  // "_blank" shows as Popup Window and "_self" as Same Window; any other value, an empty one
  // included, checks "Others" and puts the text in its field, e.g. "frameMain" shows as Others
  // with "frameMain".
  if (article->target == kTargetBlank) {
    rbPopupWindow->setChecked(true);
    edOthers->clear();
  } else if (article->target == kTargetSelf) {
    rbSameWindow->setChecked(true);
    edOthers->clear();
  } else {
    rbOthers->setChecked(true);
    edOthers->setText(QStr(article->target));
  }
  // An image whose file is gone is forgotten: the movie could not show it.
  const bool shown = !trelvo::Trim(article->img).empty() && ShowPicture(imgPreview, MediaFile(trelvo::Trim(article->img)));
  // This changes the article itself: a name whose file does not load as a picture is cleared, so
  // the next save writes no image for it.
  if (!shown) {
    imgPreview->clear();
    article->img.clear();
  }
  sbDeleteItemImage->setEnabled(shown);
}

// ---------------------------------------------------------------------------
// Editing an article

void TfrmProShopCart::edItemIDChange() {
  TProShopCartItem* article = Selected();
  if (!article) return;
  article->name = StdStr(edItemID->text());
  // The list row shows the new name at once, keeping the list caption and the article in step.
  SetRowText(SelectedRow(), edItemID->text());
}

void TfrmProShopCart::mmoItemDescriptionChange() {
  if (TProShopCartItem* article = Selected()) article->desc = StdStr(FieldText(mmoItemDescription));
}

void TfrmProShopCart::edItemPriceExit() {
  TProShopCartItem* article = Selected();
  if (!article) return;
  // A text FormatShopPrice accepts is written back in its formatted form and stored; any other
  // text leaves the stored price as it was.
  if (const auto price = trelvo::FormatShopPrice(StdStr(edItemPrice->text()))) {
    const QSignalBlocker blocker(edItemPrice);
    edItemPrice->setText(QStr(*price));
    article->price = *price;
    return;
  }
  // After the message the focus goes back to the price field, so the user stays on it until the
  // price is fixed.
  ShowMessage(texts_.Message(trelvo::msg::kInvalidItemPrice), MsgType::Information);
  edItemPrice->setFocus(Qt::OtherFocusReason);
}

bool TfrmProShopCart::TakePendingPrice() {
  const TProShopCartItem* article = Selected();
  // True means nothing is waiting: no article, or the field still holds the stored price.
  // Otherwise the field is checked as on leaving it, and the result tells whether the text was a
  // valid price.
  if (!article || StdStr(edItemPrice->text()) == article->price) return true;
  edItemPriceExit();
  return trelvo::FormatShopPrice(StdStr(edItemPrice->text())).has_value();
}

void TfrmProShopCart::edPurchaseLinkChange() {
  if (TProShopCartItem* article = Selected()) article->link = StdStr(edPurchaseLink->text());
}

void TfrmProShopCart::UpdateLinkTarget() {
  TProShopCartItem* article = Selected();
  if (!article) return;
  if (rbSameWindow->isChecked())
    article->target = kTargetSelf;
  else if (rbPopupWindow->isChecked())
    article->target = kTargetBlank;
  else
    article->target = StdStr(edOthers->text());
  // Leaving "Others" empties the custom field, blocked so that clearing it does not call this
  // method again; e.g. clicking Same Window while the field holds "main" stores "_self" and
  // empties the field.
  if (!rbOthers->isChecked() && !edOthers->text().isEmpty()) {
    const QSignalBlocker blocker(edOthers);
    edOthers->clear();
  }
}

void TfrmProShopCart::edOthersEnter() {
  // Focus entering the custom field checks "Others" and stores the field's text as the target at
  // once, even before anything is typed.
  if (rbOthers->isChecked()) return;
  rbOthers->setChecked(true);
  UpdateLinkTarget();
}

void TfrmProShopCart::edItemHintChange() {
  if (TProShopCartItem* article = Selected()) article->tooltip = StdStr(edItemHint->text());
}

// ---------------------------------------------------------------------------
// Adding and deleting articles

void TfrmProShopCart::bbAddImageClick() {
  // The new article takes the caption text as its name; its row is selected and the name field
  // gets the focus with its text selected, ready to be typed over.
  articles_.push_back(trelvo::NewShopCartItem(texts_.Caption(trelvo::cap::kNewItem)));
  SelectRow(AddRow(static_cast<int>(articles_.size()) - 1, QStr(articles_.back().name)));
  edItemID->setFocus(Qt::OtherFocusReason);
  edItemID->selectAll();
}

void TfrmProShopCart::bbImportItemClick() {
  const QStringList files = AskForFiles("odOpenPicImageMultiple", trelvo::filt::kShopImages);
  // A file that ImportFile yields no name for is skipped; each article added selects its row in
  // turn, so the last one imported ends up selected.
  for (const QString& file : files) {
    const std::optional<std::string> name = ImportFile(PathFromQ(file));
    if (!name) continue;
    articles_.push_back(trelvo::ImportedShopCartItem(*name));
    SelectRow(AddRow(static_cast<int>(articles_.size()) - 1, QStr(*name)));
  }
}

void TfrmProShopCart::bbDeleteClick() { DeleteSelectedRow(); }

// Only the row's image file is handled here, and only when no other article or the background
// still uses it; a row without a record does nothing.
void TfrmProShopCart::DeleteItemFiles(int row) {
  const int record = RecordOfRow(row);
  if (record < 0) return;
  DeleteImageUnlessShared(record, articles_.at(static_cast<size_t>(record)).img);
}

void TfrmProShopCart::DeleteImageUnlessShared(int record, const std::string& name) {
  // The background counts as a user of the file only for the articles.
  const std::string& background = record >= 0 ? settings_.BgImage : std::string();
  // Nothing is removed unless ShopImageUnshared says no other article in Rows() or the background
  // uses the name; removal errors are ignored through the error code.
  if (!trelvo::ShopImageUnshared(articles_, Rows(), record, name, background)) return;
  const fs::path file = MediaFile(trelvo::Trim(name));
  std::error_code ec;
  if (!file.empty()) fs::remove(file, ec);
}

// ---------------------------------------------------------------------------
// Images

void TfrmProShopCart::sbLoadItemImageClick() {
  // The file dialog takes the focus from another window, which the event filter does not treat as
  // leaving the price field, so a changed price is checked first and a bad one stops the load.
  if (!TakePendingPrice()) return;
  // The record index is taken before the dialog runs and used afterwards to reach the article by
  // index.
  const int record = SelectedRecord();
  if (!Selected()) return;
  const std::string previous = trelvo::Trim(Selected()->img);
  QFileDialog odOpenPicImage(this);
  odOpenPicImage.setObjectName(QStringLiteral("odOpenPicImage"));
  odOpenPicImage.setAcceptMode(QFileDialog::AcceptOpen);
  odOpenPicImage.setFileMode(QFileDialog::ExistingFile);
  odOpenPicImage.setNameFilter(QtFileFilter(texts_.Filter(trelvo::filt::kShopImage)));
  const QString chosen = ExecFileDialog(odOpenPicImage);
  if (chosen.isEmpty()) return;
  // The new picture comes first: the old one goes only once the article has
  // another, and not at all when the user picked the article's own file.
  std::error_code ec;
  const fs::path current = previous.empty() ? fs::path() : MediaFile(previous);
  // Picking the file the article already shows changes nothing; with the error code, a missing old
  // file does not throw here.
  if (!current.empty() && fs::equivalent(current, PathFromQ(chosen), ec)) return;
  const std::optional<std::string> name = ImportFile(PathFromQ(chosen));
  if (!name) return;
  // The article holds the new name before the old one is checked, so it no longer counts as a user
  // of the old file.
  articles_.at(static_cast<size_t>(record)).img = *name;
  if (*name != previous) DeleteImageUnlessShared(record, previous);
  // Showing the item again loads the new preview and enables the image Delete button.
  ShowItem(SelectedRow());
}

void TfrmProShopCart::sbDeleteItemImageClick() {
  TProShopCartItem* article = Selected();
  if (!article) return;
  // The file goes only when no other user is left; the article forgets its image in every case.
  DeleteImageUnlessShared(SelectedRecord(), article->img);
  article->img.clear();
  imgPreview->clear();
  sbDeleteItemImage->setEnabled(false);
}

void TfrmProShopCart::ShowBgImage() {
  // The field shows the stored name as it is, while the preview and file checks use the trimmed
  // name.
  edBgImage->setText(QStr(settings_.BgImage));
  const std::string name = trelvo::Trim(settings_.BgImage);
  const bool shown = !name.empty() && ShowPicture(imgBgPreview, MediaFile(name));
  if (!shown) imgBgPreview->clear();
  std::error_code ec;
  // Delete is enabled whenever the file exists, even when it does not load as a picture, so a
  // broken file can still be removed.
  sbDeleteBgImage->setEnabled(!name.empty() && !MediaFile(name).empty() && fs::exists(MediaFile(name), ec));
}

void TfrmProShopCart::sbLoadBgImageClick() {
  const std::string previous = trelvo::Trim(settings_.BgImage);
  QFileDialog odOpenPicImage(this);
  odOpenPicImage.setObjectName(QStringLiteral("odOpenPicImage"));
  odOpenPicImage.setAcceptMode(QFileDialog::AcceptOpen);
  odOpenPicImage.setFileMode(QFileDialog::ExistingFile);
  odOpenPicImage.setNameFilter(QtFileFilter(texts_.Filter(trelvo::filt::kShopImage)));
  const QString chosen = ExecFileDialog(odOpenPicImage);
  if (chosen.isEmpty()) return;
  std::error_code ec;
  const fs::path current = previous.empty() ? fs::path() : MediaFile(previous);
  // Picking the file already in use changes nothing, as for the item image.
  if (!current.empty() && fs::equivalent(current, PathFromQ(chosen), ec)) return;
  const std::optional<std::string> name = ImportFile(PathFromQ(chosen));
  if (!name) return;
  settings_.BgImage = *name;
  // -1 marks the background, so the articles decide alone whether the old file is still used.
  if (*name != previous) DeleteImageUnlessShared(-1, previous);
  ShowBgImage();
}

void TfrmProShopCart::sbDeleteBgImageClick() {
  DeleteImageUnlessShared(-1, settings_.BgImage);
  settings_.BgImage.clear();
  ShowBgImage();
}

// ---------------------------------------------------------------------------
// Colours, currency

void TfrmProShopCart::ShowColor(QPushButton* button, const std::string& text) {
  trelvo::Color color = 0;
  // Text that does not parse shows "?" without a swatch; the settings keep the text unchanged, so
  // saving writes it back as it was.
  if (!trelvo::ParseColorText(text, color)) {
    // A text the button cannot show: no swatch; the file keeps the text.
    button->setIcon(QIcon());
    button->setText(QStringLiteral("?"));
    return;
  }
  QPixmap swatch(kSwatchSize);
  swatch.fill(QColorOf(color));
  button->setText(QString());
  button->setIcon(QIcon(swatch));
}

void TfrmProShopCart::ChooseColor(QPushButton* button, std::string TProShopCartSettings::*member) {
  trelvo::Color current = 0;
  // The dialog starts from the colour parsed from the stored text.
  trelvo::ParseColorText(settings_.*member, current);
  const std::optional<QColor> chosen = AskColor(this, QColorOf(current));
  // Cancelling the dialog leaves the setting and its swatch unchanged.
  if (!chosen) return;
  // The chosen colour is stored as plain colour text, and the swatch is redrawn from that stored
  // text.
  settings_.*member = trelvo::ColorToPlainText(ColorValue(*chosen));
  ShowColor(button, settings_.*member);
}

void TfrmProShopCart::cbCurrencyChange() {
  // An index of -1 (no selection, as when the stored code is not in the list) keeps the code
  // already in settings_.
  if (cbCurrency->currentIndex() >= 0) settings_.Currency = StdStr(cbCurrency->currentText());
}

// ---------------------------------------------------------------------------
// Links

void TfrmProShopCart::bbGeneratePaypalLinkClick() {
  // The field and settings_.PaypalAccount stay equal through the field's change signal; an empty
  // or blank account switches to the PayPal page, the parent of the account field, instead.
  if (trelvo::Trim(StdStr(edPaypalAccount->text())).empty()) {
    ShowMessage(texts_.Message(trelvo::msg::kNoPaypalAccount), MsgType::Information);
    pageShopCartSetting->setCurrentWidget(edPaypalAccount->parentWidget());
    return;
  }
  TProShopCartItem* article = Selected();
  if (!article) return;
  article->link = trelvo::ShopPayPalLink(*article, settings_.PaypalAccount, settings_.Currency);
  // The link field is filled with its signal blocked, since the article already holds the new
  // link.
  const QSignalBlocker blocker(edPurchaseLink);
  edPurchaseLink->setText(QStr(article->link));
}

void TfrmProShopCart::bbUpdatePaymentLinkClick() {
  // Every article in the list gets a new PayPal link; the selected one is shown again so its link
  // field follows, which also clears its image name if the file is gone.
  trelvo::UpdatePayPalLinks(articles_, Rows(), settings_.PaypalAccount, settings_.Currency);
  ShowItem(SelectedRow());
}

void TfrmProShopCart::bbTestLinkClick() {
  // The link comes from the field, trimmed; an empty link opens nothing.
  const std::string link = trelvo::Trim(StdStr(edPurchaseLink->text()));
  if (!link.empty() && OpenLink) OpenLink(link);
}

// ---------------------------------------------------------------------------
// The text tool bar and the focus

bool TfrmProShopCart::IsCartTextField(const QObject* object) const {
  for (const QObject* field : std::initializer_list<const QObject*>{
           mmoShopCartTitle, mmoShopCartFooter, mmoItemDescription, edItemHint, edPurchaseButtonText,
           edNoItemImageText, edNoCartItemText})
    if (object == field) return true;
  return false;
}

void TfrmProShopCart::TextFieldEntered(QWidget* field) {
  // The tool bar is pointed at the field that got the focus before it is shown, so its actions
  // reach that field.
  panelTextStyle->Target = field;
  panelTextStyle->show();
}

void TfrmProShopCart::TextFieldLeft() { panelTextStyle->hide(); }

// Every event is passed on to the base filter, and its result is returned, so this filter only
// watches and never swallows an event.
bool TfrmProShopCart::eventFilter(QObject* watched, QEvent* event) {
  const bool focusIn = event->type() == QEvent::FocusIn;
  const bool focusOut = event->type() == QEvent::FocusOut;
  if (focusIn || focusOut) {
    // A dialog or menu over the window takes the focus only for a while.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Focus moving to or from another window or a popup is not leaving: e.g. opening a context
    // menu over the title keeps the tool bar, and a dialog does not check the price.
    const bool passing = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    if (IsCartTextField(watched)) {
      // A focus-in of any reason shows the bar for that field.
      if (focusIn) TextFieldEntered(static_cast<QWidget*>(watched));
      if (focusOut && !passing) TextFieldLeft();
    } else if (watched == edItemPrice && focusOut && !passing) {
      edItemPriceExit();
    } else if (watched == edOthers && focusIn && !passing) {
      edOthersEnter();
    }
  }
  return TfrmProModule::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Closing

void TfrmProShopCart::closeEvent(QCloseEvent* event) {
  // A price that is no number keeps the window open, as the field would.
  if (!TakePendingPrice()) {
    event->ignore();
    return;
  }
  TfrmProModule::closeEvent(event);
}

void TfrmProShopCart::reject() {
  // A refused price keeps the window open here too, the same as for closing.
  if (!TakePendingPrice()) return;
  TfrmProModule::reject();
}
