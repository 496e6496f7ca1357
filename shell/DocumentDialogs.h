// The document dialogs that Open Document and Create & Modify Document run, behind one seam
// so the commands can be driven without them: each answers the user's choice, or nothing
// for Cancel.
#pragma once

#include "platform/ClassLabelName.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct ChosenDocument {
    QString name;
    QString user;               // the owner (Select User's Document)
    QStringList pages;          // page image paths in page order (Open, Create & Modify)
    bool openWhenDone = false;  // Create & Modify's "Open Document when done"
};

struct DocumentDialogs {
    // "Open Document": the login's own documents.
    std::function<std::optional<ChosenDocument>(const QString& login)> openOwn;
    // The same, listing only the documents classified as the class given.
    std::function<std::optional<ChosenDocument>(const QString& login, const ClassLabelName& documentClass)> openOfClass;
    // "Select User's Document": every user's documents, the logged-in login's too.
    std::function<std::optional<ChosenDocument>(const QString& loggedIn)> selectAny;
    // "Create & Modify Document".
    std::function<std::optional<ChosenDocument>(const QString& login)> createModify;
};

// The dialogs themselves, over the active window.
DocumentDialogs DefaultDocumentDialogs();
