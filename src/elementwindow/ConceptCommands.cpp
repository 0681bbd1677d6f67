// The concept and link commands of the element window, and the element's
// background picture: the window opens the registry or the contents window in
// the right link mode and takes their answers back.
#include "elementwindow/ElWind.h"

#include "contents/BranchOperations.h"
#include "contents/concepts/ConceptMap.h"
#include "contents/concepts/ConceptSelectBox.h"
#include "contents/Contents.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/files/FileTypes.h"
#include "core/numeric/Queue.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "platform/Wallpaper.h"
#include "platform/widgets/PaintBox.h"
#include "elementwindow/ElWindForm.h"
#include "registries/ConceptRegistry.h"
#include "registries/Registry.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <algorithm>

namespace {

// Opens the registry window of the type in link mode for the window; false
// when it did not open.
bool openLink(TElWind &w, TRegistryType type, TCallerType mode, int oldLink)
{
    // OpenReg has to succeed before RegistryWindowOf can be relied on for a form. A null form also
    // gives false, and the callers here ignore the result, so a failed opening simply leaves the
    // link unchanged.
    if (!Services().MainWindow().OpenReg(type))
        return false;
    if (TRegistryForm *form = RegistryWindowOf(type)) {
        form->OpenRegistryLink(mode, &w, w.TheElement(), 0, oldLink);
        return true;
    }
    return false;
}

} // namespace

// Needs an open collection but no current element, because the old link passed is the window's
// CurrentConceptNo rather than a value read from an element.
void TElWind::DefaultConceptBtnClick()
{
    TDatabase *db = Database();
    if (db && db->Opened())
        openLink(*this, rtConcept, lsDefaultConcept, CurrentConceptNo);
}

// The element's present concept number goes along as the old link, so the registry receives the
// link in force together with the request.
void TElWind::MILinkConceptClick()
{
    TDatabase *db = Database();
    if (db && FTheElement)
        openLink(*this, rtConcept, lsConcept, db->GetConceptNo(FTheElement));
}

void TElWind::UnlinkConcept()
{
    if (FTheElement)
        openLink(*this, rtConcept, lsUnlinkConcept, 0);
}

// The concept is made first and the main window told second, so whatever NewParameters refreshes
// already finds the new concept.
void TElWind::MICreateConceptClick()
{
    TDatabase *db = Database();
    if (!db || !FTheElement)
        return;
    db->MakeConcept(FTheElement, true);
    Services().MainWindow().NewParameters(FTheElement);
}

void TElWind::MICreateLinkClick()
{
    if (TDatabase *db = Database(); db && FTheElement)
        db->CreateLink(FTheElement);
}

void TElWind::MILinkElementClick()
{
    TDatabase *db = Database();
    if (db && FTheElement)
        openLink(*this, rtLink, lsLink, db->GetCreateLinkNo(FTheElement));
}

void TElWind::UnlinkElement()
{
    if (FTheElement)
        openLink(*this, rtLink, lsUnlinkElement, 0);
}

// The contents window is opened before the link mode is set up in it. MIMoveElementClick takes the
// same two steps and differs only in passing lsElementMove.
void TElWind::MILinkBranchClick()
{
    if (!FTheElement)
        return;
    OpenContents(false);
    ContentsServices().SetUpLink(lsLink, this, 0, 0, FTheElement);
}

void TElWind::MIMoveElementClick()
{
    if (!FTheElement)
        return;
    OpenContents(false);
    ContentsServices().SetUpLink(lsElementMove, this, 0, 0, FTheElement);
}

void TElWind::MIListLinksClick()
{
    try {
        TDatabase *db = Database();
        if (!db || !FTheElement)
            return;
        // The queue is held in memory while it is filled and reaches the disk only through
        // SaveToFile. The file name is fixed, so each listing goes to the same path in the
        // temporary folder.
        TQueue links(QString(), InMemory);
        db->GetLinkList(FTheElement, links);
        const QString file = db->GetTempPath() + QStringLiteral("/linklist.sub");
        links.SaveToFile(file);
        Services().MainWindow().OpenSubsetBrowser(file);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot list links"), &e);
    }
}

void TElWind::MIConceptMapClick()
{
    TDatabase *db = Database();
    // A non-zero link number selects the concept map, while zero selects the content map.
    if (db && FTheElement)
        ShowConceptMap(FTheElement, db->GetLinkNo(FTheElement) != 0 ? mtConcept : mtContent);
}

void TElWind::MIBrowseBranchClick()
{
    if (!FTheElement)
        return;
    ContentsServices().MakeVisible(FTheElement, true);
    // BrowseCurrentNode is given no element, so MakeVisible has to run first to bring the
    // element's node up in the contents window.
    if (TContents *contents = MainContentsWindow())
        BrowseCurrentNode(*contents, false);
}

void TElWind::ConceptEditClick()
{
    const TConceptChoice choice = ShowConceptBox(pElWind, FForm ? FForm->ConceptEdit : nullptr);
    // A choice of zero or less means there is no concept to go to, and the window stays on its
    // element.
    if (choice.ConceptNo > 0)
        GoToConcept(choice.ConceptNo);
}

void TElWind::MITaskClick()
{
    SetElementType(etTask, true);
    EditElementParameters();
}

void TElWind::SetConceptNo(int ConceptNo)
{
    if (TDatabase *db = Database(); db && FTheElement) {
        db->SetConceptNo(FTheElement, ConceptNo);
        UpdateElementData(FTheElement);
    }
}

void TElWind::DisplayCurrentConcept(int ConceptNo)
{
    TDatabase *db = Database();
    if (!FForm || !db || !db->ConceptRegistry)
        return;
    int position = ConceptNo;
    QLineEdit *edit = FForm->ConceptEdit;
    edit->setText(ConceptNo > 0 ? db->ConceptRegistry->GetName(position) : QString());
    // The field is as wide as the name (within bounds) and shows its start.
    const int wanted = edit->fontMetrics().horizontalAdvance(edit->text()) + 16;
    // With the 16 pixels of margin included, a 50-pixel name gives 66 and is raised to 80, a
    // 100-pixel name gives 116, and a 300-pixel name gives 316 and is cut to 240.
    edit->setFixedWidth(std::clamp(wanted, 80, 240));
    // setText leaves the cursor at the end, which would scroll a name longer than the field to its
    // tail.
    edit->setCursorPosition(0);
}

void TElWind::GoToConcept(int ConceptNo)
{
    try {
        TDatabase *db = Database();
        if (!db || !db->ConceptRegistryExt() || ConceptNo < 1)
            return;
        // The lookup works on a copy, so CheckConcept below still receives the number that was
        // passed in.
        int position = ConceptNo;
        TConcept record = db->ConceptRegistryExt()->GetConcept(position);
        db->CheckConcept(ConceptNo, record);
        // A concept without a root element has nowhere to lead, so the window stays where it is.
        if (record.Root > 0)
            NewElement(record.Root);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot go to concept"), &e);
    }
}

// ---- The background ----

void TElWind::LoadBackground()
{
    try {
        TDatabase *db = Database();
        // The element's own picture comes first. Zero, or a window without ComponentData, falls
        // back on the background of the settings in force.
        int member = ComponentData ? int(ComponentData->ElementParameters.Background()) : 0;
        if (member == 0)
            member = SettingsInForce.Background;
        QString file;
        if (member > 0 && db && db->ImageRegistry) {
            TFileStatus status = fsNone;
            file = db->ImageRegistry->FileFromPosition(member, faFirst, status);
            if (status != fsExists)
                file.clear();
        }
        // BImageLoaded holds the path of the picture now in memory, so moving between elements
        // that share a background neither reloads nor repaints.
        if (file == BImageLoaded)
            return;
        BackgroundPicture = QImage();
        // A file that fails to load is recorded as no file. BImageLoaded then differs from its
        // path at the next call, and the load is tried again.
        if (!file.isEmpty() && !BackgroundPicture.load(file))
            file.clear();
        BImageLoaded = file;
        if (FForm)
            FForm->PaintBox1->Invalidate();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot load background image"), &e);
    }
}

// Swaps the element's background and keeps the image registry's users in step: the old member
// loses this element and the new one gains it. Positions of zero or less are skipped, so passing 0
// as NewPosit removes the link.
void TElWind::NewBackgroundLink(int OldPosit, int NewPosit)
{
    TDatabase *db = Database();
    if (!db || !db->ImageRegistry || !ComponentData || !FTheElement)
        return;
    if (int old = OldPosit; old > 0)
        db->ImageRegistry->RemovePositionUser(old, FTheElement);
    if (int added = NewPosit; added > 0)
        db->ImageRegistry->AddPositionUser(added, FTheElement);
    ComponentData->ElementParameters.SetBackground(NewPosit);
    SetModified(modTemplate | modSource);
    // Has to follow SetBackground, since LoadBackground reads the member back from the element
    // parameters.
    LoadBackground();
}

void TElWind::MIImportBackgroundClick()
{
    TDatabase *db = Database();
    if (!db || !db->ImageRegistry || !ComponentData)
        return;
    const int posit = db->ImageRegistry->FetchFile(false, false);
    if (posit > 0)
        NewBackgroundLink(int(ComponentData->ElementParameters.Background()), posit);
}

void TElWind::MILinkBackgroundClick()
{
    if (ComponentData && FTheElement)
        openLink(*this, rtImage, lsBackgroundImage, int(ComponentData->ElementParameters.Background()));
}

void TElWind::MIDeleteBackgroundClick()
{
    if (!ComponentData || ComponentData->ElementParameters.Background() == 0)
        return;
    // With its own link gone, the element shows the background of the settings in force, if there
    // is one.
    NewBackgroundLink(int(ComponentData->ElementParameters.Background()), 0);
}

void TElWind::SetBackgroundStyle(TBackgroundStyle Style)
{
    if (!ComponentData)
        return;
    ComponentData->ElementParameters.SetBackgroundStyle(Style);
    SetModified(modTemplate | modSource);
    // The style affects only how the picture is drawn, so a repaint is enough and the file is not
    // read again.
    if (FForm)
        FForm->PaintBox1->Invalidate();
}

void TElWind::UsePictureAs(int Kind)
{
    if (!ValidCurrentComponent())
        return;
    const QString file = ComponentFilename(TheCurrentComponent);
    if (file.isEmpty() || !QFile::exists(file))
        return;
    // The main window hears of the picture only after the installation has succeeded.
    if (!InstallPicture(file, Kind))
        return;
    Services().MainWindow().PictureInstalled(Kind, file);
}

void TElWind::MIDesktopPictureClick()
{
    if (!ValidCurrentComponent() || GetType(TheCurrentComponent) != ctImage)
        return;
    TDatabase *db = Database();
    if (!db)
        return;
    TUpdateLockScope lock(*this);
    const QString file = db->GetTempPath() + QStringLiteral("/WindowsDesktopPicture.bmp");
    const QImage picture(ComponentFilename(TheCurrentComponent));
    // The image is decoded and written again as BMP, whatever its own format. The tests run left
    // to right, so a picture that cannot be read is not saved, one that cannot be saved is not
    // set, and all three failures share one message.
    if (picture.isNull() || !picture.save(file, "BMP") || !SetDesktopWallpaper(file))
        ErrorMsg(QStringLiteral("The desktop picture cannot be set on this desktop"));
}
