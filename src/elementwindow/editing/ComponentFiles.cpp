// Registry links of components and the files behind their members: linking,
// importing, unlinking and renaming members; finding, viewing, editing and
// deleting their files, and taking edited texts back.
#include "elementwindow/ElWind.h"

#include "core/Messages.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/dialogs/InputDialogs.h"
#include "core/files/FileCopy.h"
#include "core/files/FileKinds.h"
#include "core/files/Files.h"
#include "core/files/Folders.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "core/WindowMessages.h"
#include "database/Database.h"
#include "database/ImportSettings.h"
#include "elementwindow/ElWindForm.h"
#include "components/web/Web.h"
#include "registries/FontRegistry.h"
#include "registries/Registry.h"
#include "registries/RegistryTypes.h"
#include "registries/text/TextRegistry.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"
#include "registries/text/TextFormats.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>

namespace {

// Gate for ImportComponentFile and GetComponentFile: a type that is not listed, such as ctSpell or
// ctOLE, gets 0 from the first and an empty name from the second. A new type backed by a file has
// to be added here before either of them will handle it.
bool fileTypes(TComponentType t)
{
    switch (t) {
    case ctText:
    case ctImage:
    case ctSound:
    case ctVideo:
    case ctScript:
    case ctBinary:
    case ctRTF:
    case ctHTM:
        return true;
    default:
        return false;
    }
}

// The primary file of the member; when only the secondary one exists it is
// copied to the primary place first (an extension mask takes the
// secondary's); the secondary itself when that fails. Empty with no file.
QString primaryOrCopiedSecondary(TRegistry &reg, int posit)
{
    TFileStatus status = fsNone;
    int p = posit;
    const QString primary = reg.FileFromPosition(p, faPrimaryNOP, status);
    if (status == fsExists)
        return primary;
    // Each lookup starts from a fresh copy of the position, so the second search does not depend
    // on what the first one did to p.
    p = posit;
    TFileStatus secondaryStatus = fsNone;
    const QString secondary = reg.FileFromPosition(p, faSecondary, secondaryStatus);
    // The primary was not found above, so a secondary with the same name offers nothing to copy,
    // and the caller gets the empty name that means no file.
    if (secondaryStatus != fsExists || secondary == primary)
        return QString();
    // For example, a primary of pics/7.* with a secondary of old/7.png gives the target
    // pics/7.png. Copying to the mask itself would not give a usable file name.
    QString target = primary;
    if (target.endsWith(QStringLiteral(".*")))
        target = RemoveExt(target) + QLatin1Char('.') + QFileInfo(secondary).suffix();
    return CopyFileMakeFolder(secondary, target) ? target : secondary;
}

// The text of a plain member written as 8-bit text with other characters as
// numeric entities.
bool writeEntityText(const QString &file, const QString &text)
{
    // ReimportEditedFile reverses the entities with DecodeNumericEntities when it takes an edited
    // .txt file back, so the two conversions have to stay a matching pair.
    return WriteStringToTextFile(file, EncodeText(ToNumericEntities(text), teNoMark));
}

} // namespace

// Links one component to the member at Posit, where 0 removes the link, as MIDeleteLinkClick uses
// it. Fonts take a path of their own, styles are refused because NewRegistryLink sets them through
// SetStyleItem, and the other registry types go to ComponentData. Exceptions are reported here and
// do not reach the caller.
void TElWind::SetComponentItem(int CompNo, int Posit, int RType)
{
    try {
        if (CompNo == 0) {
            ErrorMsg(QStringLiteral("Cannot link registry member to component #0"));
            return;
        }
        if (!validComponent(CompNo))
            return;
        if (RType == rtFont) {
            // Picking a font for one component also makes it the database's default font item,
            // before the component's type is looked at.
            TDatabase *db = Database();
            if (db)
                db->DefaultFontItem = Posit;
            const TComponentType type = ComponentData->GetType(CompNo);
            // Without a database or a font registry the font cannot be looked up, so even a rich
            // text falls through to SetFontItem, which needs only the position.
            if ((type == ctRTF || type == ctHTM) && db && db->FontRegistryExt()) {
                // A rich text takes the font in its text.
                TFont font;
                int member = Posit;
                db->FontRegistryExt()->GetFont(member, font);
                // The font is applied only when PrepareTextFormatting agrees; otherwise the text
                // stays as it was and no font item is set in its place.
                if (PrepareTextFormatting(CompNo, false))
                    ApplyFont(CompNo, font);
            } else {
                SetFontItem(CompNo, Posit);
            }
            return;
        }
        if (RType == rtStyle) {
            ErrorMsg(QStringLiteral("SetComponentItem cannot work with styles!"));
            return;
        }
        // The reload and the modified flags depend on this result, so a call that returns false
        // causes neither a redraw nor a save.
        if (ComponentData->SetComponentItem(CompNo, Posit, RType)) {
            ReloadComponentObject(CompNo);
            // Only a component the template lacks is saved by imposing it
            // on the element's own data.
            TModifyStatus flags = ModifyFlags(modSource);
            if (ComponentData->TemplateExtra(CompNo))
                flags |= ModifyFlags(modImposeOnSource);
            SetModified(flags);
        }
        // Runs whatever the result above was, so choosing the same sound again still offers its
        // name as the text. It comes after the link is set because AdjustSoundText reads the sound
        // item from ComponentData.
        if (RType == rtSound)
            AdjustSoundText(CompNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot link the component with a registry member"), e);
    }
}

// The full form of linking: it stores pending edits, sets the link through SetComponentItem or
// SetStyleItem, and then resets what belonged to the previous member, such as play positions and
// zoom.
void TElWind::NewRegistryLink(int CompNo, int RType, int Posit)
{
    try {
        if (CompNo == 0) {
            ErrorMsg(QStringLiteral("Cannot set registry link for component #0"));
            return;
        }
        if (!validComponent(CompNo))
            return;
        // Has to come before the link changes, because the steps below reload the component's
        // object or refresh the element, and edits not yet stored could be lost then.
        SaveComponents();
        if (RType == rtStyle) {
            if (ComponentData->SetStyleItem(CompNo, Posit))
                SetModified(ModifyFlags(modSource));
            RefreshElement();
            return;
        }
        // SetComponentItem reports its own errors and returns nothing, so the type-specific steps
        // below run without knowing whether the link changed.
        SetComponentItem(CompNo, Posit, RType);
        switch (RType) {
        case rtSound:
            // The stored positions were set for the previous sound and would cut the new one at
            // the wrong places, so they are cleared before the player rewinds.
            ComponentData->SetPlayerPositions(CompNo, 0, 0);
            PlayRewind(CompNo);
            break;
        case rtImage:
            Unzoom(CompNo);
            SetStretch(CompNo, stProportional);
            break;
        case rtFont:
            if (TWeb *web = Web(CompNo))
                web->Modified = true;
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error establishing new registry link"), e);
    }
}

// Reloads each component except CompNo without comparing members, so any other component that
// shows the same member picks up the change too. ImportComponentFile calls it after linking a
// newly fetched member.
void TElWind::ReloadOtherIfSame(int CompNo)
{
    for (int i = 1; i <= ComponentNo(); ++i) {
        if (i == CompNo)
            continue;
        // The try block sits inside the loop so that one component that fails to reload is
        // reported and the remaining ones are still reloaded.
        try {
            const TComponentType t = ComponentData->GetType(i);
            if (t == ctSound || t == ctVideo)
                StopPlayers();
            ReloadComponentObject(i);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Cannot reload new member at position #")
                            + QString::number(ComponentData->GetComponentItem(i)),
                        e);
        }
    }
}

// Fetches a file into the component's registry and links the resulting member. Returns the
// member's position, or 0 when the component cannot hold a file, has no registry, or the fetch
// brought nothing.
int TElWind::ImportComponentFile(int CompNo, bool ExternalFile, bool Internet)
{
    if (!validComponent(CompNo) || !fileTypes(ComponentData->GetType(CompNo)))
        return 0;
    const TComponentType t = ComponentData->GetType(CompNo);
    TRegistry *reg = ComponentData->GetPrimaryRegistry(CompNo);
    if (!reg)
        return 0;
    // Playback stops and the play positions are cleared before the outcome of the fetch is known,
    // so a fetch that returns 0 leaves them at 0 as well.
    if (t == ctSound || t == ctVideo) {
        StopPlayers();
        ComponentData->SetPlayerPositions(CompNo, 0, 0);
    }
    const int member = reg->FetchFile(ExternalFile, Internet);
    if (member == 0)
        return 0;
    // Only a member other than the linked one needs a new link; the sound or video is rewound
    // below in either case.
    if (member != ComponentData->GetComponentItem(CompNo)) {
        SetComponentItem(CompNo, member, RegistryTypeOfComponent(t));
        ReloadOtherIfSame(CompNo);
    }
    if (t == ctSound || t == ctVideo)
        PlayRewind(CompNo);
    return member;
}

// Asks for a name and adds an empty member under it. Posit has to be 0 on entry and receives the
// new position. The result is false when there is no registry for RType, the user cancels, or no
// slot was added.
bool TElWind::AddNewSlot(int RType, int &Posit)
{
    // Declared outside the try block so that the error message can still say which kind of slot
    // failed.
    QString kind = QStringLiteral("Unknown");
    try {
        if (Posit != 0) {
            ErrorMsg(QStringLiteral("AddNewSlot called with Posit=") + QString::number(Posit));
            return false;
        }
        switch (RType) {
        case rtText: kind = QStringLiteral("HTML"); break;
        case rtScript: kind = QStringLiteral("Script"); break;
        case rtStyle: kind = QStringLiteral("Stylesheet"); break;
        case rtOLE: kind = QStringLiteral("OLE"); break;
        default: break;
        }
        TDatabase *db = Database();
        TRegistry *reg = db ? db->RegistryFromRType(RType) : nullptr;
        if (!reg)
            return false;
        QString text, html;
        FirstTextComponent(text, html);
        text = OneLineText(text);
        if (text.isEmpty())
            text = kind;
        // The proposal is at most 25 characters of the element's first text, followed by element
        // and component number. Component 2 of element 120 with the text Ohm's law gives "Ohm's
        // law: 120.2"; a script slot in an element without text gives "Script: 120.2".
        QString name = text.left(25) + QStringLiteral(": ") + QString::number(FTheElement) + QLatin1Char('.')
                       + QString::number(TheCurrentComponent);
        if (!InputTextDefault(kind + QStringLiteral(" name"), QStringLiteral("Input name:"), name))
            return false;
        Posit = reg->AddMemberSlot(name);
        return Posit != 0;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot add new slot: ") + kind, e);
        return false;
    }
}

// Finds the file behind a component. Text kept in the registry as RTF or plain text is written to
// a temporary file first; other members answer with their primary or secondary file. An empty
// FileName means there is nothing to open, while ShortName may be filled even then. ForEdit
// matters only for members with files of their own.
void TElWind::GetComponentFile(int CompNo, bool ForEdit, QString &FileName, QString &ShortName)
{
    FileName.clear();
    ShortName.clear();
    try {
        if (!validComponent(CompNo) || !fileTypes(ComponentData->GetType(CompNo)))
            return;
        TRegistry *reg = ComponentData->GetPrimaryRegistry(CompNo);
        int posit = ComponentData->GetComponentItem(CompNo);
        if (!reg || posit <= 0)
            return;
        ShortName = reg->GetShortName(posit);
        const TComponentType t = ComponentData->GetType(CompNo);
        if (t == ctText || t == ctRTF || t == ctHTM) {
            const uint8_t format = reg->GetFormat(posit);
            const QString temp = ElementTempFileName(FTheElement, CompNo);
            // The RTF lives in a registry slot, so it needs a TTextRegistry and a slot above 0.
            // When either is missing, or the extraction fails, the name stays empty.
            if (format == fmtRTF) {
                auto *texts = dynamic_cast<TTextRegistry *>(reg);
                if (texts && reg->SlotFromPosition(posit) > 0) {
                    FileName = temp + QStringLiteral(".rtf");
                    if (!texts->ExtractTempRTFFile(QString(), reg->SlotFromPosition(posit),
                                                   reg->GetSlotData(posit), FileName))
                        FileName.clear();
                }
                return;
            }
            if (format == fmtPlain || format == fmtTXT) {
                // A page opens as one, as the file import would take it;
                // prose that names an entity or a tag, or an address in
                // angle brackets, stays a text file.
                const QString text = reg->GetName(posit);
                FileName = temp + (FramedAsHTMLPage(text) ? QStringLiteral(".HTM") : QStringLiteral(".txt"));
                // A failed write clears the name, so callers can rely on the empty string and do
                // not open a file that was never written.
                if (!writeEntityText(FileName, text))
                    FileName.clear();
                return;
            }
        }
        // Reached by images, sounds, videos, scripts and binaries, and by texts in the remaining
        // formats, all of which are looked up as files.
        TFileStatus status = fsNone;
        int p = posit;
        const QString primary = reg->FileFromPosition(p, faPrimaryNOP, status);
        if (status == fsExists) {
            FileName = primary;
            return;
        }
        // An edit should land in the primary place, so a file found only in the secondary one is
        // copied there first. Viewing leaves both places untouched and just names the file it
        // finds.
        if (ForEdit) {
            FileName = primaryOrCopiedSecondary(*reg, posit);
            return;
        }
        p = posit;
        const QString secondary = reg->FileFromPosition(p, faSecondary, status);
        // When neither file exists the primary name is still returned, so a name that is not empty
        // does not prove that the file is there.
        FileName = status == fsExists ? secondary : primary;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot determine component file ") + FileName, e);
    }
}

QString TElWind::ComponentFilename(int CompNo)
{
    QString file, name;
    GetComponentFile(CompNo, false, file, name);
    return file;
}

// Acts on TheCurrentComponent. Only the exact verb "Edit" opens the file for editing; any other
// verb means viewing, and the word is also used in the error message. Returns false when the type
// has no file to show or no file name was found.
bool TElWind::ShellComponentFile(const QString &Verb)
{
    const int c = TheCurrentComponent;
    QString file;
    try {
        if (!validComponent(c))
            return false;
        const TComponentType t = ComponentData->GetType(c);
        if (!(t == ctImage || t == ctSound || t == ctVideo || t == ctScript || t == ctRTF || t == ctHTM))
            return false;
        if (t == ctScript) {
            EditScript(c);
            return true;
        }
        if (t == ctSound || t == ctVideo)
            StopPlayers();
        // GetComponentFile reads the registry and not the editor on screen, so the component
        // leaves editing and its text is saved before the name is asked for.
        SetState(c, stDisplay);
        SaveComponents();
        const bool edit = Verb == QStringLiteral("Edit");
        QString name;
        GetComponentFile(c, edit, file, name);
        // An HTML component holding plain text gets a .txt file from GetComponentFile, in which a
        // browser would show the tags as text. For viewing, the text is therefore written to
        // PlainText.htm, which each such view overwrites.
        if (!edit && t == ctHTM && file.toUpper().contains(QStringLiteral(".TXT"))) {
            TDatabase *db = Database();
            file = (db ? db->GetTempPath() : QString()) + QStringLiteral("/PlainText.htm");
            WriteStringToTextFile(file, EncodeText(ComponentData->GetText(c), teNoMark));
        }
        if (file.isEmpty())
            return false;
        if (edit) {
            // The edit changes the file and not the objects on screen, so these flags ask for the
            // components to be loaded again.
            ForceReloading = true;
            ShellEditFile(file);
            if (t == ctImage || t == ctSound || t == ctVideo || t == ctRTF || t == ctHTM)
                MustReloadComponents = true;
        } else {
            // The message carries the component number and not the file name; the name found above
            // serves here only to tell that there is something to open.
            post(WM_QV_OPENCOMPONENTFILE, c);
        }
        return true;
    } catch (const std::exception &e) {
        QString s;
        ComponentStr(c, s);
        ErrorMsgExc(QStringLiteral("Cannot ") + Verb + QStringLiteral(" the file associated with ") + s, e);
        return false;
    }
}

// MakeCurrent has to come first because ShellComponentFile takes no number and works on
// TheCurrentComponent.
bool TElWind::ViewComponentFile(int CompNo)
{
    if (!validComponent(CompNo))
        return false;
    MakeCurrent(CompNo);
    return ShellComponentFile(QStringLiteral("Open"));
}

// Unlike ViewComponentFile, this opens the file directly from its name, without selecting the
// component or saving its editor beforehand.
void TElWind::OpenComponentFile(int CompNo)
{
    if (!validComponent(CompNo))
        return;
    const QString file = ComponentFilename(CompNo);
    if (file.isEmpty())
        return;
    // HTML files open in the desktop's browser like every other file.
    ShellOpenFile(file);
}

// Takes back the temporary file that MIViewSourceClick wrote for editing. Element and CompNo have
// to be the ones it was written for, because the file is found only by the name built from them.
// With neither an .rtf nor a .txt file present nothing happens.
void TElWind::ReimportEditedFile(int Posit, int Element, int CompNo)
{
    TDatabase *db = Database();
    TTextRegistry *texts = db ? db->TextRegistryExt() : nullptr;
    if (!texts || Posit <= 0)
        return;
    const QString base = ElementTempFileName(Element, CompNo);
    const QString rtf = base + QStringLiteral(" (edit).rtf");
    const QString txt = base + QStringLiteral(" (edit).txt");
    if (QFileInfo::exists(rtf)) {
        texts->IntegrateRTFFile(Posit, rtf, false);
        // Removing the file once its content is stored keeps a later call from importing the same
        // edit again over newer text.
        DeleteFileSafe(rtf);
    } else if (QFileInfo::exists(txt)) {
        const QString text = DecodeNumericEntities(ReadLearnersText(txt));
        texts->RenameMember(Posit, text, false);
        DeleteFileSafe(txt);
    }
}

// Offers the sound's registry name as the component's text. An equal text or an unnamed sound
// changes nothing, an empty text takes the name without a question, and two different texts are
// replaced only after a yes.
void TElWind::AdjustSoundText(int CompNo)
{
    try {
        if (!validComponent(CompNo) || ComponentData->GetType(CompNo) != ctSound)
            return;
        TDatabase *db = Database();
        if (!db || !db->SoundRegistry)
            return;
        int sound = ComponentData->GetSoundItem(CompNo);
        auto oneLine = [](QString s) {
            // The pair is replaced before the single characters, so a Windows line break becomes
            // one space and not two. Text and name that differ only in the kind of line break then
            // count as equal.
            s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            s.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
            return s;
        };
        const QString text = oneLine(ComponentData->GetText(CompNo));
        const QString name = oneLine(sound > 0 ? db->SoundRegistry->GetName(sound) : QString());
        if (text == name)
            return;
        if (!text.isEmpty() && !name.isEmpty()) {
            if (AskYesNo(QStringLiteral("Replace sound's text?\r\nReplace: ") + text + QStringLiteral("\r\nWith: ")
                         + name)
                != mrYes)
                return;
        } else if (name.isEmpty()) {
            return;
        }
        SetPlainText(CompNo, name);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adjusting sound component text"), e);
    }
}

// Collects the element's files in two passes: the first finds out which kinds of content there
// are, the second gathers the names. Entries are appended to both lists together, so the same
// index in Files and Names belongs to one component; the lists are not cleared here.
void TElWind::GetElementFiles(QStringList &Files, QStringList &Names)
{
    if (!ComponentData)
        return;
    const int count = ComponentNo();
    bool hasImage = false, hasFile = false, hasText = false;
    bool firstFileKind = true, firstPlain = true;
    for (int i = 1; i <= count; ++i) {
        const TComponentType t = ComponentData->GetType(i);
        const int member = ComponentData->GetComponentItem(i);
        if (t == ctImage)
            hasImage = true;
        // Only the first component of this group counts. An unlinked sound followed by a linked
        // video, for example, leaves hasFile false.
        if ((t == ctSound || t == ctVideo || t == ctBinary || t == ctRTF) && firstFileKind) {
            firstFileKind = false;
            hasFile = hasFile || member > 0;
        }
        // A linked HTML component always counts as text, and as a file too only when its format is
        // fmtHTM.
        if (t == ctHTM && member > 0) {
            hasText = true;
            if (ComponentData->GetFormat(i) == fmtHTM)
                hasFile = true;
        }
        if (t == ctText && firstPlain) {
            firstPlain = false;
            hasText = hasText || member > 0;
        }
    }
    // Text files are listed only for an element that combines an image with text and has none of
    // the counted files. An image with a linked plain text lists both; adding a linked sound as
    // the first of its group drops the .txt file.
    const bool all = hasImage && !hasFile && hasText;
    for (int i = 1; i <= count; ++i) {
        QString file, name;
        GetComponentFile(i, false, file, name);
        if (file.isEmpty())
            continue;
        if (!all && QFileInfo(file).suffix().toUpper() == QStringLiteral("TXT"))
            continue;
        Files << file;
        Names << name;
    }
    // An element with images but no text or other file gets a generated page as well, listed under
    // the element's title. It is left out when it cannot be written.
    if (hasImage && !hasFile && !hasText) {
        const QString file = ElementTempFileName(FTheElement, 255) + QStringLiteral(".htm");
        const QString title = ElementText(FTheElement);
        if (WriteElementDataFile(file, title)) {
            Files << file;
            Names << title;
        }
    }
}

// Opens the registry window in which a member can be picked for the current component; the window
// is handed the element, the component and the present link. When the component's own registry
// cannot be opened, the font registry takes its place, and the font item is then passed as the old
// link.
void TElWind::MILinkMemberClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    const TRegistryType type = RegistryTypeOfComponent(ComponentData->GetType(c));
    if (type == rtNone || type == rtFont)
        return;
    int old = ComponentData->GetComponentItem(c);
    TRegistryType opened = type;
    if (!Services().MainWindow().OpenReg(type)) {
        opened = rtFont;
        old = ComponentData->GetFontItem(c);
        if (!Services().MainWindow().OpenReg(rtFont))
            return;
    }
    if (TRegistryForm *form = RegistryWindowOf(opened))
        form->OpenRegistryLink(lsComponent, this, FTheElement, uint8_t(c), old);
}

namespace {

// Shared by the font and style commands. The old item is the component's present link in that
// registry, so it has to come from the getter that matches the type.
void openComponentLink(TElWind &w, TRegistryType type, int old)
{
    const int c = w.TheCurrentComponent;
    if (!Services().MainWindow().OpenReg(type))
        return;
    if (TRegistryForm *form = RegistryWindowOf(type))
        form->OpenRegistryLink(lsComponent, &w, w.TheElement(), uint8_t(c), old);
}

} // namespace

void TElWind::MILinkFontClick()
{
    const int c = TheCurrentComponent;
    if (validComponent(c))
        openComponentLink(*this, rtFont, ComponentData->GetFontItem(c));
}

void TElWind::MILinkStyleClick()
{
    const int c = TheCurrentComponent;
    if (validComponent(c))
        openComponentLink(*this, rtStyle, ComponentData->GetStyleItem(c));
}

// Removes only the link between component and member. The file named in the question stays on
// disk; MIDeleteFileClick is the command that removes it.
void TElWind::MIDeleteLinkClick()
{
    const int c = TheCurrentComponent;
    try {
        if (!validComponent(c))
            return;
        TRegistry *reg = ComponentData->GetPrimaryRegistry(c);
        int posit = ComponentData->GetComponentItem(c);
        if (!reg || posit <= 0) {
            InfoMsg(QStringLiteral("No link found"));
            return;
        }
        const TComponentType t = ComponentData->GetType(c);
        if (t == ctSound || t == ctVideo)
            StopPlayers();
        int named = posit;
        QString name = reg->GetShortName(named);
        // A deleted member may have no name left, so the question shows a placeholder instead of
        // an empty pair of quotes.
        if (name.isEmpty() && reg->IsDeleted(posit))
            name = QStringLiteral("#deleted registry member#");
        QString question = QStringLiteral("Delete registry link?\r\nMember: \"") + name + QLatin1Char('"');
        TFileStatus status = fsNone;
        int p = posit;
        const QString primary = reg->FileFromPosition(p, faPrimaryNOP, status);
        // The file line is left out when the member has no file, so the question does not mention
        // one.
        if (!primary.isEmpty() && status != fsNone)
            question += QStringLiteral("\r\nFile: ") + primary;
        if (AskYesNo(question) != mrYes)
            return;
        SetComponentItem(c, 0, RegistryTypeOfComponent(t));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot unlink registry member"), e);
    }
}

// Saves first, so that the name is asked for against the stored text, and reloads the components
// only when RenameAsk reports a change. RTF and HTML components are passed over without a message.
void TElWind::MIRenameMemberClick()
{
    SaveComponents();
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    TRegistry *reg = ComponentData->GetPrimaryRegistry(c);
    if (!reg) {
        InfoMsg(QStringLiteral("This component does not use a registry"));
        return;
    }
    const int posit = ComponentData->GetComponentItem(c);
    if (posit <= 0) {
        InfoMsg(QStringLiteral("No member associated with the component"));
        return;
    }
    const TComponentType t = ComponentData->GetType(c);
    if (t == ctRTF || t == ctHTM)
        return;
    if (reg->RenameAsk(posit, true))
        ReloadComponents(true);
}

// Renames the current component's member if it is of a suitable type, otherwise that of the first
// suitable component in the element.
void TElWind::RenameFirstComponent()
{
    // With anyFile set, scripts and OLE objects qualify as well. That holds only for the component
    // the user already chose; the search below accepts just images, sounds, videos and binaries.
    const auto isFile = [this](int n, bool anyFile) {
        switch (GetType(n)) {
        case ctImage:
        case ctSound:
        case ctVideo:
        case ctBinary: return true;
        case ctScript:
        case ctOLE: return anyFile;
        default: return false;
        }
    };
    int c = validComponent(TheCurrentComponent) && isFile(TheCurrentComponent, true) ? TheCurrentComponent : 0;
    // Here c is 0 until something is found, which also ends the loop at the first match. With a
    // text, a script and an image, and the text current, the result is component 3.
    for (int n = 1; c == 0 && n <= ComponentNo(); ++n)
        if (isFile(n, false))
            c = n;
    if (c == 0) {
        InfoMsg(QStringLiteral("You need to choose a non-text component to rename"));
        return;
    }
    // MIRenameMemberClick works on TheCurrentComponent, so the choice is handed over through that
    // field.
    TheCurrentComponent = uint8_t(c);
    MIRenameMemberClick();
}

// Opens the source of a text in an external editor. RTF and plain texts are written to temporary
// files that ReimportEditedFile takes back, HTML and EML members are edited in their own file, and
// scripts go to the script editor.
void TElWind::MIViewSourceClick()
{
    const int c = TheCurrentComponent;
    QString file;
    try {
        if (!validComponent(c))
            return;
        const TComponentType t = ComponentData->GetType(c);
        if (t == ctScript) {
            EditScript(c);
            return;
        }
        if (!(t == ctText || t == ctRTF || t == ctHTM))
            return;
        SetState(c, stDisplay);
        TRegistry *reg = ComponentData->GetPrimaryRegistry(c);
        int posit = ComponentData->GetComponentItem(c);
        if (!reg || posit <= 0)
            return;
        const uint8_t format = reg->GetFormat(posit);
        const QString base = ElementTempFileName(FTheElement, c);
        if (format == fmtRTF) {
            auto *texts = dynamic_cast<TTextRegistry *>(reg);
            if (!texts || reg->SlotFromPosition(posit) <= 0)
                return;
            // The endings " (edit).rtf" here and " (edit).txt" below are what ReimportEditedFile
            // searches for. Changing a name in one place only would leave the edited text unread.
            file = base + QStringLiteral(" (edit).rtf");
            if (!texts->ExtractTempRTFFile(QString(), reg->SlotFromPosition(posit), reg->GetSlotData(posit), file))
                return;
        } else if (format == fmtHTM || format == fmtEML) {
            // Editing works on the member's own file, so nothing has to be imported afterwards; a
            // file found only in the secondary place is copied to the primary one first.
            file = primaryOrCopiedSecondary(*reg, posit);
            if (file.isEmpty()) {
                InfoMsg(QStringLiteral("No file has been linked or imported"));
                return;
            }
        } else {
            file = base + QStringLiteral(" (edit).txt");
            if (!writeEntityText(file, reg->GetName(posit)))
                return;
        }
        ShellEditFile(file);
        ForceReloading = true;
        MustReloadComponents = true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot view the source file ") + file, e);
    }
}

// Deletes the file behind the current component, the primary one if it exists and otherwise the
// secondary. The registry link is not removed; the components are reloaded so that the display
// follows the missing file.
void TElWind::MIDeleteFileClick()
{
    const int c = TheCurrentComponent;
    QString file;
    try {
        if (!validComponent(c))
            return;
        const TComponentType t = ComponentData->GetType(c);
        if (!(t == ctImage || t == ctSound || t == ctVideo || t == ctScript || t == ctBinary || t == ctHTM
              || t == ctOLE))
            return;
        // A player may still hold its file open, which can make the deletion fail, so playback
        // stops first.
        if (t == ctSound || t == ctVideo)
            StopPlayers();
        TRegistry *reg = ComponentData->GetPrimaryRegistry(c);
        const int posit = ComponentData->GetComponentItem(c);
        TFileStatus status = fsNone;
        int p = posit;
        // An empty name covers three cases at once: no registry, no linked member, and a member
        // without a file.
        const QString primary = reg && posit > 0 ? reg->FileFromPosition(p, faPrimaryNOP, status) : QString();
        if (primary.isEmpty()) {
            InfoMsg(QStringLiteral("No file linked"));
            return;
        }
        file = primary;
        if (status != fsExists) {
            p = posit;
            const QString secondary = reg->FileFromPosition(p, faSecondary, status);
            if (status != fsExists) {
                ErrorMsg(QStringLiteral("Cannot find file: ") + primary);
                return;
            }
            file = secondary;
        }
        if (!ConfirmReadOnlyDelete(file))
            return;
        if (AskYesNo(QStringLiteral("Delete ") + file) != mrYes)
            return;
        if (!DeleteFileSafe(file)) {
            ErrorMsg(QStringLiteral("Cannot delete file: \r\n") + file);
            return;
        }
        ReloadComponents(true);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot delete file: \r\n") + file, e);
    }
}

// Copies the path only when the file exists; in all other cases the clipboard keeps its content
// and no message appears.
void TElWind::MICopyPathClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c))
        return;
    const TComponentType t = ComponentData->GetType(c);
    if (!(t == ctImage || t == ctSound || t == ctVideo || t == ctScript || t == ctBinary || t == ctHTM || t == ctOLE))
        return;
    TRegistry *reg = ComponentData->GetPrimaryRegistry(c);
    const int posit = ComponentData->GetComponentItem(c);
    if (!reg || posit <= 0)
        return;
    TFileStatus status = fsNone;
    int p = posit;
    const QString file = reg->FileFromPosition(p, faFirst, status);
    if (status == fsExists)
        QApplication::clipboard()->setText(file);
}

// Saves a copy of the component's file to a place the user picks. The folder and the proposed name
// depend on the type, and the original file stays where it is.
void TElWind::MISaveFileClick()
{
    const int c = TheCurrentComponent;
    TDatabase *db = Database();
    const QString file = validComponent(c) && db ? ComponentFilename(c) : QString();
    if (file.isEmpty())
        return;
    QString target;
    try {
        const QFileInfo source(file);
        QString name = source.completeBaseName();
        // Points at the path field for this type, so that the folder used in the dialog can be
        // written back to the database object and offered the next time. Types not listed use
        // BinPath.
        QString *folder = &db->BinPath;
        switch (ComponentData->GetType(c)) {
        case ctText:
        case ctSpell:
        case ctRTF: folder = &db->TextPath; break;
        case ctImage: folder = &db->ImagePath; break;
        case ctHTM: folder = &db->HTMPath; break;
        case ctSound:
            folder = &db->WAVPath;
            // A sound's own text makes a more telling file name than the stored file's name, so it
            // is proposed when it is not blank.
            if (!ComponentData->GetText(c).trimmed().isEmpty())
                name = ComponentData->GetText(c).trimmed();
            StopPlayers();
            break;
        default: name = source.fileName(); break;
        }
        QString chosen;
        QString start = *folder;
        BrowseForFile(start, name, FileTypeOfName(source.fileName()), chosen, nullptr, false, false);
        if (chosen.isEmpty())
            return;
        *folder = start;
        // The copy keeps the source's extension whatever was typed: song.wav chosen for an .mp3
        // source becomes song.mp3. The overwrite check therefore has to test this final name and
        // not the chosen one.
        target = RemoveExt(chosen) + QLatin1Char('.') + source.suffix();
        if (QFileInfo::exists(target) && !AskOverwriteFile(target, file, QStringLiteral("file")))
            return;
        CopyFileChecked(file, target);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot save file ") + target, e);
    }
}

void TElWind::ImportAFile()
{
    if (!ComponentData)
        return;
    // The search starts at the current component, or at the first when none is valid, and stops at
    // a type that can take a file.
    const int c = GetFirstComponent(validComponent(TheCurrentComponent) ? TheCurrentComponent : 1,
                                    {ctImage, ctSound, ctVideo, ctScript, ctBinary, ctRTF, ctHTM});
    if (c == 0) {
        InfoMsg(QStringLiteral("Cannot find valid import components"));
        return;
    }
    const int answer = AskYesNoCancel(QStringLiteral("Do you have a file on your disk (rather than the web)?"));
    // Yes means a file on disk, No means the web, and Cancel imports nothing.
    if (answer == mrYes || answer == mrNo)
        ImportComponentFile(c, false, answer == mrNo);
}
