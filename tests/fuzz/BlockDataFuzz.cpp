// Feeds arbitrary bytes to the block classifier's readers: the first byte picks the names
// file reader or the block description (".dat") reader, the rest is the file. A description
// is read against the installed names file; whatever it refuses names its row, and a tree
// is built from whatever it accepts.
#include "FuzzSupport.h"
#include "classifier/BlockClassifier.h"
#include "classifier/DecisionTree.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString names =
        fuzz::ScratchFile("Names", "1, 2, 3, 4, 5, 6.\nHeight: continuous.\nLength: continuous.\nArea: continuous.\n"
                                   "Eccen: continuous.\nPBlack: continuous.\nMean Tr: continuous.\n"
                                   "Black Pix: continuous.\nWB Trans: continuous.\nF1: continuous.\n"
                                   "F2: continuous.\nF3: continuous.\n");
    if (size < 1) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    CBlockClassifier classifier(QStringLiteral("page.tif"), names);
    fuzz::Require(classifier.NamesOk() == 1, "the names file of the run is read");
    if (data[0] % 2 == 0) {
        if (classifier.ReadVariableNames(bytes) == 1)
            fuzz::Require(classifier.GetVariableCount() == 11, "an accepted names file declares eleven variables");
        return 0;
    }
    Instance_Node* list = nullptr;
    int count = 0;
    if (classifier.ParseInstances(bytes, list, count)) {
        fuzz::Require(Instance_List_Length(list) == count, "every instance read is counted");
        CDecisionTree tree;
        try {
            tree.Build_Tree(list);
        } catch (const VeltraError&) {
        }
    } else {
        fuzz::Require(list == nullptr && count == 0, "a refused file gives nothing");
        fuzz::Require(classifier.GetReadError().startsWith(QLatin1String("Row ")), "a refusal names its row");
    }
    return 0;
}
