// The stylesheet's body tables, for-each fragments, head and navigation.
#include "output/HtmlXmlGenerator.h"
#include "platform/Paths.h"
#include "tests/common/TestEnvironment.h"
#include "tests/output/OutputFixtures.h"
#include "tests/common/StoredNames.h"

#include <gtest/gtest.h>

using namespace OutputFixtures;

namespace {

const QString kTable = "<TABLE WIDTH='100%' BORDER='0'>\r\n<TR>\r\n";
const QString kEnd = "</TR>\r\n</TABLE>\r\n";
const Problem kTooComplex{"Layout too complex!\nOutput may be bad!", PromptIcon::None};

CBlock Kept(int number, const Rect& r, const QString& label = {}, const QString& text = {})
{
    CBlock block(number, r.left, r.top, r.right, r.bottom, kBlockText);
    if (!label.isEmpty()) block.SetLabel(label);
    block.SetText(text);
    return block;
}

QString Cell(int percent, const QString& text, const QString& label = {})
{
    return "<TD WIDTH='" + QString::number(percent) + "%' VALIGN='TOP'" +
           (label.isEmpty() ? QString() : " CLASS=\"" + label + "\"") + ">" + text + "</TD>\r\n";
}

QString Gap(int percent)
{
    return "<TD WIDTH='" + QString::number(percent) + "%'></TD>\r\n";
}

}  // namespace

TEST(BodyTables, BandsOfAreasBecomeTablesWithCellsWhereTheAreasStand)
{
    CHtmlXmlGenerator generator;
    const Rect region(0, 0, 100, 100);

    // Side by side: one band of 40 %, a 20 % gap and 40 %, with no filler.
    generator.SetBlocks({Kept(0, Rect(0, 0, 40, 10), "body", "a"), Kept(1, Rect(60, 0, 100, 10), "sub_title", "b")});
    EXPECT_EQ(generator.BodyTables(region),
              kTable + Cell(40, "\r\na", "body") + Gap(20) + Cell(40, "\r\nb", "sub-title") + kEnd);

    // One above the other: two tables; the second 48 units below the first, so six breaks
    // with 8 units per break, and a filler cell after each.
    generator.SetBlocks({Kept(0, Rect(10, 0, 50, 10), {}, "a"), Kept(1, Rect(10, 58, 30, 70), {}, "b")});
    EXPECT_EQ(generator.BodyTables(region), kTable + Gap(10) + Cell(40, "\r\na") + Gap(50) + kEnd + kTable + Gap(10) +
                                                Cell(20, QString("<BR/>").repeated(6) + "\r\nb") + Gap(70) + kEnd);

    // Blocks not wholly inside the region are left out; a region of no width lays out no
    // percentage and divides nothing by zero.
    generator.SetBlocks({Kept(0, Rect(90, 0, 110, 10), {}, "out")});
    EXPECT_EQ(generator.BodyTables(region), QString());
    generator.SetBlocks({Kept(0, Rect(5, 0, 5, 10), {}, "thin")});
    EXPECT_EQ(generator.BodyTables(Rect(5, 0, 5, 100)), kTable + Cell(0, "\r\nthin") + Gap(100) + kEnd);
    EXPECT_TRUE(generator.GetProblems().empty());
}

TEST(BodyTables, OverlappingAreasShareACellOfNestedTables)
{
    CHtmlXmlGenerator generator;
    // Overlapping horizontally within one band, their union smaller than the page: one
    // complex cell, in which the two fill their union region and so stand side by side.
    generator.SetBlocks({Kept(0, Rect(10, 0, 60, 20), "a", "A"), Kept(1, Rect(50, 5, 90, 30), "b", "B")});
    // Inside, 50 of 80 units round to 63 %; the overlap is a negative gap, written as no cell.
    const QString inner = kTable + Cell(63, "\r\nA", "a") + Cell(50, "\r\nB", "b") + kEnd;
    const QString html = generator.BodyTables(Rect(0, 0, 100, 100));
    EXPECT_EQ(html, kTable + Gap(10) + "<TD WIDTH='80%' VALIGN='TOP'>\r\n" + inner + "</TD>\r\n" + Gap(10) + kEnd);
    EXPECT_EQ(generator.GetProblems(), Problems{kTooComplex});
}

TEST(Stylesheet, ForEachSelectsTheLabelPathAndTheBlockWhenTheLabelIsShared)
{
    CHtmlXmlGenerator generator;
    generator.SetClass(StoredName("invoice"));
    const CClassLabelHierarchy labels =
        ClassWithLabels("invoice", {{"ROOT", "total"}, {"ROOT", "head"}, {"head", "net_total"}});
    generator.SetBlocks({Kept(0, Rect(0, 0, 1, 1), "total"), Kept(4, Rect(0, 0, 1, 1), "net_total"),
                         Kept(5, Rect(0, 0, 1, 1), "net_total")});
    EXPECT_EQ(generator.ForEachFragment(generator.GetBlocks()[0], &labels),
              "\r\n<xsl:for-each select=\"invoice//total/paragraph\">\r\n<xsl:if test='TAB'>\r\n&#160;&#160;&#160;\r\n"
              "</xsl:if>\r\n<xsl:call-template name='lines'><xsl:with-param name='text' select='.'/>"
              "</xsl:call-template>\r\n<BR/>\r\n</xsl:for-each>\r\n");
    EXPECT_TRUE(generator.ForEachFragment(generator.GetBlocks()[1], &labels)
                    .contains("select=\"invoice//head/net-total[@ID='id4']/paragraph\""));
}

using StylesheetHead = TestEnvironment::FreshInstall;

TEST_F(StylesheetHead, LinksOrEmbedsTheClassCssAndLinksOnlyExistingNeighbourPages)
{
    CHtmlXmlGenerator generator;
    generator.SetUserLogin("anna");
    generator.SetClass(StoredName("invoice"));
    generator.SetPageWidth(100);
    generator.SetCssText("TD.sub_title {font: 10pt;} /* a<b & c */");

    const QString linked = generator.StylesheetText("scan", 1, 1, "A & B", "NULL", "NULL", 100);
    EXPECT_TRUE(linked.contains("<TITLE>A &amp; B</TITLE>\r\n<LINK rel=\"stylesheet\" type=\"text/css\"  href=\"" +
                                Markup::FileUrl(Paths::UserXmlHtmlDir("anna") + "/invoice.css") + "\"/></HEAD>"))
        << linked.toStdString();
    EXPECT_FALSE(linked.contains("Page</A>"));

    const QString first = generator.StylesheetText("scan", 3, 1, "t", "NULL", "/pages/b.tif", 100);
    EXPECT_TRUE(
        first.contains("<TD WIDTH='20%' ALIGN='RIGHT'>\r\n</TD>\r\n<TD WIDTH='20%' ALIGN='RIGHT'>\r\n<A HREF=\"" +
                       Markup::FileUrl(Paths::UserDocDir("anna") + "/scan_2-3.XML") + "\">Next Page</A>\r\n</TD>"))
        << first.toStdString();
    EXPECT_FALSE(first.contains("Prev Page"));
    const QString last = generator.StylesheetText("scan", 3, 3, "t", "/pages/b.tif", "NULL", 100);
    EXPECT_TRUE(last.contains(Markup::FileUrl(Paths::UserDocDir("anna") + "/scan_2-3.XML") + "\">Prev Page</A>"));

    CHtmlXmlSettings settings;
    settings.embeddedStyleSheet = 1;
    generator.SetSettings(settings);
    EXPECT_TRUE(generator.StylesheetText("scan", 1, 1, "t", "NULL", "NULL", 100)
                    .contains("<STYLE>\r\nTD.sub-title {font: 10pt;} /* a&lt;b &amp; c */</STYLE>\r\n</HEAD>"));
}
