// The texts of components, questions and answers, the built-in layouts the
// collection gives elements, and copies and merges of whole component data.
#include "components/ComponentData.h"

#include "components/ComponentRecords.h"
#include "core/text/HtmlText.h"
#include "database/Database.h"
#include "registries/Registry.h"

using F = TComponentField;

// ---- Texts ----

QString TComponentData::GetText(int n) const
{
    // Component records hold positions in the text registry, not the texts themselves. No
    // registry, or a position of 0 or less, gives an empty string.
    int position = GetTextItem(n);
    TRegistry *texts = registry(rtText);
    return texts && position > 0 ? texts->GetName(position) : QString();
}

// Reuses the registry member that already has this text and adds one only when none is found.
// Empty text becomes position 0, that is, no member. SetTextItem then moves the uses, and does
// nothing when the position is the one already held.
void TComponentData::SetText(int n, const QString &text)
{
    TRegistry *texts = registry(rtText);
    if (n < 1 || n > FCount || !texts)
        return;
    int found = 0;
    if (!text.isEmpty() && !texts->FindPosition(text, found)) {
        int index = 0;
        texts->FindIndexExt(text, index);
        found = texts->AddNewMember(index, text, 0);
    }
    if (text.isEmpty())
        found = 0;
    SetTextItem(n, found);
}

// Counts UTF-8 bytes, not characters: "né" adds 3. Types in the set that hold no text add nothing,
// and a text shared by two components is counted twice.
int64_t TComponentData::GetFileSizes(TComponentTypeSet types) const
{
    int64_t total = 0;
    for (int n = 1; n <= FCount; ++n)
        if (types.Contains(GetType(n)) && IsTextComponent(GetType(n)))
            total += GetText(n).toUtf8().size();
    return total;
}

int TComponentData::FindFirstQTextComponent() const
{
    for (int n = 1; n <= FCount; ++n)
        if (IsTextComponent(GetType(n)) && !IsAnswer(n))
            return n;
    return 0;
}

// Takes the first question text and the first answer text; later ones are ignored. Both numbers
// are filled in even when the result is false, 0 standing for the missing one, and ComponentsToQA
// relies on that.
bool TComponentData::IsQATemplate(int &QComponent, int &AComponent) const
{
    QComponent = 0;
    AComponent = 0;
    for (int n = 1; n <= FCount; ++n) {
        if (!IsTextComponent(GetType(n)))
            continue;
        if (IsAnswer(n)) {
            if (!AComponent)
                AComponent = n;
        } else if (!QComponent) {
            QComponent = n;
        }
    }
    return QComponent && AComponent;
}

void TComponentData::ComponentsToQA(QString &Q, QString &A, bool AllowHTML) const
{
    int q = 0, a = 0;
    // The result is ignored on purpose of the partial case: an element with a question alone still
    // yields Q, with A empty.
    IsQATemplate(q, a);
    Q = q ? GetText(q) : QString();
    A = a ? GetText(a) : QString();
    if (!AllowHTML) {
        Q = HTMLToPlainText(Q);
        A = HTMLToPlainText(A);
    }
}

void TComponentData::SetQA(const QString &Q, const QString &A)
{
    int q = 0, a = 0;
    if (!IsQATemplate(q, a)) {
        // Without a complete pair only the question is written and A is dropped. An answer number
        // found by IsQATemplate is reset, so a lone answer component keeps its text.
        q = FindFirstQTextComponent();
        a = 0;
    }
    if (q)
        SetText(q, Q);
    if (a)
        SetText(a, A);
}

// Counts components of whatever type that carry a multiple-choice mark, and takes the first
// unmarked text as the question. True with QComponent 0 is possible when no such text exists.
bool TComponentData::IsMCTTemplate(int &QComponent, int &Answers) const
{
    QComponent = 0;
    Answers = 0;
    for (int n = 1; n <= FCount; ++n) {
        if (GetMCT(n) != mctNone)
            ++Answers;
        else if (!QComponent && IsTextComponent(GetType(n)))
            QComponent = n;
    }
    return Answers > 0;
}

// ---- Layouts ----

void TComponentData::replaceComponents(const QList<TLayoutComponent> &layout)
{
    // The uses go first, because releasing them reads the member positions from records that
    // disposeComponents removes.
    if (FRegistered)
        for (int n = 1; n <= FCount; ++n)
            UnRegisterComponentObjects(n);
    disposeComponents();
    FModified = true;
    for (const TLayoutComponent &c : layout) {
        // A component that cannot be created ends the loop, and the ones made before it stay.
        const int n = FCount + 1;
        if (!CreateNewComponent(n, c.Type))
            break;
        // Rectangles in percent of the component area.
        putField(n, F::X, c.X * 100);
        putField(n, F::Y, c.Y * 100);
        putField(n, F::W, c.W * 100);
        putField(n, F::H, c.H * 100);
        if (c.Answer)
            MakeAnswer(n);
        if (c.MCT != mctNone)
            SetMCT(n, c.MCT);
    }
    ElementParameters.SetScaleable(true);
    FModified = true;
}

void TComponentData::SetWebItemTemplate()
{
    replaceComponents({{ctHTM, false, mctNone, 2, 4, 96, 44}, {ctHTM, true, mctNone, 2, 52, 96, 44}});
}

void TComponentData::SetWebItemSoundTemplate(int sounds)
{
    sounds = std::clamp(sounds, 0, 2);
    // Every sound takes 10 off the height of both texts. For one sound h is 34: question 4 to 38,
    // answer 42 to 76, sound 80 to 96. For two h is 24, and the sounds lie at 60 to 76 and 80 to
    // 96.
    const int h = 44 - 10 * sounds, s = sounds > 0 ? 16 : 0;
    QList<TLayoutComponent> layout{{ctHTM, false, mctNone, 2, 4, 97, h}, {ctHTM, true, mctNone, 2, h + 8, 97, h}};
    for (int i = 0; i < sounds; ++i)
        layout.append({ctSound, false, mctNone, 2, 2 * h + 12 + i * (s + 4), 97, s});
    replaceComponents(layout);
}

void TComponentData::SetMCTTemplate(int answers)
{
    // Divides the height among the question and the answers with gaps of 4. Three answers give (92
    // - 12) / 4 = 20, so the boxes start at 4, 28, 52 and 76 and the last ends at 96. Integer
    // division may leave a small rest below. Answers start as mctWrong.
    const int h = (92 - 4 * answers) / (answers + 1);
    QList<TLayoutComponent> layout;
    for (int k = 1; k <= answers + 1; ++k)
        layout.append({ctHTM, false, k == 1 ? mctNone : mctWrong, 2, 4 * k + h * (k - 1), 96, h});
    replaceComponents(layout);
}

void TComponentData::SetTopicTemplate()
{
    replaceComponents({{ctHTM, false, mctNone, 1, 2, 97, 93}});
}

// ---- Copies ----

void TComponentData::copySlot(const TComponentDataRecord &from, int n)
{
    // Counts the slot only when it changes from empty to filled, so overwriting a component leaves
    // FCount right. Member positions are copied without registering uses.
    TComponentDataRecord &to = slot(n);
    const bool wasFree = to.Record.isEmpty();
    to = from;
    if (wasFree && !to.Record.isEmpty())
        ++FCount;
}

void TComponentData::CopyData(const TComponentData &other, bool WithConceptAndTask)
{
    disposeComponents();
    FModified = true;
    for (int n = 1; n <= other.FCount; ++n)
        copySlot(other.Directory(n), n);
    ElementParameters = other.ElementParameters;
    FParentElement = other.FParentElement;
    // The positions came over without uses of their own, so the copy counts as unregistered until
    // RegisterObjects is called.
    FRegistered = false;
    FModified = true;
}

// Keeps this element's layout and fills it with the other's content, pairing components of the
// same type and the same question or answer role, in order. With own question and answer, and the
// other holding answer, question and sound, the two are matched crosswise and the sound is
// appended as component 3. Fields are written directly, without moving uses.
void TComponentData::ImportContent(const TComponentData &other, TMergeMode mode)
{
    QList<bool> taken(other.FCount, false);
    for (int i = 1; i <= FCount; ++i) {
        for (int k = 1; k <= other.FCount; ++k) {
            if (taken[k - 1] || other.GetType(k) != GetType(i) || other.IsAnswer(k) != IsAnswer(i))
                continue;
            taken[k - 1] = true;
            const TComponentField main = MainMemberField(GetType(i));
            // An empty member in the other element does not wipe out the one held here.
            if (const int member = other.GetComponentItem(k); member != 0 && main != F::Count)
                putField(i, main, member);
            if (const int caption = other.GetSoundTextItem(k); caption != 0)
                putField(i, F::TextItem, caption);
            if (other.GetMCT(k) != mctNone)
                putField(i, F::MCT, other.GetMCT(k));
            break;
        }
    }
    for (int k = 1; k <= other.FCount && FCount < MaxComponents; ++k)
        if (!taken[k - 1])
            copySlot(other.Directory(k), FCount + 1);
    ElementParameters = other.ElementParameters;
    FModified = true;
}

void TComponentData::AddComponents(const TComponentData &other)
{
    for (int k = 1; k <= other.FCount && FCount < MaxComponents; ++k) {
        const int n = FCount + 1;
        copySlot(other.Directory(k), n);
        // Keeps the flag true to its meaning: in registered data the added components need their
        // uses at once, otherwise RegisterObjects adds them later.
        if (FRegistered)
            RegisterComponentObjects(n);
    }
    FModified = true;
}
