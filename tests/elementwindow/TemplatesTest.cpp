// Templates in the element window: applying, merging and adding, the type
// question, imposing and detaching, saving under a name, the multiple-choice
// layout, template files and what happens to the texts of a templated
// element when children are made from it.
#include "elementwindow/ElWindFixture.h"

#include "components/templates/TemplateElWind.h"
#include "components/web/Web.h"
#include "database/CollectionSettings.h"
#include "registries/Concept.h"
#include "registries/ConceptRegistry.h"
#include "core/SystemInfo.h"
#include "core/numeric/Queue.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/editing/LayoutRules.h"
#include "registries/templates/TemplateRegistry.h"
#include "registries/text/TextRegistry.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"
#include "support/ScriptedAnswerer.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>

// Checks templates on two levels: what the window shows, through ShownTexts, and what the database
// holds, through Stored. The two differ while a change is unsaved or while an attached template
// supplies part of the view, so many tests compare both. IEVersion is global and is therefore set
// for each test and put back afterwards.
class Templates : public ElWindFixture {
protected:
    void SetUp() override
    {
        // The registries below belong to the database, which the base SetUp has to make first.
        ElWindFixture::SetUp();
        Reg = Db->TemplateRegistryExt();
        ASSERT_NE(Reg, nullptr);
        Texts = Db->TextRegistryExt();
        OldIE = IEVersion;
        IEVersion = 102;
    }
    void TearDown() override
    {
        // The window is taken down while the test's IEVersion still holds; the old value returns
        // after that.
        ElWindFixture::TearDown();
        IEVersion = OldIE;
    }
    // A template of two plain texts saved from an element of the type.
    int TwoTextTemplate(const QString &name, TElementType type = etTopic)
    {
        const int s = Db->AddNewElement(-1, 1, dmOnNode, type);
        GiveComponents(s, {{ctText, QStringLiteral("Question here")}, {ctText, QStringLiteral("Answer here")}});
        // SaveAsNamedTemplate works on the element being shown, so the source element has to be
        // shown first. It is still the shown one when the helper returns, so a caller must show
        // its own element before applying the template.
        W().NewElement(s);
        const int T = W().SaveAsNamedTemplate(name, true);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failure here is
        // recorded and the test goes on.
        EXPECT_GT(T, 0);
        return T;
    }
    // A copy of an element's saved components, which stays valid after the data it was read from
    // is disposed of.
    struct TStored {
        int Count = 0;
        QStringList Texts;
    };
    // Loads the element into component data of its own, apart from the window's, and so sees what
    // was saved and not what is merely on screen. Components count from 1 and the list from 0:
    // Texts[0] is the text of component 1.
    TStored Stored(int e)
    {
        TStored s;
        auto d = NewComponentData(Db.get());
        d->Load(e);
        s.Count = d->DComponentNo();
        for (int n = 1; n <= s.Count; ++n)
            s.Texts << d->GetText(n);
        d->DisposeData();
        return s;
    }
    // Reads the window's live component data, unsaved changes and texts supplied by a template
    // included.
    QStringList ShownTexts()
    {
        QStringList texts;
        for (int n = 1; n <= W().ComponentNo(); ++n)
            texts << W().ComponentData->GetText(n);
        return texts;
    }

    TTemplateRegistry *Reg = nullptr;
    TTextRegistry *Texts = nullptr;
    double OldIE = 0;
};

TEST_F(Templates, ApplyMergeAndAddEachStoreTheirWay)
{
    const int T = TwoTextTemplate(QStringLiteral("Two texts"));
    // Template is the number expected on the element afterwards, 0 for none; a StoredCount of -1
    // leaves the stored count unchecked. The element starts with one text and the template has
    // two. Apply and merge both show the own text in place 1 and the template's in place 2, but
    // merge stores both and attaches nothing. Add appends, giving 1 + 2 = 3.
    struct Case {
        int Mode;
        int Template;
        int StoredCount;
        QStringList Shown;
    };
    const QString own = QStringLiteral("Own text");
    for (const Case &c :
         {Case{tmApply, T, -1, {own, QStringLiteral("Answer here")}},
          Case{tmMerge, 0, 2, {own, QStringLiteral("Answer here")}},
          Case{tmAdd, 0, 3, {own, QStringLiteral("Question here"), QStringLiteral("Answer here")}}}) {
        const int e = AddTopic();
        GiveComponents(e, {{ctText, own}});
        W().NewElement(e);
        W().NewTemplate(T, c.Mode);
        EXPECT_EQ(Db->GetTemplate(e), c.Template) << c.Mode;
        EXPECT_EQ(W().FTemplateUsed, c.Template) << c.Mode;
        EXPECT_EQ(ShownTexts(), c.Shown) << c.Mode << " " << ShownTexts().join(QLatin1Char('|')).toStdString();
        const TStored s = Stored(e);
        if (c.StoredCount >= 0) {
            EXPECT_EQ(s.Count, c.StoredCount) << c.Mode;
        }
        // value(0) gives an empty string for an empty list, so an element without stored
        // components fails the check instead of stopping the run.
        EXPECT_EQ(s.Texts.value(0), own) << c.Mode;
        // Shown again from the store, the element looks the same.
        W().RefreshElement();
        // Apply is the telling case: the view must come out the same again from the stored own
        // text and the attached template.
        EXPECT_EQ(ShownTexts(), c.Shown) << c.Mode;
        if (c.Mode == tmAdd) {
            // The element uses the template's texts it took.
            auto d = NewComponentData(Db.get());
            d->Load(e);
            // Component 1 is the element's own text, so component 2 is the first one taken from
            // the template.
            const int member = d->GetTextItem(2);
            d->DisposeData();
            TQueue users(QString(), InMemory);
            Texts->GetFullUserList(member, users);
            // The registry must list the element as a user of that text; otherwise it would not
            // know that the text is still needed here.
            EXPECT_TRUE(users.InQueue(e));
        }
        EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
    }
}

TEST_F(Templates, ATemplateOfAnotherTypeIsAcceptedOnlyWhenConfirmed)
{
    const int T = TwoTextTemplate(QStringLiteral("Topic layout"), etTopic);
    // An item is given a topic's template, and that difference in type is what raises the
    // question.
    const int item = Db->AddNewElement(-1, 1, dmOnNode, etItem);
    GiveComponents(item, {{ctText, QStringLiteral("q")}});
    W().NewElement(item);
    Messages.Answer(QStringLiteral("No"));
    W().NewTemplate(T, tmApply);
    // The start and the end are compared; what the message says between them about the two types
    // is left open.
    EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Template type differs from the element type:")))
        << Messages.Last().toStdString();
    EXPECT_TRUE(Messages.Last().endsWith(QStringLiteral("Accept template anyway?")));
    EXPECT_EQ(Db->GetTemplate(item), 0);
    // A template of type etTemplate suits every element without a question.
    Reg->SetFormat(T, etTemplate);
    // The count is taken after the type was changed, so an equal count later shows that the second
    // call asked nothing.
    const int shown = Messages.Shown();
    W().NewTemplate(T, tmApply);
    EXPECT_EQ(Messages.Shown(), shown);
    EXPECT_EQ(Db->GetTemplate(item), T);
}

TEST_F(Templates, ImposingMakesTheViewOwnAndNoKeepsTheTemplate)
{
    const int T = TwoTextTemplate(QStringLiteral("Imposed"));
    const int e = AddTopic();
    GiveComponents(e, {{ctText, QStringLiteral("Mine")}});
    W().NewElement(e);
    W().NewTemplate(T, tmApply);
    ASSERT_EQ(Db->GetTemplate(e), T);
    // The answers are used in the order of the dialogs: Yes to overwriting the source data, then
    // No to detaching the template.
    Messages.Answer(QStringLiteral("Yes")).Answer(QStringLiteral("No"));
    W().ImposeTemplate(true, true);
    // Guards the index below, which would be negative with fewer than two messages.
    ASSERT_GE(Messages.Shown(), 2);
    EXPECT_EQ(Messages.Texts[Messages.Shown() - 2],
              QStringLiteral("Overwrite source data with the current template?\r\nTemplate=Imposed"));
    EXPECT_EQ(Messages.Last(), QStringLiteral("Detach the template?"));
    // Refusing to detach does not undo the overwriting: the template stays attached, and the
    // element now stores both components, its own first text and the template's second.
    EXPECT_EQ(Db->GetTemplate(e), T);
    const TStored s = Stored(e);
    EXPECT_EQ(s.Count, 2);
    EXPECT_EQ(s.Texts, QStringList({QStringLiteral("Mine"), QStringLiteral("Answer here")}));
    // Without a template the command only says so.
    const int plain = AddTopic();
    GiveComponents(plain, {{ctText, QStringLiteral("x")}});
    W().NewElement(plain);
    W().ImposeTemplate(true, true);
    EXPECT_EQ(Messages.Last(), QStringLiteral("This element has no template attached"));
    W().ImposeTemplate(false, false);
    EXPECT_EQ(Messages.Last(), QStringLiteral("This element has no template attached"));
}

// A change of the look of an element that uses a template reaches the
// template, which keeps its own texts: the next element that takes the
// template shows the new look with the template's texts, never those of the
// element that was changed.
TEST_F(Templates, AChangedLookReachesTheTemplateWithoutTheElementsTexts)
{
    const int T = TwoTextTemplate(QStringLiteral("Looks"));
    const int e = AddTopic();
    GiveComponents(e, {{ctText, QStringLiteral("Own question")}, {ctText, QStringLiteral("First answer")}});
    W().NewElement(e);
    W().NewTemplate(T, tmApply);
    ASSERT_EQ(W().FTemplateUsed, T);
    ASSERT_EQ(ShownTexts(), QStringList({QStringLiteral("Own question"), QStringLiteral("First answer")}));
    // Text and colour are both changed in the window and not yet saved, so the single save below
    // has to send each to its right place.
    W().ComponentData->SetText(2, QStringLiteral("Own answer"));
    const TColor look = RGBColor(10, 20, 30);
    W().ComponentData->SetColor(1, look);
    // Both flags are needed: the colour has to reach the template and the new text the element's
    // own data.
    W().SetModified(modTemplate | modSource);
    W().SaveComponents();
    // A status of 0 means that the save left no change pending.
    EXPECT_EQ(W().ModifyStatus, 0);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();

    // This element has no components of its own, so each text it shows comes from the template,
    // and one that had leaked in from the changed element would be seen here.
    const int next = AddTopic();
    W().NewElement(next);
    W().NewTemplate(T, tmApply);
    EXPECT_EQ(ShownTexts(), QStringList({QStringLiteral("Question here"), QStringLiteral("Answer here")}));
    EXPECT_EQ(W().ComponentData->GetColor(1), look);
    // The changed element keeps its texts with the new look.
    W().NewElement(e);
    EXPECT_EQ(ShownTexts(), QStringList({QStringLiteral("Own question"), QStringLiteral("Own answer")}));
    EXPECT_EQ(W().ComponentData->GetColor(1), look);
    CheckInvariants();
}

TEST_F(Templates, SavingUnderAnExistingNameAsksAgainOrStops)
{
    const int T = TwoTextTemplate(QStringLiteral("Taken"));
    const int e = AddTopic();
    GiveComponents(e, {{ctText, QStringLiteral("new layout")}});
    W().NewElement(e);
    // Makes a dialog step that types the name into the memo. The name is captured by value because
    // the step runs later, when the dialog is open.
    const auto typeName = [](const QString &name) {
        return [name](QDialog *d) { d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setPlainText(name); };
    };
    // The registry's last position serves as a measure: it stays the same if no entry is added.
    const int before = Reg->GetLastPosition();
    {
        // Cancel at the question: nothing is saved.
        ScriptedAnswerer answers;
        answers.Then(typeName(QStringLiteral("Taken")), QStringLiteral("OK"));
        // This step checks the question while its dialog is open and then cancels it, which ends
        // the whole command with 0 instead of going back to the name.
        answers.Then([](QDialog *d) {
            EXPECT_EQ(DialogText(d), QStringLiteral("Template Taken already exists\r\nDo you want to replace?"));
        },
                     QStringLiteral("Cancel"));
        EXPECT_EQ(W().SaveAsTemplate(false), 0);
        EXPECT_EQ(answers.Pending(), 0);
    }
    EXPECT_EQ(Reg->GetLastPosition(), before);
    EXPECT_EQ(Db->GetTemplate(e), 0);
    {
        // No: the name is asked again; another name saves.
        ScriptedAnswerer answers;
        // Three dialogs in a row: the taken name, No to replacing it, and the name asked once
        // more.
        answers.Then(typeName(QStringLiteral("Taken")), QStringLiteral("OK"));
        answers.Click(QStringLiteral("No"));
        answers.Then(typeName(QStringLiteral("Fresh")), QStringLiteral("OK"));
        const int saved = W().SaveAsTemplate(false);
        EXPECT_EQ(answers.Pending(), 0);
        EXPECT_GT(saved, 0);
        // A number other than T shows that the template "Taken" was not the one written to. Saving
        // also attaches the new template to the shown element.
        EXPECT_NE(saved, T);
        int p = saved;
        EXPECT_EQ(Reg->GetName(p), QStringLiteral("Fresh"));
        EXPECT_EQ(Db->GetTemplate(e), saved);
    }
}

TEST_F(Templates, TheMultipleChoiceLayoutFillsTheWindow)
{
    const int e = AddTopic();
    GiveComponents(e, {{ctText, QStringLiteral("old")}, {ctImage, QString()}});
    W().NewElement(e);
    // Replaces the text and the image with a layout of four components for an argument of 3, all
    // of them texts.
    W().CreateMCTTemplate(3);
    const QSize area = W().ComponentAreaSize();
    // The expected rectangles are worked out from the window's real area, so the test does not
    // depend on its size. Rectangle n - 1 belongs to component n.
    const QList<QRect> expected = MCTLayout(area.width(), area.height(), 3);
    ASSERT_EQ(W().ComponentNo(), 4);
    for (int n = 1; n <= 4; ++n) {
        int X, Y, Wd, H;
        W().GetCors(n, X, Y, Wd, H);
        EXPECT_EQ(QRect(X, Y, Wd, H), expected[n - 1]) << n;
        EXPECT_EQ(W().ComponentData->GetType(n), ctText);
    }
    // The element was added as a topic; the layout turns it into an item.
    EXPECT_EQ(Db->GetElementType(e), etItem);
    W().SaveComponents();
    EXPECT_EQ(Stored(e).Count, 4);
}

TEST_F(Templates, ATemplateFileNamingLocalFilesIsReadOnlyWhenAllowed)
{
    const int e = AddTopic();
    GiveComponents(e, {{ctText, QStringLiteral("one")}, {ctText, QStringLiteral("two")}});
    W().NewElement(e);
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.tpl"));
    ASSERT_TRUE(W().WriteTemplateFile(plain));
    // A template naming a file outside: the user is asked first.
    QFile in(plain);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(in.readAll());
    in.close();
    // Puts an ImageFile line just before the end mark of component 1, so that it is read as part
    // of that component. Were the mark not found, the text would stay as it was and the checks for
    // the question would fail.
    text.replace(QStringLiteral("End Component #1"),
                 QStringLiteral("ImageFile=/etc/hostname\r\nEnd Component #1"));
    const QString named = dir.filePath(QStringLiteral("named.tpl"));
    QFile out(named);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    out.close();
    const int target = AddTopic();
    GiveComponents(target, {{ctText, QStringLiteral("kept")}});
    W().NewElement(target);
    // No must stop the whole file, not just the line that names the image: the element keeps its
    // single component and text.
    Messages.Answer(QStringLiteral("No"));
    EXPECT_FALSE(W().LoadTemplateFile(named));
    EXPECT_TRUE(Messages.Last().contains(QStringLiteral("/etc/hostname"))) << Messages.Last().toStdString();
    EXPECT_EQ(W().ComponentNo(), 1);
    EXPECT_EQ(ShownTexts(), QStringList({QStringLiteral("kept")}));
    // A template of layout and texts alone is read without a question.
    const int shown = Messages.Shown();
    // The same layout without the file line is read at once and replaces the one component with
    // two.
    EXPECT_TRUE(W().LoadTemplateFile(plain));
    EXPECT_EQ(Messages.Shown(), shown) << Messages.Last().toStdString();
    EXPECT_EQ(W().ComponentNo(), 2);
    // The store is read after this save, so the count there tells that the loaded layout can be
    // saved as the element's own data.
    W().SaveComponents();
    EXPECT_EQ(Stored(target).Count, 2);
}

TEST_F(Templates, AChildOfATemplatedElementLeavesTheParentsTextAlone)
{
    // A templated parent whose HTML text is its own member, used by it alone.
    const int S = AddTopic();
    GiveComponents(S, {{ctHTM, QString()}});
    W().NewElement(S);
    const int T = W().SaveAsNamedTemplate(QStringLiteral("Article layout"), false);
    ASSERT_GT(T, 0);
    const int P = AddTopic();
    auto p = NewElementData(P);
    p->CreateNewComponent(1, ctHTM);
    // SaveHTML returns the text's place in the registry. Saving the element below makes P its one
    // user, which the assertion on the user count confirms.
    const int member = Texts->SaveHTML(QStringLiteral("<p>The parent's text</p>"));
    p->SetTextItem(1, member);
    p->SetModified(true);
    p->Save(P);
    p->DisposeData();
    // The template is attached directly in the database, without the window's apply command, so
    // the text just saved for P is left as it is.
    Db->SetTemplate(P, T);
    ASSERT_EQ(Texts->GetUserCount(member), 1);
    // A child made as a copy of it gets a text of its own, saved as its own
    // data over the template.
    const int X = AddTopic(P);
    // The parent is shown before it is copied. Afterwards the window shows X, which has the same
    // template attached.
    W().NewElement(P);
    W().CopyElement(P, X);
    ASSERT_EQ(W().TheElement(), X);
    ASSERT_EQ(Db->GetTemplate(X), T);
    // The child's text gets a registry entry of its own. When X takes it and is saved, the
    // parent's entry must neither be deleted nor lose its user, or P would be left pointing at a
    // text that is gone.
    const int childText = Texts->SaveHTML(QStringLiteral("<p>The child's text</p>"));
    ASSERT_TRUE(W().SetTextItem(1, childText));
    W().SetModified(ModifyFlags(modImposeOnSource));
    W().SaveComponents();
    // The parent's text survives with its one user.
    EXPECT_FALSE(Texts->IsDeleted(member));
    EXPECT_EQ(Texts->GetUserCount(member), 1);
    EXPECT_TRUE(Texts->HTMLFromPosition(member).contains(QStringLiteral("The parent's text")));
    W().NewElement(P);
    // Compares the number and not the wording, so a copy with the same text would not pass.
    EXPECT_EQ(W().ComponentData->GetTextItem(1), member);
    EXPECT_EQ(Messages.Shown(), 0) << Messages.Last().toStdString();
}

TEST_F(Templates, APastedTemplateReplacesTheComponentsUnlessItNamesFilesRefused)
{
    const int source = AddTopic();
    GiveComponents(source, {{ctText, QStringLiteral("alpha")}, {ctText, QStringLiteral("beta")}});
    W().NewElement(source);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.tpl"));
    ASSERT_TRUE(W().WriteTemplateFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Kept unchanged for the second paste; the version that names a file is made from a copy of
    // it.
    const QString text = QString::fromUtf8(file.readAll());
    const int e = AddTopic();
    GiveComponents(e, {{ctText, QStringLiteral("kept")}});
    W().NewElement(e);
    // Naming a local file: asked after the overwrite question; No reads nothing.
    QApplication::clipboard()->setText(
        QString(text).replace(QStringLiteral("End Component #1"), QStringLiteral("SoundFile=/etc/hostname\r\nEnd Component #1")));
    // Both questions come from one paste: Yes to overwriting, then No to the file. The No must
    // win, so the stored text is still "kept" although overwriting was confirmed.
    Messages.Answer(QStringLiteral("Yes")).Answer(QStringLiteral("No"));
    W().PasteTemplateFromClipboard();
    // The overwrite question is the last message but one. Unlike the index operator, value()
    // returns an empty string for a place outside the list.
    EXPECT_EQ(Messages.Texts.value(Messages.Shown() - 2), QStringLiteral("Overwrite components?"));
    EXPECT_TRUE(Messages.Last().contains(QStringLiteral("/etc/hostname")));
    EXPECT_EQ(Stored(e).Texts, QStringList({QStringLiteral("kept")}));
    // The template alone is read after the overwrite question.
    QApplication::clipboard()->setText(text);
    Messages.Answer(QStringLiteral("Yes"));
    W().PasteTemplateFromClipboard();
    // That the overwrite question is the last message shows that no question about files came
    // after it.
    EXPECT_EQ(Messages.Last(), QStringLiteral("Overwrite components?"));
    // No save is called here: the paste itself has to bring the new components into the store.
    EXPECT_EQ(Stored(e).Texts, QStringList({QStringLiteral("alpha"), QStringLiteral("beta")}));
    EXPECT_EQ(ShownTexts(), QStringList({QStringLiteral("alpha"), QStringLiteral("beta")}));
    // The pasted components are the element's own; nothing is attached.
    EXPECT_EQ(Db->GetTemplate(e), 0);
}

TEST_F(Templates, ANewItemTakesItsConceptsTemplateAsTheAutoApplySays)
{
    TConceptRegistry *concepts = Db->ConceptRegistryExt();
    ASSERT_NE(concepts, nullptr);
    int position = CurrentConceptNo;
    // The loop rewrites the current concept's record, so the original is kept to start each round
    // from and to be written back at the end.
    const TConcept original = concepts->GetConcept(position);
    const int webItem = Reg->FindTemplateType(PredefinedTemplateName(tmpWebItem), tmpWebItem);
    // Has to be positive, since 0 stands for no template in the table below and the two outcomes
    // could not be told apart.
    ASSERT_GT(webItem, 0);
    struct Case {
        TAutoApply Apply;
        QString Answer;
        int Template;
    };
    // Never and always decide without a question, so their answer is empty; ask leaves it to the
    // user, with No giving 0 and Yes the built-in web item.
    for (const Case &c : {Case{amNever, QString(), 0}, Case{amAlways, QString(), webItem},
                          Case{amAsk, QStringLiteral("No"), 0}, Case{amAsk, QStringLiteral("Yes"), webItem}}) {
        TConcept record = original;
        // No item template of its own: the built-in web item stands in.
        record.ItemTemplate = 0;
        record.ItemAutoApply = c.Apply;
        concepts->WriteConcept(position, record);
        // A new item for each round, so a template attached in the round before cannot pass for
        // this one's result.
        const int X = Db->AddNewElement(-1, 1, dmOnNode, etItem);
        const int shown = Messages.Shown();
        if (!c.Answer.isEmpty())
            Messages.Answer(c.Answer);
        W().ApplyTemplatePerRequest(X, position);
        EXPECT_EQ(Db->GetTemplate(X), c.Template) << c.Apply;
        // One message is expected exactly when an answer was queued.
        EXPECT_EQ(Messages.Shown() - shown, c.Answer.isEmpty() ? 0 : 1) << c.Apply;
        if (!c.Answer.isEmpty()) {
            EXPECT_TRUE(Messages.Last().startsWith(QStringLiteral("Do you want to apply this template\r\n")));
        }
    }
    concepts->WriteConcept(position, original);
}

TEST_F(Templates, AcceptingATemplateRequestAppliesOrAddsTheTemplate)
{
    const int T = TwoTextTemplate(QStringLiteral("Requested"));
    const QString own = QStringLiteral("Own text");
    struct Case {
        TCallerType kind;
        int storedTemplate;
        // Applying to an element with one text shows 2 components, the own text and the template's
        // second one; adding shows 1 + 2 = 3 and attaches nothing.
        int shown;
    } cases[] = {{lsTemplateApply, T, 2}, {lsTemplateAdd, 0, 3}};
    for (const Case &c : cases) {
        const int e = AddTopic();
        GiveComponents(e, {{ctText, own}});
        W().NewElement(e);
        ASSERT_TRUE(OpenRegistryWindow(rtTemplate, 0, nullptr));
        // A QPointer turns null when its object is destroyed, which lets the check after the link
        // see that the window is gone.
        QPointer<TRegistryForm> form = RegistryWindowOf(rtTemplate);
        ASSERT_TRUE(form);
        // Tells the form which kind of request it serves, and for which window and element. That
        // has to be known before an entry is picked and accepted, as AcceptClick gets no
        // arguments.
        form->OpenRegistryLink(c.kind, &W(), e, 0, 0);
        form->UpdateListBoxPosition(T, T, true);
        form->AcceptClick();
        EXPECT_EQ(Db->GetTemplate(e), c.storedTemplate) << int(c.kind);
        EXPECT_EQ(W().ComponentNo(), c.shown) << int(c.kind);
        EXPECT_EQ(ShownTexts().value(0), own);
        // An object released with deleteLater lives until its deferred delete event is handled. No
        // event loop runs here, so those events are sent by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(form) << "the window closes after the link";
        CloseRegistryWindows();
    }
}
