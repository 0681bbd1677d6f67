/*
 * Builds and runs the modal dialog that answers an imported e-mail, files the answer and mails it.
 * ShowFAQResponse splits the element's text, fills the fields, calls FormShow for what comes from
 * the settings and then runs the dialog. OKClick goes through StoreFAQ, which makes a TFAQEntry of
 * the fields and hands it to the functions of FAQResponse.h and then to SendMail. The texts live
 * in two memos or, while Visual is true, in two TWeb views laid over them, and takeBackViews must
 * run before the memos are read. The modified flags of memos and views decide whether closing asks
 * first.
 */
#include "mainwindow/dialogs/FAQDlg.h"

#include "components/web/Web.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/WindowPlacement.h"
#include "core/files/Drives.h"
#include "core/files/FileKinds.h"
#include "core/text/HtmlText.h"
#include "core/text/NumberDateFormat.h"
#include "core/text/TextFiles.h"
#include "database/CollectionSettings.h"
#include "exchange/mail/MailSending.h"
#include "mainwindow/dialogs/FAQResponse.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "platform/IniFile.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// StoreFAQ writes the two boxes under these names and FormShow reads them back, so both must use
// the same ones.
const QString MailSection = QStringLiteral("E-mail");
const QString HTMLKey = QStringLiteral("FAQ HTML");
const QString WikiKey = QStringLiteral("FAQ Wiki");

// The right-hand margin of the fields and buttons, and the bottom margin.
constexpr int Margin = 25;
// At this width OK and Cancel begin at 535, clear of the address button, which ends at 375.
constexpr int MinWidth = 650;
// Wider windows show the two FAQ boxes beside the author fields.
constexpr int BoxesFromWidth = 796;

} // namespace

TFAQDlg::TFAQDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FAQDlg"));
    setWindowTitle(QStringLiteral("E-mail Response"));
    setModal(true);
    setMinimumWidth(MinWidth);
    UseMainWindowFont(this);

    // The buddy link and FLabels are what resizeEvent works from: it puts each field label on the
    // row of its buddy. A label made without this helper would not be placed.
    auto label = [this](const char *name, const QString &text, QWidget *buddy) {
        auto *l = named(new QLabel(text, this), name);
        l->setBuddy(buddy);
        FLabels << l;
        return l;
    };
    NameL = named(new QLineEdit(this), "NameL");
    label("NameLLabel", QStringLiteral("Question author:"), NameL);
    AddrCombo = named(new QComboBox(this), "AddrCombo");
    AddrCombo->setEditable(true);
    AddrCombo->setToolTip(QStringLiteral("Address to which e-mail will be sent"));
    AddrCombo->addItems({SupportAddress(QStringLiteral("faq")), SupportAddress(QStringLiteral("help"))});
    AddrCombo->setCurrentIndex(0);
    label("AddrComboLabel", QStringLiteral("Author's e-mail:"), AddrCombo);
    AddressBook = NamedButton(this, "AddressBook", QStringLiteral("..."), QStringLiteral("Support address"));
    SenderNameL = named(new QLineEdit(QStringLiteral("User of Quorvalen"), this), "SenderNameL");
    label("SenderNameLLabel", QStringLiteral("Answer author:"), SenderNameL);
    SubjectL = named(new QLineEdit(QStringLiteral("My question"), this), "SubjectL");
    label("SubjectLLabel", QStringLiteral("Subject:"), SubjectL);
    FAQFolderE = named(new QLineEdit(this), "FAQFolderE");
    label("FAQFolderELabel", QStringLiteral("FAQ Folder:"), FAQFolderE);
    ChooseFAQFolder = NamedButton(this, "ChooseFAQFolder", QStringLiteral("..."));
    FAQFiles = named(new QComboBox(this), "FAQFiles");
    label("FAQFilesLabel", QStringLiteral("FAQ Files:"), FAQFiles);
    FAQFile = named(new QLineEdit(this), "FAQFile");
    FAQFile->setToolTip(QStringLiteral("Path to the FAQ file (HTML)"));
    label("FAQFileLabel", QStringLiteral("FAQ File:"), FAQFile);
    ChooseFAQFile = NamedButton(this, "ChooseFAQFile", QStringLiteral("..."), QStringLiteral("Select the FAQ file (HTML)"));
    Question = named(new QPlainTextEdit(this), "Question");
    FQuestionLabel = label("QuestionLabel", QStringLiteral("Question:"), Question);
    Answer = named(new QPlainTextEdit(this), "Answer");
    FAnswerLabel = label("AnswerLabel", QStringLiteral("Answer:"), Answer);
    HTMLFAQBox = named(new QCheckBox(QStringLiteral("HTML FAQ"), this), "HTMLFAQBox");
    HTMLFAQBox->setChecked(true);
    WikiFAQBox = named(new QCheckBox(QStringLiteral("Wiki FAQ"), this), "WikiFAQBox");
    OK = NamedButton(this, "OK", QStringLiteral("&OK"));
    OK->setDefault(true);
    Cancel = NamedButton(this, "Cancel", QStringLiteral("Cancel"));
    WYSIWYG = NamedButton(this, "WYSIWYG", QStringLiteral("WYSIWYG"));

    connect(OK, &QPushButton::clicked, this, &TFAQDlg::OKClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(WYSIWYG, &QPushButton::clicked, this, &TFAQDlg::WYSIWYGClick);
    connect(ChooseFAQFile, &QPushButton::clicked, this, &TFAQDlg::ChooseFAQFileClick);
    connect(ChooseFAQFolder, &QPushButton::clicked, this, &TFAQDlg::ChooseFAQFolderClick);
    connect(AddressBook, &QPushButton::clicked, this, &TFAQDlg::AddressBookClick);
    connect(FAQFolderE, &QLineEdit::textChanged, this, &TFAQDlg::RefreshFileList);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // RefreshFileList can reselect an entry without writing to FAQFile.
    connect(FAQFiles, &QComboBox::activated, this, [this](int index) { FAQFile->setText(FAQFiles->itemText(index)); });
    // The two boxes are never both off.
    connect(HTMLFAQBox, &QCheckBox::toggled, this, [this](bool on) {
        // Switching off the last box switches the other one on; that second signal arrives with on
        // = true, so the exchange ends there.
        if (!on)
            WikiFAQBox->setChecked(true);
    });
    connect(WikiFAQBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            HTMLFAQBox->setChecked(true);
    });
    // Every control and label has to exist before the first resizeEvent, which places them without
    // testing for null.
    resize(820, 620);
}

TFAQDlg::~TFAQDlg()
{
    // As child widgets the views would otherwise live until the base class destructor, when this
    // class's members, the QPointers among them, are already gone.
    freeViews();
}

void TFAQDlg::FormShow()
{
    // done() copies the field back into AuthorName, which carries the name over to the next
    // dialog.
    SenderNameL->setText(AuthorName);
    const QString file = SettingsInForce.FAQFile;
    {
        // The signal is held back so that the list is filled once, by the call below. That call is
        // needed in any case: setting an unchanged text sends no signal.
        const QSignalBlocker block(FAQFolderE);
        FAQFolderE->setText(FolderOfFile(file));
    }
    RefreshFileList();
    // RefreshFileList may have put the folder's first file into FAQFile, so the file from the
    // settings is written after it. If that file is not listed, findText gives -1 and the list
    // shows no choice.
    FAQFile->setText(file);
    FAQFiles->setCurrentIndex(FAQFiles->findText(file));
    if (const TCustomIniFile *ini = Services().Collection().INIFile()) {
        // If both values are stored as false, the HTML box going off switches the Wiki box on, and
        // the Wiki box going off then switches the HTML box on again, so HTML alone remains.
        HTMLFAQBox->setChecked(ini->ReadBool(MailSection, HTMLKey, true));
        WikiFAQBox->setChecked(ini->ReadBool(MailSection, WikiKey, false));
    }
    RestoreWindowPlacement(this, objectName());
}

void TFAQDlg::RefreshFileList()
{
    const QStringList files = FAQFilesOfFolder(FAQFolderE->text());
    FAQFiles->clear();
    FAQFiles->addItems(files);
    // With a.htm and b.htm in the folder and c.htm in FAQFile, FAQFile becomes a.htm; a folder
    // without such files leaves FAQFile alone. Whole path strings are compared, and the list holds
    // absolute paths.
    if (!files.isEmpty() && !files.contains(FAQFile->text()))
        FAQFile->setText(files.first());
    FAQFiles->setCurrentIndex(FAQFiles->findText(FAQFile->text()));
}

void TFAQDlg::ChooseFAQFolderClick()
{
    // The choice starts from the folder of the current file, not from the text of FAQFolderE.
    // Setting a different folder refills the list through textChanged.
    QString folder = FolderOfFile(FAQFile->text());
    if (ChooseFolderChecked(folder))
        FAQFolderE->setText(folder);
}

void TFAQDlg::ChooseFAQFileClick()
{
    QString folder = FAQFolderE->text();
    QString file;
    BrowseForFile(folder, QFileInfo(FAQFile->text()).fileName(), ftText, file, nullptr, false, false);
    if (file.isEmpty())
        return;
    // A name typed without an extension gets one: "answers" becomes "answers.htm", while
    // "answers.txt" stays as it is.
    if (!file.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".htm");
    FAQFile->setText(file);
    FAQFolderE->setText(FolderOfFile(file));
}

void TFAQDlg::AddressBookClick()
{
    AddrCombo->setEnabled(true);
    AddrCombo->setCurrentText(SupportAddress(QStringLiteral("faq")));
}

// Copies the edited views into their memos and moves the modified mark along with the text. A view
// that was not edited is skipped, so its memo keeps the exact source the user had. Running it
// twice is harmless, since the view's mark is cleared.
void TFAQDlg::takeBackViews()
{
    for (auto [web, memo] : {std::pair{QWeb.data(), Question}, std::pair{AWeb.data(), Answer}}) {
        if (!web || !web->Modified)
            continue;
        memo->setPlainText(web->SourceText(false));
        // setPlainText resets the document's modified flag, so it is set again; without this,
        // edits made in a view would be dropped with no question on closing.
        memo->document()->setModified(true);
        web->Modified = false;
    }
}

// The QPointers become null when their views are deleted, so this may run again, and resizeEvent
// and edited() see that there is no view.
void TFAQDlg::freeViews()
{
    delete QWeb.data();
    delete AWeb.data();
}

bool TFAQDlg::edited() const
{
    return Question->document()->isModified() || Answer->document()->isModified() || (QWeb && QWeb->Modified)
           || (AWeb && AWeb->Modified);
}

void TFAQDlg::WYSIWYGClick()
{
    // Going to the views: each memo is hidden and its text loaded into a new view on the same
    // spot. The geometry is copied here because resizeEvent moves the views only at the next
    // change of size.
    if (!Visual) {
        Visual = true;
        for (auto [view, memo] : {std::pair{&QWeb, Question}, std::pair{&AWeb, Answer}}) {
            memo->hide();
            auto *web = new TWeb(this);
            web->setObjectName(memo == Question ? QStringLiteral("QWeb") : QStringLiteral("AWeb"));
            web->TheParentForm = this;
            web->QuorvalenMenu = false;
            web->Answer = memo == Answer;
            web->setGeometry(memo->geometry());
            web->show();
            web->SetHTMLText(memo->toPlainText());
            web->SetState(true);
            // Cleared after loading, so that only what the user does from here on counts as an
            // edit.
            web->Modified = false;
            *view = web;
        }
        OK->setDefault(false);
        OK->setText(QStringLiteral("OK"));
        return;
    }
    // Going back: the edits must be taken over before the views are deleted, as the views hold the
    // only copy of them.
    takeBackViews();
    freeViews();
    Visual = false;
    Question->show();
    Answer->show();
    Answer->setFocus();
    OK->setText(QStringLiteral("&OK"));
    OK->setDefault(true);
}

// Files and mails the answer in a fixed order: texts from the views, settings, question about a
// missing page, page, wiki file, mail. Refusing to create the page ends it before anything is
// filed, though the boxes and the file name are remembered by then.
bool TFAQDlg::StoreFAQ()
{
    if (Visual)
        takeBackViews();
    const bool html = HTMLFAQBox->isChecked();
    const bool wiki = WikiFAQBox->isChecked();
    if (TCustomIniFile *ini = Services().Collection().INIFile()) {
        ini->WriteBool(MailSection, HTMLKey, html);
        ini->WriteBool(MailSection, WikiKey, wiki);
    }
    QString file = FAQFile->text();
    SettingsInForce.FAQFile = file;
    ProgramSettings.FAQFile = file;
    if (html && !QFileInfo::exists(file)
        && AskYesNoCancel(QStringLiteral("FAQ file does not exist! Create?\r\n") + file) != mrYes)
        return false;

    const QString address = AddrCombo->currentText();
    TFAQEntry entry;
    entry.Name = NameL->text();
    // Without a name, the part of the address before the first "@" serves, and "Unknown" if that
    // is empty too.
    if (entry.Name.isEmpty() && address.contains(u'@'))
        entry.Name = address.left(address.indexOf(u'@'));
    if (entry.Name.isEmpty())
        entry.Name = QStringLiteral("Unknown");
    entry.Date = !TheHeaders.Date.isEmpty() ? TheHeaders.Date
                                            : FormatDateTime(QStringLiteral("mmm d, yyyy, ddd, hh:nn"), Now());
    entry.Subject = SubjectL->text();
    // The country carries its own separator, as in "Poland, ", which FAQMailText and the clean-up
    // in FillFAQTemplates count on.
    entry.Country = CountryOfAddress(address);
    if (!entry.Country.isEmpty())
        entry.Country += QStringLiteral(", ");
    // Element 12 with the random number 345 gives the bookmark "12-345", so several answers to one
    // element can have different anchors.
    entry.Bookmark = QString::number(ElementNo) + u'-' + QString::number(FAQRandomNumber());
    entry.Question = Question->toPlainText();
    entry.Answer = Answer->toPlainText();
    const QString references = BuildReferenceHTML(TheHeaders, rmPlainMail);

    QString htmlEntry, wikiEntry;
    FillFAQTemplates(entry, html, wiki, htmlEntry, wikiEntry);
    // AppendToHTMLFAQ may change the file name, for instance when it was empty, so the field and
    // both settings take the name it ended with.
    if (html && AppendToHTMLFAQ(file, htmlEntry, entry.Subject, entry.Bookmark)) {
        FAQFile->setText(file);
        SettingsInForce.FAQFile = file;
        ProgramSettings.FAQFile = file;
    }
    if (wiki)
        WriteWikiFAQ(wikiEntry, ElementNo);

    const QString text = FAQMailText(entry.Name, entry.Country, entry.Question, SenderNameL->text(), entry.Answer,
                                     references);
    // An answer the mail program did not take is not passed off as sent: the
    // dialog keeps the edits, and the element gets no note of a mail.
    if (!SendMail(entry.Name, address, QStringLiteral("FAQ #") + QString::number(ElementNo) + QStringLiteral(": ")
                                           + entry.Subject,
                  QStringList(), text))
        return false;
    // Clearing the marks lets done() close the dialog without its question.
    Question->document()->setModified(false);
    Answer->document()->setModified(false);
    return true;
}

// The texts are read after StoreFAQ because it brings the views' edits into the memos. They reach
// TheHeaders even when storing failed, whereas Cancel leaves the texts the dialog was given.
void TFAQDlg::OKClick()
{
    const bool stored = StoreFAQ();
    TheHeaders.Q = Question->toPlainText();
    TheHeaders.A = Answer->toPlainText();
    done(stored ? QDialog::Accepted : QDialog::Rejected);
}

void TFAQDlg::done(int result)
{
    // Returning without calling the base class keeps the dialog open and its modal loop running.
    if (edited() && AskYesNoCancel(QStringLiteral("Abandon message?")) != mrYes)
        return;
    AuthorName = SenderNameL->text();
    SaveWindowPlacement(this, objectName());
    QDialog::done(result);
}

// Lays out all controls by hand from the font height. With a font 16 high, h is 26 and step 32, so
// row(3) is at 10 + 3 * 32 = 106.
void TFAQDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = fontMetrics().height() + 10;
    const int step = h + 6;
    const int fieldX = 125;
    const int buttonW = 90;
    const int fieldRight = w - Margin;
    auto row = [&](int n) { return 10 + n * step; };
    auto place = [&](QWidget *field, int n, int x, int right) {
        field->setGeometry(x, row(n), right - x, h);
    };
    place(NameL, 0, fieldX, fieldX + 220);
    place(AddrCombo, 1, fieldX, fieldX + 220);
    AddressBook->setGeometry(fieldX + 225, row(1), 25, h);
    place(SenderNameL, 2, fieldX, fieldX + 220);
    place(SubjectL, 3, fieldX, fieldRight);
    place(FAQFolderE, 4, fieldX, fieldRight);
    // The choice buttons begin at 95, so the labels before them are 80 wide (10 to 90) instead of
    // 110 (10 to 120).
    ChooseFAQFolder->setGeometry(fieldX - 30, row(4), 25, h);
    place(FAQFiles, 5, fieldX, fieldRight);
    place(FAQFile, 6, fieldX, fieldRight);
    ChooseFAQFile->setGeometry(fieldX - 30, row(6), 25, h);
    // The labels before their fields (narrower before the choice buttons).
    for (QLabel *l : FLabels)
        if (l != FQuestionLabel && l != FAnswerLabel)
            l->setGeometry(10, l->buddy()->y(), l->buddy() == FAQFolderE || l->buddy() == FAQFile ? 80 : 110, h);

    OK->setGeometry(w - Margin - buttonW, row(0), buttonW, h);
    Cancel->setGeometry(w - Margin - buttonW, row(1), buttonW, h);
    // At 796 the boxes begin at 506; at 650 they would begin at 360 and cover part of the address
    // button. Hidden boxes keep their state, and StoreFAQ still reads it.
    const bool boxes = w >= BoxesFromWidth;
    const int boxX = w - Margin - buttonW - 15 - 160;
    HTMLFAQBox->setGeometry(boxX, row(0), 160, h);
    WikiFAQBox->setGeometry(boxX, row(1), 160, h);
    HTMLFAQBox->setVisible(boxes);
    WikiFAQBox->setVisible(boxes);

    const int memoTop = row(7) + h;
    const int bottom = height() - Margin;
    // The memos share the remaining height about two to three. In a dialog 620 high with h 26,
    // memoTop is 260, bottom 595 and shared 303: the question gets 121 and the answer, from 419
    // down, 176. Neither gets lower than one row.
    const int shared = bottom - memoTop - step;
    const int questionH = std::max(h, shared * 2 / 5);
    FQuestionLabel->setGeometry(10, row(7), 200, h);
    Question->setGeometry(10, memoTop, fieldRight - 10, questionH);
    const int answerLabelY = memoTop + questionH + 6;
    FAnswerLabel->setGeometry(10, answerLabelY, 200, h);
    WYSIWYG->setGeometry(fieldRight - buttonW, answerLabelY, buttonW, h);
    const int answerTop = answerLabelY + step;
    Answer->setGeometry(10, answerTop, fieldRight - 10, std::max(h, bottom - answerTop));
    if (QWeb)
        QWeb->setGeometry(Question->geometry());
    if (AWeb)
        AWeb->setGeometry(Answer->geometry());
}

bool ShowFAQResponse(const QString &Text, TReference &Reference, int ElementNo, QWidget *Owner)
{
    QString question, answer;
    SplitFAQText(Text, question, answer);
    // A subject that holds "<hr>" is replaced by the question part alone. The caller's reference
    // is changed here, before the dialog opens, so the plain subject stays even after Cancel.
    if (Reference.Subject.contains(QLatin1String("<hr>"), Qt::CaseInsensitive))
        Reference.Subject = question;
    Reference.Subject = HTMLToPlainText(Reference.Subject);

    TFAQDlg dialog(Owner);
    dialog.TheHeaders = Reference;
    dialog.ElementNo = ElementNo;
    dialog.NameL->setText(!Reference.FromName.isEmpty() ? Reference.FromName : Reference.Author);
    dialog.AddrCombo->setCurrentText(Reference.FromAddress);
    dialog.SubjectL->setText(Reference.Subject);
    // Setting the texts from code leaves the documents unmodified, so a dialog closed untouched
    // asks nothing.
    dialog.Question->setPlainText(question);
    dialog.Answer->setPlainText(answer);
    dialog.FormShow();
    const int result = ShowModal(&dialog);
    Reference.Q = dialog.TheHeaders.Q;
    Reference.A = dialog.TheHeaders.A;
    return result == QDialog::Accepted;
}
