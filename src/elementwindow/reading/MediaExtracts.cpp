// Extracts of sounds, videos and pictures: a portion of a recording becomes a
// child topic that plays only that portion; a picture is duplicated for
// trimming and the kept part is outlined on the source.
#include "elementwindow/ElWind.h"

#include "components/images/Image.h"

#include "components/VideoLinks.h"
#include "components/images/ImageGeometry.h"
#include "components/web/Web.h"
#include "core/Fonts.h"
#include "registries/templates/TemplateRegistry.h"
#include "core/InterfaceState.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/numeric/RandomNumbers.h"
#include "database/BulkCommand.h"
#include "database/Database.h"
#include "elementwindow/reading/MediaExtractRules.h"
#include "memory/priority/Priority.h"

#include <QFile>
#include <QPainter>
#include <QPen>

#include <stdexcept>

namespace {

// Keeps the window's learning state across an extract.
struct TKeptLearningState {
    TElWind &W;
    TLearningMode Mode;
    uint8_t Grade;
    TDisplayState State;
    explicit TKeptLearningState(TElWind &w)
        : W(w), Mode(w.LearningMode), Grade(w.RecentGrade), State(w.ElementState)
    {
    }
    // Runs on every way out of the extract, early returns and exceptions included. The object has
    // to be built before the code changes the mode, grade or display state, or it would keep the
    // changed values.
    ~TKeptLearningState()
    {
        W.LearningMode = Mode;
        W.RecentGrade = Grade;
        W.ElementState = State;
    }
};

// A new topic under the parent with the parent's content (no read-point
// copied); 0 when none could be made.
int newCopiedChild(TElWind &W, TDatabase &Db, int Parent)
{
    ContentsServices().UnRestore(Parent);
    const int child = Db.AddNewElement(-1, Parent, dmOnNode, etTopic);
    if (child <= 0)
        return 0;
    // The flag is up only around the copy. If CopyElement throws, it stays up here, and the catch
    // blocks of ExtractPlay and MakeYouTubeExtract lower it.
    W.NoReadPoint = true;
    Db.CopyElement(Parent, child);
    W.NoReadPoint = false;
    return child;
}

} // namespace

// Copies the shown element into a child, stores the selected portion in the child's player
// component, shows the child to give it a template and memorize it, then returns to the parent and
// moves its player on to the next portion. CompNo is the same in both elements because the child
// is a copy.
void TElWind::ExtractPlay(int CompNo)
{
    if (CompNo == 0 || !validComponent(CompNo))
        return;
    try {
        TDatabase *db = Database();
        if (!db)
            return;
        int start = 0, end = 0;
        GetPlayerPositions(CompNo, start, end);
        TMediaDevice *player = ThePlayer(CompNo);
        // MediaLength, when set, takes the place of the real player. A length of 0 means unknown,
        // and then the extract is not taken to reach the end.
        const int length = MediaLength ? MediaLength(CompNo) : player && player->IsOpen() ? int(player->Length()) : 0;
        const bool atEnd = length > 0 && end >= length;
        if (end - start < 1) {
            InfoMsg(QStringLiteral("Extracted selection must be non-zero"));
            return;
        }
        TUpdateLockScope lock(*this);
        // Read while the parent is still shown; the window moves to the child further down.
        const QString caption = WindowCaption();
        // Declared after the update lock, so it is destroyed first and the learning state is put
        // back while the lock is still held.
        TKeptLearningState kept(*this);
        SetElementState(stDisplay);
        const int parent = FTheElement;
        // Each extract takes half a percent off the parent's priority value, and the child's is
        // computed from the reduced one: 40 becomes 39.8, and a random 0.5 then gives the child
        // 0.65 x 39.8 + 3 = 28.87.
        const double p = GetElementPriority(parent) * 0.995;
        SetElementPriority(parent, p);
        const int child = newCopiedChild(*this, *db, parent);
        if (child == 0)
            return;
        {
            // The positions are written through separate component data, so the window's own
            // ComponentData, still holding the parent, is left alone. This is saved before the
            // child is shown, so the child opens with its portion already set.
            auto data = NewComponentData(db);
            data->Load(child);
            data->SetPlayerPositions(CompNo, start, end);
            data->SetModified(true);
            data->Save(child);
            data->DisposeData();
        }
        ContentsServices().MakeVisible(child, false);
        Services().MainWindow().NewTitle(child, MediaExtractTitle(start, end, caption));
        db->SetTitle(child, MediaExtractTitle(start, end, caption));
        ContentsServices().ExpandNode(parent);
        db->SetAFactor(child, 3.0);
        // Kept in a variable because it contains a random draw: the same value is set again after
        // RememberElement, while a second calculation would give a different one.
        const double priority = MediaExtractPriority(p, Random());
        SetElementPriority(child, priority);
        // Stays up for the move to the child and the move back, so it is lowered only once the
        // parent is shown again.
        NoReadPoint = true;
        // The child has to be the shown element from here on, since the template, the saving and
        // RememberElement act on whatever the window shows.
        NewElement(child);
        ApplyBestExtractTemplate(child, CompNo);
        SaveComponents();
        RememberElement(icOptimum);
        SetElementPriority(child, priority);
        Services().MainWindow().NewParameters(child);
        // The parent must be back in the window before its positions change, because
        // SetPlayerPositions takes only a component number.
        NewElement(parent);
        NoReadPoint = false;
        int nextStart = 0, nextEnd = 0;
        // The second argument is chosen so that only a known end counts as the end. With end 8000
        // and length unknown (0) it is 8001, and the next portion starts at 7995. With end and
        // length both 60000 it is 60000, so the user is asked about a reset instead.
        if (NextMediaPortion(end, atEnd ? end : std::max(length, end + 1), nextStart, nextEnd))
            SetPlayerPositions(CompNo, nextStart, nextEnd);
        else if (AskYesNo(QStringLiteral("Last extract made!\r\nReset Start/End?")) == mrYes)
            SetPlayerPositions(CompNo, 0, 0);
        SaveComponents();
    } catch (const std::exception &e) {
        // An exception may have come while the flag was up, here or inside newCopiedChild.
        NoReadPoint = false;
        ErrorMsgExc(QStringLiteral("Error extracting selection"), &e);
    }
}

// Puts a sound or video back to positions 0 and 0, the same state ExtractPlay sets when the user
// agrees to a reset after the last portion.
void TElWind::MIResetExtractClick()
{
    const int c = TheCurrentComponent;
    if (!validComponent(c) || (GetType(c) != ctSound && GetType(c) != ctVideo))
        return;
    if (AskYesNo(QStringLiteral("Reset extract?")) != mrYes)
        return;
    SetPlayerPositions(c, 0, 0);
    SaveComponents();
}

// First half of a picture extract: exports the source's picture to a temporary file, remembers
// where it came from, then leaves the user trimming a duplicate. FinishPictureExtract does the
// rest from the Extracting... fields and that file.
void TElWind::StartPictureExtract()
{
    const int c = TheCurrentComponent;
    TDatabase *db = Database();
    if (!db || !validComponent(c) || GetType(c) != ctImage)
        return;
    // A non-zero component number marks an extract in progress; FinishPictureExtract does nothing
    // when it is 0, which is why a failed export sets it back.
    ExtractingImageComponent = c;
    // Must be taken before the duplicate is made: FinishPictureExtract compares it with the shown
    // element to tell the copy from the source, and returns to it.
    ExtractingImageElement = FTheElement;
    ExtractingImageBMPFile = db->GetTempPath() + QStringLiteral("/ImageExtract.bmp");
    if (!ExportImageFile(c, 0, ExtractingImageBMPFile) || !QFile::exists(ExtractingImageBMPFile)) {
        ExtractingImageComponent = 0;
        ErrorMsg(QStringLiteral("Cannot extract portions of this picture.\r\nTry reducing its size beforehand"));
        return;
    }
    // The four values are edges in percent, so this is the whole picture. They stand if no trim is
    // found on the copy.
    ExtractX = ExtractY = 0;
    ExtractW = ExtractH = 100;
    MIDuplicateClick();
    MakeCurrent(c);
    CloneImage(QStringLiteral(" (extracted)"), 2);
    ZoomMode();
}

// Second half of a picture extract: reads the trim from the copy, goes back to the source, draws
// the outline on the exported picture and pastes the result into the source's component.
void TElWind::FinishPictureExtract()
{
    if (ExtractingImageComponent == 0 || !QFile::exists(ExtractingImageBMPFile))
        return;
    const int c = ExtractingImageComponent;
    // Cleared before the work starts, so a further call made during it or afterwards returns at
    // the first test.
    ExtractingImageComponent = 0;
    try {
        // The part kept in the copy is the part outlined on the source.
        if (FTheElement != ExtractingImageElement && validComponent(c) && GetType(c) == ctImage && TrimSet(c))
            GetTrimPercent(c, ExtractX, ExtractY, ExtractW, ExtractH);
        // Only now may the window leave the copy, since the trim is read from the component on
        // show.
        NewElement(ExtractingImageElement);
        // The source's picture is shown with the extracted part outlined.
        QImage picture(ExtractingImageBMPFile);
        auto *shown = validComponent(c) && GetType(c) == ctImage ? qobject_cast<TImage *>(Object(c)) : nullptr;
        if (!shown) {
            // An empty picture leads to the error message below, so nothing is pasted when the
            // component is no longer an image.
            picture = QImage();
        } else if (!picture.isNull()) {
            // The percentages are applied to the pixel size of the exported file, not to the size
            // on screen. Edges 10, 20, 50 and 75 of a 400 x 200 picture give left 40, top 40 and a
            // last column and row of 199 and 149.
            const QRect r = PictureExtractOutline(ExtractX, ExtractY, ExtractW, ExtractH, picture.width(), picture.height());
            shown->SetPicture(picture);
            DrawRectangleOnImage(shown, r.left(), r.top(), r.height(), r.width());
            // The outline was drawn on the component's picture, so it is fetched back before being
            // saved over the temporary file.
            picture = shown->Picture();
        }
        if (picture.isNull() || !picture.save(ExtractingImageBMPFile, "BMP") || QFile(ExtractingImageBMPFile).size() < 10) {
            ErrorMsg(QStringLiteral("Cannot mark extracted portion of the picture"));
        } else {
            MakeCurrent(c);
            PasteImageFile(c, ExtractingImageBMPFile, true, QString());
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot mark extracted portion of the picture"), &e);
    }
    // Reached after success, after an error message and after a caught exception alike, so the
    // temporary file does not outlive the extract.
    QFile::remove(ExtractingImageBMPFile);
}

// ---- Video-site extracts ----

bool TElWind::IsYouTube(int &CompNo)
{
    CompNo = 0;
    // Components count from 1 and the first match wins. Either the stored text holds a video code
    // or the loaded page is marked as a video page; CompNo stays 0 if neither is found.
    for (int n = 1; n <= ComponentNo(); ++n)
        if (GetType(n) == ctHTM && (IsYouTubeCode(ComponentData->GetText(n)) || (Web(n) && Web(n)->IsYouTube))) {
            CompNo = n;
            return true;
        }
    return false;
}

// Makes one child of the shown element for the range Start to Stop. Unlike ExtractPlay, it keeps
// the range in the code within the child's text instead of in player positions, and leaves the
// parent's priority as it was.
void TElWind::MakeYouTubeExtract(const QString &VideoId, const QString &ExtractName, int Version, double Start,
                                 double Stop, const QString &Title)
{
    TDatabase *db = Database();
    if (!db)
        return;
    try {
        TUpdateLockScope lock(*this);
        const QString title = VideoExtractTitle(Start, Stop, ExtractName, Title);
        const int parent = FTheElement;
        const double p = GetElementPriority(parent);
        const int child = newCopiedChild(*this, *db, parent);
        if (child == 0)
            return;
        QString code;
        // The code takes whole seconds, cut and not rounded: 12.7 becomes 12. The title built
        // above gets the uncut values.
        FormatYouTubeCode(VideoId, Version, code, int(Start), int(Stop), 0);
        {
            auto data = NewComponentData(db);
            data->Load(child);
            // The copy may have no components at all, and the video text goes into component 1.
            if (data->DComponentNo() < 1)
                data->CreateNewComponent(1, ctHTM);
            const int video = 1;
            // Text, a blank, then the code: the layout that the callers split again with
            // ParseYouTubeCode, which is where Title comes from.
            data->SetText(video, Title + u' ' + code);
            data->SetModified(true);
            data->Save(child);
            data->DisposeData();
        }
        ContentsServices().MakeVisible(child, false);
        NoReadPoint = true;
        // Shown first because UseNamedExtractTemplate works on the shown element.
        NewElement(child);
        UseNamedExtractTemplate(tmpYouTube, QStringLiteral("YouTube Extract"), clYellow);
        SaveComponents();
        NoReadPoint = false;
        db->SetAFactor(child, 3.0);
        ContentsServices().ExpandNode(parent);
        const double priority = MediaExtractPriority(p, Random());
        SetElementPriority(child, priority);
        db->MemorizeElement(child, 0, true);
        // Sets the same drawn value again, so that it holds whatever MemorizeElement did to the
        // priority.
        SetElementPriority(child, priority);
        NoReadPoint = true;
        NewElement(parent);
        NoReadPoint = false;
        db->SetTitle(child, title);
        Services().MainWindow().NewTitle(child, title);
    } catch (const std::exception &e) {
        NoReadPoint = false;
        ErrorMsgExc(QStringLiteral("Error auto-extracting selection"), &e);
    }
}

bool TElWind::ExtractPendingYouTubeExtracts()
{
    // Nothing to do without pending ranges, and no second run inside a first: making extracts
    // saves and changes elements while the list is being walked.
    if (YouTubeExtracts.isEmpty() || ExtractingYouTube || ComponentNo() < 1)
        return false;
    QString before, id;
    int start = 0, stop = 0, resume = 0, version = 0;
    // Only component 1 is examined here, whereas ExtractCurrentYouTubeSelection searches all
    // components.
    if (!ParseYouTubeCode(ComponentData->GetText(1), before, id, start, stop, resume, version))
        return false;
    try {
        // While this is up, RegisterYouTubePositions returns at once and so cannot replace the
        // YouTubeExtracts list under the loop.
        ExtractingYouTube = true;
        TUpdateLockScope lock(*this);
        const TLearningMode mode = LearningMode;
        SetElementState(stDisplay);
        {
            TBulkCommandScope automatic(BulkMode);
            // MakeYouTubeExtract reports its own std::exception errors, so one failed range does
            // not stop those after it.
            for (const TYouTubeExtract &x : std::as_const(YouTubeExtracts))
                MakeYouTubeExtract(id, x.ExtractName, version, x.Start, x.Stop, before);
        }
        // Emptied so that the same ranges are not extracted again on the next call.
        YouTubeExtracts.clear();
        LearningMode = mode;
        ExtractingYouTube = false;
        return true;
    } catch (const std::exception &e) {
        ExtractingYouTube = false;
        ErrorMsgExc(QStringLiteral("Cannot make a YouTube extract"), &e);
        return false;
    }
}

// Extracts the range now set on the video page and moves the parent's start up to the end of it.
// Returns true only when the whole sequence ran; a refusal, an unreadable page or text without a
// code gives false.
bool TElWind::ExtractCurrentYouTubeSelection()
{
    int c = 0;
    if (!IsYouTube(c))
        return false;
    if (AskYesNo(QStringLiteral("Do you want to extract the current video selection?")) != mrYes)
        return false;
    try {
        double start = 0, mark = 0, stop = 0;
        QVector<TYouTubeExtract> named;
        if (!GetYouTubePositions(c, start, mark, stop, named))
            return false;
        QString before, id;
        int s = 0, e = 0, resume = 0, version = 0;
        if (!ParseYouTubeCode(ComponentData->GetText(c), before, id, s, e, resume, version))
            return false;
        // Keeps the page's positions from being registered over the text that is rewritten below.
        ExtractingYouTube = true;
        MakeYouTubeExtract(id, QString(), version, start, stop, before);
        QString code;
        // The parent goes on one second before the stop, with stop 0 and the current position
        // kept: a stop of 95.6 gives start 94, and a stop of 0 gives 0, not -1.
        FormatYouTubeCode(id, version, code, std::max(0, int(stop) - 1), 0, int(mark));
        // MakeYouTubeExtract has returned to the parent by now, so ComponentData is the parent's
        // again.
        ComponentData->SetText(c, before + u' ' + code);
        SetModified(modSource);
        SaveComponents();
        ExtractingYouTube = false;
        ReloadComponent(c);
        return true;
    } catch (const std::exception &e) {
        ExtractingYouTube = false;
        ErrorMsgExc(QStringLiteral("Cannot make a YouTube extract"), &e);
        return false;
    }
}

// Carries the positions set on the page back into the code in the component's text and collects
// the page's named ranges for ExtractPendingYouTubeExtracts. It makes no extracts and does not
// save.
void TElWind::RegisterYouTubePositions(int CompNo)
{
    if (ExtractingYouTube || !validComponent(CompNo))
        return;
    try {
        double start = 0, mark = 0, stop = 0;
        QVector<TYouTubeExtract> named;
        if (!GetYouTubePositions(CompNo, start, mark, stop, named))
            return;
        QString before, id;
        int s = 0, e = 0, resume = 0, version = 0;
        if (ParseYouTubeCode(ComponentData->GetText(CompNo), before, id, s, e, resume, version)) {
            QString code;
            FormatYouTubeCode(id, version, code, int(start), int(stop), int(mark));
            const QString text = before + u' ' + code;
            // Marks the element as modified only if the positions really changed.
            if (text != ComponentData->GetText(CompNo)) {
                ComponentData->SetText(CompNo, text);
                SetModified(modSource);
            }
        }
        // An empty list leaves ranges collected earlier pending.
        if (!named.isEmpty())
            YouTubeExtracts = named;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot register YouTube start/stop positions"), &e);
    }
}

// Saves the shown element first, because making the pending extracts moves the window to each
// child and back.
void TElWind::SafeYouTubeExtracts()
{
    if (ExtractingYouTube || FTheElement == 0)
        return;
    SaveComponents();
    if (!YouTubeExtracts.isEmpty())
        ExtractPendingYouTubeExtracts();
}

bool TElWind::GetYouTubePositions(int CompNo, double &Start, double &Mark, double &Stop,
                                  QVector<TYouTubeExtract> &Named)
{
    Start = Mark = Stop = 0;
    Named.clear();
    // When set, this function supplies the positions and the named ranges in place of the page.
    if (ReadYouTubePage)
        return ReadYouTubePage(CompNo, Start, Mark, Stop, Named);
    try {
        TWeb *web = Web(CompNo);
        QStringList inputs;
        QList<TWeb::TOption> options;
        if (!web || !web->ReadFormFields(inputs, options))
            return false;
        for (const TWeb::TOption &option : std::as_const(options)) {
            const TVideoRange range = VideoPageRange(option.Text, option.Value);
            Named.append({range.Name, range.Start, range.Stop});
        }
        // With fewer than six inputs this is false, although Named has been filled by then.
        return VideoPagePositions(inputs, Start, Mark, Stop);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot get YouTube start-end bracket"), &e);
        return false;
    }
}

// ---- Templates of new extracts ----

void TElWind::ApplyBestExtractTemplate(int ElementNo, int CompNo)
{
    TDatabase *db = Database();
    TTemplateRegistry *templates = db ? db->TemplateRegistryExt() : nullptr;
    if (!templates || !validComponent(CompNo))
        return;
    int type = tmpNone;
    switch (GetType(CompNo)) {
    case ctImage: type = tmpPictureTopic; break;
    case ctSound: type = tmpSoundTopic; break;
    case ctVideo: type = tmpVideoTopic; break;
    // Web text has no default template type, but it can still get a template by name.
    case ctHTM: type = tmpNone; break;
    default: return;
    }
    // Looks for a companion of the element's own template: one named "Article" leads to "Article
    // Extract".
    int own = db->GetTemplate(ElementNo);
    const QString name = own > 0 ? templates->GetName(own) + QStringLiteral(" Extract") : QString();
    // The -1 means that web text without a matching template keeps its look; the other types turn
    // yellow.
    UseNamedExtractTemplate(type, name, GetType(CompNo) == ctHTM ? -1 : clYellow);
}

// Attaches the template found by name or type to the shown element. Failing that, or if that
// template is already in use, it colours the element instead, unless Colour is -1.
void TElWind::UseNamedExtractTemplate(int TemplateType, const QString &Name, int32_t Colour)
{
    TDatabase *db = Database();
    TTemplateRegistry *templates = db ? db->TemplateRegistryExt() : nullptr;
    if (!templates || FTheElement == 0)
        return;
    const int posit = templates->FindTemplateType(Name, TemplateType);
    if (posit != 0 && posit != FTemplateUsed) {
        // The shown content goes into the template's components when saved.
        AttachTemplate(posit);
        ComponentData->SetModified(true);
        return;
    }
    if (Colour == -1)
        return;
    // The template's contents become the extract's own, in the colour.
    ImposeTemplate(false, false);
    SetElementColor(Colour);
}

// Turns the shown element into a video page: component 1 gets the code and is made read-only,
// component 2 gets the link text. The template comes first because it supplies both components.
void TElWind::ShowVideoElement(const QString &code, const QString &linkText)
{
    if (FTheElement == 0)
        return;
    try {
        CreateTemplate(tmpYouTube);
        // Thrown inside the try so that a layout with too few components ends in the same error
        // message as other failures.
        if (ComponentData->DComponentNo() < 2)
            throw std::runtime_error("the video layout has no link component");
        ComponentData->SetText(1, code);
        ComponentData->SetReadOnly(1, true);
        ComponentData->SetText(2, linkText);
        SetModified(OwnDataFlags());
        SaveComponents();
        SetElementReload(true);
        RefreshElement();
        SetElementState(stDisplay);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot show the video element"), &e);
    }
}
