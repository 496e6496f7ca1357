/*
 * Keeps the choices of the two result dialogs: the class list with its shown and chosen class, and
 * a block's listed labels beside its label list. Repeated names and out-of-range rows leave the
 * lists as they were.
 */
#include "relational/ResultChoices.h"

void CClassChoice::AddClass(const ClassLabelName& className)
{
    if (!m_classes.contains(className)) m_classes.append(className);
}

void CClassChoice::Pick(const ClassLabelName& className)
{
    AddClass(className);
    // Example: with [A] listed, picking B gives [A, B], nothing shown and B chosen, so Accept
    // refuses until a Select or a Drop leaves one class shown.
    if (m_classes.size() == 1) {
        m_shown = m_classes.first();
        m_chosen = m_shown;
    } else {
        m_shown.reset();
        m_chosen = className;
    }
}

void CClassChoice::Drop(int row)
{
    if (row < 0 || row >= m_classes.size()) return;
    m_classes.removeAt(row);
    // A class shown through Select is replaced here as well.
    m_shown = m_classes.size() == 1 ? std::optional(m_classes.first()) : std::nullopt;
}

Status CClassChoice::Accept()
{
    // A shown class wins however many classes are listed.
    if (m_shown) {
        m_chosen = m_shown;
        return Status::Ok();
    }
    if (m_classes.isEmpty()) return Status::Failed(kSelectClass, PromptIcon::Stop);
    if (m_classes.size() > 1) return Status::Failed(kMultipleClasses, PromptIcon::Stop);
    m_chosen = m_classes.first();
    return Status::Ok();
}

bool CLabelChoice::Pick(const ClassLabelName& label)
{
    if (m_listed.contains(label)) return false;
    m_listed.append(label);
    m_labels.append(label);
    return true;
}

void CLabelChoice::Drop(int row)
{
    if (row < 0 || row >= m_listed.size()) return;
    // Every copy goes from both lists, so what is listed is what the block keeps.
    const ClassLabelName label = m_listed.at(row);
    m_listed.removeAll(label);
    m_labels.removeAll(label);
}

Status CLabelChoice::Accept() const
{
    if (m_listed.size() >= 2 && m_listed.contains(ClassLabelName::Undefined()))
        return Status::Failed(InconsistentMessage(), PromptIcon::Stop);
    return Status::Ok();
}
