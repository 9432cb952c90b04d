// "Trelvo Shopping Cart Setting": the articles of the cart with their
// names, descriptions, prices, images, tooltips and purchase links, the
// cart's texts, colours, background and PayPal account, its size and the
// menu item that shows it. Everything is kept in memory and written to
// shop.xml when the window closes.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/modules/frmpromodule.h"
#include "core/modules/shop.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TShopTextToolBar;

class TfrmProShopCart : public TfrmProModule {
  Q_OBJECT

 public:
  explicit TfrmProShopCart(const Site& site, QWidget* parent = nullptr);

  // The articles' records; the rows (Rows()) hold their indexes. The array
  // only grows while the window is open.
  const std::vector<trelvo::TProShopCartItem>& Articles() const { return articles_; }
  const trelvo::TProShopCartSettings& Settings() const { return settings_; }

  // Opens a purchase link for "Test Link" (the desktop's browser; tests
  // replace it).
  std::function<void(const std::string& link)> OpenLink;

  QListWidget* listboxProShopCart = nullptr;  // = List
  QPushButton* bbAddImage = nullptr;
  QPushButton* bbImportItem = nullptr;
  QPushButton* bbDelete = nullptr;

  TShopTextToolBar* panelTextStyle = nullptr;

  // The article.
  QGroupBox* gbItem = nullptr;
  QLineEdit* edItemID = nullptr;
  QPlainTextEdit* mmoItemDescription = nullptr;
  QLineEdit* edItemPrice = nullptr;
  QLineEdit* edPurchaseLink = nullptr;
  QRadioButton* rbSameWindow = nullptr;
  QRadioButton* rbPopupWindow = nullptr;
  QRadioButton* rbOthers = nullptr;
  QLineEdit* edOthers = nullptr;
  QLineEdit* edItemHint = nullptr;
  QToolButton* sbLoadItemImage = nullptr;
  QToolButton* sbDeleteItemImage = nullptr;
  QLabel* imgPreview = nullptr;
  QPushButton* bbGeneratePaypalLink = nullptr;
  QPushButton* bbTestLink = nullptr;
  QPushButton* bbUpdatePaymentLink = nullptr;

  // The cart's settings.
  QTabWidget* pageShopCartSetting = nullptr;
  QPlainTextEdit* mmoShopCartTitle = nullptr;
  QPlainTextEdit* mmoShopCartFooter = nullptr;
  QPushButton* cpbBgColor = nullptr;
  QSpinBox* edBgGradient = nullptr;
  QLineEdit* edBgImage = nullptr;
  QToolButton* sbLoadBgImage = nullptr;
  QToolButton* sbDeleteBgImage = nullptr;
  QLabel* imgBgPreview = nullptr;
  QCheckBox* cbKeepRatio = nullptr;
  QSpinBox* edBgImageOpacity = nullptr;
  QLineEdit* edPaypalAccount = nullptr;
  QComboBox* cbCurrency = nullptr;
  QLineEdit* edCurrencySymbol = nullptr;
  QPushButton* cpbItemNameColor = nullptr;
  QPushButton* cpbItemDescColor = nullptr;
  QPushButton* cpbItemPriceColor = nullptr;
  QPushButton* cpbPurchaseButtonColor = nullptr;
  QLineEdit* edPurchaseButtonText = nullptr;
  QLineEdit* edNoItemImageText = nullptr;
  QLineEdit* edNoCartItemText = nullptr;
  QTreeWidget* TreeMenuProShopCart = nullptr;  // = TreeMenu

 public slots:
  void bbAddImageClick();
  void bbImportItemClick();
  void bbDeleteClick();
  void edItemIDChange();
  void mmoItemDescriptionChange();
  void edItemPriceExit();
  void edPurchaseLinkChange();
  void UpdateLinkTarget();
  void edOthersEnter();
  void edItemHintChange();
  void sbLoadItemImageClick();
  void sbDeleteItemImageClick();
  void bbGeneratePaypalLinkClick();
  void bbTestLinkClick();
  void bbUpdatePaymentLinkClick();
  void sbLoadBgImageClick();
  void sbDeleteBgImageClick();
  void cbCurrencyChange();

 protected:
  void LoadItems(const pugi::xml_document& doc) override;
  void WriteItems(pugi::xml_document& doc, const std::string& width, const std::string& height) override;
  void ShowItem(int row) override;
  void DeleteItemFiles(int row) override;
  void ClearItems() override;
  bool TakePendingEdits() override { return TakePendingPrice(); }
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  QWidget* NewArticlePanel();
  QWidget* NewGeneralPage();
  QWidget* NewBackgroundPage();
  QWidget* NewPaypalPage();
  QWidget* NewMiscPage();
  QPushButton* NewColorButton(QWidget* parent, const char* name, std::string trelvo::TProShopCartSettings::*member);
  // A text field (memo) whose every change goes into the settings member.
  QLineEdit* NewSettingField(QWidget* parent, const char* name, std::string trelvo::TProShopCartSettings::*member);
  QPlainTextEdit* NewSettingMemo(QWidget* parent, const char* name,
                                 std::string trelvo::TProShopCartSettings::*member);

  // The selected article; null for none.
  trelvo::TProShopCartItem* Selected();
  int SelectedRecord() const;
  // Fills the settings controls from settings_, change handlers detached.
  void ShowSettings();
  void ShowBgImage();
  void ShowColor(QPushButton* button, const std::string& text);
  void ChooseColor(QPushButton* button, std::string trelvo::TProShopCartSettings::*member);
  // A typed price not yet taken (the field has kept the focus): taken when it
  // is a number; false (with the message) when it is not.
  bool TakePendingPrice();
  // Deletes the named image from the module folder unless another article
  // with a row, or the background, still names it (record -1: the background).
  void DeleteImageUnlessShared(int record, const std::string& name);
  // The text tool bar follows the focus of the seven text fields.
  void TextFieldEntered(QWidget* field);
  void TextFieldLeft();
  bool IsCartTextField(const QObject* object) const;

  std::filesystem::path workDir_;
  std::filesystem::path appDir_;
  std::vector<trelvo::TProShopCartItem> articles_;
  trelvo::TProShopCartSettings settings_;
};
