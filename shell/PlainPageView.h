// The view the main window shows until the page views of later steps register their
// own: the page image scaled to the window, white where there is none.
#pragma once

#include <QPixmap>
#include <QWidget>

class CVeltraManager;

class CPlainPageView : public QWidget {
    Q_OBJECT
public:
    explicit CPlainPageView(CVeltraManager& document, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CVeltraManager& m_document;
    // The page as last scaled, and what it was scaled from.
    QPixmap m_scaled;
    const void* m_scaledBits = nullptr;
    QSize m_scaledFor;
};

class CPageImage;
class QImage;
// The page's one-bit rows as an image (bit 0 black, 1 white); null without pixels.
QImage PageToImage(const CPageImage& page);
