// The registry rebuild of the repair: every registry is copied into a
// recovery registry position by position (so that the positions elements
// store stay valid), every element registers again as a user of what it uses,
// the rebuilt registries are compared with the old ones and finally take their
// place. Also the rebuild of the lexicon from all texts.
#include "database/repair/CollectionRepair.h"

#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Queue.h"
#include "core/text/StrUtils.h"
#include "database/elements/ComponentStore.h"
#include "database/CollectionSettings.h"
#include "database/FileScopes.h"
#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"
#include "registries/ConceptRegistry.h"
#include "registries/FontRegistry.h"
#include "registries/references/ReferenceRegistry.h"
#include "registries/lexicon/Lexicon.h"
#include "registries/Registry.h"
#include "registries/RegistryTypes.h"
#include "registries/TasklistRegistry.h"
#include "registries/text/TextRegistry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <initializer_list>

namespace {

// A registry of the collection and its recovery twin.
struct TRegistryPair {
    // The two registry fields are pointers to members, so a pair names a place in the database
    // object and not a registry. The table therefore stays valid while registries are swapped,
    // deleted and created anew.
    TRegistryType Type;
    TRegistry *TDatabase::*Old;
    TRegistry *TRDatabase::*Rebuilt;
    // Base name handed to the constructor. It is null for the translation registry, whose name is
    // taken from the live registry instead.
    const char *File;
};

const TRegistryPair Pairs[] = {
    {rtText, &TDatabase::TextRegistry, &TRDatabase::RTextRegistry, "text"},
    {rtTranslation, &TDatabase::TranslationRegistry, &TRDatabase::RTranslationRegistry, nullptr},
    {rtFont, &TDatabase::FontRegistry, &TRDatabase::RFontRegistry, "font"},
    {rtReference, &TDatabase::ReferenceRegistry, &TRDatabase::RReferenceRegistry, "reference"},
    {rtOLE, &TDatabase::OLERegistry, &TRDatabase::ROLERegistry, "ole"},
    {rtImage, &TDatabase::ImageRegistry, &TRDatabase::RImageRegistry, "image"},
    {rtSound, &TDatabase::SoundRegistry, &TRDatabase::RSoundRegistry, "sound"},
    {rtVideo, &TDatabase::VideoRegistry, &TRDatabase::RVideoRegistry, "video"},
    {rtStyle, &TDatabase::StyleRegistry, &TRDatabase::RStyleRegistry, "style"},
    {rtScript, &TDatabase::ScriptRegistry, &TRDatabase::RScriptRegistry, "script"},
    {rtBinary, &TDatabase::BinaryRegistry, &TRDatabase::RBinaryRegistry, "program"},
    {rtTemplate, &TDatabase::TemplateRegistry, &TRDatabase::RTemplateRegistry, "template"},
    {rtTasklist, &TDatabase::TasklistRegistry, &TRDatabase::RTasklistRegistry, "tasklist"},
    {rtConcept, &TDatabase::ConceptRegistry, &TRDatabase::RConceptRegistry, "concept"},
    {rtLink, &TDatabase::LinkRegistry, &TRDatabase::RLinkRegistry, "link"},
};

// A type that has no entry in the table yields the first pair, the text registry, so callers
// should pass listed types.
const TRegistryPair &pairOf(TRegistryType type)
{
    for (const TRegistryPair &pair : Pairs)
        if (pair.Type == type)
            return pair;
    return Pairs[0];
}

// The pairs of the types in that order; the translation only while it is
// being rebuilt.
QList<const TRegistryPair *> pairs(const TRDatabase &db, std::initializer_list<TRegistryType> types)
{
    QList<const TRegistryPair *> list;
    for (TRegistryType type : types) {
        const TRegistryPair &pair = pairOf(type);
        // A pair counts when both of its registries exist, which spares the callers null checks on
        // either side.
        if (db.*pair.Old && db.*pair.Rebuilt)
            list << &pair;
    }
    return list;
}

// These are file base names, not the names in Pairs: the binary registry is "program" there and
// RProgram here. RLexicon and RCategory have no pair in the table, but files of those names are
// removed as well.
const QStringList RecoveryBaseNames = {
    "RText",  "RFont",   "RReference", "RLexicon",  "ROLE",     "RImage",    "RSound",   "RVideo",
    "RStyle", "RScript", "RProgram",   "RTemplate", "RTasklist", "RCategory", "RConcept", "RLink",
};
const QStringList RegistryExtensions = {".ptr", ".reg", ".rtx", ".mem", ".inf", ".iti", ".lst", ".dat", ".rtf"};
// The files that a rebuilt registry brings over the old one.
const QStringList CopiedExtensions = {".rtx", ".mem", ".lst", ".ptr", ".rtf"};

// The .ptr file is counted in entries of 4 bytes, so a file of 400 bytes gives 100.
int64_t memberOrderSize(const QString &base)
{
    return GetFileSize(ResolvePathCase(base + QStringLiteral(".ptr"))) / 4;
}

// Deletes one file by its exact name (letter case aside); true when it is
// gone.
bool deleteExact(const QString &path)
{
    const QString existing = ResolvePathCase(path);
    // A file that does not exist counts as gone, so callers can delete names that may or may not
    // be there.
    return !QFile::exists(existing) || DeleteFileSafe(existing);
}

// Replaces target by a copy of source through a temporary file and a rename.
void installCopy(const QString &source, const QString &target)
{
    QFile in(ResolvePathCase(source));
    if (!in.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open ") + source);
    // The source is read whole into memory before the target is rewritten.
    RewriteFile(target, in.readAll());
}

// A registry object of that type over the files of that name.
TRegistry *MakeRegistry(TRegistryType type, const QString &name, TDatabase *owner)
{
    // The caller owns the returned object. The constructors differ in argument order: the font and
    // template registries take the owner first. Types without a class of their own become a plain
    // TRegistry.
    switch (type) {
    case rtConcept:
        return new TConceptRegistry(name, owner);
    case rtReference:
        return new TReferenceRegistry(name, owner);
    case rtTasklist:
        return new TTasklistRegistry(name, owner);
    case rtFont:
        return new TFontRegistry(owner, name);
    case rtTemplate:
        return new TTemplateRegistry(owner, name, false);
    case rtText:
    case rtComment:
        return new TTextRegistry(type, name, owner);
    default:
        return new TRegistry(type, name, owner);
    }
}

} // namespace

// ---- Recovery registries ----

void TRDatabase::DeleteRecoveryRegistryFiles()
{
    // Runs before the rebuild, so that leftovers of an earlier run do not mix with the new
    // members, and again after it to clean up. The recovery objects must not exist at that time,
    // as they work on these files.
    const QString registryFolder = GetRegistryPath() + u'/';
    for (const QString &base : RecoveryBaseNames) {
        for (const QString &ext : RegistryExtensions)
            deleteExact(registryFolder + base + ext);
        const QString users = ResolvePathCase(registryFolder + base + QStringLiteral("_users"));
        if (QDir(users).exists())
            DeleteDirectoryTree(users, false);
    }
    // The translation lives in its own folder, with R put directly before its name. Both the full
    // name and the name cut to eight characters are tried: "translation" gives Rtranslation and
    // Rtranslat.
    if (TranslationRegistry) {
        const QString translat = DatabasePath() + QStringLiteral("/translat/R");
        const QString name = TranslationRegistry->RegistryName;
        for (const QString &ext : RegistryExtensions) {
            deleteExact(translat + name + ext);
            deleteExact(translat + name.left(8) + ext);
        }
    }
}

void TRDatabase::CreateRecoveryRegistries()
{
    // The recovery registries get the same plain names as the live ones, so this flag has to be up
    // while their constructors run. It returns to its earlier value on failure as well, before the
    // exception goes on.
    const bool wasOn = RepairRegistries;
    RepairRegistries = true;
    try {
        for (const TRegistryPair &pair : Pairs) {
            if (pair.Type == rtTranslation) {
                // Without this request, or without a live translation registry, no twin is
                // created, and pairs() and SwapRegistries then pass the translation by.
                if (::RebuildTranslation && TranslationRegistry)
                    RTranslationRegistry = new TRegistry(rtTranslation, TranslationRegistry->RegistryName, this);
                continue;
            }
            this->*pair.Rebuilt = MakeRegistry(pair.Type, QLatin1String(pair.File), this);
        }
    } catch (...) {
        RepairRegistries = wasOn;
        throw;
    }
    RepairRegistries = wasOn;
}

void TRDatabase::FreeRecoveryRegistries()
{
    // The swap has to be undone first. While it is in force the Rebuilt fields hold the live
    // registries, and the loop below would delete those.
    UseRecoveryRegistries(false);
    for (const TRegistryPair &pair : Pairs)
        delete std::exchange(this->*pair.Rebuilt, nullptr);
}

// Asking for the state already in force does nothing, so error paths can call this with false
// without knowing whether the swap had taken place.
void TRDatabase::UseRecoveryRegistries(bool on)
{
    if (on != FRecoveryRegistriesInUse)
        SwapRegistries();
}

// Exchanges the pointers, not the contents. While the swap is on, code that uses the ordinary
// registry fields works on the rebuilt registries. A pair without a twin is left alone, otherwise
// its live field would become null.
void TRDatabase::SwapRegistries()
{
    for (const TRegistryPair &pair : Pairs)
        if (this->*pair.Rebuilt)
            std::swap(this->*pair.Old, this->*pair.Rebuilt);
    FRecoveryRegistriesInUse = !FRecoveryRegistriesInUse;
}

// ---- Rebuild by name ----

void TRDatabase::RebuildRegistries()
{
    // Lexicon compilation is off while members are copied; the lexicon has its own rebuild in
    // RebuildLexicon, which turns the setting on.
    const bool lexiconWasOn = SettingsInForce.CompileLexicon;
    SettingsInForce.CompileLexicon = false;
    for (const TRegistryPair *pair :
         pairs(*this, {rtText, rtTranslation, rtTemplate, rtFont, rtReference, rtStyle, rtScript, rtBinary, rtOLE,
                       rtVideo, rtImage, rtSound, rtTasklist, rtConcept, rtLink}))
        RebuildRegistry(this->*pair->Old, this->*pair->Rebuilt);
    SettingsInForce.CompileLexicon = lexiconWasOn;
}

// Each position of the old registry yields exactly one position in the rebuilt one, a member or a
// deleted placeholder. If member 3 is deleted, a placeholder takes position 3 and member 4 is
// still number 4, as the elements expect. An early stop leaves the rebuilt registry short, and
// Quit then keeps it from being installed.
void TRDatabase::RebuildRegistry(TRegistry *old, TRegistry *rebuilt)
{
    if (Quit || !old || !rebuilt)
        return;
    bool oldOpened = false, rebuiltOpened = false;
    old->OpenRegistryFiles(oldOpened);
    const int last = old->GetLastPosition();
    // One entry for each old position, at index p - 1; 0 means that the position is not
    // redirected.
    rebuilt->Redirects.fill(0, last);
    rebuilt->OpenRegistryFiles(rebuiltOpened);
    Note(QStringLiteral("Rebuilding ") + old->RegistryName + QStringLiteral(" registry (")
         + QString::number(old->RegistrySize[0]) + QStringLiteral(" members in a ") + QString::number(last)
         + QStringLiteral(" member file)"));
    // One mark for each text, set by ConvertTextFormat for the formatted ones.
    if (old->TheType == rtText && RemoveHiddenFormatting)
        FormattingMarks.assign(size_t(last), false);
    const bool translation = old->TheType == rtTranslation;
    static const QRegularExpression spaces(QStringLiteral(" {2,}"));
    for (int p = 1; p <= last; ++p) {
        Done += 180;
        if (p % 250 == 0 && Box()) {
            ShowStepProgress(QStringLiteral("Rebuilding ") + old->RegistryName + QStringLiteral(" registry: member ")
                             + QString::number(p) + QStringLiteral(" of ") + QString::number(last));
            if (Box()->Break()) {
                Quit = true;
                break;
            }
        }
        bool absent = old->IsDeleted(p);
        if (!absent) {
            int target = p;
            // The call replaces target by the position the member is redirected to. If 7 is
            // redirected to 3, Redirects[6] becomes 3 and position 7 itself is added as a deleted
            // member.
            if (old->IsRedirected(target) == redActive) {
                absent = true;
                rebuilt->Redirects[p - 1] = target;
            }
        }
        int32_t slot = 0, slotData = 0;
        uint8_t format = 0;
        if (!absent) {
            slot = old->SlotFromPosition(p);
            slotData = old->GetSlotData(p);
            if (::CheckFilespace)
                old->VerifySlot(p, slot);
            // The position is passed in a copy, so the loop counter stays intact whatever the call
            // does to its argument.
            int at = p;
            format = old->GetFormat(at);
        }
        QString name;
        if (!absent) {
            int at = p;
            name = old->GetName(at);
            // A translation named "?" stands for no translation and becomes a deleted member.
            if (translation && name == QLatin1String("?"))
                absent = true;
        }
        if (absent) {
            rebuilt->AddDeletedMember();
        } else {
            int index = 0;
            // Names must be unique except among translations, where different texts may share one.
            // The lookup also sets index, which AddNewMember takes below.
            if (rebuilt->FindIndexExt(name, index) && !translation) {
                const QString shown = QString(name).replace(spaces, QStringLiteral(" ")).left(180);
                Report(QStringLiteral("Duplicate member name: \"") + shown + QStringLiteral("\"\r\n   Members #")
                       + QString::number(p) + QStringLiteral(" and #") + QString::number(rebuilt->GetPosition(index)));
                // The suffixes grow until the name is free: a second "cat" becomes "cat#duplicate"
                // and a third "cat#duplicate#dupl.". The last lookup leaves the index that belongs
                // to the final name.
                name += QStringLiteral("#duplicate");
                while (rebuilt->FindIndexExt(name, index))
                    name += QStringLiteral("#dupl.");
            }
            if (rebuilt->AddNewMember(index, name, 0) == 0) {
                // A failed add may or may not have used up the position. A placeholder is added
                // when it did not, so that the next member does not slip into position p.
                if (rebuilt->GetLastPosition() < p)
                    rebuilt->AddDeletedMember();
                absent = true;
            }
        }
        // This comes before the skip of absent members because a redirected position is itself
        // absent. The redirect is carried over as a disposable one.
        if (rebuilt->Redirects[p - 1] != 0)
            rebuilt->SetRedirect(p, rebuilt->Redirects[p - 1], redDisposable);
        if (absent)
            continue;
        if (slot != 0)
            rebuilt->SetSlot(p, slot);
        if (slotData != 0)
            rebuilt->SetSlotData(p, slotData);
        int at = p;
        if (rebuilt->GetFormat(at) != format)
            rebuilt->SetFormat(p, format);
        // Must follow the copying of slot and format, since ConvertTextFormat reads the format
        // back from the rebuilt registry and replaces the slot.
        if (format != 0)
            ConvertTextFormat(p, old, slotData, slot, rebuilt);
    }
    rebuilt->CloseRegistryFiles(rebuiltOpened);
    old->CloseRegistryFiles(oldOpened);
}

// Handles the texts that carry a format. Format 1 has its data in the RTF store and is moved to
// the rebuilt store; formats 2 and 4 keep the slot already copied and are just marked. Other
// registries are left untouched.
void TRDatabase::ConvertTextFormat(int p, TRegistry *old, int32_t slotData, int32_t slot, TRegistry *rebuilt)
{
    if (old->TheType != rtText || p < 1)
        return;
    // Marks exist when hidden formatting is to be removed; the size check guards the index p - 1
    // used below.
    const bool mark = RemoveHiddenFormatting && size_t(p) <= FormattingMarks.size();
    int at = p;
    const uint8_t format = rebuilt->GetFormat(at);
    if (format == 1) {
        // The text moves from the old store into the rebuilt one, which
        // holds only the texts in use.
        auto *oldTexts = dynamic_cast<TTextRegistry *>(old);
        auto *texts = dynamic_cast<TTextRegistry *>(rebuilt);
        if (!oldTexts || !texts)
            return;
        const QString temp = GetTempPath() + QStringLiteral("/temp.rtf");
        // The slot copied by RebuildRegistry refers to the old store and means nothing in the new
        // one, so it is cleared before the text is integrated.
        rebuilt->SetSlot(p, 0);
        rebuilt->SetSlotData(p, 0);
        // The text travels through a temporary file: it is extracted from the old store with the
        // old slot and size, then integrated into the new store under the same position.
        if (oldTexts->ExtractTempRTFFile(oldTexts->RTFStoreName(), slot, slotData, temp))
            texts->IntegrateRTFFile(p, temp, false);
        else
            rebuilt->SetFormat(p, 3); // the text that could not be read stays plain
        if (mark)
            FormattingMarks[p - 1] = true;
    } else if ((format == 2 || format == 4) && mark) {
        FormattingMarks[p - 1] = true;
    }
}

// ---- Comparing ----

void TRDatabase::CompareRegistries()
{
    // The rebuilt registry is passed first and the old one second, so this must run with the
    // recovery registries swapped out. The translation has no comparison of its own; it is checked
    // along with the texts. An exception is reported here and does not set Quit.
    try {
        for (const TRegistryPair *pair :
             pairs(*this, {rtText, rtFont, rtReference, rtOLE, rtImage, rtSound, rtVideo, rtStyle, rtScript, rtBinary,
                           rtTemplate, rtTasklist, rtConcept, rtLink}))
            CompareRegistry(this->*pair->Rebuilt, this->*pair->Old);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error comparing registries"), &e);
    }
}

// Sets the user counts and user lists stored in the old registry against those found by
// registering all elements again. Differences are reported, not corrected here; the correction
// comes when the rebuilt files are installed.
void TRDatabase::CompareRegistry(TRegistry *rebuilt, TRegistry *old)
{
    if (!rebuilt || !old)
        return;
    try {
        bool oldOpened = false, rebuiltOpened = false;
        old->OpenRegistryFiles(oldOpened);
        rebuilt->OpenRegistryFiles(rebuiltOpened);
        Note(QStringLiteral("Verifying ") + old->RegistryName + QStringLiteral(" registry"));
        const int last = rebuilt->GetLastPosition();
        // For these types a wrong count is written as a note and not as a finding.
        const bool countsAsNote =
            old->TheType == rtFont || old->TheType == rtStyle || old->TheType == rtComment;
        const bool checkTranslation = ::RebuildTranslation && old->TheType == rtText && TranslationRegistry;
        int missingTranslations = 0, unused = 0;
        for (int p = 1; p <= last; ++p) {
            Done += 2;
            if (p % 10000 == 0)
                ShowStepProgress(QStringLiteral("Verifying ") + old->RegistryName + QStringLiteral(" registry at ")
                                 + QString::number(p) + QStringLiteral(" of ") + QString::number(last));
            if (rebuilt->IsDeleted(p))
                continue;
            const QString label = old->MemberStr(p);
            const int newCount = rebuilt->GetUserCount(p);
            const int oldCount = old->GetUserCount(p);
            if (newCount != oldCount) {
                const QString line = QStringLiteral("Wrong reference count for ") + label
                                     + QStringLiteral("\r\n   Count: reported=") + QString::number(oldCount)
                                     + QStringLiteral(" found=") + QString::number(newCount)
                                     + QStringLiteral("\r\n   Registry: ") + RegistryTypeName(old->TheType);
                countsAsNote ? Note(line) : Report(line);
            }
            if (oldCount == 0 && old->TheType != rtTemplate) {
                InfoMsg(QStringLiteral("Warning! Registry member not used\r\n   ") + label);
                ++unused;
            }
            if (checkTranslation) {
                int at = p;
                // A translation shares the position of its text, so a position past the end of the
                // translation registry counts as missing, just like an empty name or "?".
                const QString translated =
                    p > TranslationRegistry->GetLastPosition() ? QString() : TranslationRegistry->GetName(at);
                if (translated.isEmpty() || translated == QLatin1String("?")) {
                    ++missingTranslations;
                    // With 60 missing translations the log gets 50 single lines, one line saying
                    // that the rest are not listed, and the total of 60 at the end.
                    if (missingTranslations <= 50)
                        Note(QStringLiteral("Warning! Missing translation for ") + label);
                    else if (missingTranslations == 51)
                        Note(QStringLiteral("Warning! Only first 50 missing translation have been reported"));
                }
            }
            TQueue oldUsers(QString(), InMemory), newUsers(QString(), InMemory);
            old->GetFullUserList(p, oldUsers);
            rebuilt->GetFullUserList(p, newUsers);
            CompareUserLists(old, p, oldUsers, newUsers);
        }
        // A single missing translation has already had its own line, so the total is given from
        // two on.
        if (missingTranslations > 1)
            Note(QStringLiteral("Warning! ") + QString::number(missingTranslations)
                 + QStringLiteral(" translations are missing"));
        if (unused > 0)
            Note(QString::number(unused) + QStringLiteral(" unused member(s) in the ") + old->RegistryName
                 + QStringLiteral(" registry"));
        rebuilt->CloseRegistryFiles(rebuiltOpened);
        old->CloseRegistryFiles(oldOpened);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compare ") + old->RegistryName + QStringLiteral(" registry"), &e);
    }
}

// Compares in one direction, looking up the users found in the list stored before. With old users
// 4 and 9 and new users 4 and 7, the lengths agree, 7 is reported as missing and 9 is not
// mentioned.
void TRDatabase::CompareUserLists(TRegistry *registry, int p, TQueue &oldUsers, TQueue &newUsers)
{
    try {
        const bool asNote = registry->TheType == rtLexicon;
        const QString label = registry->MemberStr(p);
        const QString typeName = RegistryTypeName(registry->TheType);
        const auto line = [&](const QString &text) { asNote ? Note(text) : Report(text); };
        if (oldUsers.Size != newUsers.Size)
            line(QStringLiteral("Wrong length of registry usership list for ") + label
                 + QStringLiteral("\r\n   Count: reported=") + QString::number(oldUsers.Size)
                 + QStringLiteral(" found=") + QString::number(newUsers.Size) + QStringLiteral("\r\n   Registry: ")
                 + typeName);
        // At most the first 75 users are looked up, which bounds both the time and the report for
        // a member with very many users.
        for (int i = 1; i <= std::min(75, newUsers.Size); ++i) {
            const int u = newUsers.GetItem(i);
            if (!oldUsers.InQueue(u))
                line(QStringLiteral("Missing reference to ") + ElementDescription(u)
                     + QStringLiteral("\r\n   on registry list for ") + label + QStringLiteral("\r\n   Registry: ")
                     + typeName);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot compare member usership lists"), &e);
    }
}

// ---- Installing ----

bool TRDatabase::ReplaceComponentFile()
{
    // Returns true when the new store is in place or there was none to install, and false after a
    // reported failure. It has to run after CopyRebuiltRegistries, because the template slots are
    // written into the TemplateRegistry object created there.
    const QString info = GetInfoPath() + u'/';
    const QString fresh = info + QStringLiteral("newcomp.dat");
    const QString store = info + QStringLiteral("compon.dat");
    const QString kept = info + QStringLiteral("oldcomp.dat");
    try {
        if (!QFile::exists(fresh))
            return true;
        // The old store stays aside until every element record and template
        // points into the new one.
        InstallKeepingOld(fresh, store, kept);
        QList<TNewComponentPointer> oldPointers;
        QList<int32_t> oldTemplateSlots, oldTemplateSizes;
        try {
            TRecordsScope records(*this);
            for (const TNewComponentPointer &pointer : FNewElementPointers) {
                TItemInfo r;
                GetItemInfo(pointer.Element, r);
                // The old values are saved before the record is changed, so the list covers each
                // element that may have been written when an exception comes.
                oldPointers.append({pointer.Element, r.ComponentPtr, r.MaxComponentSize});
                r.ComponentPtr = pointer.Pointer;
                r.MaxComponentSize = pointer.Size;
                SetItemInfo(pointer.Element, r);
            }
            // For templates, Element holds the position in the template registry.
            for (const TNewComponentPointer &pointer : FNewTemplatePointers) {
                oldTemplateSlots << TemplateRegistry->SlotFromPosition(pointer.Element);
                oldTemplateSizes << TemplateRegistry->GetSlotData(pointer.Element);
                TemplateRegistry->SetSlot(pointer.Element, pointer.Pointer);
                TemplateRegistry->SetSlotData(pointer.Element, pointer.Size);
            }
        } catch (...) {
            // The scope opened in the try block has ended by now, so the rollback opens its own
            // before it touches the records.
            TRecordsScope records(*this);
            for (const TNewComponentPointer &pointer : oldPointers) {
                TItemInfo r;
                GetItemInfo(pointer.Element, r);
                r.ComponentPtr = pointer.Pointer;
                r.MaxComponentSize = pointer.Size;
                SetItemInfo(pointer.Element, r);
            }
            // The slots were saved in the order of FNewTemplatePointers, so entry i belongs to
            // pointer i.
            for (int i = 0; i < oldTemplateSlots.size(); ++i) {
                TemplateRegistry->SetSlot(FNewTemplatePointers[i].Element, oldTemplateSlots[i]);
                TemplateRegistry->SetSlotData(FNewTemplatePointers[i].Element, oldTemplateSizes[i]);
            }
            RestoreKeptFile(store, kept);
            throw;
        }
        deleteExact(kept);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot replace compon.dat"), &e);
        return false;
    }
}

// Installs the registries one by one. A failure stops the rest and sets Quit, which also keeps
// RecoverRegistries from replacing the component file; registries copied before the failure stay
// replaced.
void TRDatabase::CopyRebuiltRegistries()
{
    try {
        for (const TRegistryPair *pair :
             pairs(*this, {rtText, rtTranslation, rtFont, rtReference, rtOLE, rtImage, rtSound, rtVideo, rtScript,
                           rtStyle, rtBinary, rtTemplate, rtTasklist, rtConcept, rtLink}))
            CopyRegistryFiles(this->*pair->Rebuilt, this->*pair->Old);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error copying registries"), &e);
        Quit = true;
    }
}

// The parameter old refers to the database's own field, so the caller's registry is deleted and
// replaced through it. The object given as rebuilt stays alive until FreeRecoveryRegistries.
void TRDatabase::CopyRegistryFiles(TRegistry *rebuilt, TRegistry *&old)
{
    // Type and name are saved now because the object that holds them is deleted before its
    // successor is made.
    const TRegistryType type = old->TheType;
    const QString name = old->RegistryName;
    try {
        rebuilt->CloseRegistryFiles(true);
        old->CloseRegistryFiles(true);
        // The orders that changed while the repair kept them in memory reach
        // the files that are copied.
        rebuilt->SaveAllMembers();
        const QString oldBase = old->GetRegistryFileName();
        const QString newBase = rebuilt->GetRegistryFileName();
        if (Box())
            Box()->Msg(QStringLiteral("Copying registry: ") + oldBase);
        // The old object goes first (it writes what it holds), so that what is
        // copied over its files is what the collection reads from now on.
        const int64_t oldSize = memberOrderSize(oldBase);
        // The field becomes null before the object is destroyed, which lets the handler below see
        // whether a registry has to be created again.
        delete std::exchange(old, nullptr);
        for (const QString &ext : CopiedExtensions) {
            // The sizes are compared just before the .ptr file is overwritten, using the old size
            // taken earlier.
            if (ext == QLatin1String(".ptr"))
                ReportRegistrySizeChange(oldBase, memberOrderSize(newBase), true, oldSize);
            if (QFile::exists(ResolvePathCase(newBase + ext)))
                installCopy(newBase + ext, oldBase + ext);
        }
        const QString oldUsers = ResolvePathCase(oldBase + QStringLiteral("_users"));
        const QString newUsers = ResolvePathCase(newBase + QStringLiteral("_users"));
        // The user folder is moved by a rename, which needs the target name to be free, so the old
        // folder goes first.
        if (QDir(oldUsers).exists())
            DeleteDirectoryTree(oldUsers, false);
        if (QDir(newUsers).exists())
            QDir().rename(newUsers, oldBase + QStringLiteral("_users"));
        old = MakeRegistry(type, name, this);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error copying registry files"), &e);
        // The collection keeps a registry object over whatever its files
        // hold now.
        if (!old)
            old = MakeRegistry(type, name, this);
        // Passed on so that CopyRebuiltRegistries stops and sets Quit.
        throw;
    }
}

// Equal sizes produce no message. With asFinding the change is reported as a finding of the
// repair, otherwise as a warning message.
void TRDatabase::ReportRegistrySizeChange(const QString &name, int64_t reported, bool asFinding, int64_t found)
{
    if (reported == found)
        return;
    const QString text = QStringLiteral("Changed registry size\r\n   Registry:      ") + name
                         + QStringLiteral("\r\n   Size reported:    ") + QString::number(reported)
                         + QStringLiteral("\r\n   Size found:  ") + QString::number(found);
    if (asFinding)
        Report(text);
    else
        InfoMsg(QStringLiteral("Warning!\r\n   ") + text);
}

// ---- The whole step ----

void TRDatabase::RecoverRegistries()
{
    // The order matters: the members are copied first, then the elements register as users while
    // the recovery registries stand in for the live ones, then both sets are compared, and last
    // the files are installed. Quit is tested between the steps, so a stop before the installation
    // leaves the live registry files in place.
    try {
        Note(QStringLiteral("Recovering registries")
             + (::CheckFilespace ? QStringLiteral(" and filespace references") : QString()));
        // Pointers and a component file left from an earlier run would otherwise be installed with
        // this one.
        FNewElementPointers.clear();
        FNewTemplatePointers.clear();
        deleteExact(GetInfoPath() + QStringLiteral("/newcomp.dat"));
        DeleteRecoveryRegistryFiles();
        CreateRecoveryRegistries();
        RebuildRegistries();
        if (!Quit) {
            TTreeScope tree(*this);
            TRecordsScope records(*this);
            // From here on the registering steps reach the rebuilt registries through the ordinary
            // fields.
            UseRecoveryRegistries(true);
            try {
                RegisterComponents();
                if (!Quit)
                    TransferTemplates();
                if (!Quit)
                    RegisterReferences();
                if (!Quit)
                    RegisterImageReferences();
                if (!Quit)
                    RegisterLinksAndConcepts();
            } catch (...) {
                // The live registries return to their fields before the exception leaves this
                // block.
                UseRecoveryRegistries(false);
                throw;
            }
            // Comparing and copying both expect the old registries in the Old fields and the
            // rebuilt ones in the Rebuilt fields.
            UseRecoveryRegistries(false);
            CompareRegistries();
        }
        Services().ElementWindow().DestroyQVComponents();
        SaveRegistrySubsets = true;
        if (!Quit) {
            // Registries go before the component file, whose template slots are written into the
            // freshly installed template registry.
            CopyRebuiltRegistries();
            if (!Quit && !ReplaceComponentFile())
                Quit = true;
        }
    } catch (const std::exception &e) {
        // Has no effect when the swap was already undone.
        UseRecoveryRegistries(false);
        SaveRegistrySubsets = true;
        ErrorMsgExc(QStringLiteral("Error rebuilding registries"), &e);
        Quit = true;
    }
    // The cleanup has its own try block and runs after success, a stop or a failure alike. The
    // recovery objects are freed before their files are deleted.
    try {
        FreeRecoveryRegistries();
        DeleteRecoveryRegistryFiles();
        deleteExact(GetInfoPath() + QStringLiteral("/newcomp.dat"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error rebuilding registries"), &e);
    }
    FNewElementPointers.clear();
    FNewTemplatePointers.clear();
    if (Empties > 0)
        Note(QString::number(Empties) + QStringLiteral(" empty elements found"));
}

// ---- The lexicon ----

void TRDatabase::RebuildLexicon()
{
    // The setting is restored after the catch block, so a failed rebuild does not leave
    // compilation switched on.
    const bool lexiconWasOn = SettingsInForce.CompileLexicon;
    try {
        SettingsInForce.CompileLexicon = true;
        // Taken before the old lexicon is deleted, for the size comparison at the end.
        const int64_t oldCount = LexiconRegistry ? LexiconRegistry->RegistrySize[0] : 0;
        delete std::exchange(LexiconRegistry, nullptr);
        const QString base = GetRegistryPath() + QStringLiteral("/lexicon");
        for (const QString &ext : RegistryExtensions)
            deleteExact(base + ext);
        const QString users = ResolvePathCase(base + QStringLiteral("_users"));
        if (QDir(users).exists())
            DeleteDirectoryTree(users, false);
        auto *lexicon = new TLexiconRegistry(this);
        LexiconRegistry = lexicon;
        // The text registry keeps its own pointer to the lexicon, which would otherwise still
        // refer to the deleted object.
        if (auto *texts = dynamic_cast<TTextRegistry *>(TextRegistry))
            texts->LexiconRegistry = lexicon;
        // Without a text registry last is 0, so the loop, which uses TextRegistry unchecked, does
        // not run and the lexicon stays empty.
        const int last = TextRegistry ? TextRegistry->GetLastPosition() : 0;
        Note(QStringLiteral("Building new lexicon: ") + QString::number(last) + QStringLiteral(" texts"));
        bool textOpened = false, lexiconOpened = false;
        if (TextRegistry)
            TextRegistry->OpenRegistryFiles(textOpened);
        LexiconRegistry->OpenRegistryFiles(lexiconOpened);
        for (int p = 1; p <= last; ++p) {
            Done += 7000;
            if (p % 50 == 0 && Box()) {
                ShowStepProgress(QStringLiteral("Building new lexicon: ") + QString::number(p) + QStringLiteral(" of ")
                                 + QString::number(last) + QStringLiteral(" texts"));
                if (Box()->Break()) {
                    // The lexicon then holds the words of the texts handled so far, and Quit tells
                    // the later steps to stop.
                    Quit = true;
                    break;
                }
            }
            if (TextRegistry->IsDeleted(p))
                continue;
            int at = p;
            // The text's position goes along with its content, tying the entries to that text.
            lexicon->AddToLexicon(TextRegistry->GetName(at), p);
        }
        LexiconRegistry->CloseRegistryFiles(lexiconOpened);
        if (TextRegistry)
            TextRegistry->CloseRegistryFiles(textOpened);
        // A changed size is expected after a rebuild from the texts, so it is given as a warning
        // and not as a finding.
        ReportRegistrySizeChange(QStringLiteral("Lexicon"), oldCount, false, LexiconRegistry->RegistrySize[0]);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot rebuild lexicon registry"), &e);
    }
    SettingsInForce.CompileLexicon = lexiconWasOn;
}
