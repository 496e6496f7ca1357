// The layout file's writer lives with the store: its page count comes from the document row.
#include "layout/Layout.h"
#include "layout/LayoutFiles.h"
#include "platform/TextFile.h"
#include "store/DocumentRecords.h"

void CLayout::WriteLayFile(const QString& path)
{
    const int pageSet = CDocumentoSet(GetDatabase()).GetPageCount(m_user, m_documentName);
    WriteWholeFileBytes(path, FormatLayoutFile(*this, pageSet));
}
