// The shopping cart's settings window on a site in the working folder,
// opened from the main window as the user opens it: articles added one by
// one and from pictures, edited, moved and deleted, prices checked, PayPal
// links built, the cart's texts, colours and background set, the text tool
// bar on the cart's fields, and shop.xml as the window leaves it; an older
// cart upgraded, an unknown currency kept, and typed edits kept on close.
#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/document/frmaddlink.h"
#include "app/document/frmfontsize.h"
#include "app/mainwindow/frmmain.h"
#include "app/modules/frmproshopcart.h"
#include "app/modules/shoptexttoolbar.h"
#include "core/common/web_addresses.h"
#include "core/document/project.h"

#include "support/module_test_support.h"

namespace fs = std::filesystem;
using trelvo::ItemRef;

namespace {

// The link an item gets when it holds the cart; the tests expect Link() to read "external "
// followed by this path once the window is applied for that item.
constexpr const char* kMovie = "zqcontent/zqproshopcart/shop.swf";

// Main items Home, Shop (an external item without a file) and Links.
const std::string kSiteDocument = ModuleSiteDocument({MenuItem("1", "content", "", "Home"), MenuItem("2", "external", "", "Shop"),
                                                      MenuItem("3", "link", "https://example.org/", "Links", "_blank")});

// The application's default cart.
const char* const kDefaultShop =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<shop>"
    "<title><![CDATA[Our Shop]]></title><desc><![CDATA[]]></desc><buy><![CDATA[Buy]]></buy>"
    "<noimage><![CDATA[No image]]></noimage><noitem><![CDATA[Empty]]></noitem><paypalac><![CDATA[]]></paypalac>"
    "<currency><![CDATA[USD]]></currency><symbol><![CDATA[$]]></symbol><titlecolor><![CDATA[FF0000]]></titlecolor>"
    "<desccolor><![CDATA[000000]]></desccolor><pricecolor><![CDATA[DD0000]]></pricecolor>"
    "<buybtntextcolor><![CDATA[FFFFFF]]></buybtntextcolor><bgcolor gradientalpha=\"100\"><![CDATA[FFFFFF]]></bgcolor>"
    "<bg inratio=\"1\" alpha=\"100\"><![CDATA[]]></bg></shop>\n";

// A cart of an older version: no PayPal account, currency, symbol or text
// colours; one article.
const char* const kOldShop =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<shop width=\"400\" height=\"300\">"
    "<title><![CDATA[Old]]></title><desc><![CDATA[]]></desc><buy><![CDATA[Buy]]></buy>"
    "<noimage><![CDATA[]]></noimage><noitem><![CDATA[]]></noitem>"
    "<bgcolor gradientalpha=\"100\"><![CDATA[FFFFFF]]></bgcolor><bg inratio=\"1\" alpha=\"100\"><![CDATA[]]></bg>"
    "<item id=\"0\"><itemid><![CDATA[Lamp]]></itemid><img><![CDATA[]]></img><link href=\"\" target=\"_blank\"/>"
    "<desc><![CDATA[]]></desc><tooltip><![CDATA[]]></tooltip></item></shop>\n";

// The text as an attribute value in the file: "&" escaped.
std::string InAttribute(std::string text) {
  // Each '&' becomes "&amp;", and the next search starts one past it, so the inserted "amp;" is
  // never matched again; "a&b&c" becomes "a&amp;b&amp;c". The expected PayPal hrefs in shop.xml
  // need this because their query parameters are joined with '&'.
  for (size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) text.replace(at, 1, "&amp;");
  return text;
}

// Delivers a synthetic focus event straight to the widget through sendEvent, so the window's
// focus-in and focus-out handling runs without the test window having to be active.
void Focus(QWidget* field, QEvent::Type type) {
  QFocusEvent event(type, Qt::TabFocusReason);
  QApplication::sendEvent(field, &event);
}

}  // namespace

// Every slot starts from the fresh folders and main window that init makes, and cleanup fails a
// slot that leaves an unchecked message, so each test clears messages_ after comparing them.
class TestProShopCart : public ModuleWindowTest {
  Q_OBJECT

 public:
  // The module folder name matches the folder in kMovie, so Module() / "shop.xml" is the file the
  // window reads and writes.
  TestProShopCart() : ModuleWindowTest("zqproshopcart", "pictures") {}

 private:
  // The path of a file outside the module folder, as the QString that FileDialogAnswer hands to
  // the window's file dialogs.
  QString OutsideQ(const std::string& name) const { return QString::fromStdString(Outside(name).string()); }

  // Dialogs the window opens itself (colour, add link ...) go to inner.
  std::function<int(QDialog&)> inner_;

  // Runs body on the cart window opened by open, by default a click on the
  // tool button. False when no window came.
  bool RunShop(const std::function<void()>& open, const std::function<void(TfrmProShopCart&)>& body) {
    // When inner_ is unset, every dialog the cart window opens is rejected, so a test sees only
    // the dialogs it answers on purpose.
    return RunModuleWindow<TfrmProShopCart>(open, body, [this](QDialog& dialog) {
      return inner_ ? inner_(dialog) : int(QDialog::Rejected);
    });
  }
  // With no open callback, the window is opened by clicking the tool bar's cart button.
  bool RunShop(const std::function<void(TfrmProShopCart&)>& body) {
    return RunShop([this] { w_->sbProShopCart->click(); }, body);
  }

  // The texts of the cart list's rows, top to bottom.
  static QStringList Rows(const TfrmProShopCart& s) { return ListRows(s.listboxProShopCart); }

  // Types text into the price field and leaves it.
  static void TypePrice(TfrmProShopCart& s, const QString& text) {
    // Focus comes in before the text changes, so the leaving at the end is a real edit of the
    // field.
    Focus(s.edItemPrice, QEvent::FocusIn);
    s.edItemPrice->clear();
    QTest::keyClicks(s.edItemPrice, text);
    // Leaving the field is what makes the window check and store the price: "12,5" is refused with
    // a message, and "1e2" is stored and shown as "100.00".
    Focus(s.edItemPrice, QEvent::FocusOut);
  }

  // The link the window is expected to build. The caller passes the name already encoded ("Blue
  // Mug" as "Blue%20Mug") and the price as stored, with two decimals.
  static std::string PayPal(const std::string& account, const std::string& name, const std::string& price,
                            const std::string& currency) {
    return std::string(trelvo::web::kPayPalWebPayment) + "?charset=utf-8&cmd=_xclick&business=" + account +
           "&item_name=" + name + "&amount=" + price + "&currency_code=" + currency;
  }

 private slots:
  // Each test gets a new folder holding the site document and the application's default cart in
  // Source(), which the first opening copies into the module folder.
  void init() {
    QVERIFY(MakeFolders());
    WriteSiteDocument(folders_, kSiteDocument);
    WriteText(Source() / "shop.xml", kDefaultShop);
    WriteText(Source() / "shop.swf", "FWS cart movie");
    QVERIFY(OpenWindow());
    // Cleared after OpenWindow, so one test's dialog answers never reach the next test.
    inner_ = nullptr;
  }

  // A message no test consumed fails the slot before Finish tears the window down.
  void cleanup() {
    QVERIFY2(UnexpectedMessages().isEmpty(), qPrintable(UnexpectedMessages()));
    Finish();
  }

  // The three commands open the window; the first opening makes the module
  // folder; the chosen item holds the cart afterwards.
  void commandsOpenTheWindow() {
    // Each of the three commands must already be built when the main window is open.
    for (QObject* command : {static_cast<QObject*>(w_->sbProShopCart), static_cast<QObject*>(w_->menuMain_Edit_ProShopCart),
                             static_cast<QObject*>(w_->bbBuiltInShopCartSetting)})
      QVERIFY(!w_->CommandsNotYetBuilt().contains(command));
    QVERIFY(w_->sbProShopCart->isEnabled());
    // The Shop item is selected first, because choosing the built-in cart acts on the current tree
    // item.
    w_->treeMenu->setCurrentItem(w_->treeMenu->findItems(QStringLiteral("Shop"), Qt::MatchExactly).value(0));
    // Choosing the cart for an item opens the window directly, with no separate click on the
    // settings button.
    QVERIFY(RunShop([this] { w_->rbImageFlashBuiltInShopCart->click(); }, [this](TfrmProShopCart& s) {
      QCOMPARE(s.windowTitle(), QStringLiteral("Trelvo Shopping Cart Setting"));
      QVERIFY(s.isModal());
      // The movie is copied from the application's folder on this first opening.
      QCOMPARE(ReadText(Module() / "shop.swf"), std::string("FWS cart movie"));
      QCOMPARE(s.pageShopCartSetting->currentIndex(), 0);
      // Four tabs, and twenty-three currencies in the combo below.
      QCOMPARE(s.pageShopCartSetting->count(), 4);
      QCOMPARE(s.lbMenuSelected->text(), QStringLiteral("[ Shop ]"));
      QCOMPARE(s.edWidth->text(), QStringLiteral("720"));
      QCOMPARE(s.mmoShopCartTitle->toPlainText(), QStringLiteral("Our Shop"));
      QCOMPARE(s.cbCurrency->currentText(), QStringLiteral("USD"));
      QCOMPARE(s.edCurrencySymbol->text(), QStringLiteral("$"));
      QCOMPARE(s.cbCurrency->count(), 23);
      // With no article selected, the article group and the per-article buttons stay disabled.
      QVERIFY(!s.gbItem->isEnabled());
      QVERIFY(!s.bbGeneratePaypalLink->isEnabled());
      QVERIFY(!s.bbDelete->isEnabled());
      // The text tool bar stays hidden until one of the cart's text fields takes the focus.
      QVERIFY(!s.panelTextStyle->isVisibleTo(&s));
      // The window is left on tab 2 so the next opening can show that it starts again on tab 0.
      s.pageShopCartSetting->setCurrentIndex(2);
      s.bbApply->click();
    }));
    // After Apply, the chosen item links to the cart's movie.
    QCOMPARE(Link(ItemRef::MainItem(2)), std::string("external ") + kMovie);
    QVERIFY(w_->rbImageFlashBuiltInShopCart->isChecked());
    QVERIFY(w_->bbBuiltInShopCartSetting->isEnabled());
    // Every opening starts on "General Settings".
    QVERIFY(RunShop([this] { w_->menuMain_Edit_ProShopCart->trigger(); }, [](TfrmProShopCart& s) {
      QCOMPARE(s.pageShopCartSetting->currentIndex(), 0);
      s.bbApply->click();
    }));
    QVERIFY(RunShop([this] { w_->bbBuiltInShopCartSetting->click(); }, [](TfrmProShopCart& s) { s.bbApply->click(); }));
  }

  // The user's path: articles added, edited, priced, linked, moved and
  // deleted; the cart's settings changed; shop.xml holds it all on close.
  void addEditMoveDeleteClose() {
    // Three pictures outside the module folder; the import copies them in.
    WritePicture(Outside("mug.jpg"), Qt::blue);
    WritePicture(Outside("lamp.png"), Qt::yellow);
    WritePicture(Outside("gone.jpg"), Qt::red);
    // Only the colour dialog is accepted, with 0x123456; it is answered when the purchase button
    // colour is picked, and shop.xml later holds it as buybtntextcolor 123456.
    inner_ = [](QDialog& dialog) {
      if (auto* colours = qobject_cast<QColorDialog*>(&dialog)) {
        colours->setCurrentColor(QColor(0x12, 0x34, 0x56));
        return int(QDialog::Accepted);
      }
      return int(QDialog::Rejected);
    };
    QVERIFY(RunShop([&](TfrmProShopCart& s) {
      // Two articles from pictures, one by hand.
      {
        // One dialog answer with two files, separated by '\n', imports two articles named after
        // their files.
        FileDialogAnswer files(OutsideQ("mug.jpg") + u'\n' + OutsideQ("gone.jpg"));
        s.bbImportItem->click();
        QCOMPARE(files.asked.size(), 1);
        QCOMPARE(files.asked[0].objectName, QStringLiteral("odOpenPicImageMultiple"));
        QCOMPARE(files.asked[0].filters, QStringList{QStringLiteral("Image Files (*.jpg *.gif *.png)")});
      }
      // An article added by hand, with no picture, gets the row "New Item", is selected, and
      // starts with the price "0.00" and the popup target.
      s.bbAddImage->click();
      QCOMPARE(Rows(s), (QStringList{QStringLiteral("mug.jpg"), QStringLiteral("gone.jpg"), QStringLiteral("New Item")}));
      QCOMPARE(s.listboxProShopCart->currentRow(), 2);
      QVERIFY(s.gbItem->isEnabled());
      QCOMPARE(s.edItemPrice->text(), QStringLiteral("0.00"));
      QVERIFY(s.rbPopupWindow->isChecked());
      QVERIFY(!s.sbDeleteItemImage->isEnabled());

      // The new article: name, description, price, target, tooltip, image.
      s.edItemID->setText(QStringLiteral("Café Lamp"));
      // The row text follows the name field at once.
      QCOMPARE(s.listboxProShopCart->item(2)->text(), QStringLiteral("Café Lamp"));
      s.mmoItemDescription->setPlainText(QStringLiteral("Warm\nlight"));
      // A comma as the decimal mark is refused: an information message is shown, and the stored
      // price stays "0.00".
      TypePrice(s, QStringLiteral("12,5"));
      QCOMPARE(messages_->Texts(),
               QStringList{QStringLiteral("Item price is invalid, please fill in the correct item price!")});
      QCOMPARE(messages_->messages[0].type, MsgType::Information);
      messages_->messages.clear();
      QCOMPARE(s.Articles()[2].price, std::string("0.00"));
      // Exponent notation is taken as a number, 1e2 = 100, and shown with two decimals.
      TypePrice(s, QStringLiteral("1e2"));
      QCOMPARE(s.edItemPrice->text(), QStringLiteral("100.00"));
      // The same-window target is written as target="_self" in shop.xml.
      s.rbSameWindow->click();
      QTest::keyClicks(s.edItemHint, QStringLiteral("Lamp tip"));
      {
        FileDialogAnswer file(OutsideQ("lamp.png"));
        // Loading a picture copies it into the module folder, enables its delete button and fills
        // the preview.
        s.sbLoadItemImage->click();
        QCOMPARE(file.asked[0].objectName, QStringLiteral("odOpenPicImage"));
      }
      QVERIFY(fs::exists(Module() / "lamp.png"));
      QVERIFY(s.sbDeleteItemImage->isEnabled());
      QVERIFY(!s.imgPreview->pixmap().isNull());

      // The first article: a name with a blank, a price, a target of its own.
      s.listboxProShopCart->setCurrentRow(0);
      QCOMPARE(s.edItemID->text(), QStringLiteral("mug.jpg"));
      QVERIFY(s.sbDeleteItemImage->isEnabled());
      s.edItemID->setText(QStringLiteral("Blue Mug"));
      TypePrice(s, QStringLiteral("12.5"));
      QCOMPARE(s.edItemPrice->text(), QStringLiteral("12.50"));
      // Focusing the field for another target selects its radio button; the typed "_top" becomes
      // this article's target.
      Focus(s.edOthers, QEvent::FocusIn);
      QVERIFY(s.rbOthers->isChecked());
      QTest::keyClicks(s.edOthers, QStringLiteral("_top"));

      // A PayPal link needs the account: the PayPal tab comes up.
      s.bbGeneratePaypalLink->click();
      QCOMPARE(messages_->Texts(),
               QStringList{QStringLiteral(
                   "To generate the PayPal payment link, please fill in your PayPal account information!")});
      messages_->messages.clear();
      // With no account, the window switches to the PayPal tab (index 2) and builds no link.
      QCOMPARE(s.pageShopCartSetting->currentIndex(), 2);
      QCOMPARE(s.Articles()[0].link, std::string());
      QTest::keyClicks(s.edPaypalAccount, QStringLiteral("seller@example.com"));
      s.cbCurrency->setCurrentText(QStringLiteral("EUR"));
      s.edCurrencySymbol->setText(QStringLiteral("€"));
      // With an account, a currency and a symbol, the link carries the encoded name, the stored
      // price 12.50 and EUR.
      s.bbGeneratePaypalLink->click();
      QCOMPARE(s.edPurchaseLink->text(), QString::fromStdString(PayPal("seller@example.com", "Blue%20Mug", "12.50", "EUR")));
      // Building a link leaves the article's target choice as it was.
      QVERIFY(s.rbOthers->isChecked());

      // Move the lamp to the top; delete "gone.jpg" with its picture.
      s.listboxProShopCart->setCurrentRow(2);
      // Two moves up bring the selected row from the bottom (row 2) to the top.
      s.bbMoveUp->click();
      s.bbMoveUp->click();
      QCOMPARE(Rows(s), (QStringList{QStringLiteral("Café Lamp"), QStringLiteral("Blue Mug"), QStringLiteral("gone.jpg")}));
      s.listboxProShopCart->setCurrentRow(2);
      // Deleting an article also deletes its picture from the module folder, and the selection
      // moves to the new last row.
      s.bbDelete->click();
      QVERIFY(!fs::exists(Module() / "gone.jpg"));
      QCOMPARE(s.listboxProShopCart->currentRow(), 1);
      QCOMPARE(s.edItemID->text(), QStringLiteral("Blue Mug"));

      // Every row gets its PayPal link; the targets stay.
      s.bbUpdatePaymentLink->click();
      QCOMPARE(s.edPurchaseLink->text(), QString::fromStdString(PayPal("seller@example.com", "Blue%20Mug", "12.50", "EUR")));
      // Articles() is indexed by record, not by row: the lamp is still record 2 though it is shown
      // first. "é" is encoded as its UTF-8 bytes, %C3%A9.
      QCOMPARE(s.Articles()[2].link, PayPal("seller@example.com", "Caf%C3%A9%20Lamp", "100.00", "EUR"));
      QCOMPARE(s.Articles()[1].link, std::string());  // deleted: left alone

      // The cart's settings.
      s.mmoShopCartTitle->setPlainText(QStringLiteral("Harbour Shop"));
      // Opens the colour dialog, which inner_ answers with 0x123456.
      s.cpbPurchaseButtonColor->click();
      // A gradient of 40 becomes gradientalpha="40", and an unchecked ratio box becomes
      // inratio="0".
      s.edBgGradient->setValue(40);
      s.cbKeepRatio->setChecked(false);
      s.edPurchaseButtonText->setText(QStringLiteral("Buy now"));
      s.bbApply->click();
    }));
    // The expected file writes articles in row order with fresh ids 0 and 1, leaves out the
    // deleted article, keeps texts in CDATA and the price as plain text, and escapes the href.
    QCOMPARE(QString::fromStdString(ReadText(Module() / "shop.xml")),
             QString::fromStdString("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<shop width=\"720\" height=\"480\">"
                         "\n\t<title><![CDATA[Harbour Shop]]></title>"
                         "\n\t<desc><![CDATA[]]></desc>"
                         "\n\t<buy><![CDATA[Buy now]]></buy>"
                         "\n\t<noimage><![CDATA[No image]]></noimage>"
                         "\n\t<noitem><![CDATA[Empty]]></noitem>"
                         "\n\t<paypalac><![CDATA[seller@example.com]]></paypalac>"
                         "\n\t<currency><![CDATA[EUR]]></currency>"
                         "\n\t<symbol><![CDATA[€]]></symbol>"
                         "\n\t<titlecolor><![CDATA[FF0000]]></titlecolor>"
                         "\n\t<desccolor><![CDATA[000000]]></desccolor>"
                         "\n\t<pricecolor><![CDATA[DD0000]]></pricecolor>"
                         "\n\t<buybtntextcolor><![CDATA[123456]]></buybtntextcolor>"
                         "\n\t<bgcolor gradientalpha=\"40\"><![CDATA[FFFFFF]]></bgcolor>"
                         "\n\t<bg inratio=\"0\" alpha=\"100\"><![CDATA[]]></bg>\n"
                         "\n\t<item id=\"0\">"
                         "\n\t\t<itemid><![CDATA[Café Lamp]]></itemid>"
                         "\n\t\t<img><![CDATA[lamp.png]]></img>"
                         "\n\t\t<link href=\"" +
                         InAttribute(PayPal("seller@example.com", "Caf%C3%A9%20Lamp", "100.00", "EUR")) +
                         "\" target=\"_self\"/>"
                         "\n\t\t<desc><![CDATA[Warm\nlight]]></desc>"
                         "\n\t\t<tooltip><![CDATA[Lamp tip]]></tooltip>"
                         "\n\t\t<price>100.00</price>"
                         "\n\t</item>\n"
                         "\n\t<item id=\"1\">"
                         "\n\t\t<itemid><![CDATA[Blue Mug]]></itemid>"
                         "\n\t\t<img><![CDATA[mug.jpg]]></img>"
                         "\n\t\t<link href=\"" +
                         InAttribute(PayPal("seller@example.com", "Blue%20Mug", "12.50", "EUR")) +
                         "\" target=\"_top\"/>"
                         "\n\t\t<desc><![CDATA[]]></desc>"
                         "\n\t\t<tooltip><![CDATA[]]></tooltip>"
                         "\n\t\t<price>12.50</price>"
                         "\n\t</item>\n"
                         "</shop>\n"));
  }

  // A price typed but not yet taken, and a name, survive closing by the
  // close box; a price that is no number keeps the window open.
  void typedEditsAreNotLostOnClose() {
    QVERIFY(RunShop([this](TfrmProShopCart& s) {
      s.bbAddImage->click();
      s.edItemID->setText(QStringLiteral("Kite"));
      // The focus comes in but never leaves, so the price "7,5" is still only typed when the
      // window is closed.
      Focus(s.edItemPrice, QEvent::FocusIn);
      s.edItemPrice->setText(QStringLiteral("7,5"));
      // Closing runs the same price check; an invalid price shows the message and the window stays
      // open with its XML still loaded.
      s.close();
      QCOMPARE(messages_->Texts(),
               QStringList{QStringLiteral("Item price is invalid, please fill in the correct item price!")});
      messages_->messages.clear();
      QVERIFY(s.XmlLoaded());  // still open
      s.edItemPrice->setText(QStringLiteral("7.5"));
      // A valid typed price is taken on close, the file is written and the window is closed.
      s.close();
      QVERIFY(!s.XmlLoaded());
    }));
    const std::string xml = ReadText(Module() / "shop.xml");
    QVERIFY(xml.find("<itemid><![CDATA[Kite]]></itemid>") != std::string::npos);
    QVERIFY(xml.find("<price>7.50</price>") != std::string::npos);
  }

  // An older cart gets the application's movie and a message at opening and
  // is completed on close; the same cart without articles opens silently.
  void oldCartIsUpgraded_data() {
    // Each row runs the upgrade test once, once with the old cart's single article and once with
    // it removed.
    QTest::addColumn<bool>("withItem");
    QTest::newRow("with an article") << true;
    QTest::newRow("without articles") << false;
  }
  void oldCartIsUpgraded() {
    QFETCH(bool, withItem);
    std::string old = kOldShop;
    // Erases from the first "<item" up to "</shop>", which leaves the old cart with no articles.
    if (!withItem) old.erase(old.find("<item"), old.find("</shop>") - old.find("<item"));
    WriteText(Module() / "shop.xml", old);
    WriteText(Module() / "shop.swf", "the project's old movie");
    QVERIFY(RunShop([&](TfrmProShopCart& s) {
      // The old-version message appears only when the cart has articles; that article's missing
      // price shows as "0.00".
      if (withItem) {
        QCOMPARE(messages_->Texts(),
                 QStringList{QStringLiteral("Your shopping cart is in old version! \n Please adjust the item name, "
                                            "price of each item record accordingly!")});
        QCOMPARE(messages_->messages[0].type, MsgType::Information);
        messages_->messages.clear();
        QCOMPARE(s.listboxProShopCart->count(), 1);
        QCOMPARE(s.edItemPrice->text(), QStringLiteral("0.00"));
      }
      s.bbApply->click();
    }));
    // The application's movie replaces the project's movie only for an old cart that has articles.
    QCOMPARE(ReadText(Module() / "shop.swf"), std::string(withItem ? "FWS cart movie" : "the project's old movie"));
    const std::string xml = ReadText(Module() / "shop.xml");
    // Each element the old cart lacked is written with the default cart's values, except the
    // currency symbol, which stays empty.
    for (const char* element : {"<paypalac><![CDATA[]]></paypalac>", "<currency><![CDATA[USD]]></currency>",
                                "<symbol><![CDATA[]]></symbol>", "<titlecolor><![CDATA[FF0000]]></titlecolor>",
                                "<desccolor><![CDATA[000000]]></desccolor>", "<pricecolor><![CDATA[DD0000]]></pricecolor>",
                                "<buybtntextcolor><![CDATA[FFFFFF]]></buybtntextcolor>"})
      QVERIFY2(xml.find(element) != std::string::npos, element);
    // The old cart's own size is kept.
    QVERIFY(xml.find("<shop width=\"400\" height=\"300\">") != std::string::npos);
    // Opened again it is no longer old.
    QVERIFY(RunShop([](TfrmProShopCart& s) { s.bbApply->click(); }));
  }

  void unknownCurrencyIsKept() {
    std::string shop = kDefaultShop;
    // A currency code the combo box does not list.
    shop.replace(shop.find("USD"), 3, "XYZ");
    WriteText(Module() / "shop.xml", shop);
    QVERIFY(RunShop([](TfrmProShopCart& s) {
      // No entry is selected for the unknown code, yet the code is written back unchanged.
      QCOMPARE(s.cbCurrency->currentIndex(), -1);
      s.bbApply->click();
    }));
    QVERIFY(ReadText(Module() / "shop.xml").find("<currency><![CDATA[XYZ]]></currency>") != std::string::npos);
  }

  // The text tool bar appears on the cart's text fields and wraps the
  // selection of the field that has the focus.
  void textToolBarActsOnTheFocusedField() {
    // The expected footer uses the family the dialog reports back after SetSelectedFont, not the
    // name that was asked for.
    QString face;
    inner_ = [&face](QDialog& dialog) {
      if (auto* font = qobject_cast<TFontColorDialog*>(&dialog)) {
        QFont chosen(QStringLiteral("DejaVu Sans"), 14);
        chosen.setBold(true);
        chosen.setItalic(true);
        font->SetSelectedFont(chosen);
        face = font->SelectedFont().family();
        return int(QDialog::Accepted);
      }
      // A link dialog answered with a popup target and the link style box checked; the expected
      // tooltip shows a blue, underlined link with target _blank.
      if (auto* link = qobject_cast<TfrmAddLink*>(&dialog)) {
        link->edLink->setText(QStringLiteral("https://example.org/more"));
        link->rbPopupWindow->setChecked(true);
        link->cbLinkStyle->setChecked(true);
        return int(QDialog::Accepted);
      }
      return int(QDialog::Rejected);
    };
    QVERIFY(RunShop([&face](TfrmProShopCart& s) {
      s.mmoShopCartFooter->setPlainText(QStringLiteral("Thanks for shopping"));
      // Focusing the footer shows the tool bar, and the tool bar acts on this field.
      Focus(s.mmoShopCartFooter, QEvent::FocusIn);
      QVERIFY(s.panelTextStyle->isVisibleTo(&s));
      QTextCursor cursor = s.mmoShopCartFooter->textCursor();
      cursor.setPosition(0);
      // Selects the first six characters, "Thanks".
      cursor.setPosition(6, QTextCursor::KeepAnchor);
      s.mmoShopCartFooter->setTextCursor(cursor);
      // Bold and then centre wrap the selection; the expected footer has the bold tags outside the
      // paragraph.
      s.panelTextStyle->sbBold->click();
      s.panelTextStyle->sbAlignCenter->click();
      QCOMPARE(s.Settings().Footer, std::string("<b><p align=\"center\">Thanks</p></b> for shopping"));
      // The font button takes the dialog's bold and italic as well.
      s.mmoShopCartFooter->moveCursor(QTextCursor::End);
      s.panelTextStyle->sbFont->click();
      QCOMPARE(QString::fromStdString(s.Settings().Footer),
               QStringLiteral("<b><p align=\"center\">Thanks</p></b> for shopping<i><b><font face=\"%1\" "
                              "color=\"#000000\" size=\"14\"></font></b></i>").arg(face));
      // Leaving the field hides the tool bar again.
      Focus(s.mmoShopCartFooter, QEvent::FocusOut);
      QVERIFY(!s.panelTextStyle->isVisibleTo(&s));

      s.bbAddImage->click();
      // The article's tooltip field also shows the tool bar, and the link wraps its selected text.
      Focus(s.edItemHint, QEvent::FocusIn);
      QVERIFY(s.panelTextStyle->isVisibleTo(&s));
      s.edItemHint->setText(QStringLiteral("more"));
      s.edItemHint->selectAll();
      s.panelTextStyle->sbLink->click();
      QCOMPARE(s.Articles()[0].tooltip,
               std::string("<font color=\"#0000FF\"><u><a href=\"https://example.org/more\" target=\"_blank\">more"
                           "</a></u></font>"));
      s.bbApply->click();
    }));
  }

  // The background image replaces its predecessor; article images and a
  // picture two articles share stay.
  void imagesAreDeletedOnlyWhenNothingElseUsesThem() {
    // Three pictures: one imported twice as two articles, two used in turn as the background.
    WritePicture(Outside("shared.jpg"), Qt::green);
    WritePicture(Outside("back1.jpg"), Qt::gray);
    WritePicture(Outside("back2.jpg"), Qt::white);
    messages_->answer = MsgResult::Yes;  // the second import replaces the file of the same name
    QVERIFY(RunShop([&](TfrmProShopCart& s) {
      {
        // The same file twice: the second copy asks whether to overwrite, which is the only
        // message, and both articles share one file.
        FileDialogAnswer files(OutsideQ("shared.jpg") + u'\n' + OutsideQ("shared.jpg"));
        s.bbImportItem->click();
      }
      QCOMPARE(messages_->messages.size(), 1);
      messages_->messages.clear();
      QCOMPARE(Rows(s), (QStringList{QStringLiteral("shared.jpg"), QStringLiteral("shared.jpg")}));
      // Tab 1 holds the background image; with none loaded its delete button is disabled.
      s.pageShopCartSetting->setCurrentIndex(1);
      QVERIFY(!s.sbDeleteBgImage->isEnabled());
      {
        FileDialogAnswer file(OutsideQ("back1.jpg"));
        // The first background is copied in and shown in the field and the preview.
        s.sbLoadBgImage->click();
      }
      QCOMPARE(s.edBgImage->text(), QStringLiteral("back1.jpg"));
      QVERIFY(s.sbDeleteBgImage->isEnabled());
      QVERIFY(!s.imgBgPreview->pixmap().isNull());
      {
        FileDialogAnswer file(OutsideQ("back2.jpg"));
        // Loading another background deletes the one it replaces.
        s.sbLoadBgImage->click();
      }
      QVERIFY(!fs::exists(Module() / "back1.jpg"));
      QVERIFY(fs::exists(Module() / "back2.jpg"));
      QVERIFY(fs::exists(Module() / "shared.jpg"));
      // One of the two articles goes; the other keeps its picture.
      s.listboxProShopCart->setCurrentRow(0);
      // The remaining article still uses the shared picture, so it is kept; that article becomes
      // selected and keeps its picture.
      s.bbDelete->click();
      QVERIFY(fs::exists(Module() / "shared.jpg"));
      QVERIFY(s.sbDeleteItemImage->isEnabled());
      // The last user of the shared picture is deleted, and the file goes with it.
      s.bbDelete->click();
      QVERIFY(!fs::exists(Module() / "shared.jpg"));
      // Deleting the background removes its file, empties the field and disables the button.
      s.sbDeleteBgImage->click();
      QVERIFY(!fs::exists(Module() / "back2.jpg"));
      QCOMPARE(s.edBgImage->text(), QString());
      QVERIFY(!s.sbDeleteBgImage->isEnabled());
      s.bbApply->click();
    }));
  }

  // Escape closes as the close box does: an invalid price keeps the window.
  void escapeKeepsTheWindowForAnInvalidPrice() {
    QVERIFY(RunShop([this](TfrmProShopCart& s) {
      s.bbAddImage->click();
      // An article whose price field holds text that is no number.
      s.edItemPrice->setText(QStringLiteral("abc"));
      // Escape closes the window the way the close box does, so the invalid price keeps it open
      // with one message.
      QTest::keyClick(&s, Qt::Key_Escape);
      QCOMPARE(messages_->messages.size(), 1);
      messages_->messages.clear();
      QVERIFY(s.XmlLoaded());
      s.edItemPrice->setText(QStringLiteral("-3"));
      // "-3" passes the check, so Escape closes the window, and the price is written as "-3.00".
      QTest::keyClick(&s, Qt::Key_Escape);
      QVERIFY(!s.XmlLoaded());
    }));
    QVERIFY(ReadText(Module() / "shop.xml").find("<price>-3.00</price>") != std::string::npos);
  }

  void anUnreadableFileIsKeptAndTheWindowWritesANewOne() {
    // An unclosed element makes the file unreadable: an error message is shown, the list is empty
    // and the first tab is shown.
    WriteText(Module() / "shop.xml", "<shop><item></shop>");
    QVERIFY(RunShop([this](TfrmProShopCart& s) {
      QCOMPARE(messages_->Texts(), QStringList{QStringLiteral("Error in opening XML file")});
      messages_->messages.clear();
      QCOMPARE(s.listboxProShopCart->count(), 0);
      QCOMPARE(s.pageShopCartSetting->currentIndex(), 0);
      s.bbAddImage->click();
      s.edItemID->setText(QStringLiteral("Kite"));
      s.bbApply->click();
    }));
    // The damaged text is kept byte for byte beside the new file, which holds the article added
    // after the error.
    QCOMPARE(ReadText(Module() / "shop.xml.damaged"), std::string("<shop><item></shop>"));
    QVERIFY(ReadText(Module() / "shop.xml").find("<itemid><![CDATA[Kite]]></itemid>") != std::string::npos);
  }

  // The price field stores what it holds when it is left; the arrows and
  // "Load..." take no focus, so they take the typed price themselves.
  void aTypedPriceIsTakenByTheArrowsAndLoad() {
    WritePicture(Outside("kite.jpg"), Qt::red);
    QVERIFY(RunShop([&](TfrmProShopCart& s) {
      // Two articles; the second, row 1, is selected.
      s.bbAddImage->click();
      s.bbAddImage->click();
      Focus(s.edItemPrice, QEvent::FocusIn);
      s.edItemPrice->clear();
      QTest::keyClicks(s.edItemPrice, QStringLiteral("12.5"));
      // The typed price, never left, is stored in the selected article before it moves, so row 0
      // now shows "12.50".
      s.bbMoveUp->click();
      QCOMPARE(s.listboxProShopCart->currentRow(), 0);
      QCOMPARE(s.edItemPrice->text(), QStringLiteral("12.50"));
      s.edItemPrice->clear();
      QTest::keyClicks(s.edItemPrice, QStringLiteral("3"));
      {
        FileDialogAnswer file(OutsideQ("kite.jpg"));
        // Loading a picture also takes the typed "3" into the article first, which makes it
        // "3.00".
        s.sbLoadItemImage->click();
      }
      QCOMPARE(s.edItemPrice->text(), QStringLiteral("3.00"));
      QVERIFY(fs::exists(Module() / "kite.jpg"));
      // The article's own file picked again: the picture stays.
      {
        // Picking the article's own file in the module folder keeps it, and the delete button
        // stays enabled.
        FileDialogAnswer file(QString::fromStdString((Module() / "kite.jpg").string()));
        s.sbLoadItemImage->click();
      }
      QVERIFY(fs::exists(Module() / "kite.jpg"));
      QVERIFY(s.sbDeleteItemImage->isEnabled());
      s.bbApply->click();
    }));
    QCOMPARE(messages_->Texts(), QStringList());
    const std::string xml = ReadText(Module() / "shop.xml");
    // Both typed prices went to the same article, so 3.00 replaced 12.50 and 12.50 is nowhere in
    // the file.
    QVERIFY(xml.find("<price>3.00</price>") != std::string::npos);
    QVERIFY(xml.find("<price>12.50</price>") == std::string::npos);
  }

  void testLinkOpensThePurchaseLink() {
    QVERIFY(RunShop([](TfrmProShopCart& s) {
      QStringList opened;
      // OpenLink is replaced by a recorder, so the test sees the link without opening anything.
      s.OpenLink = [&opened](const std::string& link) { opened.append(QString::fromStdString(link)); };
      s.bbAddImage->click();
      // An empty purchase link opens nothing.
      s.bbTestLink->click();
      QVERIFY(opened.isEmpty());
      s.edPurchaseLink->setText(QStringLiteral(" https://example.org/pay "));
      // The link is opened with its surrounding blanks trimmed.
      s.bbTestLink->click();
      QCOMPARE(opened, QStringList{QStringLiteral("https://example.org/pay")});
      s.bbApply->click();
    }));
  }
};

// The .moc include that follows supplies the Q_OBJECT code for this class, which is declared in
// this .cpp file.
TRELVO_APP_TEST_MAIN(TestProShopCart)
#include "tst_proshopcart.moc"
