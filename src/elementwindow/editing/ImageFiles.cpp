// The picture files behind image components: cropping to the trim, cloning,
// scaling, compressing and converting them, fitting components to pictures,
// and the ways pictures enter an element (files, the web import, HTML texts,
// the collection's element operations).
#include "elementwindow/ElWind.h"

#include "components/images/Image.h"
#include "components/images/ImageFormats.h"
#include "components/images/ImageGeometry.h"
#include "components/images/ImageScaler.h"
#include "components/web/Web.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/dialogs/ChoiceDialogs.h"
#include "core/dialogs/InputDialogs.h"
#include "core/dialogs/ProgressBox.h"
#include "core/files/FileCopy.h"
#include "core/files/Files.h"
#include "core/WindowMessages.h"
#include "database/Database.h"
#include "elementwindow/ElWindForm.h"
#include "elementwindow/editing/EditingScopes.h"
#include "elementwindow/editing/LayoutRules.h"
#include "elementwindow/editing/TextRules.h"
#include "platform/widgets/ModalPresenter.h"
#include "registries/Registry.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>

// Set just before a call of ImportFileExt and put back to 0 right after it, so a value other than
// 0 stands for an import in progress.
int ImageImportKind = 0;
// Raised by InsertPictureToElement only when it has really linked a picture, not when the element
// already had it.
int PicturesInserted = 0;

namespace {

// The file of an image member: the primary one, else the secondary one.
QString memberPictureFile(TRegistry &images, int posit)
{
    // Works on a copy of the position, so the lookup cannot change the caller's value. A file that
    // is not reported as existing comes back as an empty string, which callers must test for.
    TFileStatus status = fsNone;
    int p = posit;
    const QString file = images.FileFromPosition(p, faFirst, status);
    return status == fsExists ? file : QString();
}

// The image registry when component CompNo is an image with a member
// (posit), else null.
TRegistry *imageMemberOf(TElWind &w, int CompNo, int &posit)
{
    // Cleared first, so a caller gets 0 when the early return is taken. Components and members
    // both count from 1 here, and a position of 0 means that no picture is linked.
    posit = 0;
    TDatabase *db = Database();
    if (CompNo < 1 || CompNo > w.ComponentNo() || w.GetType(CompNo) != ctImage || !db || !db->ImageRegistry)
        return nullptr;
    posit = w.ComponentData->GetImageItem(CompNo);
    return posit > 0 ? db->ImageRegistry : nullptr;
}

QString kindName(int format)
{
    switch (format) {
    case 0: return QStringLiteral("BMP");
    case 1: return QStringLiteral("GIF");
    case 2: return QStringLiteral("JPEG");
    case 5: return QStringLiteral("PNG");
    default: return ImageFormatName(format);
    }
}

} // namespace

// Makes the visible trim permanent: the trimmed part is written to a temporary JPEG, the user is
// asked, and the member's file is overwritten with it. The change is made to the registry member
// itself, so it also affects other components that use the same member.
void TElWind::CropImage(int CompNo)
{
    TDatabase *db = Database();
    if (!validComponent(CompNo) || GetType(CompNo) != ctImage || !db || !db->ImageRegistry)
        return;
    const QString temp = db->GetTempPath() + QStringLiteral("/trimmed.jpg");
    try {
        if (!TrimSet(CompNo)) {
            InfoMsg(QStringLiteral("You need to zoom or trim the picture to define the margins of the crop"));
            return;
        }
        double L = 0, T = 0, R = 0, B = 0;
        GetTrimPercent(CompNo, L, T, R, B);
        const int posit = ComponentData->GetImageItem(CompNo);
        const QString file = posit > 0 ? memberPictureFile(*db->ImageRegistry, posit) : QString();
        QImage picture;
        QString error;
        if (file.isEmpty() || !ReadPictureFile(file, ImageFormatOfExtension(QFileInfo(file).suffix()), picture, error))
            return;
        if (!SaveBitmapAsJPEG(TrimmedPicture(picture, L, T, R, B), temp, 80))
            return;
        // Read before the overwrite, while the old file still has its own date; the new file is
        // given this date below.
        const QDateTime oldDate = QFileInfo(file).lastModified();
        if (AskOverwriteFile(file, temp, db->ImageRegistry->MemberStr(posit))) {
            if (db->ImageRegistry->OverwriteRegistryFile(posit, temp, false)) {
                // Looked up again because the member now holds a JPEG, and its file need not have
                // the same path as before.
                const QString replaced = memberPictureFile(*db->ImageRegistry, posit);
                QFile f(replaced);
                // Qt sets file times only on an open file. ReadWrite leaves the contents alone,
                // whereas WriteOnly by itself would empty the file.
                if (f.open(QIODevice::ReadWrite))
                    f.setFileTime(oldDate, QFileDevice::FileModificationTime);
                // The file now holds just the trimmed part, so keeping the old trim would cut the
                // picture a second time.
                Unzoom(CompNo);
                MarkComponent(CompNo, 0);
                ReloadComponentObject(CompNo);
            }
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error fixing a picture zoom"), e);
    }
    DeleteFileSafe(temp);
}

// Gives the current component a member of its own, made from the picture it shows, and leaves the
// original member as it was. Without a trim the member's file is imported as it stands; with one,
// a trimmed JPEG is imported in its place.
void TElWind::CloneImage(const QString &Suffix, int Kind)
{
    const int c = TheCurrentComponent;
    TDatabase *db = Database();
    if (!validComponent(c) || GetType(c) != ctImage || !db || !db->ImageRegistry)
        return;
    TRegistry &images = *db->ImageRegistry;
    int posit = ComponentData->GetImageItem(c);
    if (posit <= 0)
        return;
    QString source = memberPictureFile(images, posit);
    const QString cloned = db->GetTempPath() + QStringLiteral("/ClonedPicture.jpg");
    if (TrimSet(c)) {
        double L = 0, T = 0, R = 0, B = 0;
        GetTrimPercent(c, L, T, R, B);
        QImage picture;
        QString error;
        if (source.isEmpty()
            || !ReadPictureFile(source, ImageFormatOfExtension(QFileInfo(source).suffix()), picture, error)
            || !SaveBitmapAsJPEG(TrimmedPicture(picture, L, T, R, B), cloned, 80))
            return;
        source = cloned;
    }
    if (source.isEmpty())
        return;
    int named = posit;
    const QString name = ClonedImageName(images.GetName(named), Suffix);
    // The registry's import path is saved and put back, so importing the clone leaves the path
    // setting as it was.
    const QString importFolder = db->ImagePath;
    // A Kind of 0 is replaced by 2, because 0 is the value ImageImportKind has outside an import.
    ImageImportKind = Kind == 0 ? 2 : Kind;
    const int member = images.ImportFileExt(source, name, FTheElement, true, true);
    ImageImportKind = 0;
    db->ImagePath = importFolder;
    DeleteFileSafe(cloned);
    if (member > 0) {
        // The element is marked as modified only if SetImageItem returns true, but the zoom is
        // cleared and the picture reloaded either way, since the clone already contains the trim.
        if (ComponentData->SetImageItem(c, member))
            SetModified(ModifyFlags(modSource));
        Unzoom(c);
        ReloadComponentObject(c);
    }
}

// Runs the scaling dialog on the whole picture. The trim is read first, removed while the dialog
// is open and set again afterwards as percentages, which still fit when the picture has a
// different number of pixels.
void TElWind::MIScaleImageClick()
{
    const int c = TheCurrentComponent;
    int posit = 0;
    TRegistry *images = imageMemberOf(*this, c, posit);
    if (!images)
        return;
    double L = 0, T = 0, R = 0, B = 0;
    const bool trimmed = TrimSet(c);
    GetTrimPercent(c, L, T, R, B);
    if (trimmed)
        Unzoom(c);
    SetState(c, stDisplay);
    TImgScaler scaler(FForm);
    scaler.setWindowTitle(QStringLiteral("Image Scaling"));
    scaler.CompNo = uint8_t(c);
    scaler.Posit = posit;
    scaler.Images = images;
    scaler.FileName = memberPictureFile(*images, posit);
    // The window shows pictures in plain labels: the dialog scales the
    // member's own picture, which "Original" shows in place of the preview.
    TImage original(&scaler);
    original.hide();
    if (!scaler.FileName.isEmpty())
        LoadImageFile(&original, scaler.FileName);
    scaler.OriginalImage = &original;
    scaler.FileSize = GetFileSize(scaler.FileName);
    int x = 0, y = 0, w = 0, h = 0;
    GetCors(c, x, y, w, h);
    // Component coordinates are relative to ComponentArea, while a dialog is placed in screen
    // coordinates. The mapping opens the dialog right over the component.
    scaler.setGeometry(QRect(FForm->ComponentArea->mapToGlobal(QPoint(x, y)), QSize(w, h)));
    ShowModal(&scaler);
    // Has to come before the reload, so that the picture is loaded with its trim back in place.
    if (trimmed)
        SetTrimPercent(c, L, T, R, B);
    ReloadComponentObject(c);
}

void TElWind::MICompressImageClick()
{
    const int c = TheCurrentComponent;
    int posit = 0;
    TRegistry *images = imageMemberOf(*this, c, posit);
    if (!images)
        return;
    // Passes 0 where the command for all pictures passes its limit in kB. The reload afterwards
    // shows the file as the compression left it.
    CompressImageMember(nullptr, images, posit, 0, true);
    ReloadComponentObject(c);
}

void TElWind::MICompressImagesClick()
{
    TDatabase *db = Database();
    if (!ComponentData || !db || !db->ImageRegistry)
        return;
    int maxKB = 6000;
    if (!InputInteger(QStringLiteral("Maximum size acceptable (kB):"), maxKB, TMaxLimit(6000), TMinLimit(1)))
        return;
    // The report at the end reads these two shared totals, so they must start from zero on each
    // run.
    TotalImageBytes = 0;
    TotalCompressedBytes = 0;
    {
        // The compression service reports each file into the box.
        TProgressBox box(FForm);
        // ProgressBox is shared, so the earlier pointer is remembered. The guard is declared after
        // the box and therefore runs before the box is destroyed, also when an exception leaves
        // the block; the pointer is not left aimed at a dead box.
        TProgressBox *const previous = ProgressBox;
        ProgressBox = &box;
        const auto restore = qScopeGuard([previous] { ProgressBox = previous; });
        box.Show(QStringLiteral("Compressing images"), ComponentNo());
        for (int i = 1; i <= ComponentNo(); ++i) {
            // Counted before the type test, because the total given to Show is the number of all
            // components, not just of those with pictures.
            box.AddDone(1);
            if (GetType(i) != ctImage || ComponentData->GetImageItem(i) <= 0)
                continue;
            CompressImageMember(nullptr, db->ImageRegistry, ComponentData->GetImageItem(i), maxKB, false);
            ReloadComponentObject(i);
        }
        InfoMsg(CompressionReport(TotalImageBytes, TotalCompressedBytes));
    }
    post(WM_QV_APPLYDEFAULTLAYOUT, 0, FTheElement);
}

// Converts the member's own file, so the registry entry changes and not just this component. If
// the conversion throws, the file named in the message is looked up at that point.
void TElWind::ConvertImage(int CompNo, int Format, bool Confirm)
{
    int posit = 0;
    TRegistry *images = imageMemberOf(*this, CompNo, posit);
    if (!images)
        return;
    try {
        ConvertImageMember(nullptr, images, posit, Format, Confirm);
        ReloadComponentObject(CompNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error converting image file to ") + kindName(Format) + QStringLiteral("\r\n")
                        + memberPictureFile(*images, posit),
                    e);
    }
}

bool TElWind::ExportImageFile(int CompNo, int Format, const QString &FileName)
{
    int posit = 0;
    TRegistry *images = imageMemberOf(*this, CompNo, posit);
    // A component that is no image, one without a member and one whose file is missing all end in
    // an empty path and so in the same message.
    const QString source = images ? memberPictureFile(*images, posit) : QString();
    if (source.isEmpty()) {
        InfoMsg(QStringLiteral("No file has been linked or imported"));
        return false;
    }
    // Only the two file names go to the conversion; Format serves just the wording of the error
    // message.
    if (ConvertImageFormat(source, FileName))
        return true;
    ErrorMsg(QStringLiteral("Error exporting image file to ") + kindName(Format) + QStringLiteral("\r\n") + FileName);
    return false;
}

void TElWind::MIFitPictureSizeClick()
{
    if (!ComponentData)
        return;
    // The search starts at the current component, or at 1 when there is none.
    const int c = GetFirstComponent(validComponent(TheCurrentComponent) ? TheCurrentComponent : 1, {ctImage});
    if (c == 0) {
        InfoMsg(QStringLiteral("No images to match"));
        return;
    }
    QString choice;
    ShowChoices(QStringLiteral("What picture size should be used to fit other components?"),
                {QStringLiteral("P"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("X")}, choice,
                {QStringLiteral("The size of the stretched &picture"),
                 QStringLiteral("The actual size of the bitmapped image"),
                 QStringLiteral("The size of the image &component"), QStringLiteral("Cancel picture fitting")});
    // The letters map to the modes of FitImage: 0 keeps the component's size, 1 takes the size of
    // the picture as stretched, 2 the size of the bitmap. With "X", or with no choice made,
    // nothing happens.
    if (choice == QStringLiteral("C"))
        FitImage(c, 0);
    else if (choice == QStringLiteral("P"))
        FitImage(c, 1);
    else if (choice == QStringLiteral("B"))
        FitImage(c, 2);
}

void TElWind::MIFitAllPicturesClick()
{
    if (!ComponentData)
        return;
    // Index 0 stands for component 1, hence the i - 1 in the loops below.
    QList<bool> checked;
    bool any = false;
    for (int i = 1; i <= ComponentNo(); ++i) {
        const TDisplayState s = ComponentData->GetState(i);
        const bool pick = GetType(i) == ctImage && (s == stEdit || s == stDrag);
        checked << pick;
        any = any || pick;
    }
    // Pictures in the edit or drag state are ticked in advance; if there are none, every image is
    // ticked.
    if (!any)
        for (int i = 1; i <= ComponentNo(); ++i)
            checked[i - 1] = GetType(i) == ctImage;
    int count = 0;
    if (!ChooseComponents(QStringLiteral("Choose pictures to adjust"), checked, count))
        return;
    // The type is tested again because the list covers all components and the user may tick one
    // that is no image. Each call of FitImage can also resize the neighbours, so later pictures
    // start from the layout that earlier ones left.
    for (int i = 1; i <= ComponentNo(); ++i)
        if (checked.value(i - 1) && GetType(i) == ctImage)
            FitImage(i, 1);
}

// Works in three stages: find the target size, place the picture so that it stays within the area,
// then let all components grow into the space around them.
void TElWind::FitImage(int CompNo, int Mode)
{
    TDatabase *db = Database();
    if (!validComponent(CompNo) || GetType(CompNo) != ctImage)
        return;
    // Must come before GetCors, so that the coordinates are those in force after the template has
    // been imposed.
    if (FTemplateUsed != 0)
        ImposeTemplate(false, false);
    int x = 0, y = 0, w = 0, h = 0;
    GetCors(CompNo, x, y, w, h);
    const QSize area = ComponentAreaSize();
    const int SW = area.width(), SH = area.height();
    // Decided by the middle of the picture. In an area 600 high, y = 50 and h = 200 put the middle
    // at 150, in the upper half, so a shrinking picture keeps its top edge; in the lower half it
    // keeps its bottom edge.
    const TGrowDirection dir = y + h / 2 < SH / 2 ? growUp : growDown;
    int tw = w, th = h;
    const int posit = ComponentData->GetImageItem(CompNo);
    const QString file = db && db->ImageRegistry && posit > 0 ? memberPictureFile(*db->ImageRegistry, posit) : QString();
    const QSize bitmap = file.isEmpty() ? QSize() : QImageReader(file).size();
    // Without a readable picture the size is invalid and the component keeps its own size, as in
    // mode 0.
    if (bitmap.isValid() && Mode != 0) {
        if (Mode == 2) {
            tw = bitmap.width();
            th = bitmap.height();
        } else {
            const TStretch stretch = ComponentData->GetStretch(CompNo);
            ImageSizes(w, h, bitmap.width(), bitmap.height(), stretch != stNormal, stretch == stProportional, tw, th);
        }
    }
    // A narrower picture keeps its right edge: x = 100 and w = 300 with tw = 200 give x = 200, and
    // the edge stays at 400. The old w is needed here, so it is replaced only afterwards.
    if (tw < w)
        x = x + w - tw;
    w = tw;
    // Keeps 10 pixels free at the right. A picture too wide for that starts at 0 and may overhang:
    // with SW = 800 and w = 850 the difference is -60, which max raises to 0.
    if (x + w > SW - 10)
        x = std::max(0, SW - 10 - w);
    // Moves the top down by the height lost, so the bottom edge stays put; h must still hold the
    // old height.
    if (dir == growDown && th < h)
        y = y + h - th;
    h = th;
    if (y + h > SH - 10)
        y = std::max(0, SH - 10 - h);
    SetCors(CompNo, x, y, w, h);
    SetModified(modTemplate | modSource);
    if (Mode == 2 && bitmap.isValid() && w >= bitmap.width() && h >= bitmap.height())
        SetStretch(CompNo, stNormal);
    // Taken after SetCors, so the list already has the picture's new rectangle. The components
    // grow one after another in the same list, so each sees the growth of those before it and the
    // order matters.
    QList<QRect> rects = componentRects();
    for (int i = 0; i < rects.size(); ++i) {
        GrowComponent(rects, i, dir, SW + SH, SW, SH);
        GrowComponent(rects, i, growRight, SW + SH, SW, SH);
    }
    for (int i = 0; i < rects.size(); ++i) {
        int ox = 0, oy = 0, ow = 0, oh = 0;
        GetCors(i + 1, ox, oy, ow, oh);
        // Only rectangles that really changed are written back. The list counts from 0, components
        // from 1.
        if (rects[i] != QRect(ox, oy, ow, oh))
            SetCors(i + 1, rects[i].x(), rects[i].y(), rects[i].width(), rects[i].height());
    }
}

// Returns the member's position even when the component already showed that member, in which case
// nothing is linked again. A component that is no image yields 0 and an error message.
int TElWind::ImportImageFile(int CompNo, const QString &FileName, const QString &ProposedName)
{
    TDatabase *db = Database();
    if (!validComponent(CompNo) || !db || !db->ImageRegistry)
        return 0;
    if (GetType(CompNo) != ctImage) {
        ErrorMsg(QStringLiteral("ImportImageFile called on non-image component"));
        return 0;
    }
    ImageImportKind = 1;
    const int member = db->ImageRegistry->ImportFileExt(FileName, ProposedName, FTheElement, true, true);
    ImageImportKind = 0;
    if (member > 0 && member != ComponentData->GetImageItem(CompNo))
        SetComponentItem(CompNo, member, rtImage);
    return member;
}

// Takes over the file: it is deleted after the import whether or not a member came of it, so
// callers must pass a temporary copy.
void TElWind::PasteImageFile(int CompNo, const QString &FileName, bool MakeCurrentComp, const QString &ProposedName)
{
    try {
        SetElementState(stDisplay);
        // Done before the import, so that a trim meant for the old picture is not applied to the
        // new one.
        Unzoom(CompNo);
        const int member = ImportImageFile(CompNo, FileName, ProposedName);
        DeleteFileSafe(FileName);
        if (member > 0)
            if (TDatabase *db = Database())
                db->ImageRegistry->RenameAsk(member, true);
        if (MakeCurrentComp) {
            MakeCurrent(CompNo);
            RefreshElement();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error pasting image to element"), e);
    }
}

void TElWind::InsertHTMLImage(int CompNo, int Posit)
{
    try {
        TDatabase *db = Database();
        if (!validComponent(CompNo) || GetType(CompNo) != ctHTM || !db || !db->ImageRegistry || Posit <= 0)
            return;
        // Stores what is being typed before the component changes its state; the second call, at
        // the end, stores the text with the picture in it.
        SaveEditors();
        SetState(CompNo, stEdit);
        // GetShortName gets a copy, so Posit still points to the same member when the file name is
        // fetched.
        int named = Posit;
        const QString label = db->ImageRegistry->GetShortName(named);
        // The path as stored: file names differ by case here.
        const QString file = db->ImageRegistry->FilenameFromPosition(Posit);
        if (TWeb *web = Web(CompNo)) {
            web->ReplaceSelection(HTMLImageMarkup(label, file));
            // Set by hand because the change comes from code and not from typing; SaveEditors
            // follows.
            web->Modified = true;
        }
        SaveEditors();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error inserting image in HTML text"), e);
    }
}

void TElWind::PasteImageToHTML(int CompNo, const QString &ProposedName)
{
    // Declared outside the try block so that the handler can remove the temporary file if the
    // import throws.
    QString file;
    try {
        TDatabase *db = OpenCollection();
        TWeb *web = validComponent(CompNo) && GetType(CompNo) == ctHTM ? Web(CompNo) : nullptr;
        if (!db || !db->ImageRegistry || !web)
            return;
        QDir().mkpath(db->GetTempPath());
        int width = 0;
        SaveClipboardImage(width, file);
        if (file.isEmpty())
            return;
        int member = 0;
        {
            // The scope ends right after the import, so the registries' confirmations are back to
            // their earlier setting before anything else runs.
            TNoRegistryQuestions quiet;
            member = db->ImageRegistry->ImportFile(file, ProposedName);
        }
        DeleteFileSafe(file);
        // An empty name tells the handler below that the file is already gone.
        file.clear();
        if (member <= 0)
            return;
        int named = member;
        const QString label = db->ImageRegistry->GetShortName(named);
        web->ReplaceSelection(HTMLImageMarkup(label, db->ImageRegistry->FilenameFromPosition(member)));
        web->Modified = true;
        SaveEditors();
    } catch (const std::exception &e) {
        if (!file.isEmpty())
            QFile::remove(file);
        ErrorMsgExc(QStringLiteral("Error pasting image to HTML"), e);
    }
}

// Size and position arrive as H, W, Y, X, the reverse of the order CreateNewComponent takes, so
// calls need care.
int TElWind::IntegrateImage(const QString &FileName, const QString &Name, int H, int W, int Y, int X,
                            const QString &ThumbURL, const QString &PageURL, const QString &ImageURL)
{
    TDatabase *db = Database();
    if (!ComponentData || !db || !db->ImageRegistry)
        return 0;
    // An empty image component is reused where it stands; the position and size passed in matter
    // only when a new one has to be created.
    int c = GetFirstEmptyComponent(1, {ctImage});
    if (c == 0) {
        c = CreateNewComponent(ctImage, X, Y, W, H);
        if (c == 0)
            return 0;
    }
    ImageImportKind = 1;
    const int member = db->ImageRegistry->ImportFileExt(FileName, Name, FTheElement, true, false);
    ImageImportKind = 0;
    // The downloaded file is removed whether or not the import worked, since the registry has had
    // its chance to take it in.
    DeleteFileSafe(FileName);
    if (member == 0)
        return 0;
    ComponentData->SetStretch(c, stProportional);
    ComponentData->SetState(c, stDrag);
    ComponentData->SetImageItem(c, member);
    SetModified(modTemplate | modSource);
    ReloadComponentObject(c);
    return c;
}

void TElWind::InsertPictureToElement(int ElementNo, int ImagePosit)
{
    // Makes the target element the current one; the component data read below belongs to it.
    NewElement(ElementNo);
    if (!ComponentData)
        return;
    // A picture that is already in the element is not added twice, so running the command again
    // changes nothing and does not raise the count.
    for (int i = 1; i <= ComponentNo(); ++i)
        if (GetType(i) == ctImage && ComponentData->GetImageItem(i) == ImagePosit)
            return;
    QString proposed;
    bool isNew = false;
    const int c = GetComponentToInsert(0, ctImage, false, 0.4, proposed, isNew);
    if (c == 0)
        return;
    NewRegistryLink(c, rtImage, ImagePosit);
    // Saved at once, so the new link is stored before a caller moves on to the next element.
    SaveComponents();
    ++PicturesInserted;
}
