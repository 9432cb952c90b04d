/*
 * Tests TProject, which loads an XML site template from DocPath, edits menu items, captions, page
 * texts and images through XPath expressions, and saves the document back. At set points it calls
 * out through Hooks. The ProjectTest fixture writes a document into a temporary folder and loads
 * it. SaveAndReopen discards the parsed tree and loads the saved file, so any check after it sees
 * what was really written. Items are addressed by ItemRef as main info, as a main item by id, or
 * as a sub item by parent id and id.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/document/project.h"
#include "core/projectfiles/project_files.h"
#include "support/test_support.h"

using namespace trelvo;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Main item 3 has no caption; sub items of main 1 stand in the order 3, 1, 2, 4.
const char* const kSite = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- made by hand -->
<template id=" basic " version="2">
  <main><title><![CDATA[Site & more]]></title></main>
  <mainmenu>
    <item id="2" type="content" src="" target=""><text><![CDATA[Two]]></text></item>
    <item id="1" type="link" src="a.html?x=1&amp;y=2" target="_blank"><text><![CDATA[One &lt;b&gt;]]></text></item>
    <item id="3" type="content" src="" target=""/>
  </mainmenu>
  <submenu>
    <item id="3" pid="1" type="content" src="" target=""><text><![CDATA[S3]]></text></item>
    <item id="1" pid="1" type="content" src="" target=""><text><![CDATA[S1]]></text></item>
    <item id="2" pid="1" type="content" src="" target=""><text><![CDATA[S2]]></text></item>
    <item id="4" pid="1" type="content" src="" target=""><text><![CDATA[S4]]></text></item>
    <item id="1" pid="2" type="content" src="" target=""><text><![CDATA[T1]]></text></item>
  </submenu>
  <maincontent>
    <item id="1"><img id="1" src="pic.jpg"/><text id="1"><![CDATA[<p>main one</p>]]></text></item>
    <item id="3"><img id="1" src=""/></item>
  </maincontent>
  <subcontent>
    <item id="1" pid="1"><img id="1"/><text id="1"><![CDATA[c1]]></text></item>
    <item id="2" pid="1"><img id="1"/><text id="1"><![CDATA[c2]]></text></item>
    <item id="3" pid="1"><img id="1"/><text id="1"><![CDATA[c3]]></text></item>
    <item id="1" pid="2"><img id="1"/><text id="1"><![CDATA[d1]]></text></item>
  </subcontent>
  <showhint value="on"/>
  <siteobject><siteimages/></siteobject>
</template>
)";

// Each test gets a fresh temporary folder and an unloaded TProject; index.xml in that folder
// serves as the document file.
class ProjectTest : public ::testing::Test {
 protected:
  TempDir dir;
  TProject p;

  fs::path DocFile() const { return dir / "index.xml"; }

  // Returns Load's result, so false means the written text was not accepted as a template.
  bool Open(const std::string& xml) {
    WriteFile(DocFile(), xml);
    p.DocPath = DocFile();
    return p.Load();
  }

  // Saves the open document and opens it again, as closing and reopening the
  // project does.
  void SaveAndReopen() {
    // False means saving without publishing, which keeps showhint as it is.
    p.Save(false);
    // Doc and Loaded are cleared first so that nothing of the previous parse survives into the new
    // Load.
    p.Doc.reset();
    p.Loaded = false;
    ASSERT_TRUE(p.Load());
  }

  // Data holds the item id; the Main Info node carries -1.
  std::vector<int> Ids(const std::vector<MenuNode>& nodes) {
    std::vector<int> ids;
    for (const auto& n : nodes) ids.push_back(n.Data);
    return ids;
  }

  std::vector<std::string> Captions(const std::vector<MenuNode>& nodes) {
    std::vector<std::string> c;
    for (const auto& n : nodes) c.push_back(n.Caption);
    return c;
  }
};

// Only '<' and '>' are escaped in stored captions, while '&' is stored as it is.
TEST(CaptionEncoding, RoundTripsAngleBrackets) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"}, {"a<b>c", "a&lt;b&gt;c"}, {"<<>>", "&lt;&lt;&gt;&gt;"}, {"x & y", "x & y"}};
  for (const auto& [caption, stored] : cases) {
    EXPECT_EQ(EncodeCaption(caption), stored);
    EXPECT_EQ(DecodeCaption(stored), caption);
  }
}

// In the tree, index 0 is Main Info and index 1 is main item 1. Child index 1 is sub item 2 once
// the children are sorted, and the stored element is found by both id and pid.
TEST_F(ProjectTest, CaptionIsStoredEncodedAndShownDecodedInTree) {
  ASSERT_TRUE(Open(kSite));
  p.SetItemCaption(ItemRef::SubItem(1, 2), "<New> item");
  EXPECT_EQ(p.GetNodeText("/template/submenu/item[@id='2' and @pid='1']/text"), "&lt;New&gt; item");
  EXPECT_EQ(p.GetItemCaption(ItemRef::SubItem(1, 2)), "<New> item");
  const MenuTree tree = p.BuildMenuTree("Main Info");
  EXPECT_EQ(tree.Nodes[1].Children[1].Caption, "<New> item");
  EXPECT_EQ(tree.Nodes[1].Caption, "One <b>");
}

// Nodes holds Main Info followed by the main items sorted by id. Main item 3 has no text element,
// so it is left out of Nodes but still counted in MainItemCount. Sub items stored in the order 3,
// 1, 2, 4 come back as 1 to 4. No sub item has pid 3, so its count is 0.
TEST_F(ProjectTest, MenuTreeIsSortedAndSkipsItemsWithoutText) {
  ASSERT_TRUE(Open(kSite));
  const MenuTree tree = p.BuildMenuTree("Main Info");
  EXPECT_EQ(tree.MainItemCount, 3);
  EXPECT_EQ(Ids(tree.Nodes), (std::vector<int>{-1, 1, 2}));
  EXPECT_EQ(Captions(tree.Nodes), (std::vector<std::string>{"Main Info", "One <b>", "Two"}));
  EXPECT_TRUE(tree.Nodes[0].Children.empty());
  EXPECT_EQ(Ids(tree.Nodes[1].Children), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Captions(tree.Nodes[1].Children), (std::vector<std::string>{"S1", "S2", "S3", "S4"}));
  EXPECT_EQ(Ids(tree.Nodes[2].Children), (std::vector<int>{1}));
  EXPECT_EQ(p.SubItemCount(1), 4);
  EXPECT_EQ(p.SubItemCount(3), 0);
}

// Deleting sub item 2 of main 1 removes its menu and content entries and moves ids 3 and 4 down to
// 2 and 3, both in the tree and in the document. S3 with c3 becomes id 2 and S4 becomes id 3. S4
// had no content item, so id 3 reads empty text and only two content items with pid 1 remain.
// Items under main 2 keep their ids.
TEST_F(ProjectTest, DeleteSubItemRenumbersFollowingSiblings) {
  ASSERT_TRUE(Open(kSite));
  MenuTree tree = p.BuildMenuTree("Main Info");
  p.Selected = ItemRef::SubItem(1, 2);
  p.DeleteSubItem(tree, ItemRef::SubItem(1, 2));

  EXPECT_EQ(Ids(tree.Nodes[1].Children), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Captions(tree.Nodes[1].Children), (std::vector<std::string>{"S1", "S3", "S4"}));
  // The selection named the deleted item; it must not now point at its successor.
  EXPECT_FALSE(p.Selected.has_value());

  EXPECT_EQ(p.SubItemCount(1), 3);
  const std::vector<std::string> captions = {"S1", "S3", "S4"};
  const std::vector<std::string> texts = {"c1", "c3", ""};  // the fourth had no content item
  for (int id = 1; id <= 3; ++id) {
    EXPECT_EQ(p.GetItemCaption(ItemRef::SubItem(1, id)), captions[id - 1]) << id;
    EXPECT_EQ(p.GetContentText(ItemRef::SubItem(1, id)), texts[id - 1]) << id;
  }
  EXPECT_EQ(p.CountNodes("/template/subcontent/item[@pid='1']"), 2);
  EXPECT_EQ(p.GetItemCaption(ItemRef::SubItem(2, 1)), "T1");
  EXPECT_EQ(p.GetContentText(ItemRef::SubItem(2, 1)), "d1");
}

// For main 1, SetContentText replaces the text with a single CDATA section. Main 2 has no content
// item, so one is created with an img carrying id 1 and an empty src, and a text with id 1. Main
// 3's content item lacks text, so a text element is added inside that existing item.
TEST_F(ProjectTest, SetContentTextCreatesOnlyMainContentItems) {
  ASSERT_TRUE(Open(kSite));
  p.SetContentText("new main one", ItemRef::MainItem(1));
  EXPECT_EQ(p.GetContentText(ItemRef::MainItem(1)), "new main one");
  EXPECT_EQ(p.SelectNode("/template/maincontent/item[@id='1']/text").first_child().type(), pugi::node_cdata);

  p.SetContentText("<b>two</b>", ItemRef::MainItem(2));  // no content item yet
  ASSERT_EQ(p.CountNodes("/template/maincontent/item[@id='2']"), 1);
  EXPECT_EQ(p.GetAttribute("/template/maincontent/item[@id='2']/img", "id"), "1");
  EXPECT_EQ(p.CountNodes("/template/maincontent/item[@id='2']/img/@src"), 1);
  EXPECT_EQ(p.GetAttribute("/template/maincontent/item[@id='2']/img", "src"), "");
  EXPECT_EQ(p.GetAttribute("/template/maincontent/item[@id='2']/text", "id"), "1");
  EXPECT_EQ(p.GetContentText(ItemRef::MainItem(2)), "<b>two</b>");

  // A content item without page text gets one, not a second item with the same id.
  p.SetContentText("three", ItemRef::MainItem(3));
  EXPECT_EQ(p.CountNodes("/template/maincontent/item[@id='3']"), 1);
  EXPECT_EQ(p.GetContentText(ItemRef::MainItem(3)), "three");

  // Sub items are only written when a content item exists. Sub 4 of main 1 has none, so the text
  // is dropped and the count stays at 4.
  p.SetContentText("s2", ItemRef::SubItem(1, 2));
  EXPECT_EQ(p.GetContentText(ItemRef::SubItem(1, 2)), "s2");
  p.SetContentText("lost", ItemRef::SubItem(1, 4));
  EXPECT_EQ(p.CountNodes("/template/subcontent/item"), 4);

  // Counting every element before and after shows that neither call adds anything.
  const int before = p.CountNodes("//*");
  p.SetContentText("x", ItemRef::MainInfo());
  p.SetContentText("x", std::nullopt);
  EXPECT_EQ(p.CountNodes("//*"), before);
}

// Templates from other sources write item texts in other ways than one CDATA
// section: none at all, plain text, sections between blanks.
TEST_F(ProjectTest, ItemTextsWithoutOneCDataSectionTakeNewTexts) {
  // For each way the old text may be written, a rename plus new page text followed by save and
  // reopen must leave each text element with exactly one child. That child is a CDATA section
  // holding the whole new value, so no old plain text or extra section is kept beside it.
  const std::vector<std::string> bodies = {
      "",
      "old plain",
      "\n      <![CDATA[old]]>\n    ",
      "<![CDATA[old]]><![CDATA[ more]]>",
      "a &amp; <![CDATA[b]]>",
  };
  for (const std::string& body : bodies) {
    const std::string xml = "<template id=\"t\">\n"
                            "  <mainmenu><item id=\"1\" type=\"content\" src=\"\" target=\"\"><text>" + body +
                            "</text></item></mainmenu>\n"
                            "  <maincontent><item id=\"1\"><img id=\"1\" src=\"\"/><text id=\"1\">" + body +
                            "</text></item></maincontent>\n"
                            "</template>\n";
    ASSERT_TRUE(Open(xml)) << body;
    p.SetItemCaption(ItemRef::MainItem(1), "Renamed <1>");
    p.SetContentText("<p>New & page</p>", ItemRef::MainItem(1));
    SaveAndReopen();

    EXPECT_EQ(p.BuildMenuTree("Main Info").Nodes[1].Caption, "Renamed <1>") << body;
    EXPECT_EQ(p.GetContentText(ItemRef::MainItem(1)), "<p>New & page</p>") << body;
    for (const char* text : {"/template/mainmenu/item/text", "/template/maincontent/item/text"}) {
      EXPECT_EQ(p.CountNodes(std::string(text) + "/node()"), 1) << body;
      EXPECT_EQ(p.SelectNode(text).first_child().type(), pugi::node_cdata) << body;
    }
  }
}

// The writer splits a text containing "]]>" over two CDATA sections; storing
// the editor's text again (every change of selection does) must not double it.
TEST_F(ProjectTest, PageTextWithCDataEndSurvivesRepeatedEdits) {
  // Each text contains "]]>", which the writer splits over two sections. The first save stores the
  // editor text. The second stores the same text into the split form, and the value read must stay
  // identical. Switching to "plain" must collapse the element back to one section, which is
  // checked in the saved bytes.
  for (const std::string text : {"<p>a]]>b</p>", "]]>", "x]]>y]]>z", "]]]]>>"}) {
    ASSERT_TRUE(Open(kSite));
    std::string editor = text;
    // The hook captures editor by reference, so assigning to editor below changes what the next
    // save stores.
    p.Hooks.EditorText = [&] { return std::optional<EditedText>(EditedText{ItemRef::SubItem(1, 2), editor}); };
    SaveAndReopen();
    EXPECT_EQ(p.GetContentText(ItemRef::SubItem(1, 2)), text);

    SaveAndReopen();  // stores the unchanged editor text into the split sections
    EXPECT_EQ(p.GetContentText(ItemRef::SubItem(1, 2)), text);

    editor = "plain";
    SaveAndReopen();
    EXPECT_EQ(p.GetContentText(ItemRef::SubItem(1, 2)), "plain");
    EXPECT_NE(ReadFile(DocFile()).find("<text id=\"1\"><![CDATA[plain]]></text>"), std::string::npos);
  }
}

// StoreEditorText writes to the ItemRef that comes with the editor text, not to Selected. An empty
// optional stores nothing.
TEST_F(ProjectTest, StoreEditorTextWritesIntoTheEditedItemNotTheSelection) {
  ASSERT_TRUE(Open(kSite));
  std::optional<EditedText> editor;
  p.Hooks.EditorText = [&] { return editor; };
  p.StoreEditorText();  // the editor holds no item's text
  EXPECT_EQ(p.GetContentText(ItemRef::SubItem(1, 1)), "c1");
  // "Main Info" is selected while the editor still holds the sub item's text.
  p.Selected = ItemRef::MainInfo();
  editor = EditedText{ItemRef::SubItem(1, 1), "edited"};
  p.StoreEditorText();
  EXPECT_EQ(p.GetContentText(ItemRef::SubItem(1, 1)), "edited");
}

// With nothing selected, GetItemType returns empty and SetItemType does nothing. With Main Info
// selected, the file setter writes nowhere either, as the count of type='null' or src='x' shows.
TEST_F(ProjectTest, SelectedItemAttributes) {
  ASSERT_TRUE(Open(kSite));
  EXPECT_EQ(p.GetItemType(), "");
  p.SetItemType(kind::kNull);  // no selection: nothing happens
  p.Selected = ItemRef::MainInfo();
  p.SetItemFile("x");
  EXPECT_EQ(p.GetItemFile(), "");
  EXPECT_EQ(p.CountNodes("//*[@type='null' or @src='x']"), 0);

  p.Selected = ItemRef::MainItem(1);
  std::string src, target;
  p.GetItemLink(src, target);
  // GetItemLink returns src with the stored &amp; turned back into '&'.
  EXPECT_EQ(src, "a.html?x=1&y=2");
  EXPECT_EQ(target, "_blank");
  // Setting type and link on sub item 1 of main 2 changes that submenu element in place and keeps
  // its pid of 2.
  p.Selected = ItemRef::SubItem(2, 1);
  p.SetItemType(kind::kExternal);
  TSMItem link;
  link.src = "http://example.com/";
  link.target = "_self";
  p.SetItemLink(link);
  EXPECT_EQ(p.GetItemType(), "external");
  p.GetItemLink(src, target);
  EXPECT_EQ(src, "http://example.com/");
  EXPECT_EQ(target, "_self");
  EXPECT_EQ(p.GetAttribute("/template/submenu/item[@type='external']", "pid"), "2");
}

// AddSubMenuItem writes the attributes in the order id, pid, type, src, target. Its text element
// has no id and holds the encoded caption in CDATA. With no image source given, AddSubContentItem
// writes an img with only an id. The tree then shows two children under main 2.
TEST_F(ProjectTest, AddItemsWritesAttributesInOrder) {
  ASSERT_TRUE(Open(kSite));
  TSMItem item;
  item.id = "2";
  item.pid = "2";
  item.type = "content";
  item.caption = "New <Item>";
  p.AddSubMenuItem(item);
  TSMCItem content;
  content.id = "2";
  content.pid = "2";
  content.imgId = "1";
  content.text = "Your Text Here";
  content.textId = "1";
  p.AddSubContentItem(content);

  const pugi::xml_node added = p.SelectNode("/template/submenu/item[@id='2' and @pid='2']");
  std::vector<std::string> names;
  for (pugi::xml_attribute a : added.attributes()) names.push_back(a.name());
  EXPECT_EQ(names, (std::vector<std::string>{"id", "pid", "type", "src", "target"}));
  EXPECT_FALSE(added.child("text").attribute("id"));
  EXPECT_EQ(added.child("text").first_child().type(), pugi::node_cdata);
  EXPECT_EQ(p.GetItemCaption(ItemRef::SubItem(2, 2)), "New <Item>");

  const pugi::xml_node c = p.SelectNode("/template/subcontent/item[@id='2' and @pid='2']");
  EXPECT_EQ(std::string(c.child("img").attribute("id").value()), "1");
  EXPECT_FALSE(c.child("img").attribute("src"));
  EXPECT_EQ(std::string(c.child("text").attribute("id").value()), "1");
  EXPECT_EQ(p.GetContentText(ItemRef::SubItem(2, 2)), "Your Text Here");
  EXPECT_EQ(p.BuildMenuTree("Main Info").Nodes[2].Children.size(), 2u);
}

// A new sub item whose page text arrives only from the editor at save time must, after reopening,
// have exactly one text element. That element has id 1 and holds the editor text, and the item
// keeps its caption in the tree.
TEST_F(ProjectTest, NewSubItemKeepsItsPageTextAfterReopening) {
  ASSERT_TRUE(Open(kSite));
  TSMItem item;
  item.id = "2";
  item.pid = "2";
  item.type = kind::kContent;
  item.caption = "News";
  item.content = {"2", "2", "", "1", "Your Text Here", "1"};
  p.AddSubMenuItem(item);
  p.AddSubContentItem(item.content);
  p.Hooks.EditorText = [] { return std::optional<EditedText>(EditedText{ItemRef::SubItem(2, 2), "<p>Opening soon</p>"}); };
  SaveAndReopen();

  const std::string text = "/template/subcontent/item[@id='2' and @pid='2']/text";
  EXPECT_EQ(p.CountNodes(text), 1);
  EXPECT_EQ(p.GetAttribute(text, "id"), "1");
  EXPECT_EQ(p.GetContentText(ItemRef::SubItem(2, 2)), "<p>Opening soon</p>");
  EXPECT_EQ(p.BuildMenuTree("Main Info").Nodes[2].Children[1].Caption, "News");
}

// Without submenu, subcontent or maincontent sections, the add calls create nothing, not even the
// sections.
TEST_F(ProjectTest, DocumentWithoutSubMenuAcceptsNoSubItems) {
  ASSERT_TRUE(Open("<template id='t'><mainmenu/></template>"));
  TSMItem item;
  item.id = item.pid = "1";
  p.AddSubMenuItem(item);
  p.AddSubContentItem(item.content);
  p.AddMainContentItem("1", "x");
  EXPECT_EQ(p.CountNodes("//item"), 0);
}

TEST_F(ProjectTest, MalformedDocumentLeavesNothingLoaded) {
  // These inputs cover empty text, blanks only, plain text, two roots, trailing text and an
  // unclosed tag. Each must fail to load and leave Loaded false.
  for (const char* xml : {"", "  \n", "text", "<a/><b/>", "<a/>text", "<template><mainmenu></template>"}) {
    EXPECT_FALSE(Open(xml)) << xml;
    EXPECT_FALSE(p.Loaded);
  }
  // This is the last text the loop wrote, and Save must leave it untouched.
  const std::string broken = "<template><mainmenu></template>";
  EXPECT_FALSE(p.Loaded);
  // With nothing loaded, setters are no-ops, getters return empty or zero, and the tree holds only
  // Main Info.
  p.Selected = ItemRef::MainItem(1);
  p.SetAttribute("/template", "id", "x");
  p.AddElement("/template", "x");
  p.SetContentText("x", p.Selected);
  EXPECT_EQ(p.GetAttribute("/template", "id"), "");
  EXPECT_EQ(p.GetNodeText("/template"), "");
  EXPECT_EQ(p.CountNodes("/template"), 0);
  EXPECT_EQ(p.GetContentText(), "");
  const MenuTree tree = p.BuildMenuTree("Main Info");
  EXPECT_EQ(Ids(tree.Nodes), (std::vector<int>{-1}));
  EXPECT_EQ(tree.MainItemCount, 0);
  EXPECT_FALSE(p.LoadTemplateOriginal());
  p.Save(false);
  EXPECT_EQ(ReadFile(DocFile()), broken);

  // A file that does not exist also makes Load fail.
  p.DocPath = dir / "missing.xml";
  EXPECT_FALSE(p.Load());
}

// The attribute value is matched only as a value. Quotes inside it neither throw nor widen the
// match, so no text becomes "hacked".
TEST_F(ProjectTest, AttributeValueCannotChangeTheExpression) {
  ASSERT_TRUE(Open(kSite));
  EXPECT_NO_THROW(p.SetCDataText("/template/maincontent/item", "text", "id", "1\" or \"1\"=\"1", "hacked"));
  EXPECT_NO_THROW(p.SetCDataText("/template/maincontent/item", "text", "id", "1' or '1'='1", "hacked"));
  EXPECT_EQ(p.CountNodes("//text()[.='hacked']"), 0);

  p.SetCDataText("/template/maincontent/item", "text", "id", "1", "ok");
  EXPECT_EQ(p.GetContentText(ItemRef::MainItem(1)), "ok");
  // With an empty attribute name the title child of main is chosen without any attribute filter.
  p.SetCDataText("/template/main", "title", "", "", "new");
  EXPECT_EQ(p.GetNodeText("/template/main/title"), "new");
}

TEST_F(ProjectTest, PathOperations) {
  ASSERT_TRUE(Open(kSite));
  // GetNodeText returns the CDATA content raw, so the stored escape stays. A path without a
  // leading slash is accepted.
  EXPECT_EQ(p.GetNodeText("template/mainmenu/item[@id='1']"), "One &lt;b&gt;");
  EXPECT_EQ(p.GetAttribute("/template/nothing", "id"), "");
  p.SetAttribute("/template/showhint", "extra", "1");
  // SetAttribute on a path that matches nothing does nothing, so only one extra attribute exists.
  p.SetAttribute("/template/nothing", "extra", "1");
  EXPECT_EQ(p.CountNodes("//@extra"), 1);
  // At level 1, AddIndent puts a text node of CR LF and four blanks before the element added next.
  p.AddIndent("/template", 1, true);
  p.AddElement("/template", "contactformsetting");
  p.AddAttribute("/template/contactformsetting", "email", "");
  // Text holding "]]>" is accepted and read back whole.
  p.AppendCData("/template/contactformsetting", "a]]>b");
  EXPECT_EQ(p.CountNodes("/template/contactformsetting/@email"), 1);
  EXPECT_EQ(p.GetNodeText("/template/contactformsetting"), "a]]>b");
  EXPECT_EQ(std::string(p.SelectNode("/template/contactformsetting").previous_sibling().value()), "\r\n    ");

  // ReplaceCDataChild is static and acts on the node it is given. It leaves a single title, now
  // with id 7 and text T2.
  TProject::ReplaceCDataChild(p.SelectNode("/template/main"), "title", "7", "T2");
  EXPECT_EQ(p.CountNodes("/template/main/title"), 1);
  EXPECT_EQ(p.GetAttribute("/template/main/title", "id"), "7");
  EXPECT_EQ(p.GetNodeText("/template/main/title"), "T2");

  p.RemoveChild("/template", "showhint");
  // RemoveChild only matches a direct child name. A path is not matched, so all three items stay.
  p.RemoveChild("/template", "mainmenu/item");  // not a child of the parent
  EXPECT_EQ(p.CountNodes("/template/showhint"), 0);
  EXPECT_EQ(p.CountNodes("/template/mainmenu/item"), 3);

  // Saved and read back, the CDATA text with "]]>" survives.
  p.Save(false);
  // A second project reading the same file checks the bytes on disk rather than the tree in
  // memory.
  TProject q;
  q.DocPath = DocFile();
  ASSERT_TRUE(q.Load());
  EXPECT_EQ(q.GetNodeText("/template/contactformsetting"), "a]]>b");
}

// Renumbering a main item moves its menu item, its content item and the pid of its sub items.
// Swapping 1 and 2 goes through 99 so two items never share an id. Afterwards old main 1, with its
// four sub items and its page text, is id 2. Old main 2, with T1 and d1, is id 1, and since it had
// no content item none with id 1 remains. No id or pid of 99 is left.
TEST_F(ProjectTest, RenumberAndSwapThroughTemporaryId) {
  ASSERT_TRUE(Open(kSite));
  p.RenumberMainItem(1, 99);
  p.RenumberMainItem(2, 1);
  p.RenumberMainItem(99, 2);
  EXPECT_EQ(p.GetItemCaption(ItemRef::MainItem(1)), "Two");
  EXPECT_EQ(p.GetItemCaption(ItemRef::MainItem(2)), "One <b>");
  EXPECT_EQ(p.GetContentText(ItemRef::MainItem(2)), "<p>main one</p>");
  EXPECT_EQ(p.CountNodes("/template/maincontent/item[@id='1']"), 0);
  EXPECT_EQ(p.SubItemCount(2), 4);
  EXPECT_EQ(p.SubItemCount(1), 1);
  EXPECT_EQ(p.GetItemCaption(ItemRef::SubItem(1, 1)), "T1");
  EXPECT_EQ(p.GetContentText(ItemRef::SubItem(1, 1)), "d1");
  EXPECT_EQ(p.GetContentText(ItemRef::SubItem(2, 3)), "c3");
  EXPECT_EQ(p.CountNodes("//@id[.='99'] | //@pid[.='99']"), 0);

  // kTemporaryId is the spare id used to swap sub items 1 and 2 under main 2. The sub item under
  // main 1 is untouched.
  p.RenumberSubItem(2, 1, TProject::kTemporaryId);
  p.RenumberSubItem(2, 2, 1);
  p.RenumberSubItem(2, TProject::kTemporaryId, 2);
  EXPECT_EQ(p.GetItemCaption(ItemRef::SubItem(2, 1)), "S2");
  EXPECT_EQ(p.GetContentText(ItemRef::SubItem(2, 1)), "c2");
  EXPECT_EQ(p.GetItemCaption(ItemRef::SubItem(2, 2)), "S1");
  EXPECT_EQ(p.GetContentText(ItemRef::SubItem(2, 2)), "c1");
  EXPECT_EQ(p.GetItemCaption(ItemRef::SubItem(1, 1)), "T1");
}

// Save(true) writes showhint as off, while Save(false) keeps on.
TEST_F(ProjectTest, SaveForPublishingTurnsHintsOff) {
  for (const bool publish : {false, true}) {
    ASSERT_TRUE(Open(kSite));
    p.Save(publish);
    TProject q;
    q.DocPath = DocFile();
    ASSERT_TRUE(q.Load());
    EXPECT_EQ(q.GetAttribute("/template/showhint", "value"), publish ? "off" : "on");
  }
}

// An unedited document is written back byte for byte. This holds for kSite's declaration and
// comment, for CR LF line ends, and for a UTF-8 byte order mark with a tab and entities in an
// attribute.
TEST_F(ProjectTest, UneditedDocumentRoundTripsByteForByte) {
  std::string crlf;
  // Turns every LF into CR LF.
  for (char c : std::string(kSite)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const std::vector<std::string> sources = {kSite, crlf, "\xEF\xBB\xBF<template id=\"x\">\n\t<a b=\"&lt;&amp;\"/>\n</template>"};
  for (const std::string& xml : sources) {
    ASSERT_TRUE(Open(xml));
    p.Save(false);
    EXPECT_EQ(ReadFile(DocFile()), xml);
  }
}

// Documents from other tools may declare an 8-bit encoding; they are read in
// that encoding and always written back as UTF-8, which is what the movie reads.
TEST_F(ProjectTest, DeclaredEncodingIsReadAndWrittenAsUtf8) {
  struct Case {
    std::string declaration;  // "%" stands for the body in that encoding
    std::string body;         // in Latin-1 or Windows-1252 bytes
    std::string text;         // the page title as read
  };
  const std::string latin1 = "<template id=\"t\">\n  <main><title><![CDATA[Caf\xE9 \xBD]]></title>"
                             "<img id=\"0\" src=\"zqcontent/caf\xE9.jpg\"/></main>\n</template>\n";
  // One byte is replaced by a byte whose meaning differs between Latin-1 and Windows-1252, so only
  // a Windows-1252 reading gives the expected title.
  std::string cp1252 = latin1;
  cp1252.replace(cp1252.find('\xBD'), 1, "\x80");
  // Each byte followed by a zero byte is that byte's Latin-1 character as a UTF-16LE code unit,
  // and the leading FF FE marks little-endian order.
  std::string utf16;  // Latin-1 characters as UTF-16LE code units
  for (const char c : "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + latin1) {
    if (c == '\0') break;
    utf16 += c;
    utf16 += '\0';
  }
  const std::vector<Case> cases = {
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n%", latin1, "Caf\u00E9 \u00BD"},
      {"<?xml version='1.0' encoding='latin1' standalone='yes'?>\n%", latin1, "Caf\u00E9 \u00BD"},
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n%", cp1252, "Caf\u00E9 \u20AC"},
      {"\xFF\xFE" + utf16, "", "Caf\u00E9 \u00BD"},
      // A name nobody knows: Latin-1 takes any byte.
      {"<?xml version=\"1.0\" encoding=\"x-house-charset\"?>\n%", latin1, "Caf\u00E9 \u00BD"},
  };
  // The '%' in the declaration is replaced with the body, and the UTF-16 case has no '%'. Title
  // and img src read as UTF-8 after load. The saved file starts with a UTF-8 declaration and holds
  // the title in CDATA. A second save then gives the same bytes.
  for (const Case& c : cases) {
    std::string source = c.declaration;
    if (const auto at = source.find('%'); at != std::string::npos) source.replace(at, 1, c.body);
    ASSERT_TRUE(Open(source)) << c.declaration;
    EXPECT_EQ(p.GetNodeText("/template/main/title"), c.text);
    EXPECT_EQ(p.GetAttribute("/template/main/img", "src"), "zqcontent/caf\u00E9.jpg");

    SaveAndReopen();
    const std::string saved = ReadFile(DocFile());
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u) << saved;
    EXPECT_NE(saved.find("<![CDATA[" + c.text + "]]>"), std::string::npos) << saved;
    EXPECT_EQ(p.GetNodeText("/template/main/title"), c.text);
    SaveAndReopen();
    EXPECT_EQ(ReadFile(DocFile()), saved);
  }
}

// Save first takes the editor text, then calls WriteFonts once the fonts element is gone. It calls
// BuildHtmlData once the old htmldata is gone, then writes the file. Only after that does it call
// WriteHostPage with the document's folder and the publish flag. With LegacyTemplate set, no host
// page is written. The saved file keeps neither fonts nor old htmldata, but holds the editor text.
TEST_F(ProjectTest, SaveRunsItsStepsInOrder) {
  for (const bool legacy : {false, true}) {
    // Adds fonts and an old htmldata element in place of the closing tag, which is 11 characters
    // long.
    const std::string xml = std::string(kSite).replace(std::string(kSite).find("</template>"), 11,
                                                       "<fonts/><htmldata old=\"1\"/></template>");
    std::vector<std::string> calls;
    // The fixture's project lives through both rounds, so the hooks are reset each time.
    p.Hooks = {};
    p.Hooks.EditorText = [&] {
      calls.push_back("editor");
      return std::optional<EditedText>(EditedText{p.Selected.value_or(ItemRef::MainInfo()), "stored"});
    };
    p.Hooks.WriteFonts = [&] {
      calls.push_back("fonts");
      EXPECT_EQ(p.CountNodes("/template/fonts"), 0);
    };
    p.Hooks.BuildHtmlData = [&](pugi::xml_node root) {
      calls.push_back("html");
      EXPECT_EQ(p.CountNodes("/template/htmldata"), 0);
      root.append_child("htmldata").append_attribute("new") = "1";
    };
    fs::path pageFolder;
    p.Hooks.WriteHostPage = [&](const fs::path& folder, bool publish) {
      calls.push_back(publish ? "page publish" : "page");
      pageFolder = folder;
      // By the time this hook runs, the file already holds the new htmldata, so the document is
      // written before the host page.
      EXPECT_NE(ReadFile(DocFile()).find("<htmldata new=\"1\"/>"), std::string::npos);
    };
    ASSERT_TRUE(Open(xml));
    p.LegacyTemplate = legacy;
    p.Selected = ItemRef::SubItem(1, 1);
    p.Save(true);

    std::vector<std::string> expected = {"editor", "fonts", "html"};
    if (!legacy) expected.push_back("page publish");
    EXPECT_EQ(calls, expected);
    if (!legacy) EXPECT_EQ(pageFolder, dir.path());
    const std::string saved = ReadFile(DocFile());
    EXPECT_EQ(saved.find("<fonts"), std::string::npos);
    EXPECT_EQ(saved.find("old=\"1\""), std::string::npos);
    EXPECT_NE(saved.find("<![CDATA[stored]]>"), std::string::npos);
  }
}

// A failed write throws runtime_error, keeps the old bytes and leaves index.xml as the folder's
// only entry. The host page hook is skipped. Saving into a folder that does not exist throws as
// well.
TEST_F(ProjectTest, SaveToReadOnlyFileThrowsAndKeepsIt) {
  ASSERT_TRUE(Open(kSite));
  bool pageWritten = false;
  p.Hooks.WriteHostPage = [&](const fs::path&, bool) { pageWritten = true; };
  p.SetAttribute("/template", "id", "changed");
  fs::permissions(DocFile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_THROW(p.Save(false), std::runtime_error);
  EXPECT_FALSE(pageWritten);
  EXPECT_EQ(ReadFile(DocFile()), kSite);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  p.DocPath = dir / "no-such-folder" / "index.xml";
  EXPECT_THROW(p.Save(false), std::runtime_error);
  // Gives the owner write access back to the file made read-only above.
  fs::permissions(DocFile(), fs::perms::owner_write, fs::perm_options::add);
}

// Save keeps the file's permission bits rather than replacing them.
TEST_F(ProjectTest, SaveKeepsFilePermissions) {
  ASSERT_TRUE(Open(kSite));
  fs::permissions(DocFile(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  p.Save(false);
  EXPECT_EQ(fs::status(DocFile()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// On load, htmldata is passed to LoadHtmlData with AutoRefresh off for the call and restored
// afterwards. The element is then gone from the tree, so saving writes exactly kSite, without
// htmldata or the blanks before it.
TEST_F(ProjectTest, LoadHandsHtmlDataOverWithAutoRefreshOff) {
  const std::string xml = std::string(kSite).replace(std::string(kSite).find("</template>"), 11,
                                                     "  <htmldata><title>Page</title></htmldata>\n</template>");
  p.AutoRefresh = true;
  bool called = false;
  p.Hooks.LoadHtmlData = [&](pugi::xml_node htmldata) {
    called = true;
    EXPECT_FALSE(p.AutoRefresh);
    EXPECT_EQ(std::string(htmldata.child_value("title")), "Page");
  };
  ASSERT_TRUE(Open(xml));
  EXPECT_TRUE(called);
  EXPECT_TRUE(p.AutoRefresh);
  EXPECT_EQ(p.CountNodes("//htmldata"), 0);
  // Without its indentation, so that load and save cycles leave the file as it was.
  p.Save(false);
  EXPECT_EQ(ReadFile(DocFile()), kSite);
}

// Until the HTML page settings have an editor, a site keeps the page settings
// its template or project file came with, and the clean-up of unused content
// files keeps the page background image.
TEST_F(ProjectTest, HtmlPageSettingsSurviveOpenSaveAndCleanUp) {
  // With no LoadHtmlData hook, the project holds htmldata aside. It is absent from the tree but
  // written back at save as the last element. Its background image src, kept untrimmed, counts as
  // referenced when unused content files are cleaned. The three layouts place it indented at the
  // end, unindented at the end, and before main.
  const std::string htmldata =
      "<htmldata>\n"
      "        <TemplPth src=\"201\"/>\n"
      "        <Width value=\"900\"/>\n"
      "        <Height value=\"600\"/>\n"
      "        <BestFit value=\"0\"/>\n"
      "        <VertInPage value=\"1\"/>\n"
      "        <Title><![CDATA[Harbour & Co]]></Title>\n"
      "        <Description><![CDATA[Prints]]></Description>\n"
      "        <KeyWord01><![CDATA[photo]]></KeyWord01>\n"
      "        <KeyWord02><![CDATA[]]></KeyWord02>\n"
      "        <HTMLText><![CDATA[<b>hello</b>]]></HTMLText>\n"
      "        <HTMLBGColor value=\"0xF7EBDA\"/>\n"
      "        <HTMLBGImage src=\" zqcontent/page_bg.jpg \"/>\n"
      "    </htmldata>";
  const std::string site = kSite;
  const std::string end = "</template>";
  const std::vector<std::string> documents = {
      site.substr(0, site.find(end)) + "    " + htmldata + "\n" + end + "\n",
      "<template id=\"t\"><main/>" + htmldata + end,
      "<template id=\"t\">" + htmldata + "<main/>\n" + end,  // written back as the last element
  };
  for (const std::string& xml : documents) {
    WriteFile(dir / "zqcontent" / "page_bg.jpg", "jpg");
    WriteFile(dir / "zqcontent" / "unused.jpg", "jpg");
    ASSERT_TRUE(Open(xml));
    EXPECT_EQ(p.CountNodes("//htmldata"), 0);
    EXPECT_EQ(p.HeldPageBackgroundImage(), " zqcontent/page_bg.jpg ");
    SaveAndReopen();
    SaveAndReopen();

    const std::string saved = ReadFile(DocFile());
    EXPECT_NE(saved.find(htmldata), std::string::npos) << saved;
    // Only when htmldata already came after main is the whole saved file expected to match the
    // source.
    if (xml.find("<htmldata") > xml.find("<main")) EXPECT_EQ(saved, xml);
    const std::vector<std::string> deleted = CleanUnusedFiles(
        dir.path(), CollectReferencedPaths(p.Doc, p.HeldPageBackgroundImage().value_or("")));
    EXPECT_EQ(deleted, (std::vector<std::string>{"zqcontent/unused.jpg"}));
    EXPECT_TRUE(fs::exists(dir / "zqcontent" / "page_bg.jpg"));
  }

  // kSite has no htmldata, so nothing is held.
  ASSERT_TRUE(Open(kSite));
  EXPECT_FALSE(p.HeldPageBackgroundImage().has_value());
  EXPECT_FALSE(p.HeldHtmlData());
}

// LoadTemplateOriginal reads TemplatesDir/basic/original/index.xml; kSite's id " basic " is found
// there without its blanks. Through SiteImagesFlags it reports whether the original and the
// project have siteobject/siteimages. The hook is called once on success and not at all when the
// file is missing or broken.
TEST_F(ProjectTest, LoadTemplateOriginalReportsSiteImages) {
  struct Case {
    const char* original;  // nullptr: no original document
    bool projectHas;
    bool ok, originalHas;
  };
  const std::vector<Case> cases = {
      {"<template><siteobject><siteimages/></siteobject></template>", true, true, true},
      {"<template><siteobject/></template>", false, true, false},
      {"<template><siteobject/></template>", true, true, false},
      {nullptr, true, false, false},
      {"<template><broken></template>", true, false, false},
  };
  for (const Case& c : cases) {
    TempDir templates;
    if (c.original) WriteFile(templates.path() / "basic" / "original" / "index.xml", c.original);
    std::string xml = kSite;
    if (!c.projectHas) xml.replace(xml.find("<siteimages/>"), 13, "");
    TProject q;
    q.TemplatesDir = templates.path();
    int calls = 0;
    bool gotOriginal = false, gotProject = false;
    q.Hooks.SiteImagesFlags = [&](bool o, bool pr) {
      ++calls;
      gotOriginal = o;
      gotProject = pr;
    };
    WriteFile(DocFile(), xml);
    q.DocPath = DocFile();
    ASSERT_TRUE(q.Load());
    EXPECT_EQ(q.LoadTemplateOriginal(), c.ok);
    EXPECT_EQ(calls, c.ok ? 1 : 0);
    if (c.ok) {
      EXPECT_EQ(gotOriginal, c.originalHas);
      EXPECT_EQ(gotProject, c.projectHas);
    }
  }
}

// ClearContentImage empties the selected item's img src but keeps the attribute, and calls
// ShowNoContentImage. It deletes the file only when the path resolves inside the document's
// folder. Relative paths that climb out and absolute paths leave the outside file in place, and a
// missing file is no error.
TEST_F(ProjectTest, ClearContentImageDeletesOnlyInsideTheSiteFolder) {
  TempDir outside;
  WriteFile(outside / "victim.jpg", "x");
  const fs::path site = dir / "site";
  WriteFile(site / "pics" / "own.jpg", "x");
  const std::vector<std::pair<std::string, bool>> cases = {
      {"pics/own.jpg", true},
      {"../../" + outside.path().filename().string() + "/victim.jpg", false},
      {"pics/../../../" + outside.path().filename().string() + "/victim.jpg", false},
      {(outside / "victim.jpg").string(), false},
      {"pics/missing.jpg", false},
  };
  for (const auto& [src, deletes] : cases) {
    std::string xml = kSite;
    // 7 is the length of "pic.jpg".
    xml.replace(xml.find("pic.jpg"), 7, src);
    WriteFile(site / "index.xml", xml);
    TProject q;
    q.DocPath = site / "index.xml";
    ASSERT_TRUE(q.Load());
    int shown = 0;
    q.Hooks.ShowNoContentImage = [&] { ++shown; };
    // With nothing selected, it neither clears anything nor calls the hook.
    q.ClearContentImage();  // no selection
    EXPECT_EQ(shown, 0);
    q.Selected = ItemRef::MainItem(1);
    EXPECT_EQ(q.GetContentImage(), src);
    q.ClearContentImage();
    EXPECT_EQ(shown, 1) << src;
    EXPECT_EQ(q.GetContentImage(), "") << src;
    EXPECT_EQ(q.CountNodes("/template/maincontent/item[@id='1']/img/@src"), 1);
    if (deletes) EXPECT_FALSE(fs::exists(site / "pics" / "own.jpg"));
    EXPECT_TRUE(fs::exists(outside / "victim.jpg")) << src;
  }
}

// Two pages share a picture after the resizer's "Replace it?", or the page
// background is the same file: clearing one keeps it for the other.
TEST_F(ProjectTest, ClearContentImageKeepsAFileThatAnotherPartStillShows) {
  // A file is deleted only once no other img src and no page background from BuildHtmlData names
  // it. Sub item 2's image is made to name pic.jpg as well, so clearing it keeps the file for main
  // 1 and leaves the item's page text.
  const fs::path site = dir / "site";
  WriteFile(site / "pic.jpg", "x");
  std::string xml = kSite;
  // 34 is the length of the text searched for.
  xml.replace(xml.find(R"(<item id="2" pid="1"><img id="1"/>)"), 34, R"(<item id="2" pid="1"><img id="1" src="pic.jpg"/>)");
  WriteFile(site / "index.xml", xml);
  TProject q;
  q.DocPath = site / "index.xml";
  ASSERT_TRUE(q.Load());
  q.ClearContentImage(ItemRef::SubItem(1, 2));
  EXPECT_TRUE(fs::exists(site / "pic.jpg"));
  EXPECT_EQ(q.GetContentText(ItemRef::SubItem(1, 2)), "c2");

  // The page background names it as well.
  std::string background = "pic.jpg";
  // The hook is consulted while clearing, so the background it builds counts as a reference.
  q.Hooks.BuildHtmlData = [&](pugi::xml_node root) {
    root.append_child("htmldata").append_child("HTMLBGImage").append_attribute("src").set_value(background.c_str());
  };
  q.ClearContentImage(ItemRef::MainItem(1));
  EXPECT_TRUE(fs::exists(site / "pic.jpg"));
  // Nothing names it any more: the file goes.
  q.SetAttribute("/template/maincontent/item[@id='1']/img", "src", "pic.jpg");
  background.clear();
  q.ClearContentImage(ItemRef::MainItem(1));
  EXPECT_FALSE(fs::exists(site / "pic.jpg"));
}

// Constructing from font defaults copies them into ProjectFonts only when ApplyNew is set;
// otherwise the fonts are a default TFontSettings. A new project starts unloaded and unmodified,
// with page width and height of 100%.
TEST(ProjectCreate, FontsFromDefaultsOnlyWhenApplyNew) {
  TFontSettings defaults;
  defaults.Fonts[0].Face = "Arial";
  EXPECT_EQ(TProject(defaults).ProjectFonts, TFontSettings());
  defaults.ApplyNew = true;
  const TProject p(defaults);
  EXPECT_EQ(p.ProjectFonts, defaults);
  EXPECT_FALSE(p.Loaded);
  EXPECT_FALSE(p.Modified);
  EXPECT_EQ(p.PageWidth, "100%");
  EXPECT_EQ(p.PageHeight, "100%");
}

}  // namespace
