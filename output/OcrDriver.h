// Reads the text of frame2 areas through the OCR engine: each area's rectangle is cut out of
// the page image into an exchange TIFF, the engine recognises it and exports its text into an
// exchange text file, and the text becomes the block's. The driver also holds the OCR
// settings: the labels whose areas are read, the recognition languages, the exchange files.
// It reports its problems as values (TakeProblems); the caller shows them.
#pragma once

#include "platform/ClassLabelName.h"
#include "platform/Problem.h"
#include "platform/Rect.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class CBlock;
class CLayout;
class CPageImage;
class IProgress;

class COcrDriver {
public:
    // Makes the progress display of a page or of a block the caller did not give one for.
    using ProgressFactory = std::function<std::unique_ptr<IProgress>()>;

    // The languages handed to the engine as one text.
    static const QString kLanguages;
    static const QString kImageFileName;  // "ocr_tmp.TIF"
    static const QString kTextFileName;   // "ocr_tmp.TXT"
    // Each block reads in this many progress steps.
    static constexpr int kStepsPerBlock = 8;

    // Loads the engine; a failure leaves "Error while loading Veltra OCR Engine" among the
    // problems and the driver recognises nothing.
    COcrDriver();
    // Lets go of the engine unless ReleaseEngine already did.
    virtual ~COcrDriver();
    COcrDriver(const COcrDriver&) = delete;
    COcrDriver& operator=(const COcrDriver&) = delete;

    // Gives the driver's use of the engine back once; 0 (with "Error while unloading Veltra
    // OCR Engine" among the problems) when the engine refused to shut down.
    int ReleaseEngine();

    QString GetExecutable() const { return m_executable; }
    void SetExecutable(const QString& path) { m_executable = path; }
    void SetWorkDir(const QString& folder) { m_workDir = folder; }
    QString GetWorkDir() const { return m_workDir; }
    void AddLabel(const ClassLabelName& label) { m_labels.append(label); }
    void ClearLabels() { m_labels.clear(); }
    const QList<ClassLabelName>& GetLabels() const { return m_labels; }
    bool IsEngineLoaded() const { return m_engineLoaded; }
    QString GetLanguages() const { return m_languages; }
    // The exchange files: absolute paths in a folder of the driver's own, "" without engine.
    QString GetImageFile() const { return m_imageFile; }
    QString GetTextFile() const { return m_textFile; }

    void SetProgressFactory(ProgressFactory factory) { m_progressFactory = std::move(factory); }

    // 1 when one of the block's labels is among the enabled labels (spelt alike, case counts), when
    // no label is enabled, or when the block has no label.
    bool IsBlockEnabled(const CBlock* block) const;

    // Reads every enabled frame2 area of the layout, in level order, under one progress display
    // of kStepsPerBlock steps a block (`progress`, else one the factory makes). Stops before
    // the next area once the progress says Cancel. 0 when the engine is not loaded, else 1.
    int RecognizeLayout(CLayout* layout, CPageImage* image, IProgress* progress = nullptr);
    // Reads one area. With no progress given the driver makes its own for the block's steps.
    // After an engine error the block keeps its text; so it does when the progress says
    // Cancel while the engine reads, which stops the engine within the area, untold.
    void RecognizeBlock(CBlock* block, CPageImage* image, IProgress* progress);

    // The image rectangle read for a block (layout units are a quarter of an image pixel),
    // widened by 4 pixels left and right and by 1 above and below; the page clamps it.
    static Rect RecognitionRect(const Rect& layoutRect);

    Problems TakeProblems();

protected:
    // The engine's call sequence on the exchange files; true when every call succeeded (the
    // text file then holds the text), false after an engine error was noted.
    bool RunEngine(IProgress& progress);

private:
    void Step(IProgress& progress, const QString& text);

    QString m_workDir;
    QString m_imageFile;
    QString m_textFile;
    QString m_languages;
    QList<ClassLabelName> m_labels;
    QString m_executable;
    int m_engineLoaded = 0;
    bool m_engineReleased = false;
    std::unique_ptr<QTemporaryDir> m_exchangeDir;
    ProgressFactory m_progressFactory;
    Problems m_problems;
};
