/*
 * Turns a reference into tagged lines and back, both driven by one table of fields, and uses that
 * text as the member's name. Equal references therefore give equal text and share one member,
 * which AddReference finds by searching for the text.
 */
#include "registries/ReferenceRegistry.h"

namespace {

struct TField {
    const char *Tag;
    QString TReference::*Member;
};

// The order here is the order of the lines. Changing it or a tag would stop new text from matching
// members already stored.
const TField Fields[] = {
    {"#Subject: ", &TReference::Subject},
    {"#Link: ", &TReference::Link},
    {"#Source: ", &TReference::Source},
    {"#Date: ", &TReference::Date},
};

} // namespace

QString ReferenceText(const TReference &reference)
{
    QStringList lines;
    for (const TField &field : Fields) {
        QString value = reference.*field.Member;
        // A line break inside a value would end its line early, and parsing would lose the rest.
        value.replace(u'\r', u' ').replace(u'\n', u' ');
        if (!value.isEmpty())
            lines << QLatin1String(field.Tag) + value;
    }
    return lines.join(QStringLiteral("\r\n"));
}

TReference ParseReferenceText(const QString &text)
{
    TReference reference;
    // Lines without a known tag are ignored, and the last of several lines with the same tag wins.
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        for (const TField &field : Fields)
            if (line.startsWith(QLatin1String(field.Tag)))
                reference.*field.Member = line.mid(qsizetype(qstrlen(field.Tag)));
    return reference;
}

TReferenceRegistry::TReferenceRegistry(TDatabase *owner) : TReferenceRegistry(QStringLiteral("reference"), owner) {}

TReferenceRegistry::TReferenceRegistry(const QString &filename, TDatabase *owner)
    : TRegistry(rtReference, filename, owner)
{
}

TReference TReferenceRegistry::GetReferences(int &position)
{
    if (position == 0)
        return TReference();
    return ParseReferenceText(GetName(position));
}

int TReferenceRegistry::AddReference(int element, const TReference &reference)
{
    const QString text = ReferenceText(reference);
    if (text.isEmpty())
        return 0;
    int index = 0;
    if (FindIndexExt(text, index))
        return GetPosition(index);
    // The failed search has set index, which is passed on for the new member.
    return AddNewMember(index, text, 0);
}

int TReferenceRegistry::MergeReferences(int reference1, int reference2)
{
    if (reference1 == 0 || IsDeleted(reference1))
        return reference2;
    if (reference2 == 0 || IsDeleted(reference2))
        return reference1;
    TReference merged = GetReferences(reference1);
    const TReference second = GetReferences(reference2);
    bool changed = false;
    for (const TField &field : Fields)
        if ((merged.*field.Member).isEmpty() && !(second.*field.Member).isEmpty()) {
            merged.*field.Member = second.*field.Member;
            changed = true;
        }
    // If reference2 adds nothing, reference1 itself comes back and no member is looked up or
    // added.
    return changed ? AddReference(0, merged) : reference1;
}
