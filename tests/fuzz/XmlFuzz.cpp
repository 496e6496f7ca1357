// Feeds arbitrary UTF-16 text, lone halves of pairs and non-characters included, to the
// page title of the stylesheet, to the CSS text embedded in it and to an area's OCR text,
// and checks that the stylesheet and the text's markup stay well-formed XML.
#include "FuzzSupport.h"
#include "output/HtmlXmlGenerator.h"
#include "tests/common/StoredNames.h"

#include <libxml/parser.h>

namespace {

bool WellFormed(const QByteArray& document)
{
    xmlDocPtr parsed = xmlReadMemory(document.constData(), int(document.size()), "fuzz.xml", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!parsed) return false;
    xmlFreeDoc(parsed);
    return true;
}

// Two bytes a code unit; a zero unit ends one text and starts the next.
QStringList Texts(const std::uint8_t* data, std::size_t size)
{
    QStringList texts{QString()};
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = char16_t(data[i] | (data[i + 1] << 8));
        if (unit == 0)
            texts.append(QString());
        else
            texts.last().append(QChar(unit));
    }
    while (texts.size() < 3) texts.append(QString());
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Initialize(argc, argv);
    xmlInitParser();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList texts = Texts(data, size);
    CHtmlXmlGenerator generator;
    CHtmlXmlSettings settings = generator.GetSettings();
    settings.embeddedStyleSheet = 1;
    generator.SetSettings(settings);
    generator.SetUserLogin(QStringLiteral("fuzz"));
    generator.SetClass(StoredName(QStringLiteral("invoice")));
    generator.SetCssText(texts[1]);
    const QString xsl = generator.StylesheetText(QStringLiteral("scan"), 1, 1, texts[0], QStringLiteral("NULL"),
                                                 QStringLiteral("NULL"), 100);
    fuzz::Require(WellFormed(xsl.toUtf8()), "the stylesheet is well formed");
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<paragraph>" +
                           Markup::ToLatin1WithReferences(CHtmlXmlGenerator::EscapeText(texts[2])) +
                           "</paragraph>\r\n";
    fuzz::Require(WellFormed(xml), "the OCR text's markup is well formed");
    return 0;
}
