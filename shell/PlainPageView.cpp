/*
 * Draws the page image scaled to fit the widget and centred, keeping a scaled pixmap until the
 * page's bits pointer or the widget size change or the document signals ViewsNeedUpdate.
 */
#include "shell/PlainPageView.h"

#include "layout/PageImage.h"
#include "shell/VeltraManager.h"

#include <QImage>
#include <QPainter>

QImage PageToImage(const CPageImage& page)
{
    const int bytesPerRow = page.GetBytesPerRow();
    const int height = page.GetHeight();
    if (bytesPerRow <= 0 || height <= 0 || !page.GetBits()) return {};
    // The image wraps the page's buffer with index 0 black and 1 white, bytesPerRow*8 pixels wide,
    // so any row padding is drawn too.
    QImage image(page.GetBits(), bytesPerRow * 8, height, bytesPerRow, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return image.copy();  // detach from the page's buffer, which a rotation replaces
}

CPlainPageView::CPlainPageView(CVeltraManager& document, QWidget* parent)
    : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("CPlainPageView"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Mid);
    connect(&document, &CVeltraManager::ViewsNeedUpdate, this, [this] {
        // Clearing the key forces a rescale on the next paint even when the pixels changed in
        // place.
        m_scaledBits = nullptr;
        update();
    });
}

void CPlainPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const CPageImage* page = m_document.GetPageImage();
    if (!page) {
        m_scaled = QPixmap();
        m_scaledBits = nullptr;
        return;
    }
    if (m_scaledBits != page->GetBits() || m_scaledFor != size()) {
        const QImage image = PageToImage(*page);
        if (image.isNull()) return;
        // The whole page, as large as the window allows, keeping its proportions.
        m_scaled = QPixmap::fromImage(image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_scaledBits = page->GetBits();
        m_scaledFor = size();
    }
    // Centres the pixmap: in an 800-wide widget a 600-wide pixmap starts at x 100.
    painter.drawPixmap((width() - m_scaled.width()) / 2, (height() - m_scaled.height()) / 2, m_scaled);
}
