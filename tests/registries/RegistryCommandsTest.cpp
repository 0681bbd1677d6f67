// The registry window's member commands: inserting into the element window,
// adding, going to users, browsing them, neural review, going to a position,
// the Edit menu and the refusals of deleting the current tasklist or concept.
#include "registries/RegistryWindowFixture.h"

#include "database/CollectionSettings.h"
#include "database/elements/ElementEnums.h"
#include "platform/widgets/ModalPresenter.h"
#include "registries/FontRegistry.h"
#include "registries/references/ReferenceFormat.h"
#include "registries/references/ReferenceRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Runs the commands of a registry window's logic object and checks what they leave in the
// recorders: calls to the element window in Callers.Calls, message boxes in Messages, window
// closes in View and opened browsers in Main. The usual path is ShowRoot, then members added to a
// registry, then Window(type), a highlighted member and one command. Answers and typed text have
// to be queued in Messages before the command that opens the dialog, because the command runs the
// dialog to its end before it returns. The last test drives the real form instead, through a key
// press and command names.
class RegistryCommands : public CallingRegistryWindow {
protected:
    // The next input box gets text typed and OK.
    void Type(const QString &text)
    {
        Messages.Answer([text](QDialog *d) { d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(text); },
                        QStringLiteral("OK"));
    }
    // Builds a reference from a subject alone and returns the number AddReference gives it. The
    // tests use that number as a member position, for highlighting and as an index into Checks.
    int Reference(const QString &subject)
    {
        TReference reference;
        reference.Subject = subject;
        return dynamic_cast<TReferenceRegistry *>(Db->ReferenceRegistry)->AddReference(0, reference);
    }
};

} // namespace

// The four cases take different ways out of InsertClick: a text with a component chosen, a text
// whose component choice gives 0, a reference, and a comment, which is refused before the element
// window is called at all.
TEST_F(RegistryCommands, InsertHandsTheCurrentMemberToTheElementWindow)
{
    ShowRoot();
    const auto [alpha, beta] = PlainTexts();
    const int reference = Reference(QStringLiteral("On towers"));
    Comments(1);
    struct Case {
        TRegistryType type;
        int position;
        int components;     // what the element window's component choice gives
        QStringList calls;  // the element window's parts
        QString message;    // the last message, or its start
    } cases[] = {
        {rtText, alpha, 1,
         {QStringLiteral("Take %1 1 Alpha").arg(int(ctHTM)), QStringLiteral("Component 1 %1 %2").arg(int(rtText)).arg(alpha)},
         QStringLiteral("Member inserted:\r\n\r\nMember: ")},
        {rtText, beta, 0, {QStringLiteral("Take %1 1 Beta").arg(int(ctHTM))}, QString()},
        {rtReference, reference, 1, {QStringLiteral("Reference %1").arg(reference)}, QStringLiteral("Reference inserted")},
        {rtComment, 0, 1, {}, QStringLiteral("Comment registry members cannot be inserted or used to generate new elements")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        TRegistryFormLogic &w = Window(c.type);
        // Position 0 leaves the highlight alone. The comment case uses it, since its refusal
        // concerns the whole registry and not a particular member.
        if (c.position)
            w.UpdateListBoxPosition(c.position, c.position, true);
        // Calls add up over the commands, so they are cleared here for the comparison to see only
        // this case's calls.
        Callers.Calls.clear();
        Callers.Components = c.components;
        // The count is taken before the click because an empty expected message means that no box
        // may appear. Beta is such a case: its text is taken, but with component 0 there is no
        // link call and no "Member inserted".
        const int shown = Messages.Shown();
        w.InsertClick();
        EXPECT_EQ(Callers.Calls, c.calls);
        if (c.message.isEmpty())
            EXPECT_EQ(Messages.Shown(), shown);
        else
            EXPECT_TRUE(Messages.Last().startsWith(c.message)) << Messages.Last().toStdString();
    }
}

// One "All" has to serve both marked texts. With a single answer queued, the second text must go
// through without a question of its own.
TEST_F(RegistryCommands, BulkInsertAsksUntilAllAndClearsTheMarks)
{
    ShowRoot();
    const auto [alpha, beta] = PlainTexts();
    TRegistryFormLogic &w = Window(rtText);
    // Checks is indexed by member position, not by row in the list.
    w.Checks[alpha] = w.Checks[beta] = 1;
    Messages.Answer(QStringLiteral("All"));
    w.InsertClick();
    const int html = int(ctHTM);
    // The number before the name is 0 here, while a single insert gives 1. The calls also fix the
    // order: a text is taken and linked to component 1 before the next one is taken.
    EXPECT_EQ(Callers.Calls, (QStringList{QStringLiteral("Take %1 0 Alpha").arg(html),
                                          QStringLiteral("Component 1 %1 %2").arg(int(rtText)).arg(alpha),
                                          QStringLiteral("Take %1 0 Beta").arg(html),
                                          QStringLiteral("Component 1 %1 %2").arg(int(rtText)).arg(beta)}));
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Members inserted: 2\r\nElement: ")));
    // The marks must be gone afterwards, otherwise a second click would insert the same texts
    // again.
    EXPECT_FALSE(w.AnyChecked());

    // Only texts, images and sounds go in bulk.
    const QList<int> comments = Comments(1);
    TRegistryFormLogic &references = Window(rtReference);
    // The window was set up before the reference below exists, so its marks may be too few for the
    // new position. Eight extra zeroed entries make room for it, and zeroing leaves the new
    // reference as the only mark.
    references.Checks.assign(references.Checks.size() + 8, 0);
    references.Checks[Reference(QStringLiteral("Bulk"))] = 1;
    references.InsertClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("Only texts, images and sounds can be inserted in bulk"));
}

// With a request pending, Insert serves that request: the element gets the reference, the window
// closes and the request is finished, as if the member had been accepted.
TEST_F(RegistryCommands, InsertCompletesAPendingReferenceRequest)
{
    ShowRoot();
    const int e = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    const int p = Reference(QStringLiteral("Pending"));
    TRegistryFormLogic &w = Window(rtReference);
    w.UpdateListBoxPosition(p, p, true);
    // A plain QObject will do as the caller because nothing posted to it is checked. It must still
    // be alive at the click, since a request whose caller is gone is dropped.
    QObject caller;
    // The element window shows the same element that the request names.
    Callers.Shown = e;
    w.OpenRegistryLink(lsInsertReference, &caller, e, 0, 0);
    w.InsertClick();
    EXPECT_EQ(Db->GetReferenceNo(e), p);
    EXPECT_EQ(View.Closes, 1);
    // Status 1 means that no request is pending; accepting in that state only reports lsInactive.
    EXPECT_EQ(w.RegistryLinkRecord.LinkStatus, 1);
}

// A text is added under the name typed into the input box and becomes the current member. A
// comment registry shows a refusal instead, so no input is queued for it.
TEST_F(RegistryCommands, AddAsksForATextNameAndRefusesOtherTextRegistries)
{
    ShowRoot();
    TRegistryFormLogic &w = Window(rtText);
    Type(QStringLiteral("Gamma"));
    w.AddClick();
    // FindPosition hands the position back through this variable, which is then compared with the
    // window's current member.
    int found = 0;
    ASSERT_TRUE(Db->TextRegistry->FindPosition(QStringLiteral("Gamma"), found));
    EXPECT_EQ(w.CurrentPosition(), found);

    TRegistryFormLogic &comments = Window(rtComment);
    comments.AddClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("Cannot add text members to ") + Db->CommentRegistry->RegistryName
                                   + QStringLiteral(" registry"));
}

// Follows a font from the rich edit into the font dialog and on into the new registry record. The
// dialog is accepted unchanged, so the record must repeat what was offered.
TEST_F(RegistryCommands, AddingAFontStartsFromTheRichEditsFont)
{
    ShowRoot();
    // An installed family is used so that the dialog can offer it under its own name; a missing
    // one could be replaced by another font.
    const QString family = QFontDatabase::families().value(0);
    ASSERT_FALSE(family.isEmpty());
    TFont rich;
    rich.Name = family;
    rich.Size = 14;
    rich.Color = clMaroon;
    rich.Style = {fsItalic};
    View.RichFont = rich;
    TRegistryFormLogic &w = Window(rtFont);
    QFont offered;
    // Declared before the assignment because the lambda captures it by reference and calls it.
    // SetModalHandler returns the handler that was in place, which then receives the dialogs other
    // than the font dialog.
    TModalHandler recorder;
    recorder = SetModalHandler([&](QDialog *d) {
        if (auto *dialog = qobject_cast<QFontDialog *>(d)) {
            // The font is read while the dialog is open, before it is accepted, so it shows what
            // the window proposed.
            offered = dialog->currentFont();
            return int(QDialog::Accepted);
        }
        return recorder(d);
    });
    // The font dialog never reaches the recorder, so this answer is left for another dialog that
    // the command opens.
    Messages.Answer(QStringLiteral("OK"));
    w.AddClick();
    // The lambda refers to local variables of this test, so the former handler has to be back
    // before they go out of scope.
    SetModalHandler(recorder);
    EXPECT_EQ(offered.family(), family);
    EXPECT_EQ(offered.pointSize(), 14);
    EXPECT_TRUE(offered.italic());
    int p = w.CurrentPosition();
    ASSERT_GT(p, 0);
    const TFontRecord added = Db->FontRegistryExt()->GetFontRecord(p);
    EXPECT_EQ(added.Size, 14);
    // A QFont holds no colour, so the dialog's font could not have carried clMaroon; it has to
    // come from the rich edit's font.
    EXPECT_EQ(added.Color, clMaroon);
    EXPECT_EQ(added.Style, TFontStyles{fsItalic});
}

// The first argument of GoClick decides whether the window closes after going to the user: with
// false it stays open, with true it closes.
TEST_F(RegistryCommands, GoAndViewOpenTheUsersOfTheMember)
{
    ShowRoot();
    const int e = Db->AddNewElement(-1, 1, dmOnNode, etTopic);
    const QList<int> comments = Comments(2);
    int used = comments[0];
    Db->CommentRegistry->AddPositionUser(used, e);
    TRegistryFormLogic &w = Window(rtComment);
    w.UpdateListBoxPosition(comments[0], comments[0], true);
    w.GoClick(false, -1);
    EXPECT_EQ(Callers.Calls, QStringList{QStringLiteral("GoTo %1").arg(e)});
    EXPECT_EQ(View.Closes, 0);
    // Now the element window already shows the user, so the second GoClick adds no GoTo call but
    // still closes the window.
    Callers.Shown = e;
    w.GoClick(true, 0);
    EXPECT_EQ(Callers.Calls.size(), 1); // already shown
    EXPECT_EQ(View.Closes, 1);

    // This comment has no users. The command reports that and keeps the window open even though
    // closing was asked for, so Closes stays at 1.
    w.UpdateListBoxPosition(comments[1], comments[1], true);
    w.GoClick(true, 0);
    EXPECT_EQ(Messages.Last(), QStringLiteral("No elements associated with the member"));
    EXPECT_EQ(View.Closes, 1);
}

// Gathers the users of the whole subset rather than of the highlighted member. Only the second of
// two comments has a user, so the browser's caption counts 1.
TEST_F(RegistryCommands, BrowseAllOpensABrowserOnTheSubsetsUsers)
{
    ShowRoot();
    const QList<int> comments = Comments(2);
    int used = comments[1];
    Db->CommentRegistry->AddPositionUser(used, 1);
    TRegistryFormLogic &w = Window(rtComment);
    w.BrowseAllClick();
    const QString file = Db->GetSubsetPath() + QStringLiteral("/registry.sub");
    EXPECT_EQ(Main.SubsetBrowsers, QStringList{file});
    EXPECT_EQ(Main.BrowserCaptions, QStringList{QStringLiteral("1 users of ") + w.Caption});
    EXPECT_EQ(View.Closes, 1);
}

// A comment registry is refused without any call to the element window. A text with a user starts
// the review and closes the window, so the single close counted at the end belongs to the text
// window.
TEST_F(RegistryCommands, NeuralReviewStartsFromTheMembersUsers)
{
    ShowRoot();
    const QList<int> comments = Comments(1);
    TRegistryFormLogic &c = Window(rtComment);
    c.GoNeuralClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("This registry cannot be used in neural review"));
    EXPECT_TRUE(Callers.Calls.isEmpty());

    const auto [alpha, beta] = PlainTexts();
    int used = alpha;
    Db->TextRegistry->AddPositionUser(used, 1);
    TRegistryFormLogic &w = Window(rtText);
    w.UpdateListBoxPosition(alpha, alpha, true);
    w.GoNeuralClick();
    EXPECT_EQ(Callers.Calls, QStringList{QStringLiteral("Neural")});
    EXPECT_EQ(View.Closes, 1);
}

// A deleted position is still a valid number to type, but it gives a message instead of a
// highlight. The fourth position, past the gap, must be reached under its own number and not be
// shifted by the deleted one.
TEST_F(RegistryCommands, GoToPositionSkipsDeletedMembers)
{
    ShowRoot();
    const QList<int> comments = Comments(4);
    Db->CommentRegistry->DeleteMember(comments[1], false);
    TRegistryFormLogic &w = Window(rtComment);
    Type(QString::number(comments[1]));
    w.SelectPositionClick();
    EXPECT_EQ(Messages.Last(), QStringLiteral("Member #%1 has been deleted").arg(comments[1]));
    Type(QString::number(comments[3]));
    w.SelectPositionClick();
    EXPECT_EQ(w.CurrentPosition(), comments[3]);
    // TIP has to follow the highlight; it holds a member position, not a list index.
    EXPECT_EQ(w.TIP, comments[3]);
}

// Overwrite depends on the registry type, being offered for texts and not for comments, while
// copying the path is offered for both.
TEST_F(RegistryCommands, EditMenuAndCopyPathFollowTheRegistry)
{
    ShowRoot();
    Comments(1);
    PlainTexts();
    struct Case {
        TRegistryType type;
        bool overwrite, paste;
    } cases[] = {{rtText, true, false}, {rtComment, false, false}};
    for (const Case &c : cases) {
        TRegistryFormLogic &w = Window(c.type);
        const TEditMenuState s = w.EditMenuState(true, false);
        EXPECT_TRUE(s.CopyPath);
        EXPECT_EQ(s.Overwrite, c.overwrite) << int(c.type);
        EXPECT_EQ(s.Paste, c.paste) << int(c.type);
        EXPECT_FALSE(s.EditTranslation);
    }
    TRegistryFormLogic &w = Window(rtComment);
    w.CopyPathClick();
    EXPECT_EQ(QApplication::clipboard()->text(), Name(1));

    // The context menu state is worked out from the type alone, so no window is needed for these
    // two.
    const TContextMenuState lexicon = RegistryContextMenuState(rtLexicon);
    EXPECT_FALSE(lexicon.Browse);
    const TContextMenuState images = RegistryContextMenuState(rtImage);
    EXPECT_TRUE(images.Browse && images.Generate && images.Reference && images.Path);
}

// Paste and Paste over without a picture on the clipboard say so, ask
// nothing and add nothing.
TEST_F(RegistryCommands, PastingWithoutAPictureSaysSo)
{
    ShowRoot();
    TRegistry *images = Db->RegistryFromRType(rtImage);
    const int kept = images->AddMember(QStringLiteral("Kept"));
    TRegistryFormLogic &w = Window(rtImage);
    // Paste over works on a current member, so one is highlighted first, by way of the position
    // box.
    Type(QString::number(kept));
    w.SelectPositionClick();
    ASSERT_EQ(w.CurrentPosition(), kept);
    // Setting a text replaces whatever the clipboard held, so no picture from elsewhere can be
    // found.
    QApplication::clipboard()->setText(QStringLiteral("only text"));
    // A new member would raise the last position, so an unchanged value shows that nothing was
    // added.
    const int last = images->GetLastPosition();
    // Both commands have the same signature, so a pointer to member lets one loop hold them to the
    // same checks.
    for (void (TRegistryFormLogic::*paste)() : {&TRegistryFormLogic::PasteClick, &TRegistryFormLogic::PasteOverClick}) {
        const int shown = Messages.Shown();
        (w.*paste)();
        // Exactly one more box: the notice itself, with no question before it.
        EXPECT_EQ(Messages.Shown(), shown + 1);
        EXPECT_EQ(Messages.Last(), QStringLiteral("No picture found in the clipboard"));
        EXPECT_EQ(images->GetLastPosition(), last);
    }
}

TEST_F(RegistryCommands, TheCurrentTasklistAndConceptAreNotDeleted)
{
    ShowRoot();
    struct Case {
        TRegistryType type;
        // Points at the global holding the current number, so that one loop can set it and put it
        // back for either kind.
        int32_t *current;
        const char *message;
    } cases[] = {
        {rtTasklist, &CurrentTasklistNo, "Cannot delete current tasklist"},
        {rtConcept, &CurrentConceptNo, "Cannot delete current concept"},
    };
    for (const Case &c : cases) {
        TRegistry *registry = Db->RegistryFromRType(c.type);
        registry->AddMember(QStringLiteral("First"));
        const int p = registry->AddMember(QStringLiteral("Second"));
        TRegistryFormLogic &w = Window(c.type);
        // The current numbers are globals and outlive the test, so the old value is kept and
        // restored at the end of the round.
        const int32_t was = *c.current;
        *c.current = p;
        // True means that the deletion must not go on. The member is refused because it is
        // current, and the message is the refusal, not the usual question.
        EXPECT_TRUE(w.RefuseDeletion(p));
        EXPECT_EQ(Messages.Last(), QLatin1String(c.message));
        *c.current = was;
    }
}

// The main window's part of deleting the current concept or tasklist: it is
// asked to make another one current; when it does, the deletion goes on to
// its question.
class TChangingMainWindow : public TCollectionMainWindow {
public:
    QStringList Changes;
    int Replacement = 0;  // becomes current when not 0
    // Both overrides pass their own global by reference, so that change() can replace the right
    // number without knowing the kind.
    void ChangeConcept(int from) override { change(QStringLiteral("Concept"), CurrentConceptNo, from); }
    void ChangeTasklist(int from) override { change(QStringLiteral("Tasklist"), CurrentTasklistNo, from); }

private:
    void change(const QString &kind, int32_t &current, int from)
    {
        // The request is noted even when no replacement follows, so a test can tell "asked in
        // vain" from "not asked". A request from member 6 is kept as "Concept 6".
        Changes << kind + QStringLiteral(" %1").arg(from);
        if (Replacement)
            current = Replacement;
    }
};

// Both kinds are tried with a main window that finds no other member and with one that does. The
// first ends in the refusal, the second goes on to the delete question.
TEST_F(RegistryCommands, DeletingTheCurrentTasklistOrConceptAsksTheMainWindowForAnother)
{
    ShowRoot();
    SetRegistryLinkCallers(nullptr);  // the program's own callers
    TChangingMainWindow main;
    // SetMainWindow returns the former main window. It is put back at the end, because the local
    // one is destroyed with this test.
    TMainWindowServices *old = Services().SetMainWindow(&main);
    struct Case {
        TRegistryType type;
        int32_t *current;
        bool changes;         // whether the main window finds another one
        QString change, message;
    } cases[] = {
        {rtConcept, &CurrentConceptNo, false, QStringLiteral("Concept"), QStringLiteral("Cannot delete current concept")},
        {rtConcept, &CurrentConceptNo, true, QStringLiteral("Concept"), QStringLiteral("Do you want to delete this member:")},
        {rtTasklist, &CurrentTasklistNo, false, QStringLiteral("Tasklist"), QStringLiteral("Cannot delete current tasklist")},
        {rtTasklist, &CurrentTasklistNo, true, QStringLiteral("Tasklist"), QStringLiteral("Do you want to delete this member:")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        TRegistry *registry = Db->RegistryFromRType(c.type);
        // The replacement is a real member of the same registry, added before the one that becomes
        // current.
        const int other = registry->AddMember(QStringLiteral("Other"));
        const int p = registry->AddMember(QStringLiteral("Current"));
        TRegistryFormLogic &w = Window(c.type);
        const int32_t was = *c.current;
        *c.current = p;
        main.Changes.clear();
        // With other at 5 and p at 6, a replacement of 5 makes 5 current and lets the question
        // come. With 0 the current number stays 6 and the deletion is refused.
        main.Replacement = c.changes ? other : 0;
        if (c.changes)
            Messages.Answer(QStringLiteral("No"));
        // True in all four cases, but for two reasons: either the member is still current, or the
        // question was answered "No".
        EXPECT_TRUE(w.RefuseDeletion(p));
        EXPECT_EQ(main.Changes, QStringList{c.change + QStringLiteral(" %1").arg(p)});
        EXPECT_EQ(*c.current, c.changes ? other : p);
        EXPECT_TRUE(Messages.Last().startsWith(c.message)) << Messages.Last().toStdString();
        *c.current = was;
    }
    Services().SetMainWindow(old);
}

// Checks the wiring between the form's controls and the commands, so it opens the real window
// instead of taking a logic object from Window().
TEST_F(RegistryCommands, TheWindowsKeysAndMenusReachTheCommands)
{
    ShowRoot();
    const QList<int> comments = Comments(3);
    ASSERT_TRUE(OpenRegistryWindow(rtComment, 0, nullptr));
    TRegistryForm *form = RegistryWindowOf(rtComment);
    ASSERT_TRUE(form);
    form->UpdateListBoxPosition(comments[1], comments[1], true);
    // Delete in the member list asks for the highlighted member.
    Messages.Answer(QStringLiteral("No"));
    // The key goes to the list box itself, since it is the list that turns Delete into the
    // command.
    QTest::keyClick(form->MemberListBox, Qt::Key_Delete);
    EXPECT_EQ(Messages.Last(), QStringLiteral("Do you want to delete this member:\r\n")
                                   + Db->CommentRegistry->MemberStr(comments[1]));
    // "No" was the answer, so the member must survive the key press.
    EXPECT_FALSE(Db->CommentRegistry->IsDeleted(comments[1]));
    // A sort result disables the combo box; leaving it enables it again.
    form->RegistryCommand(QStringLiteral("MISort"));
    EXPECT_FALSE(form->ComboBox1->isEnabled());
    form->RegistryCommand(QStringLiteral("SuperSet"));
    EXPECT_TRUE(form->ComboBox1->isEnabled());
    // Subset 0 is the full registry, so leaving the sort result leads back to all members.
    EXPECT_EQ(form->CurrentSubset(), 0);
    CloseRegistryWindows();
}
