// Answers with letters beyond ASCII as the learner sees them when their items
// come back for a repetition on a later day.
#include "StartupFixture.h"

#include "components/ComponentData.h"
#include "components/web/Web.h"
#include "database/elements/ItemInfo.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"
#include "platform/DateTime.h"
#include "registries/text/TextRegistry.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class LaterDayAnswers : public StartupFixture {
protected:
    TElWindForm *Form() const { return qobject_cast<TElWindForm *>(StartupWindows().ElWind.data()); }
    TElWind &W() const { return Form()->Logic(); }
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // An item: its question a plain text, its answer a component of the type
    // holding the text (an HTML text: the text as a page).
    int Item(const QString &question, TComponentType answerType, const QString &answer)
    {
        const int e = Db()->AddNewElement(-1, 1, dmOnNode, etItem);
        Db()->SetTitle(e, question);
        auto d = NewComponentData(Db());
        d->SetParentElement(e);
        d->SetDefaultElementParameters();
        d->CreateNewComponent(1, ctText);
        d->SetCors(1, 10, 10, 600, 100);
        d->SetText(1, question);
        d->CreateNewComponent(2, answerType);
        d->SetCors(2, 10, 120, 600, 100);
        if (answerType == ctHTM)
            d->SetTextItem(2, Db()->TextRegistryExt()->SaveHTML(QStringLiteral("<p>") + answer + QStringLiteral("</p>")));
        else
            d->SetText(2, answer);
        d->MakeAnswer(2);
        d->SetModified(true);
        d->Save(e);
        d->DisposeData();
        return e;
    }
    // The text that the answer component shows.
    QString ShownAnswer()
    {
        QWidget *o = W().Object(2);
        if (auto *label = qobject_cast<QLabel *>(o))
            return label->text();
        if (auto *memo = qobject_cast<QPlainTextEdit *>(o))
            return memo->toPlainText();
        if (TWeb *web = W().Web(2)) {
            (void)QTest::qWaitFor([web] { return !web->Text().trimmed().isEmpty(); });
            return web->Text().trimmed();
        }
        return QStringLiteral("(no text shown)");
    }
};

// Three items answered "Reykjavík" (a plain text, an HTML page, a pad for
// the typed answer), learned and then due four days later in a program
// started again: in learning, Show answer shows each answer letter for
// letter as stored, and the pad's result shows the stored answer under the
// typed one, which counts as right.
TEST_F(LaterDayAnswers, AnAnswerComesBackOnALaterDayAsItWasStored)
{
    const QDateTime first(QDate::currentDate(), QTime(9, 0));
    SetNowForTesting(first);
    const auto clock = qScopeGuard([] { SetNowForTesting(QDateTime()); });
    const QString path = CollectionPath("Capitals.kno");
    Start(path);
    ASSERT_TRUE(Db() && Db()->Opened());
    Main()->SetLevel(levProfessional);
    const QString answer = QStringLiteral("Reykjavík");
    const QList<int> items{Item(QStringLiteral("Hauptstadt Islands (Text)?"), ctText, answer),
                           Item(QStringLiteral("Hauptstadt Islands (HTML)?"), ctHTM, answer),
                           Item(QStringLiteral("Hauptstadt Islands (Spell)?"), ctSpell, answer)};
    for (const int e : items)
        ASSERT_TRUE(Db()->MemorizeElement(e, 3, false)) << e;
    // Browsed, the texts show the answer (the pad waits for it to be typed).
    for (const int e : {items[0], items[1]}) {
        W().NewElement(e);
        Settle();
        EXPECT_EQ(ShownAnswer(), answer) << "browsed " << e;
    }
    Exit();

    SetNowForTesting(first.addDays(4));
    Start(path);
    ASSERT_TRUE(Db() && Db()->Opened());
    ASSERT_NE(Form(), nullptr) << Messages.Texts.join('|').toStdString();
    QStringList shown;
    Form()->findChild<QPushButton *>(QStringLiteral("Learn"))->click();
    Settle();
    for (int n = 0; n < 3 && items.contains(W().TheElement()); ++n) {
        const int e = W().TheElement();
        ASSERT_EQ(W().ElementState, stQuestion) << e;
        if (W().GetType(2) == ctSpell) {
            auto *pad = qobject_cast<QPlainTextEdit *>(W().Object(2));
            ASSERT_NE(pad, nullptr);
            pad->setFocus();
            // Typed key by key ("í" as a key of its own, as a layout that has it types it).
            for (const QChar c : answer)
                QTest::sendKeyEvent(QTest::Click, pad, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::keyClick(pad, Qt::Key_Return);
            Settle();
            auto *result = Form()->ComponentArea->findChild<QPlainTextEdit *>(QStringLiteral("SpellResult"));
            ASSERT_NE(result, nullptr);
            shown << result->toPlainText();
            EXPECT_EQ(W().RecentGrade, 4) << "typed as stored";
        } else {
            Form()->findChild<QPushButton *>(QStringLiteral("Learn"))->click();
            Settle();
            ASSERT_EQ(W().ElementState, stGrading) << e;
            shown << ShownAnswer();
            Form()->findChild<QPushButton *>(QStringLiteral("Good"))->click();
        }
        Settle();
        Form()->findChild<QPushButton *>(QStringLiteral("Learn"))->click();
        Settle();
    }
    EXPECT_EQ(shown, QStringList({answer, answer, answer})) << Messages.Texts.join('|').toStdString();
    Exit();
}

} // namespace
