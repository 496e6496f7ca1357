// A fresh installation with the schema in place, for every store test.
#pragma once

#include "platform/Database.h"
#include "platform/Paths.h"
#include "store/Schema.h"
#include "tests/common/TestEnvironment.h"

#include <QDir>

class StoreTest : public TestEnvironment::FreshInstall {
protected:
    void SetUp() override
    {
        TestEnvironment::FreshInstall::SetUp();
        ASSERT_TRUE(QDir().mkpath(Paths::InstallRoot()));
        EnsureSchema(Db::ThreadConnection());
    }
    QSqlDatabase db() const { return Db::ThreadConnection(); }
    int RowCount(const QString& quotedTable) const
    {
        return Db::Scalar(db(), QStringLiteral("SELECT COUNT(*) FROM ") + quotedTable, {}, 0).toInt();
    }
};
