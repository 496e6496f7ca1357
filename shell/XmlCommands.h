// The XML rendition commands: Generate XML renders every page of the open stored document
// from its stored layout and opens the first page; Set Up Xml edits the generator's settings
// and the current class's style sheet. The generator lives as long as the document.
#pragma once

#include "output/HtmlXmlGenerator.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class CCommandTable;
class CDocumentNavigation;
class CDocumentUser;
class CHtmlXmlSetupDlg;
class CPageState;
class IDocumentEvents;
class IDocumentFile;

class CXmlCommands {
public:
    // Opens a local file with the desktop's handler for it; false when none could.
    using UrlOpener = std::function<bool(const QUrl& url)>;
    // Runs the setup dialog modally; true for OK.
    using SetupRunner = std::function<bool(CHtmlXmlSetupDlg& dialog)>;

    CXmlCommands(CPageState& page, CDocumentNavigation& navigation, const CDocumentUser& user, IDocumentFile& file,
                 IDocumentEvents& events);

    // Generate XML and Set Up Xml, with their rules.
    void Register(CCommandTable& table);

    void OnGenerateXml();
    void OnSetUpXml();

    // The current class's style sheet in the user's Rules/Xml-html folder: "generic.css"
    // without a layout or a class; "" for a class that cannot be a file name.
    QString GetCssPath() const;
    // The XML of the first page, as Generate XML opens it.
    static QString FirstPagePath(const QString& login, const QString& documentName, int pageCount);

    CHtmlXmlGenerator& Generator() { return m_generator; }
    void SetUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    void SetSetupRunner(SetupRunner runner) { m_runSetup = std::move(runner); }

private:
    // The document class of page 1 as its layout spells it (which names the page's files and
    // elements) and as the user stores it, after the checks and messages.
    struct CheckedClassNames {
        ClassLabelName inLayout;
        ClassLabelName stored;
    };
    std::optional<CheckedClassNames> CheckedClass(const QString& login);

    CPageState& m_page;
    CDocumentNavigation& m_navigation;
    const CDocumentUser& m_user;
    IDocumentFile& m_file;
    IDocumentEvents& m_events;
    CHtmlXmlGenerator m_generator;
    UrlOpener m_openUrl;
    SetupRunner m_runSetup;
};
