// The collection's side of element components: sizes and presence, removing
// and copying components, merging an element's components with its
// template, question and answer texts, elements built from imported texts and
// media, comments, and the renumbering of links in HTML files that a
// collection import brought in.
#include "database/Database.h"
#include "database/elements/ComponentStore.h"
#include "database/FileScopes.h"
#include "database/ImportPatterns.h"
#include "database/ImportSettings.h"
#include "database/elements/InternalLinks.h"
#include "core/Services.h"

#include "core/text/HtmlText.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/NumberMap.h"
#include "core/numeric/RandomNumbers.h"
#include "core/text/StoredPages.h"
#include "platform/Exceptions.h"
#include "registries/Concept.h"
#include "registries/Registry.h"
#include "registries/filespace/SlotPaths.h"

#include <QFileInfo>
#include <limits>

// Settings that ImportElementData reads for the layout, template and KeepSlot of imported
// elements. addMediaFile takes KeepSlot from here too, so a change affects media updates as well
// as new elements.
TTextImportPatterns TextImportPatterns;
// Old element numbers to new ones. While this is null, mapped() gives 0 for each number, so
// ModifyHTMFile reduces the element links it finds to their anchor text. It has to be in place
// before CorrectHTMFiles runs.
TNumberMap *ImportedElementMap = nullptr;
// Receives the number of an element when addMediaFile gives it a new component. Null means that
// nobody is collecting.
TQueue *ElementsWithAddedMedia = nullptr;

namespace {

// HasComponents compares with "greater than": a stored size of 50 still counts as no components,
// 51 as some.
constexpr int ComponentsThreshold = 50;

// Creates the object on first use and hands out the same one afterwards. Whatever an earlier
// caller loaded is shared, so a user has to load its own element first and dispose of the data
// when done.
TComponentData &localData(TDatabase &db)
{
    if (!db.LocalComponentData)
        db.LocalComponentData = new TComponentData(&db);
    return *db.LocalComponentData;
}

} // namespace

// ---- Sizes and presence ----

int TDatabase::ComponentFileSize()
{
    // Records waiting in memory count.
    FlushComponentFile();
    // QFileInfo gives 0 for a file that does not exist, so a missing component file reads as an
    // empty one and not as an error.
    const qint64 size = QFileInfo(ComponentFileName()).size();
    // Offsets into this file are kept as 32-bit numbers. A size of 2,147,483,647 still passes and
    // one byte more throws; nothing here catches it, so the caller has to, unlike with the getters
    // below.
    if (size > std::numeric_limits<int32_t>::max())
        throw ERangeError(QStringLiteral("Component file too large: ") + QString::number(size));
    return int(size);
}

// Answers -1 in three cases: element 0, a deleted element and a record that cannot be read.
// Element 0 and a failed read are also reported; a deleted element is not. Callers test for a
// negative value.
int TDatabase::GetComponentPtr(int ElementNo)
{
    if (ElementNo == 0) {
        ErrorMsg(QStringLiteral("ElementNo=0 at GetComponentPtr"));
        return -1;
    }
    try {
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        return record.EStatus == esDeleted ? -1 : record.ComponentPtr;
    } catch (...) {
        ErrorMsg(QStringLiteral("Error reading component pointer for ") + ElementDescription(ElementNo));
        return -1;
    }
}

// Gives the stored size without looking at the status, so a deleted element is answered like any
// other. A failed read gives 0, the same value that DeleteComponents writes.
int TDatabase::GetMaxComponentSize(int ElementNo)
{
    try {
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        return record.MaxComponentSize;
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot access status data for ") + ElementDescription(ElementNo));
        return 0;
    }
}

bool TDatabase::HasComponents(int ElementNo)
{
    try {
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        return record.MaxComponentSize > ComponentsThreshold;
    } catch (const std::exception &e) {
        FatalError(QStringLiteral("Cannot check component count for ") + ElementDescription(ElementNo), &e);
        // A record that cannot be read counts as having components, so a caller is not told that
        // an element is empty when that is unknown.
        return true;
    }
}

// ---- Removing and copying ----

void TDatabase::DisposeElementComponents(int ElementNo)
{
    // The order matters: the objects to unregister are known only from the loaded data, so the
    // load comes first and the disposal last. The disposal also runs after a failed load, which
    // keeps the shared object from carrying data over to the next element.
    TComponentData &data = localData(*this);
    // The element stops using its background picture too, components or not.
    if (data.Load(ElementNo))
        data.UnRegisterObjects();
    data.DisposeData();
}

// Gives up the registered objects while the record still leads to the components, then clears the
// record. The record is read only after the disposal, so the write below cannot put back values
// from before it. If something throws earlier, the record keeps its old pointer and size.
void TDatabase::DeleteComponents(int ElementNo)
{
    try {
        TRecordsScope records(*this);
        DisposeElementComponents(ElementNo);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        record.ComponentPtr = -1;
        record.MaxComponentSize = 0;
        SetItemInfo(ElementNo, record);
    } catch (...) {
        ErrorMsg(QStringLiteral("Cannot write item status at #") + QString::number(ElementNo));
    }
}

// Fills the pointer and size in DestRecord but does not store the record; the caller has to do
// that. A source whose components cannot be loaded leaves DestRecord with pointer -1 and is not
// treated as an error.
void TDatabase::CopyComponentData(int source, int dest, TItemInfo &DestRecord)
{
    TItemInfo from;
    GetItemInfo(source, from);
    TComponentData data(this);
    int32_t offset = from.ComponentPtr;
    if (!data.LoadComponentData(source, QString(), offset)) {
        DestRecord.ComponentPtr = -1;
        return;
    }
    // The loaded set still belongs to source. It must change its parent before RegisterObjects, so
    // that the registration is made for dest.
    data.SetParentElement(dest);
    data.ClearReadPoint();
    data.RegisterObjects();
    // The old slot is offered for reuse only when dest has one. With pointer 4096 and size 300 the
    // slot is 300; with pointer -1 and a leftover size of 300 it is 0. The save works on local
    // copies of both values, so DestRecord stays as it was if the save fails.
    uint16_t slot = DestRecord.ComponentPtr < 0 ? 0 : DestRecord.MaxComponentSize;
    int32_t at = DestRecord.ComponentPtr;
    if (!data.SaveComponentData(dest, QString(), at, slot)) {
        // The registration was made before the save; without this step a failed save would leave
        // objects registered for components that dest did not get.
        data.UnRegisterObjects();
        throw EWriteError(QStringLiteral("Cannot save the components of #") + QString::number(dest));
    }
    DestRecord.ComponentPtr = at;
    DestRecord.MaxComponentSize = slot;
}

int TDatabase::GetComponentsFileSize(int ElementNo, TComponentTypeSet TheTypes)
{
    try {
        if (!CorrectElement(ElementNo) || GetComponentPtr(ElementNo) < 0)
            return 0;
        TComponentData data(this);
        if (!data.Load(ElementNo))
            return 0;
        const int64_t size = data.GetFileSizes(TheTypes);
        // Clamps before narrowing: 3,000,000,000 bytes come back as 2,147,483,647, where a plain
        // conversion would give a negative size.
        return int(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error computing the size of element files"), &e);
        return 0;
    }
}

int TDatabase::GetElementTextSize(int ElementNo)
{
    return GetComponentsFileSize(ElementNo, {ctText, ctRTF, ctHTM});
}

// ---- Merging with the template ----

void TDatabase::MergeComponentData(int ElementNo, TComponentData &SData, TComponentData &TData,
                                   TComponentData &MData)
{
    // On return SData holds the element's own components, TData those of its template and MData
    // the two combined. The flag links the opening of the registry files to their closing, which
    // stands after the catch so that it also happens when the merge fails. Errors are reported
    // here and not passed on.
    bool opened = false;
    if (TemplateRegistry)
        TemplateRegistry->OpenRegistryFiles(opened);
    try {
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        const auto ownDefaults = [&] {
            SData.DisposeData();
            SData.SetParentElement(ElementNo);
            SData.SetDefaultElementParameters();
            // An element without components has nothing to register: its
            // empty set counts as registered.
            SData.RegisterObjects();
        };
        if (!SData.Load(ElementNo))
            ownDefaults();
        // From here p is either a usable template position or 0. No template in the record, no
        // registry and a deleted template all end as 0, and then MData is simply a copy of SData.
        int p = record.Template;
        if (p > 0 && TemplateRegistry) {
            TemplateRegistry->IsRedirected(p);
            if (TemplateRegistry->IsDeleted(p))
                p = 0;
        } else {
            p = 0;
        }
        if (p > 0) {
            int32_t slot = TemplateRegistry->SlotFromPosition(p);
            if (slot < 0 || !TData.LoadComponentData(0, QString(), slot)) {
                // This merge can change the registry: a template whose data cannot be loaded gets
                // slot -1 there. Default parameters stand in for it, so the copy below still has a
                // base.
                TemplateRegistry->SetSlot(p, -1);
                TData.DisposeData();
                TData.SetDefaultElementParameters();
            }
            // The template is the base and the element's content is brought into it, so the copy
            // has to come before the import.
            MData.CopyData(TData, true);
            MData.ImportContent(SData, mmApplyTemplate);
        } else {
            TData.DisposeData();
            TData.SetParentElement(ElementNo);
            TData.SetDefaultElementParameters();
            MData.CopyData(SData, true);
        }
        // MData may have been copied from a template that was loaded under element 0, so it is
        // given its real owner here. Clearing the modified flag keeps a mere merge from looking
        // like an edit.
        MData.SetParentElement(ElementNo);
        MData.SetModified(false);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error merging component data"), &e);
    }
    if (TemplateRegistry)
        TemplateRegistry->CloseRegistryFiles(opened);
}

// ---- Question and answer ----

void TDatabase::GetQA(int ElementNo, QString &Q, QString &A)
{
    // Cleared before the checks, so a number out of range, a deleted element or one without
    // components gives two empty texts and not the caller's old ones.
    Q.clear();
    A.clear();
    try {
        if (ElementNo < 1 || ElementNo > ItemInfoSize() || IsDeleted(ElementNo))
            return;
        TComponentData s(this), t(this), m(this);
        MergeComponentData(ElementNo, s, t, m);
        if (s.DComponentNo() > 0)
            s.ComponentsToQA(Q, A, true);
    } catch (...) {
        ErrorMsg(QStringLiteral("Error fetching Q&A data for ") + ElementDescription(ElementNo));
    }
}

void TDatabase::_SetQA(int ElementNo, const QString &Q, const QString &A)
{
    if (ElementNo < 1 || ElementNo > ItemInfoSize())
        return;
    if (IsDeleted(ElementNo)) {
        ErrorMsg(QStringLiteral("Cannot set texts in a deleted element"));
        return;
    }
    TElementWindowServices &window = Services().ElementWindow();
    const auto reloadWhenShown = [&] {
        if (window.TheElement() == ElementNo)
            window.SetElementReload(true);
    };
    try {
        // Runs before the texts change and again after the save. When the merge or the save
        // throws, the second call is skipped but the shown element is still marked for reloading.
        reloadWhenShown();
        TComponentData s(this), t(this), m(this);
        MergeComponentData(ElementNo, s, t, m);
        int q = 0, a = 0;
        // The element's own components must hold the two texts: without a
        // question-and-answer layout of its own they become one.
        if (!t.IsQATemplate(q, a) || !s.IsQATemplate(q, a))
            s.SetWebItemTemplate();
        s.SetQA(Q, A);
        s.SetModified(true);
        s.Save(ElementNo);
        reloadWhenShown();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot set texts of ") + ElementDescription(ElementNo), &e);
    }
}

// ---- Elements from imported texts ----

int TDatabase::AddItemTexts(TConcept &Concept, const TImportData &ItemTexts)
{
    try {
        const int n = AddNewElement(Concept.Posit, Concept.Hook, dmOnNode, etItem);
        if (n == 0)
            return 0;
        if (Pending)
            Pending->Add(n, Unique);
        // ImportElementData reports its own errors, so n is returned even when the texts could not
        // be stored. A result other than 0 means that the element exists, not that it was filled.
        ImportElementData(n, ItemTexts, false);
        return n;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding Q&A item"), &e);
        return 0;
    }
}

void TDatabase::ImportElementData(int ElementNo, const TImportData &ImportData, bool WithMedia)
{
    const int n = ElementNo;
    try {
        // Trimming, normalizing and the shuffling of the answers work on this copy; the caller's
        // data stays as it was. The number of answers is read only after normalizing.
        TImportData r = ImportData;
        r.Q = r.Q.trimmed();
        for (QString &answer : r.A)
            answer = answer.trimmed();
        NormalizeImportData(r);
        const int answers = r.AnswerNo;
        TComponentData d(this);
        d.SetParentElement(n);
        d.ParentElWind = &Services().ElementWindow();
        // Patterns are loaded by their position in the component file, under element 0, so the set
        // is handed to n before its objects are registered. A negative position or a failed load
        // leaves an empty set, and the layout checks further down then build a standard one.
        const auto loadPattern = [&](int32_t position) {
            int32_t offset = position;
            if (offset < 0 || !d.LoadComponentData(0, QString(), offset))
                d.DisposeData();
            d.SetParentElement(n);
            d.RegisterObjects();
        };
        int q = 1, a = 2;
        // The component (after the question) that holds the correct answer.
        int correct = 0;
        // The number of answers picks the layout: one gives a question and answer item, two or
        // more a multiple-choice item, none with a question a topic. With neither answers nor a
        // question, no text layout is made.
        if (answers == 1) {
            const TTextImportPatterns &p = TextImportPatterns;
            // Values 1 and 2 load the stored pattern, 3 starts from the components that the
            // element already has, and any other value leaves the set empty so that the default
            // layout is used.
            if (p.QAPattern == 1 || p.QAPattern == 2)
                loadPattern(p.QAPatternData);
            else if (p.QAPattern == 3)
                d.Load(n);
            if (!d.Registered())
                d.RegisterObjects();
            if (!d.IsQATemplate(q, a)) {
                d.SetWebItemTemplate();
                q = 1;
                a = 2;
            }
        } else if (answers >= 2) {
            const TTextImportPatterns &p = TextImportPatterns;
            // A pattern may have more places than there are answers, but not fewer: one for 5
            // answers takes 3, one for 3 is passed over when there are 4.
            if (p.MCTPattern != 0 && p.MCTAnswers >= answers)
                loadPattern(p.MCTPatternData);
            else {
                d.RegisterObjects();
                d.SetMCTTemplate(answers);
            }
            int layoutAnswers = 0;
            // Checks what was really loaded, since the pattern may have failed to load or hold
            // fewer answers than its setting says. The standard layout then replaces it, with the
            // question in component 1.
            if (!d.IsMCTTemplate(q, layoutAnswers) || layoutAnswers < answers) {
                d.SetMCTTemplate(answers);
                q = 1;
            }
            // The first imported answer is the correct one and changes places with a random one.
            // With 4 answers and k = 2 it moves to r.A[2] and correct becomes 3; the loop below
            // writes it to component 4, and correct + 1 marks that same component.
            const int k = RandomInt(answers);
            std::swap(r.A[0], r.A[k]);
            correct = k + 1;
        } else if (!r.Q.isEmpty()) {
            d.Load(n);
            if (!d.Registered())
                d.RegisterObjects();
            // An existing text component is reused for the question, keeping the element's layout;
            // the topic layout is set only when there is none.
            q = d.FindFirstQTextComponent();
            if (q == 0) {
                d.SetTopicTemplate();
                q = 1;
            }
        } else {
            d.RegisterObjects();
        }
        if (WithMedia) {
            const int sounds = int(!r.S[0].isEmpty()) + int(!r.S[1].isEmpty());
            if (d.CountTypeComponents(ctSound) < sounds)
                d.SetWebItemSoundTemplate(sounds);
            // Only missing image components are added. Two images and no component add one in each
            // step; two images and one component add only in the second; one image and one
            // component add nothing.
            const int images = int(!r.I[0].isEmpty()) + int(!r.I[1].isEmpty());
            if (images >= 1 && d.CountTypeComponents(ctImage) == 0)
                d.AddComponentExt(ctImage, 0.6, ctSqueezeR);
            if (images >= 2 && d.CountTypeComponents(ctImage) < 2)
                d.AddComponentExt(ctImage, 0.6, ctTile);
        }
        if (answers >= 2) {
            d.SetText(q, r.Q);
        } else {
            // The layout is asked for again because the sound step may have replaced it since q
            // was found. Without a question and answer layout only the question is written, to
            // component q.
            int qc = 0, ac = 0;
            if (d.IsQATemplate(qc, ac))
                d.SetQA(r.Q, r.A[0]);
            else if (q > 0)
                d.SetText(q, r.Q);
        }
        if (answers >= 2) {
            for (int k = 1; k <= answers; ++k) {
                d.SetText(k + 1, r.A[k - 1]);
                d.SetMCT(k + 1, mctWrong);
            }
            if (correct > 0)
                d.SetMCT(correct + 1, mctCorrect);
        }
        if (WithMedia) {
            // Puts up to two files into the components of one type, in order. The search goes on
            // after the last component used, and an empty file name does not use one up: a second
            // file without a first goes into the first matching component.
            const auto place = [&](TComponentType type, TRegistry *registry, int rtype,
                                   const std::array<QString, 2> &files, const std::array<QString, 2> &names,
                                   const std::array<bool, 2> &onAnswer, const std::array<QString, 2> *texts) {
                int component = 0;
                for (int k = 0; k < 2; ++k) {
                    if (files[k].isEmpty() || !registry)
                        continue;
                    QString name = names[k], file = files[k];
                    const int member = registry->IntegrateFile(name, file, TextImportPatterns.KeepSlot);
                    component = d.FindFirstTypedCompNo(component + 1, type);
                    if (component == 0)
                        break;
                    d.SetComponentItem(component, member, rtype);
                    if (texts)
                        d.SetText(component, (*texts)[k]);
                    if (onAnswer[k])
                        d.MakeAnswer(component);
                }
            };
            place(ctImage, ImageRegistry, rtImage, r.I, r.IName, r.IAns, nullptr);
            place(ctSound, SoundRegistry, rtSound, r.S, r.SName, r.SAns, &r.SName);
        }
        d.SetModified(true);
        d.Save(n);
        // The imported title wins over the question. PlainTitle says that it is plain text
        // already, so it is taken as it stands and anything in it that looks like HTML survives.
        SetTitle(n, r.T.isEmpty() ? HTMLToPlainText(r.Q) : r.PlainTitle ? r.T : HTMLToPlainText(r.T));
        // A topic without answers takes the question and answer template too. A setting of 0
        // leaves the element's template alone.
        const int32_t templ = answers < 2 ? TextImportPatterns.QATemplate : TextImportPatterns.MCTTemplate;
        if (templ != 0)
            SetTemplate(n, templ);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error loading component data from import texts"), &e);
    }
}

namespace {

// Adds one media file to the element's components unless a component shows
// it already.
void addMediaFile(TDatabase &db, TComponentData &d, int rtype, bool isAnswer, const QString &text,
                  const QString &memberName, const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    TRegistry *registry = db.RegistryFromRType(rtype);
    if (!registry)
        return;
    const TComponentType type = rtype == rtImage ? ctImage : ctSound;
    // Compares type and member name, so updating from the same data again adds nothing. A deleted
    // member does not count, even with the same name, and its file is added anew.
    for (int c = 1; c <= d.DComponentNo(); ++c) {
        if (d.GetType(c) != type)
            continue;
        int member = d.GetComponentItem(c);
        if (member > 0 && !registry->IsDeleted(member) && registry->GetName(member) == memberName)
            return;
    }
    // The component is made before the file goes into the registry, so an element without room
    // does not leave behind a member that it does not use.
    const bool added = type == ctImage ? d.AddComponentExt(ctImage, 0.35, ctSqueezeR)
                                       : d.AddComponentExt(ctSound, 0.25, ctSqueezeB);
    // An element without room keeps its components as they are.
    if (!added)
        return;
    InfoMsg(QString::fromLatin1(type == ctImage ? "Adding new image at " : "Adding new sound at ")
            + db.ElementDescription(d.ParentElement()) + QStringLiteral("\r\nName: ") + memberName
            + QStringLiteral("\r\n"));
    if (ElementsWithAddedMedia)
        ElementsWithAddedMedia->Add(d.ParentElement(), Unique);
    QString name = memberName, file = fileName;
    const int member = registry->IntegrateFile(name, file, TextImportPatterns.KeepSlot);
    // The new component is the last one, so its number is the current count.
    const int last = d.DComponentNo();
    d.SetComponentItem(last, member, rtype);
    if (isAnswer)
        d.MakeAnswer(last);
    if (type == ctSound)
        d.SetText(last, text);
}

} // namespace

void TDatabase::UpdateElementMedia(int ElementNo, const TImportData &ImportData, bool sounds, bool images)
{
    try {
        const TImportData &r = ImportData;
        // Each flag stays set only if there is a file of its kind. With nothing to add, the method
        // returns before the element is loaded or saved.
        sounds = sounds && (!r.S[0].isEmpty() || !r.S[1].isEmpty());
        images = images && (!r.I[0].isEmpty() || !r.I[1].isEmpty());
        if (!sounds && !images)
            return;
        TComponentData d(this);
        d.ParentElWind = &Services().ElementWindow();
        d.Load(ElementNo);
        // When the load did not leave a registered set, the owner is set by hand: addMediaFile
        // takes the element number for its message and for the queue from the set itself.
        if (!d.Registered()) {
            d.SetParentElement(ElementNo);
            d.RegisterObjects();
        }
        if (images)
            for (int k = 0; k < 2; ++k)
                addMediaFile(*this, d, rtImage, r.IAns[k], QString(), r.IName[k], r.I[k]);
        if (sounds)
            for (int k = 0; k < 2; ++k)
                addMediaFile(*this, d, rtSound, r.SAns[k], r.SText[k], r.SName[k], r.S[k]);
        // The element is saved even when each file was found to be there already.
        d.SetModified(true);
        d.Save(ElementNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error loading component data from sound and/or image specs"), &e);
    }
}

// ---- Comments ----

void TDatabase::AppendComment(int ElementNo, const QString &NewComment)
{
    try {
        if (!CommentRegistry)
            return;
        TRecordsScope records(*this);
        TItemInfo record;
        GetItemInfo(ElementNo, record);
        int position = record.Comment;
        const QString old = position > 0 ? CommentRegistry->GetName(position) : QString();
        // Keeps a repeated import from piling up the same comment. The test is for contained text,
        // so "page 3" is also skipped when the old comment has "page 35".
        if (!old.isEmpty() && old.contains(NewComment))
            return;
        // The limit only leads to a report; the comment is still written in full. An old text of
        // 15,000 characters and a new one of 6,000 are reported and then joined.
        if (old.size() + NewComment.size() > 20000) {
            const QString text = QStringLiteral("Comment too long:\r\n   Old: ") + old + QStringLiteral("\r\n   New: ")
                                 + NewComment;
            if (ProgressBox)
                ProgressBox->Report(text, false);
            else
                InfoMsg(text);
        }
        // The newest comment goes on top of the old one, and the member keeps its position.
        // Without a position, or with a deleted member, a new member is made and its position is
        // put in the record.
        if (position > 0 && !CommentRegistry->IsDeleted(position)) {
            QString text = NewComment;
            if (!old.isEmpty())
                text += QStringLiteral("\r\n\r\n") + old + QStringLiteral("\r\n");
            CommentRegistry->RenameMember(position, text, false);
        } else {
            record.Comment = CommentRegistry->AddMemberWithUser(NewComment, ElementNo);
        }
        SetItemInfo(ElementNo, record);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding comment to ") + ElementDescription(ElementNo)
                        + QStringLiteral("\r\nComment=") + NewComment,
                    &e);
    }
}

// ---- HTML files of a collection import ----

namespace {

// The new number of an imported one (0: none).
int mapped(const TQueue *map, int old)
{
    // The queue is indexed by the old number, counting from 1. A missing map, a number below 1 or
    // one beyond the size gives 0: with a size of 3, number 4 has no counterpart.
    return map && old > 0 && old <= map->Size ? map->GetItem(old) : 0;
}

int mapped(const TNumberMap *map, int old)
{
    return map ? map->Get(old) : 0;
}

// Rewrites the links that begin with opening: each keeps its opening only
// when the map gives its number a counterpart. With anchors, the anchor
// text that is the old number becomes the new one (or "(unavailable)").
template <typename TMap>
QString renumberLinks(const QString &text, const QString &opening, const TMap *map, bool anchors)
{
    // Copies the text piece by piece; from is the first character not yet dealt with. With 12
    // mapped to 40 and anchors on, a link to 12 that reads "12" becomes a link to 40 that reads
    // "40"; without a counterpart only "(unavailable)" stays. An anchor with other words keeps
    // them in both cases.
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(opening, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const qsizetype numberStart = at + opening.size();
        const qsizetype close = text.indexOf(QStringLiteral(")\">"), numberStart);
        // An opening without its end stops the search; the rest of the text, this opening
        // included, is then copied unchanged after the loop.
        if (close < 0)
            break;
        out += text.mid(from, at - from);
        const QString oldText = text.mid(numberStart, close - numberStart);
        bool ok = false;
        const int old = oldText.trimmed().toInt(&ok);
        const int fresh = ok ? mapped(map, old) : 0;
        // The opening is taken from the text and not from the parameter, because the search
        // ignores case and the page's own spelling should stay.
        if (fresh != 0)
            out += text.mid(at, opening.size()) + QString::number(fresh) + QStringLiteral(")\">");
        from = close + 3;
        if (anchors) {
            const qsizetype end = text.indexOf(QStringLiteral("</A>"), from, Qt::CaseInsensitive);
            if (end < 0)
                continue;
            QString anchor = text.mid(from, end - from);
            if (anchor == oldText)
                anchor = fresh != 0 ? QString::number(fresh) : QStringLiteral("(unavailable)");
            out += anchor;
            if (fresh != 0)
                out += QStringLiteral("</a>");
            from = end + 4;
        }
    }
    out += text.mid(from);
    return out;
}

QString slotFile(TDatabase &db, int slot, const QString &extension)
{
    return db.ElementsPath() + u'/' + SlotToPath(slot) + u'.' + extension;
}

} // namespace

void TDatabase::ModifyHTMFile(int TheSlot)
{
    try {
        const QString file = slotFile(*this, TheSlot, QStringLiteral("htm"));
        QString text = ReadStoredPage(file);
        text = renumberLinks(text, QStringLiteral("<a href=\"QuorvalenSlotFile=("), ImportedSlotMap, false);
        text = renumberLinks(text, QStringLiteral("<a href=\"QuorvalenElementNo=("), ImportedElementMap, true);
        // Changes each backslash in the page, not only those in paths. The search below looks for
        // a forward slash after "_files" and would miss paths written the other way.
        text.replace(u'\\', u'/');
        const QString source = QStringLiteral("src=\"");
        const QString files = QStringLiteral("_files/");
        // Each round searches from the start of the text, so a source that was dealt with must not
        // match again. The placeholders see to that, and without them the loop would not end. They
        // are turned back once no source with a "_files/" after it is left.
        for (qsizetype at = text.indexOf(source); at >= 0; at = text.indexOf(source)) {
            const qsizetype end = text.indexOf(files, at + source.size());
            if (end < 0)
                break;
            const QString path = text.mid(at + source.size(), end - at - source.size());
            text.replace(at, end + files.size() - at,
                         QStringLiteral("zzzSrczzz") + RelativeSlotPath(TheSlot, path) + QStringLiteral("zzzFileszzz"));
        }
        text.replace(QStringLiteral("zzzSrczzz"), source);
        text.replace(QStringLiteral("zzzFileszzz"), files);
        if (!WriteStoredPage(file, text))
            throw EWriteError(file);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot modify HTML file at Slot #") + QString::number(TheSlot), &e);
    }
}

// Gives OldPath back unchanged unless it leads to a slot with a new number, so the caller can put
// the result into the page in any case.
QString TDatabase::RelativeSlotPath(int Slot, const QString &OldPath)
{
    QString result = OldPath;
    try {
        if (OldPath.isEmpty()) {
            ErrorMsg(QStringLiteral("Empty path at new relative path in the slot #") + QString::number(Slot));
            return result;
        }
        // Tested before the length, so that a long reference of this kind is not reported as a
        // path that is too long.
        if (OldPath.startsWith(QLatin1String("cid:")))
            return result;
        if (OldPath.size() > 250) {
            ErrorMsg(QStringLiteral("Path too long to process\r\n") + OldPath);
            return result;
        }
        // A slot path consists of digits, dots and slashes only. A letter or a colon means a web
        // address or a named folder, which must stay as it is.
        for (const QChar c : OldPath)
            if (c != u'.' && c != u'/' && c != u'\\' && !c.isDigit())
                return result;
        result = OldPath;
        result.replace(u'\\', u'/');
        bool ok = false;
        // Only the last part of the path is the slot number: "../12/345" gives 345. If that part
        // is empty or not a number, the old path stays.
        const int old = result.section(u'/', -1).toInt(&ok);
        const int fresh = ok ? mapped(ImportedSlotMap, old) : 0;
        if (fresh == 0)
            return OldPath;
        return SlotToRelativePath(Slot, fresh);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine the new relative path\r\nPath=\"") + OldPath + u'"', &e);
        return OldPath;
    }
}

// The maps for slots and elements must be filled before this runs, since links without a
// counterpart lose their target. ModifyHTMFile reports its own errors, so a page that cannot be
// read or written does not keep the following ones from being renumbered.
void TDatabase::CorrectHTMFiles()
{
    if (!SlotsToRenumber)
        return;
    try {
        for (int i = 1; i <= SlotsToRenumber->Size; ++i)
            ModifyHTMFile(SlotsToRenumber->GetItem(i));
    } catch (...) {
        ErrorMsg(QStringLiteral("Error renumbering HTML files"));
    }
}
