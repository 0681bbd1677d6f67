// Link requests to a registry window: what accepting a member does for each
// kind of request, the element check of component links, and a caller that
// went away.
#include "registries/RegistryWindowFixture.h"

#include "core/numeric/Queue.h"
#include "database/elements/ElementEnums.h"
#include "platform/EventHold.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/references/ReferenceRegistry.h"
#include "registries/window/RegistryLinks.h"

namespace {

// A caller window: the messages posted to it.
class TCallerWindow : public QObject {
public:
    // Message number and LParam of the messages received, in order of delivery. LParam carries the
    // chosen member's position.
    QList<std::pair<int, qintptr>> Posted;
    // Keeps window messages and reports them as handled. Other events give a null cast and go on
    // to QObject, which still needs them for its own work.
    bool event(QEvent *e) override
    {
        if (auto *m = dynamic_cast<TWindowMessage *>(e)) {
            Posted << std::make_pair(m->Number(), m->LParam);
            return true;
        }
        return QObject::event(e);
    }
};

// Fixture for link requests. Accept plays a whole request in one step: it opens the request for
// Caller, accepts the highlighted member and delivers what was posted, so the results can be
// checked as soon as it returns.
class RegistryLinks : public CallingRegistryWindow {
protected:
    // Accepts the highlighted member of w for a request of kind; the
    // messages posted are delivered.
    void Accept(TRegistryFormLogic &w, TCallerType kind, int oldLink = 0, uint8_t comp = 1, int element = 1)
    {
        // The order changes here: Accept takes the old link before the component, while
        // OpenRegistryLink wants element, component, old link.
        w.OpenRegistryLink(kind, &Caller, element, comp, oldLink);
        w.AcceptClick();
        // Posted messages wait in Qt's event queue, and no event loop runs in the test. Without
        // this call Posted would still be empty when it is checked.
        QCoreApplication::sendPostedEvents(&Caller);
    }

    // Belongs to the fixture, so it outlives the requests made on its behalf; a destroyed caller
    // would end them.
    TCallerWindow Caller;
};

} // namespace

// A row states the two ways a member can reach its caller: a posted message or a direct call. Rows
// with 0 and "" expect neither, but the window must still close and the request must still end.
TEST_F(RegistryLinks, EveryKindHandsTheMemberToItsCaller)
{
    ShowRoot();
    // Matches the default element of Accept, so the component link finds the element it expects
    // and adds no GoTo call.
    Callers.Shown = 1;
    struct Case {
        TCallerType kind;
        TRegistryType type;
        int message;        // posted with the member as LParam, or 0
        const char *call;   // the caller's part, "%p" for the member, or ""
    } cases[] = {
        {lsTemplateApply, rtTemplate, 0, "Template %p 0"},
        {lsTemplateMerge, rtTemplate, 0, "Template %p 1"},
        {lsTemplateAdd, rtTemplate, 0, "Template %p 2"},
        {lsInsertPictures, rtImage, 62, ""},
        {lsSetReferences, rtComment, 71, ""},
        {lsMergeReferences, rtComment, 58, ""},
        {lsSelection, rtComment, 0, "Selection 14 %p"},
        {lsComponent, rtImage, 0, "Component 1 4 %p"},
        {lsContentsTemplate, rtTemplate, 21, ""},
        {lsContentsMove, rtComment, 0, ""},
        {lsContentsConceptMove, rtComment, 0, "MoveToGroup %p"},
        {lsBackgroundImage, rtImage, 0, "Background 0 %p"},
        {lsBrowserMove, rtComment, 0, "BrowserMove %p"},
        {lsElementMove, rtComment, 0, ""},
        {lsBrowserChild, rtComment, 0, ""},
        {lsHTMLText, rtText, 0, "Insert 1 QuorvalenRegistryMember=(%p,text)"},
        {lsHTMLImage, rtImage, 0, "Image 1 %p"},
        {lsDefaultCategory, rtComment, 0, ""},
        {lsDefaultTasklist, rtComment, 0, "Tasklist %p"},
        {lsDefaultConcept, rtComment, 0, "Concept %p"},
        {lsSetConceptGroup, rtComment, 72, ""},
        {lsTasklistTransfer, rtComment, 0, "Transfer %p"},
        {lsTasklistCategory, rtComment, 0, ""},
        {lsConceptItemTemplate, rtTemplate, 0, "ConceptTemplate %p 29"},
        {lsConceptConceptTemplate, rtTemplate, 0, "ConceptTemplate %p 30"},
        {lsConceptTopicTemplate, rtTemplate, 0, "ConceptTemplate %p 31"},
        {lsConceptTaskTemplate, rtTemplate, 0, "ConceptTemplate %p 32"},
        {lsConceptRoot, rtComment, 0, ""},
        {lsConceptHook, rtComment, 0, ""},
        {lsDefaultElement, rtComment, 0, ""},
        {lsMCTImport, rtTemplate, 0, "Import %p %n 1"},
    };
    AddOpenRegistryType(rtConcept);
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        TRegistry *registry = Db->RegistryFromRType(c.type);
        ASSERT_TRUE(registry);
        // Takes the first member in the registry's order if there is one. An empty registry gets
        // "Pick", so the row has something to accept.
        int p = registry->GetPosition(1);
        if (registry->GetLastPosition() < 1 || p <= 0)
            p = registry->AddMember(QStringLiteral("Pick"));
        ASSERT_GT(p, 0);
        TRegistryFormLogic &w = Window(c.type);
        // The three recorders are reset for every row, because the checks below compare whole
        // lists and an exact count of closes.
        Callers.Calls.clear();
        Caller.Posted.clear();
        View.Closes = 0;
        w.UpdateListBoxPosition(p, p, true);
        Accept(w, c.kind);
        int named = p;
        // Turns the pattern into the expected call: with member 3, "Template %p 1" becomes
        // "Template 3 1". The name replaces %n last, so a "%p" inside a name would be left as it
        // is.
        const QString call = QString::fromLatin1(c.call)
                                 .replace(QStringLiteral("%p"), QString::number(p))
                                 .replace(QStringLiteral("%n"), registry->GetShortName(named));
        EXPECT_EQ(Callers.Calls, call.isEmpty() ? QStringList() : QStringList{call});
        if (c.message)
            EXPECT_EQ(Caller.Posted, (QList<std::pair<int, qintptr>>{{c.message, p}}));
        else
            EXPECT_TRUE(Caller.Posted.isEmpty());
        EXPECT_EQ(View.Closes, 1);
        // Back to 1, no request pending, whatever the kind; the Accept button is disabled with it.
        EXPECT_EQ(w.RegistryLinkRecord.LinkStatus, 1);
        EXPECT_FALSE(View.AcceptEnabled);
    }
    // The table accepts lsTasklistCategory from a comment window and expects no call. From a
    // concept window the same kind does hand over its member, so the registry type matters here.
    Db->ConceptRegistry->AddMember(QStringLiteral("Category"));
    TRegistryFormLogic &concepts = Window(rtConcept);
    const int category = concepts.CurrentPosition();
    ASSERT_GT(category, 0);
    Callers.Calls.clear();
    Accept(concepts, lsTasklistCategory);
    EXPECT_EQ(Callers.Calls, QStringList{QStringLiteral("Category %1").arg(category)});
}

// A script link is written with the slot number, not with the member's position as a text link is.
// Slot 4 therefore appears in the inserted text, and the 2 before it is the component.
TEST_F(RegistryLinks, ScriptLinksNameTheMembersSlot)
{
    ShowRoot();
    Allocate(5);
    const int p = Db->ScriptRegistry->AddMember(QStringLiteral("Run"));
    Db->ScriptRegistry->SetSlot(p, 4);
    TRegistryFormLogic &w = Window(rtScript);
    Callers.Shown = 1;
    Accept(w, lsHTMLScript, 0, 2);
    EXPECT_EQ(Callers.Calls, QStringList{QStringLiteral("Insert 2 QuorvalenSlotFile=(4)")});
}

// Goes through the checks made before a component link: the component number, then the element
// shown, then whether the link is already there.
TEST_F(RegistryLinks, ComponentLinksCheckTheComponentTheElementAndTheOldLink)
{
    ShowRoot();
    const int other = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    const int font = Db->FontRegistry->AddMember(QStringLiteral("Arial"));
    const QList<int> comments = Comments(2);

    // Component 0: the error only, and the window still closes.
    TRegistryFormLogic &w = Window(rtComment);
    // The element window shows another element than the requested one. Since the last message is
    // still the one about component 0, that check ends the request before the elements are
    // compared.
    Callers.Shown = other;
    Accept(w, lsComponent, 0, 0);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Links cannot be associated with component #0"));
    EXPECT_TRUE(Callers.Calls.isEmpty());
    EXPECT_EQ(View.Closes, 1);

    // The element window moved on: it goes back, then the link is made.
    w.UpdateListBoxPosition(comments[1], comments[1], true);
    // The old link equals the highlighted comment, and the link is made all the same; only the
    // font case further down is left out.
    Accept(w, lsComponent, comments[1], 3, 1);
    EXPECT_EQ(Messages.Last(), QStringLiteral("The linking element has changed:\r\nExpected: ")
                                   + Db->ElementDescription(1) + QStringLiteral("\r\nFound:    ")
                                   + Db->ElementDescription(other));
    // GoTo has to come first, because the link belongs on element 1 and the element window was
    // showing the other one.
    EXPECT_EQ(Callers.Calls, (QStringList{QStringLiteral("GoTo 1"),
                                          QStringLiteral("Component 3 %1 %2").arg(int(rtComment)).arg(comments[1])}));

    // The same font again changes nothing; the same member elsewhere re-links.
    Callers.Calls.clear();
    Callers.Shown = 1;
    TRegistryFormLogic &fonts = Window(rtFont);
    fonts.UpdateListBoxPosition(font, font, true);
    // Old link and highlighted member are the same font, so there is nothing to do and no call is
    // made.
    Accept(fonts, lsComponent, font, 2);
    EXPECT_TRUE(Callers.Calls.isEmpty());
    TRegistryFormLogic &again = Window(rtComment);
    again.UpdateListBoxPosition(comments[0], comments[0], true);
    Accept(again, lsComponent, comments[0], 2);
    EXPECT_EQ(Callers.Calls, QStringList{QStringLiteral("Component 2 %1 %2").arg(int(rtComment)).arg(comments[0])});
}

// Accepting with nothing highlighted falls back to index 1 of the list instead of failing.
TEST_F(RegistryLinks, AcceptWithoutHighlightTakesTheFirstMember)
{
    ShowRoot();
    const QList<int> comments = Comments(3);
    TRegistryFormLogic &w = Window(rtComment);
    // Both the view's row and the stored index are cleared; either one left behind could still
    // name a member.
    w.SelectRow(-1);
    w.ItemIndex = -1;
    Accept(w, lsDefaultTasklist);
    // The expected member is looked up through GetPosition(1), because the first in the list's
    // order need not be the first one added.
    EXPECT_EQ(Callers.Calls, QStringList{QStringLiteral("Tasklist %1").arg(Db->CommentRegistry->GetPosition(1))});
}

// The request remembers a caller that may be destroyed before the user accepts. The accept must
// then only report this: no call is made and the window stays open.
TEST_F(RegistryLinks, ACallerClosedMeanwhileGetsNothing)
{
    ShowRoot();
    Comments(2);
    TRegistryFormLogic &w = Window(rtComment);
    // Held by a pointer so that the test can destroy it between opening the request and accepting.
    auto caller = std::make_unique<TCallerWindow>();
    w.OpenRegistryLink(lsDefaultConcept, caller.get(), 1, 0, 0);
    EXPECT_TRUE(View.AcceptEnabled);
    caller.reset();
    w.AcceptClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("The requesting window has been closed"));
    EXPECT_TRUE(Callers.Calls.isEmpty());
    EXPECT_EQ(View.Closes, 0);
    // The failed accept also ends the request, so the next click finds none and gives the other
    // message.
    EXPECT_EQ(w.RegistryLinkRecord.LinkStatus, 1);

    // No request pending any more.
    w.AcceptClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("LinkStatus=lsInactive at TRegistryForm.LinkClick"));
    EXPECT_FALSE(View.AcceptEnabled);
}

// The request names element 1, the default of Accept, but the reference ends up on the element
// that is shown. This kind follows the element window, not the request.
TEST_F(RegistryLinks, DatabaseKindsLinkTheShownElement)
{
    ShowRoot();
    const int e = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    Callers.Shown = e;
    TReference reference;
    reference.Subject = QStringLiteral("On towers");
    const int p = dynamic_cast<TReferenceRegistry *>(Db->ReferenceRegistry)->AddReference(0, reference);
    ASSERT_GT(p, 0);
    TRegistryFormLogic &w = Window(rtReference);
    w.UpdateListBoxPosition(p, p, true);
    Accept(w, lsInsertReference);
    EXPECT_EQ(Db->GetReferenceNo(e), p);
}

// ---- Deleting members ----

TEST_F(RegistryLinks, BulkDeleteAsksForEachUntilAllOrCancel)
{
    ShowRoot();
    struct Case {
        QStringList answers;
        int deleted; // of the four checked
    } cases[] = {
        {{"All"}, 4},
        {{"No", "All"}, 3},
        {{"Yes", "No", "Cancel"}, 1},
    };
    // In the last case the first member is deleted, the second is kept and "Cancel" at the third
    // stops the run, so the fourth is not asked about and 1 is deleted. "No" then "All" keeps the
    // first and deletes the other three.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answers.join(u',').toStdString());
        // Five comments for four marks: the fifth stays unmarked and shows that only marked
        // members are touched.
        const QList<int> comments = Comments(5);
        TRegistryFormLogic &w = Window(rtComment);
        for (int i = 0; i < 4; ++i)
            w.Checks[comments[i]] = 1;
        for (const QString &a : c.answers)
            Messages.Answer(a);
        const int shown = Messages.Shown();
        w.DeleteClick();
        int gone = 0;
        for (int i = 0; i < 4; ++i)
            gone += Db->CommentRegistry->IsDeleted(comments[i]) ? 1 : 0;
        EXPECT_EQ(gone, c.deleted);
        EXPECT_FALSE(Db->CommentRegistry->IsDeleted(comments[4]));
        // One box per answer plus the closing count. For "Yes", "No", "Cancel" that makes 3 + 1 =
        // 4.
        EXPECT_EQ(Messages.Shown() - shown, c.answers.size() + 1);
        EXPECT_EQ(Messages.Last(), QStringLiteral("MEMBERS DELETED: %1").arg(c.deleted));
        // The marks are cleared even when the run was cancelled or some members were kept.
        EXPECT_FALSE(w.AnyChecked());
        // An answer left over would mean that a question was skipped, and it would also be given
        // to the next case's first question.
        EXPECT_EQ(Messages.Pending(), 0);
        // Removes the survivors, so the next case begins with only its own five comments alive.
        for (int p : comments)
            if (!Db->CommentRegistry->IsDeleted(p))
                Db->CommentRegistry->DeleteMember(p, false);
    }
}

TEST_F(RegistryLinks, TextsAndTranslationsAreDeletedTogether)
{
    // The language is set before the translation registry is created.
    Db->SystemTranslation = QStringLiteral("spanish");
    Db->CreateTranslationRegistry();
    ASSERT_NE(Db->TranslationRegistry, nullptr);
    TRegistry *texts = Db->TextRegistry;
    TRegistry *translations = Db->TranslationRegistry;
    const int alpha = texts->AddMember(QStringLiteral("Alpha"));
    const int beta = texts->AddMember(QStringLiteral("Beta"));
    // A translation sits at the same position as its text, so it is filled in by renaming that
    // position instead of adding a member.
    translations->RenameMember(alpha, QStringLiteral("Alfa"), false);
    translations->RenameMember(beta, QStringLiteral("Bravo"), false);
    ASSERT_FALSE(translations->IsDeleted(alpha));

    // A text takes its translation with it.
    TRegistryFormLogic &w = Window(rtText);
    w.UpdateListBoxPosition(alpha, alpha, true);
    ASSERT_EQ(w.CurrentPosition(), alpha);
    // Two dialogs come up when a text is deleted here, and the answers are used in the order they
    // are queued.
    Messages.Answer(QStringLiteral("OK"));
    Messages.Answer(QStringLiteral("Yes"));
    w.DeleteClick();
    EXPECT_TRUE(texts->IsDeleted(alpha));
    EXPECT_TRUE(translations->IsDeleted(alpha));

    // A translation asks before its text goes.
    TRegistryFormLogic &t = Window(rtTranslation);
    t.UpdateListBoxPosition(beta, beta, true);
    ASSERT_EQ(t.CurrentPosition(), beta);
    // "Yes" deletes the translation, "No" answers the second question and keeps the text. The pair
    // can thus be split from this side, while deleting the text removes both.
    Messages.Answer(QStringLiteral("Yes"));
    Messages.Answer(QStringLiteral("No"));
    t.DeleteClick();
    EXPECT_TRUE(translations->IsDeleted(beta));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Delete the associated text:\r\n\"Beta\""));
    EXPECT_FALSE(texts->IsDeleted(beta));
}

// RefuseDeletion returns true when the deletion must stop. It asks but does not delete: the second
// comment can be asked about again after "No", and "Yes" gives false to let the caller go on.
TEST_F(RegistryLinks, DeletionRefusals)
{
    ShowRoot();
    const QList<int> comments = Comments(2);
    TRegistryFormLogic &w = Window(rtComment);
    Db->CommentRegistry->DeleteMember(comments[0], false);
    EXPECT_TRUE(w.RefuseDeletion(comments[0]));
    EXPECT_EQ(Messages.Last(), QStringLiteral("This member has already been deleted"));
    Messages.Answer(QStringLiteral("No"));
    EXPECT_TRUE(w.RefuseDeletion(comments[1]));
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Do you want to delete this member:\r\n")));
    Messages.Answer(QStringLiteral("Yes"));
    EXPECT_FALSE(w.RefuseDeletion(comments[1]));
}

// A draw that hits the current member is thrown away and repeated. The limit of 80 draws keeps the
// loop from running for ever when no other member comes up.
TEST_F(RegistryLinks, RandomPickSkipsTheCurrentMemberAndGivesUpAfterEightyDraws)
{
    ShowRoot();
    Comments(4);
    TRegistryFormLogic &w = Window(rtComment);
    w.UpdateListBoxIndex(2, 2, true);
    ASSERT_EQ(w.CurrentIndex(), 2);
    // Drawing only the current member: 80 draws, then nothing.
    int draws = 0;
    // Replaces the source of random numbers, so the test decides every draw and can count them.
    w.RandomIndex = [&](int) {
        ++draws;
        return 2;
    };
    w.RandomButtonClick();
    EXPECT_EQ(draws, 80);
    EXPECT_EQ(w.CurrentIndex(), 2);
    // The first draw of another member wins.
    QList<int> sequence{2, 2, 4, 1};
    draws = 0;
    w.RandomIndex = [&](int count) {
        // The window passes the size of the subset as the range, so the drawn number can be used
        // as a list index.
        EXPECT_EQ(count, w.SubsetSize());
        return sequence[draws++];
    };
    w.RandomButtonClick();
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(w.CurrentIndex(), 4);
    // The draw gives an index, here 4, while TIP holds the position of the member found there.
    EXPECT_EQ(w.TIP, Db->CommentRegistry->GetPosition(4));
}

// ---- Users ----

TEST_F(RegistryLinks, UpTo200UsersAreListedMoreAreOfferedToABrowser)
{
    ShowRoot();
    const QList<int> comments = Comments(2);
    // All uses come from element 1, so uses and different elements can be told apart: 200 uses of
    // a single element here, 201 for the second comment.
    for (int k = 0; k < 200; ++k) {
        int p = comments[0];
        Db->CommentRegistry->AddPositionUser(p, 1);
    }
    for (int k = 0; k < 201; ++k) {
        int p = comments[1];
        Db->CommentRegistry->AddPositionUser(p, 1);
    }
    TRegistryFormLogic &w = Window(rtComment);
    w.UpdateListBoxPosition(comments[0], comments[0], true);
    const int shown = Messages.Shown();
    w.ListClick();
    // With exactly 200 uses the list is filled without a question; the question starts at 201.
    EXPECT_EQ(Messages.Shown(), shown);
    EXPECT_EQ(View.Users.size(), 1); // the one element, listed once
    EXPECT_EQ(View.Combo, Name(1));

    w.UpdateListBoxPosition(comments[1], comments[1], true);
    Messages.Answer(QStringLiteral("Yes"));
    w.ListClick();
    // The question counts 201 uses with their duplicates, while the browser's caption and file
    // count the one element behind them.
    EXPECT_EQ(Messages.Last(), QStringLiteral("There are 201 elements.\r\nDo you want to open the browser?"));
    const QString file = CollectionFolder() + QStringLiteral("/subsets/") + Db->CommentRegistry->RegistryName
                         + QStringLiteral(".sub");
    EXPECT_EQ(Main.SubsetBrowsers, QStringList{file});
    EXPECT_EQ(Main.BrowserCaptions, QStringList{QStringLiteral("1 users of ") + w.Caption});
    // One element, without duplicates, as a 32-bit number.
    EXPECT_EQ(FileBytes(file), QByteArray::fromHex("01000000"));
}

// Without users BrowseUsers returns false after a message, and it leaves neither a browser nor an
// empty subset file behind.
TEST_F(RegistryLinks, BrowsingAMemberWithoutUsersFindsNothing)
{
    ShowRoot();
    const QList<int> comments = Comments(1);
    TRegistryFormLogic &w = Window(rtComment);
    EXPECT_FALSE(w.BrowseUsers(comments[0]));
    EXPECT_EQ(Messages.Last(), QStringLiteral("No elements found"));
    EXPECT_TRUE(Main.SubsetBrowsers.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(CollectionFolder() + QStringLiteral("/subsets/")
                                   + Db->CommentRegistry->RegistryName + QStringLiteral(".sub")));
}

TEST_F(RegistryLinks, ElementLinksJoinBothElements)
{
    ShowRoot();
    const int e = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    const int f = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    // f's link member, with f kept as its slot data.
    const int p = Db->GetCreateLinkNo(f);
    ASSERT_GT(p, 0);
    ASSERT_EQ(Db->LinkRegistry->GetSlotData(p), f);
    TRegistryFormLogic &w = Window(rtLink);
    w.UpdateListBoxPosition(p, p, true);
    Callers.Shown = e;
    // Component and old link are both 0, and the request comes from e, the element that is shown.
    Accept(w, lsLink, 0, 0, e);
    // The link member of e is read only now, after the accept, and it must be another member than
    // f's.
    const int l = Db->GetLinkNo(e);
    ASSERT_GT(l, 0);
    EXPECT_NE(l, p);
    // The link is kept from both sides: f's member lists e as a user, and e's member lists f.
    // Checking only one of them would miss a link that can be followed in one direction only.
    for (auto [member, user] : {std::pair{Db->GetLinkNo(f), e}, std::pair{l, f}}) {
        TQueue users(QString(), InMemory);
        Db->LinkRegistry->GetFullUserList(member, users);
        EXPECT_TRUE(users.InQueue(user)) << member << " " << user;
    }
    EXPECT_EQ(View.Closes, 1);
}
