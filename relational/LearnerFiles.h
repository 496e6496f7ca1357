// Checked writes of learner and recogniser files, and the user's classes they need. Every
// write either lands whole or reports why not: a new file is written aside and renamed into
// place, an object is appended in one write that is undone when it fails.
#pragma once

#include "relational/WriteResult.h"

#include "platform/ClassLabelName.h"

#include <QString>
#include <QStringList>
#include <functional>

class CLayout;
struct LearningTask;
namespace PageDescription {
struct PageObject;
}

namespace LearnerFiles {

// Creates or replaces the file with the text (CR LF line ends).
WriteResult WriteFile(const QString& path, const QString& text);
// Appends the text (CR LF line ends) in one write; a missing file is created.
WriteResult Append(const QString& path, const QString& text);
// Appends `text`, with `header` first when the file is missing or empty.
WriteResult AppendOrCreate(const QString& path, const QString& header, const QString& text);
// The file's lines without their line ends; false with the message when it cannot be read.
WriteResult ReadLines(const QString& path, QStringList& lines);
// Replaces the file (CR LF line ends) with the text `rewrite` makes of its lines, no append
// coming between the read and the write; a failure of `rewrite` leaves the file as it is and
// is answered.
WriteResult RewriteLines(const QString& path,
                         const std::function<WriteResult(const QStringList& lines, QString& text)>& rewrite);
// Removes the file when it exists.
WriteResult Remove(const QString& path);

// The user's classes with their superclasses, in the order the store gives them
// (CUserManager::GetClasses).
WriteResult UserClasses(const QString& login, QList<ClassLabelName>& classes);
// The labels of a class of the user in hierarchy order; empty when the user has no such
// class (CUserManager::LabelsOfClass).
WriteResult ClassLabels(const QString& login, const ClassLabelName& className, QList<ClassLabelName>& labels);
// The chain from the top class down to the class, for the Paths functions of a class's
// files; fails when the user has no such class or its folder cannot be named.
WriteResult ClassChain(const QString& login, const ClassLabelName& className, QStringList& chain);

// The object of `layout` for a page task, its name left to the caller, and the class chain
// the task's files lie under: for understanding, the page's class with its chain and labels.
// Fails for a task that is not a page's, an understanding of an unclassified page, or a chain
// or labels that cannot be read.
WriteResult PageObjectOf(const QString& login, const CLayout& layout, const LearningTask& task, int pageNumber,
                         int pageCount, PageDescription::PageObject& page, QStringList& chain);
// Checks the page's names before anything is written (PageDescription::CheckNames). A
// classification whose header is to be written (`withHeader`) lists the user's classes:
// they come into `classes`.
WriteResult CheckPageNames(const QString& login, const CLayout& layout, const PageDescription::PageObject& page,
                           bool withHeader, QList<ClassLabelName>& classes);

}  // namespace LearnerFiles
