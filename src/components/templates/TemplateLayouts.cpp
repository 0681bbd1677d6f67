// The built-in layouts, the recognition of question-and-answer and
// multiple-choice layouts, the merge of content into a template and whole
// copies of component data.
#include "components/templates/TemplateLayouts.h"

#include "components/ComponentRecords.h"
#include "core/Messages.h"
#include "platform/Exceptions.h"

#include <cstring>

using F = TComponentField;

// Packs three settings of a merge mode into one number, which ImportContent and
// importComponentContent take apart again. Bits 8 to 15 equal to 1 copy the read point, and bits
// 16 to 23 equal to 1 take a sound's PlayAt from the content. The top byte is a set of bits: 1
// removes places left unfilled, 2 adds no surplus content, 4 and 8 add none if the content's or
// the template's exSkipSourceExtras is set.
uint32_t MergeModeFlags(TMergeMode Mode)
{
    struct TFlags {
        uint8_t b1, b2, b3;
    };
    static const TFlags flags[] = {{1, 0, 4}, {1, 0, 12}, {1, 1, 2}, {0, 0, 3}, {0, 1, 2}};
    // A mode beyond the table uses its first row. The second row, {1, 0, 12}, gives 0x0C000100.
    const TFlags f = flags[Mode <= mmImposeTemplate ? Mode : 0];
    return uint32_t(f.b1) << 8 | uint32_t(f.b2) << 16 | uint32_t(f.b3) << 24;
}

// Gives the concept's own template for the element type, or a built-in one if that is 0. Items
// have their own auto-apply setting and all other types share the topic's: a task whose
// TaskTemplate is 0 gets tmpTask with TopicAutoApply.
int GetConceptTemplate(const TConcept &Concept, TElementType EType, TAutoApply &AutoApply)
{
    int templ = 0, fallback = tmpWeb;
    AutoApply = Concept.TopicAutoApply;
    switch (EType) {
    case etItem:
        templ = Concept.ItemTemplate;
        AutoApply = Concept.ItemAutoApply;
        fallback = tmpWebItem;
        break;
    case etTask:
        templ = Concept.TaskTemplate;
        fallback = tmpTask;
        break;
    case etConcept:
        templ = Concept.ConceptTemplate;
        break;
    default:
        templ = Concept.TopicTemplate;
        break;
    }
    return templ != 0 ? templ : fallback;
}

// ---- Built-in layouts ----

void TComponentData::startLayout()
{
    // Registered objects are given back while the components still name them; after the disposal
    // their numbers would be gone.
    if (FRegistered)
        for (int n = 1; n <= FCount; ++n)
            UnRegisterComponentObjects(n);
    disposeComponents();
    FModified = true;
}

// Marks the coordinates as relative to the window, which is the unit addPercentComponent writes.
void TComponentData::endLayout()
{
    ElementParameters.SetScaleable(true);
    FModified = true;
}

// Appends a component and returns its number, which stays valid while a layout is built because
// layouts only append. A width of 96 is stored as 9600. A failure throws, and SetPredefined
// reports it for the layouts it starts.
int TComponentData::addPercentComponent(TComponentType type, int X, int Y, int W, int H)
{
    const int n = FCount + 1;
    if (!CreateNewComponent(n, type))
        throw ERangeError(QStringLiteral("Cannot add a component to the layout"));
    // Percent of the component area in ten-thousandths, whatever the unit
    // of the data.
    putField(n, F::X, X * 100);
    putField(n, F::Y, Y * 100);
    putField(n, F::W, W * 100);
    putField(n, F::H, H * 100);
    return n;
}

void TComponentData::SetPredefined(int T)
{
    try {
        switch (T) {
        case tmpRTFItem: SetRTFItemTemplate(); break;
        case tmpClassic: SetClassicTemplate(); break;
        case tmpPictureItem: SetPictureItemTemplate(); break;
        case tmpOcclusion: SetOcclusionTemplate(); break;
        case tmpRTFTopic: SetRTFTopicTemplate(); break;
        case tmpTask: SetTaskTemplate(); break;
        case tmpMCT: SetMCTTemplate(5); break;
        case tmpSound: SetSoundTemplate(); break;
        case tmpSpell: SetSpellTemplate(); break;
        case tmpPronunc: SetPronunciationTemplate(); break;
        case tmpWeb: SetTopicTemplate(); break;
        case tmpPictureTopic: SetPictureTopicTemplate(); break;
        case tmpWebItem: SetWebItemTemplate(); break;
        case tmpYouTube: SetYouTubeTemplate(); break;
        case tmpSoundTopic: SetSoundTopicTemplate(); break;
        case tmpVideoTopic: SetVideoTopicTemplate(); break;
        // An unknown number leaves the data untouched, whereas each listed layout first removes
        // the components present.
        default: break;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set predefined template"), &e);
    }
}

void TComponentData::SetRTFItemTemplate()
{
    startLayout();
    SetColor(addPercentComponent(ctRTF, 2, 4, 96, 44), clWindow);
    // Both halves are 44 high: the question covers 4 to 48 percent, the answer 52 to 96. Other
    // two-part layouts repeat these numbers.
    const int a = addPercentComponent(ctRTF, 2, 52, 96, 44);
    SetColor(a, clWindow);
    MakeAnswer(a);
    endLayout();
}

void TComponentData::SetClassicTemplate()
{
    startLayout();
    ElementParameters.SetElementColor(clBlue);
    const int q = addPercentComponent(ctText, 2, 4, 96, 44);
    const int a = addPercentComponent(ctText, 2, 52, 96, 44);
    for (int n : {q, a}) {
        SetColor(n, clWhite);
        SetTransparent(n, false);
    }
    MakeAnswer(a);
    endLayout();
}

void TComponentData::SetPictureItemTemplate()
{
    startLayout();
    ElementParameters.SetElementColor(clWindow);
    addPercentComponent(ctHTM, 2, 4, 50, 44);
    MakeAnswer(addPercentComponent(ctHTM, 2, 52, 50, 44));
    SetTransparent(addPercentComponent(ctImage, 54, 4, 44, 92), false);
    endLayout();
}

void TComponentData::SetOcclusionTemplate()
{
    SetPictureItemTemplate();
    // The shape spans 60 to 80 percent across and 30 to 60 down, inside the picture at 54 to 98
    // and 4 to 96. Being added last, it gets the highest component number.
    const int shape = addPercentComponent(ctRRect, 60, 30, 20, 30);
    SetColor(shape, clRed);
    // Each state is one bit. The bit of stGrading is left out, so the shape covers the picture
    // during the question and is gone when the answer is graded.
    SetShowTime(shape, 1 << stEdit | 1 << stDrag | 1 << stDisplay | 1 << stQuestion);
    endLayout();
}

void TComponentData::SetRTFTopicTemplate()
{
    startLayout();
    ElementParameters.SetElementColor(clBtnFace);
    SetColor(addPercentComponent(ctRTF, 2, 4, 96, 92), clWindow);
    endLayout();
}

void TComponentData::SetTaskTemplate()
{
    SetTopicTemplate();
    // Set after the topic layout, which gives the element its own colour and would overwrite this
    // one.
    ElementParameters.SetElementColor(clRed);
}

void TComponentData::SetMCTTemplate(int answers)
{
    startLayout();
    ElementParameters.SetElementColor(clBtnShadow);
    // The question and the answers share the height with gaps of 4 between them. Five answers give
    // (92 - 20) / 6 = 12, with tops at 4, 20, 36, 52, 68 and 84, so the last ends at 96. The
    // division drops any remainder.
    const int h = (92 - 4 * answers) / (answers + 1);
    for (int k = 1; k <= answers + 1; ++k) {
        const int n = addPercentComponent(ctText, 2, 4 * k + h * (k - 1), 96, h);
        SetTransparent(n, false);
        SetColor(n, k == 1 ? clBtnFace : clWindow);
        // Every choice starts as wrong; which one is correct is not decided by the layout.
        if (k > 1)
            SetMCT(n, mctWrong);
    }
    endLayout();
}

void TComponentData::SetSoundTemplate()
{
    startLayout();
    const int q = addPercentComponent(ctSound, 2, 4, 96, 44);
    // The question sound plays when the element is displayed or asked, the answer sound not before
    // grading.
    SetPlayTime(q, 1 << stDisplay | 1 << stQuestion);
    const int a = addPercentComponent(ctSound, 2, 52, 96, 44);
    MakeAnswer(a);
    SetPlayTime(a, 1 << stGrading);
    for (int n : {q, a}) {
        SetPlayerPanel(n, plSlider);
        SetColor(n, clWindow);
    }
    endLayout();
}

void TComponentData::SetSpellTemplate()
{
    startLayout();
    const int q = addPercentComponent(ctText, 2, 4, 96, 44);
    SetColor(q, clBtnFace);
    SetTransparent(q, false);
    // Not marked with MakeAnswer: the methods that look for an answer accept ctSpell by its type.
    SetColor(addPercentComponent(ctSpell, 20, 60, 50, 10), clWindow);
    endLayout();
}

void TComponentData::SetPronunciationTemplate()
{
    startLayout();
    SetColor(addPercentComponent(ctText, 2, 4, 96, 44), clWindow);
    const int a = addPercentComponent(ctSound, 2, 52, 96, 44);
    MakeAnswer(a);
    SetPlayTime(a, 1 << stGrading);
    SetPlayerPanel(a, plRecorder);
    SetColor(a, clWindow);
    endLayout();
}

void TComponentData::SetTopicTemplate()
{
    startLayout();
    ElementParameters.SetElementColor(clWindow);
    addPercentComponent(ctHTM, 1, 2, 97, 93);
    endLayout();
}

void TComponentData::SetPictureTopicTemplate()
{
    startLayout();
    ElementParameters.SetElementColor(clWindow);
    addPercentComponent(ctHTM, 2, 4, 50, 92);
    SetTransparent(addPercentComponent(ctImage, 54, 4, 44, 92), false);
    endLayout();
}

void TComponentData::SetWebItemTemplate()
{
    startLayout();
    ElementParameters.SetElementColor(clWindow);
    addPercentComponent(ctHTM, 2, 4, 96, 44);
    MakeAnswer(addPercentComponent(ctHTM, 2, 52, 96, 44));
    endLayout();
}

// Sets two pages side by side, at 2 to 62 and 64 to 98 percent across. Neither is made an answer.
void TComponentData::SetYouTubeTemplate()
{
    startLayout();
    ElementParameters.SetElementColor(clWindow);
    addPercentComponent(ctHTM, 2, 4, 60, 92);
    addPercentComponent(ctHTM, 64, 4, 34, 92);
    endLayout();
}

void TComponentData::SetSoundTopicTemplate()
{
    startLayout();
    ElementParameters.SetElementColor(clWindow);
    addPercentComponent(ctHTM, 2, 4, 95, 66);
    SetColor(addPercentComponent(ctSound, 2, 76, 95, 15), clWindow);
    endLayout();
}

void TComponentData::SetVideoTopicTemplate()
{
    startLayout();
    ElementParameters.SetElementColor(clWindow);
    addPercentComponent(ctHTM, 2, 4, 30, 92);
    SetPlayerPanel(addPercentComponent(ctVideo, 32, 4, 64, 92), plExtract);
    endLayout();
}

// Lays out a question and an answer page with 0 to 2 sounds below; other counts are brought into
// that range first.
void TComponentData::SetWebItemSoundTemplate(int sounds)
{
    sounds = std::clamp(sounds, 0, 2);
    static const int heights[] = {44, 34, 24}, soundHeights[] = {0, 16, 16};
    // More sounds make the pages shorter, so that the last row ends at 96. With two sounds the
    // pages cover 4 to 28 and 32 to 56, and the sounds 60 to 76 and 80 to 96.
    const int h = heights[sounds], s = soundHeights[sounds];
    startLayout();
    ElementParameters.SetElementColor(clWindow);
    addPercentComponent(ctHTM, 2, 4, 97, h);
    MakeAnswer(addPercentComponent(ctHTM, 2, h + 8, 97, h));
    if (sounds >= 1)
        SetAlignment(addPercentComponent(ctSound, 2, 2 * h + 12, 97, s), taCenter);
    if (sounds == 2) {
        // The second sound belongs to the answer; the first keeps its default role.
        const int a = addPercentComponent(ctSound, 2, 2 * h + s + 16, 97, s);
        SetAlignment(a, taCenter);
        MakeAnswer(a);
    }
    endLayout();
}

void TComponentData::SetDefaultTemplate(TElementType EType)
{
    switch (EType) {
    case etTopic: SetTopicTemplate(); break;
    case etItem: SetWebItemTemplate(); break;
    case etTask: SetTaskTemplate(); break;
    // Other types, concepts included, keep the data they have.
    default: break;
    }
}

// ---- Recognising layouts ----

bool TComponentData::IsQATemplateExt(bool DoSound, bool DoImages, int &QuestionComponent, int &AnswerComponent,
                                     int &WaveComponent, int &BitmapComponent, bool &SpellAnswer) const
{
    // The numbers found are filled in even when the result is false, so a caller can tell which
    // part is lacking; 0 means not found.
    QuestionComponent = AnswerComponent = WaveComponent = BitmapComponent = 0;
    SpellAnswer = false;
    try {
        for (int n = 1; n <= FCount; ++n) {
            const TComponentType type = GetType(n);
            const bool textKind = type == ctText || type == ctRTF || type == ctHTM;
            if (!QuestionComponent && textKind && IsQuestion(n))
                QuestionComponent = n;
            // The first match counts, and SpellAnswer describes that one: an answer text before a
            // spelling field leaves it false.
            if (!AnswerComponent && ((textKind && IsAnswer(n)) || type == ctSpell)) {
                AnswerComponent = n;
                SpellAnswer = type == ctSpell;
            }
            if (!WaveComponent && type == ctSound)
                WaveComponent = n;
            if (!BitmapComponent && type == ctImage)
                BitmapComponent = n;
        }
        // A sound and an image are required only when the caller asks for them, but their numbers
        // are reported either way.
        return QuestionComponent && AnswerComponent && (!DoSound || WaveComponent) && (!DoImages || BitmapComponent);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying Q&A template"), &e);
        return false;
    }
}

bool TComponentData::IsQATemplate(int &QComponent, int &AComponent) const
{
    int wave = 0, bitmap = 0;
    bool spell = false;
    return IsQATemplateExt(false, false, QComponent, AComponent, wave, bitmap, spell);
}

// Counts plain ctText components that are questions: the first is the question and the others are
// choices. Three such texts give Answers = 2 and true, two give false. RTF and HTML texts are not
// counted.
bool TComponentData::IsMCTTemplate(int &QComponent, int &Answers) const
{
    QComponent = 0;
    Answers = 0;
    try {
        for (int n = 1; n <= FCount; ++n) {
            if (GetType(n) != ctText || !IsQuestion(n))
                continue;
            if (!QComponent)
                QComponent = n;
            else
                ++Answers;
        }
        return QComponent && Answers >= 2;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error verifying MCT template"), &e);
        return false;
    }
}

// ---- Copies ----

void TComponentData::copySlot(const TComponentDataRecord &from, int n)
{
    TComponentDataRecord &to = slot(n);
    // Asked before the copy, because FCount may grow only when a free slot becomes filled.
    // Overwriting an occupied slot leaves the count alone.
    const bool wasFree = to.Record.isEmpty();
    to = from;
    if (wasFree && !to.Record.isEmpty())
        ++FCount;
}

void TComponentData::CopyComponent(const TComponentData &FromData, int j, int i)
{
    if (j < 1 || j > MaxComponents || FromData.Directory(j).Record.isEmpty()) {
        ErrorMsg(QStringLiteral("Cannot find component to copy"));
        return;
    }
    // The target is freed first, so its old record does not linger when AllocateComponent sets up
    // one of the source's type.
    if (!slot(i).Record.isEmpty())
        DisposeComponent(i);
    const TComponentDataRecord &from = FromData.Directory(j);
    AllocateComponent(i, from.TheType);
    TComponentDataRecord &to = slot(i);
    // The shorter length limits the copy, so neither record is read or written past its end.
    // Fields beyond a short source keep what AllocateComponent gave them.
    std::memcpy(to.Record.data(), from.Record.constData(), std::min(to.Record.size(), from.Record.size()));
    // The raw coordinates just copied are in the source's unit. If the two sides differ in
    // scaling, they are read by the source's rules and set again by this one's.
    if (FromData.ElementParameters.Scaleable() != ElementParameters.Scaleable()) {
        int X = 0, Y = 0, W = 0, H = 0;
        FromData.GetCors(j, X, Y, W, H);
        SetCors(i, X, Y, W, H);
    }
    FModified = true;
}

void TComponentData::CopyData(const TComponentData &other, bool WithConceptAndTask)
{
    try {
        if (FCount > 0)
            disposeComponents();
        FModified = true;
        if (WithConceptAndTask) {
            ElementParameters = other.ElementParameters;
        } else {
            // Only the settings that concern the look and playing are taken over one by one; the
            // element's remaining parameters are not copied from the other data.
            const TElementParameters &p = other.ElementParameters;
            ElementParameters.SetElementColor(p.ElementColor());
            ElementParameters.SetAutoPlay(p.AutoPlay());
            ElementParameters.SetExtras(p.Extras());
            ElementParameters.SetBackground(p.Background());
            ElementParameters.SetBackgroundStyle(p.BackgroundStyle());
            // Has to come along in either case, since the records below are copied byte for byte
            // with coordinates in the other data's unit.
            ElementParameters.SetScaleable(p.Scaleable());
        }
        for (int n = 1; n <= other.FCount; ++n)
            copySlot(other.Directory(n), n);
        // The copies have not been registered for this data, and startLayout would otherwise
        // unregister objects on their behalf.
        FRegistered = false;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error merging component data"), &e);
    }
}

void TComponentData::AddComponents(const TComponentData &other)
{
    try {
        FModified = true;
        // Fixed before the loop, because copySlot raises FCount with each component added.
        const int n = FCount;
        for (int j = 1; j <= other.FCount; ++j) {
            // Components that still fit stay when the limit is hit: with room for two and five to
            // add, the first two are kept and the error is reported.
            if (n + j > MaxComponents)
                throw ERangeError(QStringLiteral("More than 100 components"));
            copySlot(other.Directory(j), n + j);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding component data"), &e);
    }
}

void TComponentData::ClearTemplateExtras(bool OnlyOnZeroComponents)
{
    if (OnlyOnZeroComponents && FCount > 0)
        return;
    if (ElementParameters.Extras() != 0) {
        ElementParameters.SetExtras(0);
        FModified = true;
    }
    // Goes through all slots, free ones too, so that a slot filled later does not inherit an old
    // mark. The marks alone do not make the data modified.
    for (int n = 1; n <= MaxComponents; ++n) {
        slot(n).TemplateExtra = false;
        slot(n).SourceExtra = false;
    }
}

// ---- Merging ----

namespace {

bool isTextKind(TComponentType type)
{
    return type == ctText || type == ctSpell || type == ctRTF || type == ctHTM;
}

} // namespace

// Puts the content of component j into place i, which keeps its own type and, shapes aside, its
// own position. The type of i decides which fields are taken.
void TComponentData::importComponentContent(const TComponentData &FromData, int j, int i, uint32_t flags)
{
    slot(i).TemplateExtra = false;
    // A component that was itself surplus in an earlier merge is copied whole, position and look
    // included, instead of taking on those of place i.
    if (FromData.SourceExtra(j)) {
        CopyComponent(FromData, j, i);
        return;
    }
    const TComponentType type = GetType(i);
    const QByteArray &from = FromData.Directory(j).Record;
    // The bytes of j at the place that field f has in i's records.
    const auto raw = [&](F f) -> int32_t {
        const int at = ComponentFieldOffset(type, f);
        // A field that i's type lacks, or that lies past the end of a shorter record, reads as 0.
        // Because offsets come from i's type, take suits fields that both types keep at the same
        // place.
        if (at < 0 || at + FieldWidth(f) > from.size())
            return 0;
        return ReadFieldValue(from.constData() + at, f);
    };
    const auto take = [&](std::initializer_list<F> fields) {
        for (F f : fields)
            putField(i, f, raw(f));
    };
    switch (type) {
    case ctText:
    case ctSpell:
        take({F::TextItem});
        break;
    case ctImage:
        // Content without a picture leaves the template's own picture in place, while stretching
        // and trimming are still taken over.
        if (raw(F::ImageItem) != 0)
            take({F::ImageItem});
        take({F::Stretch, F::TrimX0, F::TrimY0, F::TrimW0, F::TrimH0});
        break;
    case ctSound:
        take({F::TextItem, F::SoundItem, F::StartPos, F::EndPos});
        // The middle byte of the merge flags decides whether the content's play times replace
        // those of the template.
        if ((flags >> 16 & 0xFF) == 1)
            take({F::PlayAt});
        break;
    case ctVideo:
        take({F::VideoItem, F::StartPos, F::EndPos});
        break;
    case ctEllipse:
    case ctRect:
    case ctRRect: {
        // For a shape the position is the content. GetCors and SetCors are used instead of raw
        // fields so that each side applies its own unit.
        int X = 0, Y = 0, W = 0, H = 0;
        FromData.GetCors(j, X, Y, W, H);
        SetCors(i, X, Y, W, H);
        break;
    }
    case ctScript:
    case ctBinary:
        take({F::ScriptItem});
        break;
    case ctRTF:
        take({F::TextItem, F::ReadOnly});
        break;
    case ctHTM:
        take({F::TextItem});
        // Text, spelling and RTF components can land in an HTML place too; their records are not
        // read for these two fields, which get fixed values instead.
        if (FromData.GetType(j) == ctHTM) {
            take({F::ReadOnly, F::FullHTML});
        } else {
            putField(i, F::ReadOnly, 0);
            putField(i, F::FullHTML, 1);
        }
        break;
    case ctOLE:
        take({F::OLEItem});
        break;
    default:
        break;
    }
    // Remembers which component of the content filled this place, counted from 1.
    slot(i).SourceCompNo = uint8_t(j);
    SetShowTime(i, FromData.GetShowTime(j));
    SetHyperlink(i, FromData.GetHyperlink(j));
    SetMCT(i, FromData.GetMCT(j));
}

// This data is the template and FromData the content. Each content component goes to the first
// free place that suits it, and the rest are appended or dropped as the mode says. Unfilled places
// may then be removed, and last the read point is copied.
void TComponentData::ImportContent(const TComponentData &FromData, TMergeMode mode)
{
    try {
        const uint32_t flags = MergeModeFlags(mode);
        const uint8_t b3 = uint8_t(flags >> 24);
        QList<bool> used(MaxComponents, false);
        // Every place counts as the template's own until importComponentContent clears the mark,
        // so the places left over can be told apart afterwards.
        for (int i = 1; i <= FCount; ++i)
            slot(i).TemplateExtra = true;
        for (int j = 1; j <= FromData.FCount; ++j) {
            FModified = true;
            const TComponentType type = FromData.GetType(j);
            int place = 0;
            // Texts may fill any text kind, in order. With places RTF, image and HTML, three plain
            // texts go to 1 and 3 and the third is left without a place.
            if (isTextKind(type))
                for (int i = 1; i <= FCount && !place; ++i)
                    if (!used[i - 1] && isTextKind(GetType(i)))
                        place = i;
            // Other types need a place of exactly the same type. For a text this finds nothing
            // new, since no free text place was left.
            for (int i = 1; i <= FCount && !place; ++i)
                if (!used[i - 1] && GetType(i) == type)
                    place = i;
            if (place) {
                importComponentContent(FromData, j, place, flags);
                used[place - 1] = true;
                continue;
            }
            // Surplus content is dropped if the mode forbids it, if the content's or the
            // template's own setting does so in a mode that heeds it, or if no slot is free.
            if ((b3 & 2) || ((b3 & 4) && (FromData.ElementParameters.Extras() >> exSkipSourceExtras & 1))
                || ((b3 & 8) && (ElementParameters.Extras() >> exSkipSourceExtras & 1)) || FCount >= MaxComponents)
                continue;
            const int n = FCount + 1;
            CopyComponent(FromData, j, n);
            slot(n).SourceExtra = true;
            slot(n).SourceCompNo = uint8_t(j);
            // Marked as used so that later content does not overwrite the appended component and
            // the removal below spares it.
            used[n - 1] = true;
        }
        if (b3 & 1) {
            // Runs from the end so that moving slots down affects only places already looked at.
            for (int i = FCount; i >= 1; --i) {
                if (used[i - 1])
                    continue;
                // Read before the disposal, because the shift needs the old count.
                const int last = FCount;
                DisposeComponent(i);
                for (int k = i; k < last; ++k) {
                    // Slots and their used marks move together, or the marks would describe other
                    // components. With 1 and 3 used out of four, 4 goes, then 2 goes and 3 becomes
                    // 2.
                    slot(k) = slot(k + 1);
                    used[k - 1] = used[k];
                }
                // After the shift the last slot still holds a second copy of its neighbour and
                // must be emptied.
                clearSlot(last);
            }
        }
        // The read point belongs to the content, so it is taken over in modes whose lowest packed
        // byte is 1; otherwise the template data keeps its own.
        if ((flags >> 8 & 0xFF) == 1) {
            const TElementParameters &p = FromData.ElementParameters;
            ElementParameters.SetReadPointStart(p.ReadPointStart());
            ElementParameters.SetReadPointLength(p.ReadPointLength());
            ElementParameters.SetReadPointComponent(p.ReadPointComponent());
            ElementParameters.SetReadPointScrollTop(p.ReadPointScrollTop());
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error importing template content"), &e);
    }
}
