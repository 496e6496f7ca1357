#include "relational/DescriptionTexts.h"

#include "platform/ClassLabelName.h"
#include "platform/TextFile.h"

namespace DescriptionTexts {

// The blank after the comma in the first and last clause and not in the two others is part
// of the files the learner was trained on.
const char* const kPageBackgroundClauses =
    "bk(1, [at_page(X)=.first], [part_of(Y,X)=.true, page(Y)=.first]).\n"
    "bk(2, [at_page(X)=.intermediate], [part_of(Y,X)=.true,page(Y)=.intermediate]).\n"
    "bk(3, [at_page(X)=.last_but_one], [part_of(Y,X)=.true,page(Y)=.last_but_one]).\n"
    "bk(4, [at_page(X)=.last], [part_of(Y,X)=.true, page(Y)=.last]).\n"
    "\n";

#define VELTRA_BLOCK_DESCRIPTORS                                                                                       \
    "descriptor(part_of(block,block)=.boolean,nominal,1).\n"                                                           \
    "descriptor(width(block)=.width,real(1,640),0).\n"                                                                 \
    "descriptor(height(block)=.height,real(1,875),0).\n"                                                               \
    "descriptor(type_of(block)=.type_block,nominal,0).\n"                                                              \
    "descriptor(on_top(block,block)=.boolean,nominal,0).\n"                                                            \
    "descriptor(to_right(block,block)=.boolean,nominal,0).\n"                                                          \
    "descriptor(alignment(block,block)=.alignment,nominal,0).\n"                                                       \
    "descriptor(x_pos_centre(block)=.x_pos_centre,real(1,640),0).\n"                                                   \
    "descriptor(y_pos_centre(block)=.y_pos_centre,real(1,875),0).\n"

const char* const kUnderstandingDescriptors = VELTRA_BLOCK_DESCRIPTORS "descriptor(class(doc)=.doc_type,nominal,0).\n";

const char* const kClassificationDescriptors =
    VELTRA_BLOCK_DESCRIPTORS "descriptor(image_lenght(doc)=.image_lenght,real(1,4000),0).\n"
                             "descriptor(image_width(doc)=.image_width,real(1,3000),0).\n"
                             "descriptor(class(doc)=.doc_type,nominal,0).\n";

#undef VELTRA_BLOCK_DESCRIPTORS

const char* const kPageDescriptor = "descriptor(page(doc)=.page_type,nominal,0).\n\n";

const char* const kPageLearnerParameters = "\n"
                                           "best_lef([[poscov,max,0.0],[cost,min,0.0]]).\n"
                                           "ps_lef([[negcov,min,0.0],[poscov,max,0.0],[cost,min,0.0]]).\n"
                                           "\n"
                                           "maxstar(15).\n"
                                           "consistent(50).\n"
                                           "max_ps(10).\n"
                                           "\n"
                                           "verbosity(on,off,on,on,on).\n"
                                           "\n"
                                           "\n";


const char* const kCorrectGlobalDescriptors = "descriptor(group(block,block)=.boolean,nominal,0).\n"
                                              "descriptor(split(block)=.split,nominal,0).\n"
                                              "descriptor(type(block)=.type,nominal,0).\n"
                                              "descriptor(height_s(block)=.height,real(1,875),0).\n"
                                              "descriptor(height_c(block)=.height,real(1,875),0).\n"
                                              "descriptor(width_s(block)=.width,real(1,640),0).\n"
                                              "descriptor(width_c(block)=.width,real(1,640),0).\n"
                                              "descriptor(x_pos_centre_s(block)=.x_pos_centre,real(1,640),0).\n"
                                              "descriptor(x_pos_centre_c(block)=.x_pos_centre,real(1,640),0).\n"
                                              "descriptor(y_pos_centre_s(block)=.y_pos_centre,real(1,875),0).\n"
                                              "descriptor(y_pos_centre_c(block)=.y_pos_centre,real(1,875),0).\n"
                                              "descriptor(s_on_top_s(block,block)=.boolean,nominal,0).\n"
                                              "descriptor(c_on_top_c(block,block)=.boolean,nominal,0).\n"
                                              "descriptor(s_to_right_s(block,block)=.boolean,nominal,0).\n"
                                              "descriptor(c_to_right_c(block,block)=.boolean,nominal,0).\n"
                                              "descriptor(part_of(block,block)=.boolean,nominal,0).\n"
                                              "descriptor(no_blocks_s(block)=.no_block,real(0,600),0).\n"
                                              "descriptor(no_blocks_c(block)=.no_block,real(0,600),0).\n"
                                              "descriptor(per_text_s(block)=.per_text,real(0,100),0).\n"
                                              "descriptor(per_text_c(block)=.per_text,real(0,100),0).\n";

const char* const kCorrectGlobalLearnerParameters = "\n"
                                                    "best_lef([[poscov,max,0.0],[numlet,max,0.0],[cost,min,0.0]]).\n"
                                                    "ps_lef([[negcov,min,0.0],[poscov,max,0.0],[cost,min,0.0]]).\n"
                                                    "\n"
                                                    "maxstar(15).\n"
                                                    "consistent(10).\n"
                                                    "max_ps(10).\n"
                                                    "\n"
                                                    "verbosity(on,on,on,on,on).\n"
                                                    "\n"
                                                    "\n";

Description::Literal GroupConcept()
{
    const Description::Term any = Description::VariableTerm(QStringLiteral("_"));
    return Description::Fact(QStringLiteral("group"), any, any, Description::AtomTerm(QStringLiteral("true")));
}

Description::Literal SplitConcept(bool vertical)
{
    return Description::Fact(QStringLiteral("split"), Description::VariableTerm(QStringLiteral("_")),
                             Description::AtomTerm(vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal")));
}

QString CorrectGlobalConceptList()
{
    return Description::ConceptListText({GroupConcept(), SplitConcept(true), SplitConcept(false)}) +
           QStringLiteral("\n\n");
}

QString PageConceptList(const std::vector<Description::Literal>& items)
{
    return Description::ConceptListText(items) + QStringLiteral("\n\n\n");
}

QString ObjectTerm(const QString& name, const QString& targets, const QString& description)
{
    return QStringLiteral("object('") + name + QStringLiteral("',[") + targets + QStringLiteral("],\n[") + description +
           QStringLiteral("]).\n\n");
}

QString RecogInputText(const QString& rulePath, const QString& objectPath)
{
    return QLatin1Char('\'') + BackslashToSlash(rulePath) + QStringLiteral("'.\n'") + BackslashToSlash(objectPath) +
           QStringLiteral("'.\n");
}

bool CanBeBareAtom(const QString& name)
{
    return ClassLabelName::IsValid(name);
}

bool CanBeQuoted(const QString& text)
{
    for (QChar c : text) {
        if (c == QLatin1Char('\'') || c.category() == QChar::Other_Control) return false;
    }
    return true;
}

QString BareAtomRefused(const QString& name)
{
    return QStringLiteral("The name \"%1\" cannot be written to a learner file: names there can't be ROOT or NULL, "
                          "nor hold blanks, path separators, quotes, control characters or any of , ( ) [ ] = .")
        .arg(name);
}

QString QuotedRefused(const QString& text)
{
    return QStringLiteral("The name \"%1\" cannot be written to a learner file: it holds a quote or a control "
                          "character.")
        .arg(text);
}

QByteArray ToDiskBytes(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace("\n", "\r\n");
    return bytes;
}

QStringList DiskLines(const QByteArray& bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    }
    return lines;
}

}  // namespace DescriptionTexts
