// Class and label names written in a test as the user's store would hold them.
#pragma once

#include "platform/ClassLabelName.h"

#include <QStringList>

inline ClassLabelName StoredName(const QString& text)
{
    return ClassLabelName::FromStore(text);
}

inline QList<ClassLabelName> StoredNames(const QStringList& texts)
{
    return ClassLabelName::FromStore(texts);
}
