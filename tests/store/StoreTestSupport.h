// A fresh database of the backend under test with the schema in place, for every store test.
#pragma once

#include "platform/Database.h"
#include "store/Schema.h"
#include "tests/common/TestDatabase.h"

class StoreTest : public TestEnvironment::TestDatabase {
protected:
    int RowCount(const QString& quotedTable) const
    {
        return Db::Scalar(db(), QStringLiteral("SELECT COUNT(*) FROM ") + quotedTable, {}, 0).toInt();
    }
};
