// Records of [Stopword]: each user's stop words, at most once per user.
#pragma once

#include "store/RecordSet.h"

class CStopWordSet : public RecordSet {
public:
    explicit CStopWordSet(const QSqlDatabase& db = {});
    // Appends the user's words in table order (a word "NULL" is left out).
    void ListWords(const QString& login, QStringList& list);
    // Stores the word unless the user has it already.
    void AddWord(const QString& login, const QString& word);
    // Deletes every copy of the word.
    void DeleteWord(const QString& login, const QString& word);
    void RenameUser(const QString& newLogin, const QString& oldLogin);
};
