// The messages that the program posts to the element window. A message that
// carries an element in LParam is handled only while that element is still
// the one shown ("displayed").
#include "elementwindow/ElWind.h"

#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/Shell.h"
#include "core/text/StrUtils.h"
#include "components/web/Web.h"
#include "database/elements/InternalLinks.h"
#include "core/WindowMessages.h"
#include "database/Database.h"
#include "elementwindow/ElWindForm.h"
#include "mainwindow/Layouts.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/startup/StartupWindows.h"
#include "platform/EventHold.h"
#include "registries/filespace/Filespace.h"
#include "registries/Registry.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

// Posts numbered messages to the form and carries out those that arrive, so that work can begin
// once the current call has returned. WindowMessage chooses the command by the message number;
// many commands first ask displayed whether the element in LParam is still the one shown, as the
// user may have moved on meanwhile. The longer handlers follow: the warning about a removed child,
// the question whether to go on with repetitions, and the opening of registry links, filespace
// slots and the last hyperlink. Both link handlers check their numbers against the open collection
// before ShellOpenFile gets a file.
void TElWind::post(int number, qintptr wParam, qintptr lParam)
{
    // An installed OnPost is told of the message first; it does not take the place of the posting,
    // which follows in either case.
    if (OnPost)
        OnPost(number, wParam, lParam);
    PostWindowMessage(FForm, number, wParam, lParam);
}

bool TElWind::displayed(const TWindowMessage &message) const
{
    // The test for 0 matters when no element is shown: FTheElement is 0 then, and a message posted
    // with LParam 0 would otherwise count as a match.
    return message.LParam == FTheElement && FTheElement != 0;
}

// True means that the number is known, not that the work was done: a message whose element has
// changed is taken and dropped. Only an unknown number gives false.
bool TElWind::WindowMessage(const TWindowMessage &message)
{
    const qintptr w = message.WParam;
    const qintptr l = message.LParam;
    switch (message.Number()) {
    case WM_QV_PLAYCOMPONENT:
        // Waiting events run before the component number is checked, because they may change the
        // element and with it the number of components.
        QCoreApplication::processEvents();
        if (w >= 1 && w <= ComponentNo())
            Play(int(w));
        return true;
    case WM_QV_STARTAUTOPLAY:
        if (!ActivationLock && displayed(message))
            FForm->AutoplayTimer->start();
        return true;
    case WM_QV_GOTOELEMENT:
        // LParam is the element to go to here, not the one that was shown at posting, so displayed
        // is not asked.
        NewElement(int(l));
        return true;
    case WM_QV_UNTRANSLATE:
        FForm->UntranslateTimer->start();
        return true;
    case WM_QV_OPENREGISTRYLINK:
        OpenRegistryLink(int(w), int(l));
        return true;
    case WM_QV_CONTINUELEARNING:
        BeginLearning(LearningMode);
        return true;
    case WM_QV_CHILDREMOVED:
        ChildRemoved(int(l));
        return true;
    case WM_QV_EDITMODE:
        SetElementState(stEdit);
        return true;
    case WM_QV_DELETEELEMENT:
        DeleteCurrentElement();
        return true;
    case WM_QV_SELECTREADPOINT:
        // A late message must not move the selection under an open dialog or while another window
        // has the keys, so it is dropped then.
        if (displayed(message) && !QApplication::activeModalWidget() && QApplication::activeWindow() == FForm)
            SelectReadPoint();
        return true;
    case WM_QV_APPLYDEFAULTLAYOUT:
        if (!ElementBrowserOpen())
            ApplyDefaultLayout();
        return true;
    case WM_QV_RESTOREFOCUS:
        // An open modal dialog keeps the input, so it is brought forward instead of a control in
        // this window getting the focus.
        if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->raise();
            modal->activateWindow();
        } else {
            SetDefaultFocus();
        }
        return true;
    case WM_QV_CONTINUEREPETITIONS:
        ContinueRepetitions();
        return true;
    case WM_QV_COMPONENTMODIFIED:
        if (displayed(message) && w == 1)
            SetModified(ModifyFlags(modSource));
        return true;
    case WM_QV_FORCEREPETITION:
        // Unlike most messages tied to an element, this one is not dropped in silence: the user
        // asked for a repetition and hears why none took place.
        if (displayed(message))
            ForceAndResume();
        else
            ErrorMsg(QStringLiteral("Element changed while executing mid-interval repetition"));
        return true;
    case WM_QV_HISTORYBACK:
        // Two posts made for element 7 lead back only once: the first moves the window away from
        // 7, and the second, still carrying 7, no longer matches.
        if (displayed(message))
            BackButtonClick();
        return true;
    case WM_QV_HISTORYFORWARD:
        ForwardButtonClick();
        return true;
    case WM_QV_GOTOPARENT:
        NavigationButtonClick(navParent);
        return true;
    case WM_QV_OPENSLOTFILE:
        OpenSlotFile(int(l));
        return true;
    case WM_QV_MARKMAILFRAGMENT:
        // Both the element and the current component must be those of the time of posting, as
        // WParam is only a component number and would fit a component of another element too.
        if (!displayed(message))
            InfoMsg(QStringLiteral("The element changed before mail marking"));
        else if (w != TheCurrentComponent)
            InfoMsg(QStringLiteral("The component changed before mail marking"));
        else
            MarkMailFragment(int(w));
        return true;
    case WM_QV_ESCAPE:
        Escape();
        return true;
    case WM_QV_RELOADCOMPONENT:
        if (displayed(message))
            ReloadDisplayedComponents(int(w), false);
        return true;
    case WM_QV_LOADRTFINTOHTML:
        if (displayed(message))
            LoadRTFIntoHTML(int(w));
        return true;
    // The work of these belongs to the learning cycle, media, scripts, texts
    // and templates; the window takes them so that none reaches another.
    case WM_QV_REPETITIONFEEDBACK:
        if (displayed(message))
            RepetitionFeedback();
        return true;
    case WM_QV_DISMISSELEMENT:
        // The shown element, whoever posted it (a script posts no element).
        DismissCurrentElement();
        return true;
    case WM_QV_FORGET:
        if (displayed(message))
            Forget(w == 1);
        return true;
    case WM_QV_POSTPONE:
        if (displayed(message))
            Postpone(w == 1);
        return true;
    case WM_QV_LEECHALERT:
        if (displayed(message))
            LeechAlert();
        return true;
    case WM_QV_LATERTODAY:
        if (displayed(message))
            MILaterTodayClick();
        return true;
    case WM_QV_ACTIVATEOLE:
        if (validComponent(int(w)))
            ErrorMsg(QStringLiteral("Problems with activating OLE server"));
        return true;
    case WM_QV_OPENCOMPONENTFILE:
        OpenComponentFile(int(w));
        return true;
    case WM_QV_TRANSLITERATESTEP:
        TransliterateStep(int(w));
        return true;
    case WM_QV_RUNSCRIPT:
        RunSlotScript(int(l));
        return true;
    case WM_QV_OPENPLAN:
        if (TQVMain *main = StartupWindows().QVMain.data())
            main->MIPlanClick();
        return true;
    case WM_QV_VIEWSOURCE:
        MIViewSourceClick();
        return true;
    case WM_QV_FILTERHTML:
        MIFilterClick();
        return true;
    case WM_QV_DONE:
        if (displayed(message))
            DoneClick();
        return true;
    case WM_QV_NEXTCOMPONENT:
        SelectNextComponent();
        return true;
    case WM_QV_PASTE:
        Paste(int(w));
        return true;
    default:
        return false;
    }
}

void TElWind::ChildRemoved(int element)
{
    // The window comes forward first, so that the user sees the change of element and the warning
    // together.
    BringToFront();
    // A pending question whether to go on with the repetitions waits until
    // the user has read the warning.
    TEventHold hold(ecUser, 0, [this](QObject *receiver, QEvent *event, unsigned) {
        // Events of other kinds give a null pointer in this cast and pass; so does the same
        // message when it is meant for another receiver.
        auto *message = dynamic_cast<TWindowMessage *>(event);
        if (receiver == FForm && message && message->Number() == WM_QV_CONTINUEREPETITIONS)
            return THoldAction::Keep;
        return THoldAction::Pass;
    });
    // Events already queued are dealt with before the element changes, and those the change brings
    // about before the warning appears.
    QCoreApplication::processEvents();
    NewElement(element);
    QCoreApplication::processEvents();
    InfoMsg(QStringLiteral("Warning! The last child of the displayed element has been moved or deleted"));
    hold.Release();
}

void TElWind::ContinueRepetitions()
{
    // These modes have no run of repetitions to go on with, so the message ends here without a
    // question.
    if (LearningMode == lmNone || LearningMode == lmForced || LearningMode == lmDesignerTest)
        return;
    QString question = QStringLiteral("Continue repetitions?");
    if (Services().MainWindow().IsSimplified()) {
        QString text;
        GetIniDefault(27, text);
        // The question mark is added here, so the text that GetIniDefault supplies should not end
        // in one.
        question = text + u'?';
    }
    if (AskYesNo(question) == mrYes) {
        LearnNextElement();
    } else {
        // Every answer but Yes ends the learning: the element returns to plain display before the
        // mode is cancelled.
        SetElementState(stDisplay);
        CancelTheLearningMode(false);
    }
}

void TElWind::OpenRegistryLink(int RType, int Posit)
{
    try {
        TDatabase *db = Database();
        if (!db || !db->Opened())
            return;
        // The message may come from any text: the type, the member and its
        // file are checked again, and a script never runs from a link.
        TRegistry *registry = RType >= rtText && RType <= rtReference ? db->RegistryFromRType(RType) : nullptr;
        // The order of the tests counts: the registry is known to exist before it is asked for its
        // last position, and IsDeleted sees only positions from 1 up to that last one.
        if (!registry || RType == rtScript || Posit < 1 || Posit > registry->GetLastPosition()
            || registry->IsDeleted(Posit)) {
            ErrorMsg(QStringLiteral("Cannot process Quorvalen registry hyperlink"));
            return;
        }
        int position = Posit;
        TFileStatus status = fsNone;
        const QString file = registry->FileFromPosition(position, faFirst, status);
        // A member without a file is no error: the link then shows the member's name instead of
        // opening something.
        if (status != fsExists || file.isEmpty()) {
            int named = Posit;
            InfoMsg(QStringLiteral("Registry reference:\r\n\"") + registry->GetShortName(named) + u'"');
            return;
        }
        ShellOpenFile(file);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot process Quorvalen registry hyperlink"), e);
    }
}

void TElWind::OpenSlotFile(int slot)
{
    try {
        TDatabase *db = Database();
        // Slots count from 1, and the last one allocated is still valid: with 200 allocated slots,
        // 200 passes while 0 and 201 are refused.
        if (!db || !db->Opened() || !db->Filespace || slot < 1 || slot > db->Filespace->AllocatedSlots) {
            ErrorMsg(QStringLiteral("Cannot process Quorvalen filespace slot"));
            return;
        }
        const QString file = db->Filespace->FileFromSlot(slot, faFirst);
        if (file.isEmpty()) {
            ErrorMsg(QStringLiteral("Cannot process Quorvalen filespace slot"));
            return;
        }
        // The suffix is what follows the last dot, compared without regard to case, so both
        // "a.scr" and "a.old.SCR" are refused.
        if (QFileInfo(file).suffix().compare(QLatin1String("scr"), Qt::CaseInsensitive) == 0) {
            ErrorMsg(QStringLiteral("A link does not run the script in slot ") + QString::number(slot));
            return;
        }
        ShellOpenFile(file);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot process Quorvalen filespace slot"), e);
    }
}

void TElWind::MIOpenInNewWindowClick()
{
    const QString target = LastHyperlink;
    // With no hyperlink remembered, the command concerns the current component's own file.
    if (target.isEmpty()) {
        ViewComponentFile(TheCurrentComponent);
        return;
    }
    // Internal links are tried before the text is read as a web address; true means that the link
    // has been dealt with.
    if (ProcessInternalHyperlink(target))
        return;
    // Only web pages open without a question: any other address (a file, a
    // program, another scheme) is shown whole first.
    const QUrl url(target.trimmed());
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        OpenURL(target);
        return;
    }
    if (AskYesNoDefaultNo(QStringLiteral("Open this address?\r\n") + target) == mrYes)
        OpenURL(target);
}
