/*
 * Turns the platform's file helpers and the user store's reads into WriteResult answers: each
 * FileError or DbError they throw comes back as a failure carrying its text, and nothing throws
 * further. Text is converted by DescriptionTexts on the way to disk and split into lines on the
 * way back. The class helpers rebuild the user's hierarchy from CUserManager on every call.
 * PageObjectOf fills a PageDescription::PageObject and the class chain from a layout, and
 * CheckPageNames reads that object's task, so it must come after PageObjectOf, as
 * WriteTestDescription calls them.
 */
#include "relational/LearnerFiles.h"

#include "layout/model/Layout.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "relational/DescriptionTexts.h"
#include "relational/PageDescription.h"
#include "store/ClassLabelHierarchy.h"
#include "store/UserManager.h"

#include <QFile>
#include <QFileInfo>

namespace LearnerFiles {

namespace DL = DescriptionTexts;

WriteResult WriteFile(const QString& path, const QString& text)
{
    try {
        // DL::ToDiskBytes gives the bytes that reach the disk; only a FileError is turned into a
        // failure, so any other exception still reaches the caller.
        WriteWholeFileBytes(path, DL::ToDiskBytes(text));
    } catch (const FileError& e) {
        return WriteResult::Failed(e.text());
    }
    return WriteResult::Ok();
}

WriteResult Append(const QString& path, const QString& text)
{
    // With an empty header, a missing file is created holding only the text.
    return AppendOrCreate(path, QString(), text);
}

WriteResult AppendOrCreate(const QString& path, const QString& header, const QString& text)
{
    try {
        // Both text and header are converted before the call, and AppendToFile decides whether the
        // header goes first.
        AppendToFile(path, DL::ToDiskBytes(text), DL::ToDiskBytes(header));
    } catch (const FileError& e) {
        return WriteResult::Failed(e.text());
    }
    return WriteResult::Ok();
}

WriteResult ReadLines(const QString& path, QStringList& lines)
{
    // An append a killed program left half-way is no part of the file.
    try {
        lines = DL::DiskLines(ReadAppendedFile(path));
    } catch (const FileError& e) {
        return WriteResult::Failed(e.text());
    }
    return WriteResult::Ok();
}

WriteResult RewriteLines(const QString& path,
                         const std::function<WriteResult(const QStringList& lines, QString& text)>& rewrite)
{
    WriteResult result = WriteResult::Ok();
    try {
        // The callback runs inside RewriteAppendedFile, so the read and the write happen under the
        // same call.
        RewriteAppendedFile(path, [&](const QByteArray& bytes) -> std::optional<QByteArray> {
            QString text;
            // result carries rewrite's answer out of the lambda, because the lambda itself can
            // only return bytes or nothing.
            result = rewrite(DL::DiskLines(bytes), text);
            // Returning nullopt tells RewriteAppendedFile to leave the file unchanged, and the
            // caller gets rewrite's failure rather than a FileError.
            if (!result) return std::nullopt;
            return DL::ToDiskBytes(text);
        });
    } catch (const FileError& e) {
        return WriteResult::Failed(e.text());
    }
    // A FileError wins over rewrite's answer; otherwise this is rewrite's answer, or Ok when the
    // callback was never called.
    return result;
}

WriteResult Remove(const QString& path)
{
    try {
        RemoveAppendedFile(path);
    } catch (const FileError& e) {
        return WriteResult::Failed(e.text());
    }
    return WriteResult::Ok();
}

WriteResult UserClasses(const QString& login, QList<ClassLabelName>& classes)
{
    try {
        // The hierarchy is local and read anew on each call, and `classes` is cleared only after
        // GetClasses returned, so a DbError leaves the caller's list as it was.
        CClassLabelHierarchy hierarchy;
        CUserManager::GetClasses(login, hierarchy);
        classes.clear();
        for (int i = 0; i < hierarchy.GetClassCount(); ++i) classes.append(hierarchy.ClassName(i));
    } catch (const DbError& e) {
        return WriteResult::Failed(e.text());
    }
    return WriteResult::Ok();
}

WriteResult ClassLabels(const QString& login, const ClassLabelName& className, QList<ClassLabelName>& labels)
{
    try {
        // `labels` is assigned only when LabelsOfClass returns, so on a DbError it keeps what it
        // held.
        labels = CUserManager::LabelsOfClass(login, className);
    } catch (const DbError& e) {
        return WriteResult::Failed(e.text());
    }
    return WriteResult::Ok();
}

WriteResult ClassChain(const QString& login, const ClassLabelName& className, QStringList& chain)
{
    try {
        CClassLabelHierarchy hierarchy;
        CUserManager::GetClasses(login, hierarchy);
        // A negative index means the user's hierarchy has no such class.
        const int i = hierarchy.FindClass(className);
        if (i < 0)
            return WriteResult::Failed(QStringLiteral("The document class \"%1\" is not a class of the user %2.")
                                           .arg(className.Stored(), login));
        // The chain runs from the top class down to this one, as ClassPath gives it for index i.
        chain = hierarchy.ClassPath(i);
    } catch (const DbError& e) {
        return WriteResult::Failed(e.text());
    }
    // This check is outside the try and runs after `chain` has been assigned, so on this failure
    // the caller's chain already holds the path.
    if (Paths::UserClassDir(login, chain).isEmpty())
        return WriteResult::Failed(
            QStringLiteral("The folder of the document class \"%1\" cannot be named.").arg(className.Stored()));
    return WriteResult::Ok();
}

WriteResult PageObjectOf(const QString& login, const CLayout& layout, const LearningTask& task, int pageNumber,
                         int pageCount, PageDescription::PageObject& page, QStringList& chain)
{
    // Only a per-page task describes a page; anything else fails before `page` is touched.
    if (!task.perPage) return WriteResult::Failed(PageDescription::NotAPageTask(task));
    // `page` keeps a pointer to the task, so the task must outlive the page object.
    page.task = &task;
    // documentClass stays empty for a layout with no stored class; classification can still go on
    // without one.
    page.documentClass = ClassLabelName::FromStoreIfAny(layout.GetDocumentClass());
    page.pageNumber = pageNumber;
    page.pageCount = pageCount;
    // A classification needs no chain or labels: `chain` stays as the caller passed it, which is
    // empty in the callers shown.
    if (!task.perClass) return WriteResult::Ok();
    if (!page.documentClass) return WriteResult::Failed(PageDescription::NoDocumentClass());
    // The chain is read before the labels, so a class missing from the user's hierarchy fails here
    // and no labels are read.
    if (auto found = ClassChain(login, *page.documentClass, chain); !found) return found;
    return ClassLabels(login, *page.documentClass, page.classLabels);
}

WriteResult CheckPageNames(const QString& login, const CLayout& layout, const PageDescription::PageObject& page,
                           bool withHeader, QList<ClassLabelName>& classes)
{
    // Only a classification header lists the user's classes; an understanding header uses
    // page.classLabels, so `classes` stays empty for understanding or when no header is written.
    if (withHeader && !page.task->perClass) {
        if (auto read = UserClasses(login, classes); !read) return read;
    }
    return PageDescription::CheckNames(layout, page, classes);
}

}  // namespace LearnerFiles
