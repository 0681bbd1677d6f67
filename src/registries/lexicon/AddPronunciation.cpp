/*
 * Asks for a word and its transcription in a modal dialog and stores the pair in the database's
 * phonetic registry. AddPronunciation fills in the word from the current selection and runs the
 * dialog; OKClick copies the edits to Name1 and Name2, tries to store them and closes. The
 * caller's strings are then set from those two fields, which outlive the closing because the
 * dialog is a local object.
 */
#include "registries/lexicon/AddPronunciation.h"

#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "core/Services.h"
#include "platform/widgets/ModalPresenter.h"
#include "registries/lexicon/TwinRegistries.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TAddTranscription::TAddTranscription(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddTranscription"));
    setWindowTitle(QStringLiteral("Add pronunciation"));
    // Without a main form the dialog keeps the default font.
    if (MainForm())
        setFont(MainForm()->font());
    auto *form = new QFormLayout(this);
    Word = new QLineEdit(this);
    Word->setObjectName(QStringLiteral("Word"));
    Word->setToolTip(QStringLiteral("A word that will be added to the Transcription Registry"));
    Transcription = new QLineEdit(this);
    Transcription->setObjectName(QStringLiteral("Transcription"));
    Transcription->setToolTip(
        QStringLiteral("Transcription of the word (see Search : Other registries : Pronunciation by word)"));
    Label1 = new QLabel(QStringLiteral("Te&xt"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The buddy link makes the label's mnemonic, Alt+X here, move the focus to the edit.
    Label1->setBuddy(Word);
    Label2 = new QLabel(QStringLiteral("&Transcription"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(Transcription);
    form->addRow(Label1, Word);
    form->addRow(Label2, Transcription);
    auto *buttons = new QHBoxLayout;
    OK = new QPushButton(QStringLiteral("&OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    // The button row is created without a parent; adding it here hands its ownership to the form
    // layout.
    form->addRow(buttons);
    // FormCreate: both edits 14 points, the transcription in the phonetic
    // font.
    QFont font = Word->font();
    font.setPointSize(14);
    Word->setFont(font);
    TDatabase *db = Database();
    // The phonetic font is known only from an open database. Otherwise the transcription edit gets
    // the same family as the word edit, still at 14 points.
    if (db && db->Opened() && !db->PhoneticFont.isEmpty())
        font.setFamily(db->PhoneticFont);
    Transcription->setFont(font);
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TAddTranscription::OKClick()
{
    // Copied before the checks, so both fields hold the typed text whichever branch follows.
    Name1 = Word->text();
    Name2 = Transcription->text();
    if (!Name1.isEmpty() && !Name2.isEmpty()) {
        TDatabase *db = Database();
        // The order of the tests matters: the registry pointer is read only once the database is
        // known to exist and be open.
        if (db && db->Opened() && db->PhoneticRegistry)
            db->PhoneticRegistry->AddItem(Name1, Name2);
        else
            InfoMsg(QStringLiteral("No phonetic registry found"));
    } else {
        InfoMsg(QStringLiteral("Empty name ignored"));
    }
    // Reached from each branch, so the dialog also closes after either message and ShowModal's
    // caller sees Accepted.
    accept();
}

void AddPronunciation(QString &Word, QString &Transcription)
{
    // The current component's selection (component 0 names the current one).
    QString selected = Services().ElementWindow().GetSelectedText(0);
    const QString first = NextToken(selected, u' ');
    TAddTranscription dialog(MainForm());
    dialog.Word->setText(first);
    const bool accepted = ShowModal(&dialog) == QDialog::Accepted;
    // Both outputs are overwritten in either case, so the caller's earlier contents are lost on
    // Cancel too.
    Word = accepted ? dialog.Name1 : QString();
    Transcription = accepted ? dialog.Name2 : QString();
}
