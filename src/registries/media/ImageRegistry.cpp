/*
 * Shows image members in an image control and ties each picture to a reference record and to the
 * text member of its link. Slot data carries the ties: the image's slot data is read as the
 * position of its reference, and the link text's slot data is set to the position of the image. An
 * import looks for an earlier copy, brings in the file and then stores the reference. Renames and
 * user changes go through ReferenceOf to the reference first and to the base registry last.
 * UpgradeImageName turns addresses written into a member's name into the same kind of reference.
 */
#include "registries/media/ImageRegistry.h"

#include "components/images/Image.h"
#include "components/images/ImageFormats.h"
#include "core/Scopes.h"
#include "core/files/FileTypes.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/text/DateText.h"
#include "core/text/StrUtils.h"
#include "core/text/WebAddress.h"
#include "database/Database.h"
#include "registries/references/ReferenceRegistry.h"
#include "registries/text/TextRegistry.h"

namespace {

// Cuts the first "<marker>...)" out of name; the text between, or empty with
// found false.
QString cutAddress(QString &name, const QString &marker, bool &found)
{
    found = false;
    const qsizetype start = name.indexOf(marker);
    if (start < 0)
        return QString();
    const qsizetype end = name.indexOf(u')', start + marker.size());
    found = true;
    if (end < 0) {
        const QString value = name.mid(start + marker.size());
        name.truncate(start);
        return value;
    }
    const QString value = name.mid(start + marker.size(), end - start - marker.size());
    name.remove(start, end - start + 1);
    return value;
}

} // namespace

TImageRegistry::TImageRegistry(TDatabase *owner) : TRegistry(rtImage, QStringLiteral("image"), owner) {}

void TImageRegistry::SetImage(TImage *Image, int &Posit, bool ModifyPosit)
{
    SetImageExt(Image, Posit, ModifyPosit, 0, 0, 0, 0);
}

void TImageRegistry::SetZoomImage(TImage *Image, int &Posit, bool ModifyPosit, double X, double Y, double W, double H)
{
    SetImageExt(Image, Posit, ModifyPosit, X, Y, W, H);
}

void TImageRegistry::SetImageExt(TImage *Image, int &Posit, bool ModifyPosit, double X, double Y, double W, double H)
{
    if (!Image)
        return;
    // The flag set by OpenRegistryFiles must reach CloseRegistryFiles. Nothing in the try block
    // returns early and the close stands after the catch, so it also runs when loading throws.
    bool shut = false;
    try {
        OpenRegistryFiles(shut);
        if (Posit != 0) {
            // The redirection is followed first, so that the deletion test applies to the member
            // finally shown. Both changes reach the caller through Posit.
            IsRedirected(Posit);
            if (IsDeleted(Posit))
                Posit = 0;
        }
        TFileStatus status = fsNone;
        const QString file = FileFromPosition(Posit, faFirst, status, ModifyPosit);
        Image->setToolTip(QString());
        if (Posit == 0 || status != fsExists) {
            ClearImage(Image);
        } else {
            TWaitCursor wait;
            // The member's own file in the file space takes the extension of
            // its content, and the member its format; a linked picture is
            // read where it is and keeps its name.
            QString loaded = file;
            if (!IsLinked(Posit))
                SniffFileFormat(loaded);
            int format = GetFormat(Posit);
            // The paths differ only when SniffFileFormat changed the name, so a linked member
            // never has its format byte rewritten here.
            if (LoadImageFileChecked(Image, loaded, format, X, Y, W, H) && loaded != file)
                SetFormat(Posit, uint8_t(format));
            int at = Posit;
            QString name = GetShortName(at);
            name.remove(u'|');
            const QImage &picture = Image->Picture();
            Image->setToolTip(u'"' + name + QStringLiteral("\"\n") + QStringLiteral("Size=")
                              + FormatByteSize(double(GetFileSize(loaded))) + QStringLiteral(" (")
                              + QString::number(picture.width()) + u'x' + QString::number(picture.height())
                              + QStringLiteral(")\n") + QStringLiteral("Date=") + FileDateText(loaded) + u'\n' + loaded
                              + QStringLiteral("\nElements=") + QString::number(GetUserCount(Posit)));
        }
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot load new image #") + QString::number(Posit), &e);
    }
    CloseRegistryFiles(shut);
}

// A positive result implies that the owner and its reference registry exist and that the reference
// is not deleted. RemovePositionUser and AddPositionUser rely on this when they use db without a
// test of their own. The redirection is followed on a copy, so the caller's position stays as it
// was.
int TImageRegistry::ReferenceOf(int position)
{
    TDatabase *db = Owner();
    if (position <= 0 || !db || !db->ReferenceRegistry)
        return 0;
    int at = position;
    IsRedirected(at);
    if (IsDeleted(at))
        return 0;
    const int reference = GetSlotData(at);
    return reference > 0 && !db->ReferenceRegistry->IsDeleted(reference) ? reference : 0;
}

void TImageRegistry::AddReferenceOf(const TReference &reference)
{
    TDatabase *db = Owner();
    auto *references = db ? dynamic_cast<TReferenceRegistry *>(db->ReferenceRegistry) : nullptr;
    if (!references)
        return;
    references->AddImageReference(reference);
    QString link = reference.Link;
    // The lookup uses the cleaned link, while the reference above was handed over with the link as
    // given. If no text member matches, no text is marked.
    CleanRegistryText(link);
    int text = 0;
    if (!link.isEmpty() && db->TextRegistry && db->TextRegistry->FindPosition(link, text))
        db->TextRegistry->SetSlotData(text, reference.ImagePosit);
}

int TImageRegistry::ImportFromTheWeb(const QString &FileName, const QString &ImageURL, const QString &ThumbURL,
                                     const QString &PageURL)
{
    int position = 0;
    QString image = ImageURL;
    try {
        // Equal addresses mean that only a thumbnail is known. The full-size address then serves
        // for the duplicate check, the file name and the Link, while FromAddress keeps the
        // thumbnail.
        if (image == ThumbURL && IsWikiThumbnailURL(image))
            image = WikimediaFullImageURL(image);
        TDatabase *db = Owner();
        auto *texts = db ? dynamic_cast<TTextRegistry *>(db->TextRegistry) : nullptr;
        int earlier = 0;
        if (texts && texts->ImageAlreadyImported(image, ThumbURL, PageURL, earlier))
            return earlier;
        {
            // The inner block limits the suppressed confirmations to the file import.
            TFlagScope quiet(ConfirmationsOn, false);
            position = ImportFile(FileName, URLFileName(image));
        }
        if (position == 0)
            return 0;
        TReference reference;
        reference.RefFormat = 1;
        reference.ImagePosit = position;
        int at = position;
        reference.Subject = GetName(at);
        reference.Date = QStringLiteral("Imported on ") + FormatDateTimeLong(Now());
        reference.Link = image;
        reference.Source = PageURL;
        reference.FromAddress = ThumbURL;
        reference.Comment = QStringLiteral("Image reference for image #") + QString::number(position);
        AddReferenceOf(reference);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot import image from the web\r\n") + image, &e);
    }
    // The position is declared outside the try block, so an error while the reference is stored is
    // reported but the imported member is still returned.
    return position;
}

QString TImageRegistry::UpgradeImageName(int position, const QString &OldName)
{
    // Starts as the old name, so that a failure before the new name is read back returns the old
    // one.
    QString result = OldName;
    try {
        QString name = OldName;
        name.replace(QLatin1String("(source=https://"), QLatin1String("(source=http://"));
        name.replace(QLatin1String("(document=https://"), QLatin1String("(document=http://"));
        bool hasS = false, hasD = false, hasT = false;
        const QString S = cutAddress(name, QStringLiteral("(source=http://"), hasS);
        const QString D = cutAddress(name, QStringLiteral("(document=http://"), hasD);
        const QString T = cutAddress(name, QStringLiteral("(thumb=http://"), hasT);
        // A blank document page is dropped without setting hasD, so by itself it does not lead to
        // a reference.
        name.remove(QLatin1String("(document=about:blank)"));
        // One pass only halves a run of blanks: four become two, then one, hence the loop.
        while (name.contains(QLatin1String("  ")))
            name.replace(QLatin1String("  "), QLatin1String(" "));
        // Without addresses the cleaned name is discarded and OldName is used: "map
        // (source=atlas)" becomes "map (source: atlas)". If nothing changes, no rename takes
        // place.
        if (!hasS && !hasD && !hasT) {
            QString renamed = OldName;
            renamed.replace(QLatin1String("(source="), QLatin1String("(source: "));
            if (renamed == OldName)
                return result;
            RenameMember(position, renamed, true);
            int at = position;
            return GetName(at);
        }
        if (name.trimmed() == QLatin1String("url?sa=i"))
            name = QStringLiteral("URL: ") + S;
        name = name.trimmed();
        TReference reference;
        reference.RefFormat = 1;
        reference.ElementNo = 0;
        reference.ImagePosit = position;
        reference.Subject = name;
        int at = position;
        TFileStatus status = fsNone;
        // The date comes from the member's file, since the picture was imported earlier, unlike in
        // ImportFromTheWeb, which uses the current time.
        reference.Date = FormatDateTimeLong(FileDateTime(FileFromPosition(at, faFirst, status)));
        if (hasS)
            reference.Link = QStringLiteral("http://") + S;
        if (hasD)
            reference.Source = QStringLiteral("http://") + D;
        if (hasT)
            reference.FromAddress = QStringLiteral("http://") + T;
        reference.Comment = QStringLiteral("Image reference upgrade for image #") + QString::number(position);
        InfoMsg(QStringLiteral("Renaming image member!\r\n\r\nOld name: ") + OldName
                + QStringLiteral("\r\n\r\nNew name: ") + name + QStringLiteral("\r\n\r\n") + MemberStr(position));
        // An existing reference is not replaced: the rename below carries the new name into it,
        // and the one built here is dropped with a message.
        const bool hadReference = GetSlotData(position) > 0;
        RenameMember(position, name, true);
        at = position;
        result = GetName(at);
        if (hadReference)
            InfoMsg(QStringLiteral("Cannot create image reference if the reference is already there"));
        else
            AddReferenceOf(reference);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot upgrade image member references"), &e);
    }
    return result;
}

int TImageRegistry::RenameMember(int position, QString name, bool unique)
{
    try {
        const int referenceNo = ReferenceOf(position);
        TDatabase *db = Owner();
        auto *references = db ? dynamic_cast<TReferenceRegistry *>(db->ReferenceRegistry) : nullptr;
        if (referenceNo > 0 && references) {
            references->RenameMember(referenceNo, name, true);
            int at = referenceNo;
            TReference reference = references->GetReferences(at);
            // Only the first rename records the old name, and it must do so before Subject is
            // overwritten. With Subject "cat", renaming to "dog" and then "cow" leaves "Original
            // image name: cat". The earlier comment text is replaced, not extended.
            if (!reference.Comment.contains(QLatin1String("Original image name")))
                reference.Comment = QStringLiteral("Original image name: ") + reference.Subject;
            reference.Subject = name;
            references->ModifyReference(referenceNo, reference);
        }
        return TRegistry::RenameMember(position, name, unique);
    } catch (const std::exception &e) {
        RegistryError(QStringLiteral("Cannot rename image member"), &e);
        return 0;
    }
}

void TImageRegistry::RemovePositionUser(int &position, int element)
{
    // Looked up before the base call, while the image's slot data can still be read; a member may
    // go with its last user.
    const int referenceNo = ReferenceOf(position);
    TDatabase *db = Owner();
    if (referenceNo > 0) {
        int at = referenceNo;
        db->ReferenceRegistry->RemovePositionUser(at, element);
    }
    TRegistry::RemovePositionUser(position, element);
}

void TImageRegistry::AddPositionUser(int &position, int element)
{
    const int referenceNo = ReferenceOf(position);
    TDatabase *db = Owner();
    if (referenceNo > 0) {
        // The reference registry gets a copy, so that position still means the image in the base
        // call below.
        int at = referenceNo;
        db->ReferenceRegistry->AddPositionUser(at, element);
    }
    TRegistry::AddPositionUser(position, element);
}
