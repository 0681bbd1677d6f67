// Renaming members (in place or appended), merging them with their users,
// following redirection chains, the questions of a rename, and replacing the
// member an element uses.
#include "registries/RegistryFixture.h"

#include "core/text/HtmlReplace.h"
#include "core/dialogs/ProgressBox.h"
#include "support/ScriptedAnswerer.h"

#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// The tests rename and merge members and then follow old positions to see where they lead. Many
// calls take the position by reference and move it to the end of a redirection, so the tests set
// it again before each use. RenameMember returns an index in the name order, while RedirectMember
// and ReplaceMember return positions. Dialogs are answered from a script that must be filled, in
// the order the windows open, before the call that shows them.
class RegistryRename : public RegistryFixture {};

// A progress box that keeps the lines of its report.
class TRecordingBox : public TProgressBox {
public:
    // Installs itself as the global box and remembers the one before it, which the destructor puts
    // back. Nested boxes must therefore be destroyed in reverse order of their making.
    TRecordingBox() { FPrevious = std::exchange(ProgressBox, this); }
    ~TRecordingBox() override { ProgressBox = FPrevious; }
    QStringList Lines;
    void Report(const QString &S, bool Error) override { Lines << S; }

private:
    TProgressBox *FPrevious = nullptr;
};

// The next input window gets the text typed in and OK clicked.
void typeName(ScriptedAnswerer &script, const QString &text)
{
    // The text is captured by value because the step runs later, when the window opens and the
    // caller's string may be gone.
    script.Then([text](QDialog *d) { d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(text); },
                QStringLiteral("OK"));
}

// The next choice window gets alternative n (from 1) chosen.
void choose(ScriptedAnswerer &script, int n)
{
    script.Then([n](QDialog *d) { d->findChild<QRadioButton *>(QStringLiteral("Choice%1").arg(n))->setChecked(true); },
                QStringLiteral("OK"));
}

} // namespace

TEST_F(RegistryRename, ALongerNameIsAppendedAndAShorterOneWrittenInPlace)
{
    auto registry = Make(rtText, "text");
    const int cat = registry->AddMember("cat");
    registry->AddMember("bird");
    const QByteArray bird = Entry("bird", 2);
    // The result 2 is the index after "bird"; the member's position stays 1.
    EXPECT_EQ(registry->RenameMember(cat, "cats", false), 2);
    EXPECT_EQ(Bytes(Base("Text.rtx")), QByteArray(9, '\x02') + bird + Entry("cats", cat));
    TRegistryMemberRecord r = Record(*registry, cat);
    // Offsets count from 1, since 0 means no text. The old "cat" entry takes bytes 1 to 9 and
    // "bird" 10 to 19, so "cats" starts at 20 with length 10.
    EXPECT_EQ(r.TextPtr, 9 + bird.size() + 1);
    EXPECT_EQ(r.TextLen, 10);

    // "dog" needs 9 bytes and fits into the 10 of "cats", so the offset stays and only the length
    // shrinks.
    EXPECT_EQ(registry->RenameMember(cat, "dog", false), 2);
    // The fourth old byte keeps its value 2.
    EXPECT_EQ(Bytes(Base("Text.rtx")), QByteArray(9, '\x02') + bird + Entry("dog", cat) + QByteArray(1, '\x02'));
    r = Record(*registry, cat);
    EXPECT_EQ(r.TextPtr, 9 + bird.size() + 1);
    EXPECT_EQ(r.TextLen, 9);

    // To its own name after cleaning: nothing changes.
    const QByteArray before = Bytes(Base("Text.rtx"));
    EXPECT_EQ(registry->RenameMember(cat, "dog\r\n", false), 2);
    EXPECT_EQ(Bytes(Base("Text.rtx")), before);
    // A new place in the order.
    EXPECT_EQ(registry->RenameMember(cat, "ant", false), 1);
    EXPECT_EQ(Order(*registry), QStringList({"ant", "bird"}));
    // An empty name becomes "#".
    EXPECT_EQ(registry->RenameMember(cat, "", false), 1);
    EXPECT_EQ(Name(*registry, cat), "#");
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants(*registry);
}

TEST_F(RegistryRename, RenamingAPaddedTranslationGivesItAName)
{
    auto translation = Make(rtTranslation, "Spanish");
    // The registry is empty, so positions 1 and 2 are padded first. The result is 1 because "tres"
    // is the only name in the order.
    EXPECT_EQ(translation->RenameMember(3, "tres", false), 1);
    EXPECT_EQ(translation->LastPosition, 3);
    EXPECT_EQ(Name(*translation, 3), "tres");
    EXPECT_EQ(Name(*translation, 2), "?");
    CheckInvariants(*translation);
}

TEST_F(RegistryRename, AMergedMemberRedirectsToTheMemberThatTookItsUsers)
{
    auto registry = Make(rtText, "text");
    const int cat = registry->AddMemberWithUser("cat", 1);
    registry->AddMemberWithUser("cat", 2);
    const int dog = registry->AddMemberWithUser("dog", 3);
    const QByteArray names = Bytes(Base("Text.rtx"));
    EXPECT_EQ(registry->RedirectMember(cat, dog), dog);
    // Apart from the two redirection fields the record must equal a default one, so the text and
    // users of "cat" may not linger in it.
    TRegistryMemberRecord expected;
    expected.Redirect = redActive;
    expected.RedirectPtr = dog;
    EXPECT_EQ(Record(*registry, cat), expected);
    // The old name stays in the name file, unreachable.
    EXPECT_EQ(Bytes(Base("Text.rtx")), names);
    EXPECT_EQ(Order(*registry), QStringList({"dog"}));
    // The target's own user comes first, followed by the merged ones in their old order.
    EXPECT_EQ(Users(*registry, dog), QList<int32_t>({3, 1, 2}));
    EXPECT_EQ(registry->GetUserCount(dog), 3);
    int position = cat;
    EXPECT_EQ(registry->GetName(position), "dog");
    EXPECT_EQ(position, dog);
    // Uses through the old position reach the target.
    position = cat;
    registry->AddPositionUser(position, 8);
    EXPECT_EQ(position, dog);
    EXPECT_EQ(registry->GetUserCount(dog), 4);
    // Members that are one already are left as they are.
    EXPECT_EQ(registry->RedirectMember(cat, dog), dog);
    // The target is followed first: "cat" already leads to "dog", so without this check "dog"
    // would be redirected to itself.
    EXPECT_EQ(registry->RedirectMember(dog, cat), dog);
    EXPECT_EQ(registry->GetUserCount(dog), 4);
    EXPECT_FALSE(registry->IsDeleted(dog));
    EXPECT_EQ(Messages.Shown(), 0);
    CheckInvariants(*registry);
}

TEST_F(RegistryRename, ChainsAreFollowedToTheirEndAndCirclesReported)
{
    auto registry = Make(rtFont, "font");
    const int a = registry->AddMember("A");
    const int b = registry->AddMember("B");
    const int c = registry->AddMember("C");
    // SetRedirect writes single links, which lets the test build a chain and, further down, a
    // circle that RedirectMember would not make.
    registry->SetRedirect(a, b, redActive);
    registry->SetRedirect(b, c, redDisposable);
    int position = a;
    {
        TRecordingBox box;
        // The answer is redActive although the second link is redDisposable, and position jumps
        // straight to the end of the chain. The report goes to the box that is installed for this
        // block only.
        EXPECT_EQ(registry->IsRedirected(position, 5), redActive);
        EXPECT_EQ(position, c);
        EXPECT_EQ(box.Lines, QStringList({"Redirected font registry reference:\r\n   From Member #1\r\n"
                                          "   To Font #3: C\r\n   At: Element #5"}));
    }
    position = c;
    EXPECT_EQ(registry->IsRedirected(position), redNone);
    EXPECT_EQ(Messages.Shown(), 0);

    // Now A leads to B and B back to A. A circle counts as no redirection, and position must come
    // back unchanged.
    registry->SetRedirect(b, a, redActive);
    position = a;
    EXPECT_EQ(registry->IsRedirected(position), redNone);
    EXPECT_EQ(position, a);
    EXPECT_EQ(Messages.Last(), "Circular registry redirection\r\nPosition: 1\r\nRedirection: 1");

    // Position 9 lies past the three members, so the whole chain is rejected and not followed as
    // far as B.
    registry->SetRedirect(b, 9, redActive);
    position = a;
    EXPECT_EQ(registry->IsRedirected(position), redNone);
    EXPECT_EQ(position, a);
    EXPECT_EQ(Messages.Last(), "Wrong redirection found");
}

TEST_F(RegistryRename, TheRenameQuestions)
{
    auto registry = Make(rtImage, "image");
    const int cat = registry->AddMemberWithUser("cat", 1);
    const int dog = registry->AddMemberWithUser("dog", 2);
    ScriptedAnswerer script;
    QString question;

    // Quit: nothing changes.
    typeName(script, "dog");
    // The question is copied out while the window is open, because the label cannot be read once
    // the call has returned.
    script.Then([&](QDialog *d) { question = d->findChild<QLabel *>(QStringLiteral("MessageLabel"))->text(); },
                QStringLiteral("Cancel"));
    EXPECT_FALSE(registry->RenameAsk(cat, false));
    EXPECT_EQ(question.replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
              QStringLiteral("Chosen name already exists!\n\nOld name:\ncat\n\nConflict name:\ndog"));
    EXPECT_EQ(script.Titles().first(), "Name Image registry member");

    // Another name, asked again; then merge, then cancel the merger: a unique
    // variant of the chosen name.
    typeName(script, "dog");
    // Each line answers one window: the taken name, "another name", the taken name again, "merge",
    // and the third choice of the merge window. A step too many or too few would shift all later
    // answers.
    choose(script, 1);
    typeName(script, "dog");
    choose(script, 2);
    choose(script, 3);
    EXPECT_TRUE(registry->RenameAsk(cat, false));
    QString renamed = Name(*registry, cat);
    EXPECT_TRUE(renamed.startsWith("dog") && renamed.size() > 3) << renamed.toStdString();
    // One reload so far: the rename that was quit must not have caused any.
    EXPECT_EQ(Doubles.ElementWindow.Reloads, 1);

    // Merge keeping the previous object: the renamed member goes into dog.
    typeName(script, "dog");
    choose(script, 2);
    choose(script, 2);
    EXPECT_TRUE(registry->RenameAsk(cat, true));
    int position = cat;
    EXPECT_EQ(registry->GetName(position), "dog");
    EXPECT_EQ(position, dog);
    EXPECT_EQ(Users(*registry, dog), QList<int32_t>({2, 1}));

    // Merge keeping the new object: dog goes into the renamed member.
    const int emu = registry->AddMemberWithUser("emu", 3);
    typeName(script, "emu");
    choose(script, 2);
    choose(script, 1);
    EXPECT_TRUE(registry->RenameAsk(dog, false));
    position = emu;
    EXPECT_EQ(registry->GetName(position), "emu");
    EXPECT_EQ(position, dog);
    EXPECT_EQ(Users(*registry, dog), QList<int32_t>({2, 1, 3}));
    EXPECT_EQ(Order(*registry), QStringList({"emu"}));
    // Answers left over would mean that some expected window never opened.
    EXPECT_EQ(script.Pending(), 0);
    CheckInvariants(*registry);
}

TEST_F(RegistryRename, AnElementMovesBetweenMembersByName)
{
    auto registry = Make(rtText, "text");
    const int alpha = registry->ReplaceMember(0, "Alpha", 5);
    EXPECT_EQ(Users(*registry, alpha), QList<int32_t>({5}));
    // The word is compared after cleaning, so the element keeps its member and is not listed a
    // second time.
    EXPECT_EQ(registry->ReplaceMember(alpha, "Alpha\r\n", 5), alpha);
    EXPECT_EQ(Users(*registry, alpha), QList<int32_t>({5}));
    // Element 5 was the only user of "Alpha", so that name must be gone afterwards. Whether "Beta"
    // gets the same position is left open.
    const int beta = registry->ReplaceMember(alpha, "Beta", 5);
    int position = 0;
    EXPECT_FALSE(registry->FindPosition("Alpha", position));
    EXPECT_EQ(Name(*registry, beta), "Beta");
    EXPECT_EQ(Users(*registry, beta), QList<int32_t>({5}));
    EXPECT_EQ(registry->ReplaceMember(0, "Beta", 6), beta);
    EXPECT_EQ(Users(*registry, beta), QList<int32_t>({5, 6}));
    // An empty word: the element stops using the member.
    EXPECT_EQ(registry->ReplaceMember(beta, "", 6), 0);
    EXPECT_EQ(Users(*registry, beta), QList<int32_t>({5}));
    EXPECT_EQ(registry->ReplaceMember(0, "", 6), 0);
    CheckInvariants(*registry);
}

TEST_F(RegistryRename, ReplacingTextInsideAName)
{
    auto registry = Make(rtText, "text");
    const int member = registry->AddMember("Old road");
    registry->AddMember("New road");
    // The result counts replacements. "x" does not occur in the name, and "OLD" matches "Old" only
    // without frMatchCase.
    EXPECT_EQ(registry->ReplaceMemberStrings(member, "Old road", "x", "y", 0), 0);
    EXPECT_EQ(registry->ReplaceMemberStrings(member, "Old road", "OLD", "New", frMatchCase), 0);
    EXPECT_EQ(registry->ReplaceMemberStrings(member, "Old road", "OLD", "New", 0), 1);
    // The name is made unique beside the member that has it.
    const QString name = Name(*registry, member);
    // "New road" has 8 characters and is already taken, so a longer name shows that something was
    // appended.
    EXPECT_TRUE(name.startsWith("New road") && name.size() > 8) << name.toStdString();
    // The two calls that replaced nothing must not have reloaded the element window.
    EXPECT_EQ(Doubles.ElementWindow.Reloads, 1);
    CheckInvariants(*registry);
}
