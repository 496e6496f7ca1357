<?xml version='1.0'?>
<xsl:stylesheet xmlns:xsl='http://www.w3.org/1999/XSL/Transform' version='1.0'>
<xsl:template match='/'>
<HTML>
<HEAD>
<TITLE>Annual &amp; report</TITLE>
<LINK rel="stylesheet" type="text/css"  href="@USER@/Rules/Xml-html/invoice.css"/></HEAD>
<BODY TEXT="BLACK" BGCOLOR="WHITE">
<TABLE WIDTH='100%' BORDER='0'>
<TR>
<TD WIDTH='10%'></TD>
<TD WIDTH='80%' VALIGN='TOP' CLASS="title">

<xsl:for-each select="invoice//title/paragraph">
<xsl:if test='TAB'>
&#160;&#160;&#160;
</xsl:if>
<xsl:value-of select='.'/>
<BR/>
</xsl:for-each>
</TD>
<TD WIDTH='10%'></TD>
</TR>
</TABLE>
<TABLE WIDTH='100%' BORDER='0'>
<TR>
<TD WIDTH='10%'></TD>
<TD WIDTH='30%' VALIGN='TOP'>
<IMG SRC="scan_1-1j1.JPG"/></TD>
<TD WIDTH='10%'></TD>
<TD WIDTH='40%' VALIGN='TOP'>
<TABLE WIDTH='100%' BORDER='0'>
<TR>
<TD WIDTH='100%' VALIGN='TOP' CLASS="sub-title">

<xsl:for-each select="invoice//head/sub-title/paragraph">
<xsl:if test='TAB'>
&#160;&#160;&#160;
</xsl:if>
<xsl:value-of select='.'/>
<BR/>
</xsl:for-each>
</TD>
</TR>
</TABLE>
<TABLE WIDTH='100%' BORDER='0'>
<TR>
<TD WIDTH='100%' VALIGN='TOP' CLASS="total">

<xsl:for-each select="invoice//head/total[@ID='id3']/paragraph">
<xsl:if test='TAB'>
&#160;&#160;&#160;
</xsl:if>
<xsl:value-of select='.'/>
<BR/>
</xsl:for-each>
</TD>
</TR>
</TABLE>
</TD>
<TD WIDTH='10%'></TD>
</TR>
</TABLE>
<TABLE WIDTH='100%' BORDER='0'>
<TR>
<TD WIDTH='10%'></TD>
<TD WIDTH='80%' VALIGN='TOP'>
<HR/></TD>
<TD WIDTH='10%'></TD>
</TR>
</TABLE>
<TABLE WIDTH='100%' BORDER='0'>
<TR>
<TD WIDTH='10%'></TD>
<TD WIDTH='80%' VALIGN='TOP' CLASS="total">

<xsl:for-each select="invoice//head/total[@ID='id5']/paragraph">
<xsl:if test='TAB'>
&#160;&#160;&#160;
</xsl:if>
<xsl:value-of select='.'/>
<BR/>
</xsl:for-each>
</TD>
<TD WIDTH='10%'></TD>
</TR>
</TABLE>
<TABLE WIDTH='100%' BORDER='0'>
<TR>
<TD WIDTH='10%'></TD>
<TD WIDTH='80%' VALIGN='TOP' CLASS="undefined">
<paragraph>loose
</paragraph></TD>
<TD WIDTH='10%'></TD>
</TR>
</TABLE>
</BODY>
</HTML>
</xsl:template>
</xsl:stylesheet>
