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
<xsl:call-template name='lines'><xsl:with-param name='text' select='.'/></xsl:call-template>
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
<xsl:call-template name='lines'><xsl:with-param name='text' select='.'/></xsl:call-template>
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
<xsl:call-template name='lines'><xsl:with-param name='text' select='.'/></xsl:call-template>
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
<xsl:call-template name='lines'><xsl:with-param name='text' select='.'/></xsl:call-template>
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
<xsl:template name='lines'>
<xsl:param name='text'/>
<xsl:choose>
<xsl:when test="contains($text, '&#10;')">
<xsl:value-of select="substring-before($text, '&#10;')"/>
<xsl:if test="normalize-space(substring-after($text, '&#10;'))"><BR/></xsl:if>
<xsl:call-template name='lines'>
<xsl:with-param name='text' select="substring-after($text, '&#10;')"/>
</xsl:call-template>
</xsl:when>
<xsl:otherwise><xsl:value-of select='$text'/></xsl:otherwise>
</xsl:choose>
</xsl:template>
</xsl:stylesheet>
