// Feeds arbitrary text to the description language's reader: the first byte picks the
// reader (description and rule files, or the recogniser's input), the rest is the file.
// Whatever it reads must write back as text without a crash, and the learner must read it as
// a training file (parameters, concepts, background clauses applied to every object) or
// refuse it with its error.
#include "relational/language/DescriptionLanguage.h"
#include "tools/naxo/Learner.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        if (data[0] % 2 == 0) {
            const Description::File file = Description::Parse(text);
            for (const Description::Object& object : file.objects)
                for (const Description::Literal& fact : object.facts) (void)fact.ToText();
            for (const Description::Clause& rule : file.rules)
                for (const Description::Literal& literal : rule.body) (void)literal.ToText();
            for (const Description::Term& other : file.others) (void)other.ToText();
            Naxo::Limits limits;
            limits.maxSeconds = 10;
            limits.maxSteps = 100000;
            limits.maxFacts = 100000;
            (void)Naxo::CheckTraining(file, limits);
        } else {
            (void)Description::ParseRecogniserInput(text);
        }
    } catch (const Description::SyntaxError&) {
    }
    return 0;
}
