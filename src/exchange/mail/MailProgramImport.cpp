/*
 * Lets the user browse a mail store folder and turn its messages into topics with attachments.
 * MailStore supplies the store, the dialog logs on in its constructor, and LoadMailList fills two
 * lists whose lines carry the message's number in the folder. A click goes through ShowMail to
 * SelectedMailItem, which sets ItemNo, and the import, delete, move, view and reply actions work
 * on that number. After a message is imported, deleted or moved, RemoveSelectedMail takes its
 * lines out and keeps the other numbers true to the store. FStore stays null when the logon or the
 * opening of the folders fails, so a null FStore means there is no connection.
 */
#include "exchange/mail/MailProgramImport.h"

#include "components/ComponentData.h"
#include "core/dialogs/ComboBoxes.h"
#include "core/dialogs/IntervalDialog.h"
#include "exchange/mail/LocalMailStore.h"
#include "exchange/mail/MailImport.h"
#include "exchange/mail/MailMessage.h"
#include "platform/widgets/ModalPresenter.h"
#include "contents/Contents.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Scopes.h"
#include "core/Services.h"
#include "core/dialogs/ProgressBox.h"
#include "core/numeric/Numeric.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "database/ImportSettings.h"
#include "elementwindow/MailRules.h"
#include "memory/older/OlderServices.h"
#include "memory/priority/Priority.h"
#include "platform/IniFile.h"
#include "registries/Concept.h"
#include "registries/ConceptRegistry.h"
#include "registries/text/TextRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QToolButton>
#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString MailSection = QStringLiteral("Mail");
// A store set from outside, or null to use the local one. It is only borrowed: nothing here
// deletes it.
TMailStore *Installed = nullptr;

// Message fields such as names, addresses and subjects go into HTML through this, so that a sender
// written as "A <b>" shows as typed instead of opening a tag. Quotes are escaped too.
QString escaped(const QString &s)
{
    return s.toHtmlEscaped();
}

// The message number a list line carries, or 0 for no line or a line without a number. Store
// numbers start at 1, so 0 can stand for "no message" everywhere in the dialog.
int lineObject(const QListWidgetItem *item)
{
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

} // namespace

// Returns the store that was set before, so that a caller can put it back when done; null returns
// to the local store. The caller keeps ownership and must keep the store alive while it is set. An
// open dialog holds on to the store it took in its constructor.
TMailStore *SetMailStore(TMailStore *store)
{
    TMailStore *old = Installed;
    Installed = store;
    return old;
}

TMailStore &MailStore()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static TLocalMailStore local;
    return Installed ? *Installed : local;
}

// Without an open database or its INI file the settings keep the defaults of their type. With one,
// missing folder IDs come back empty, which makes the dialog look its folders up by name, and a
// missing category becomes the current concept.
TMailImportSettings ReadMailImportSettings()
{
    TMailImportSettings s;
    TDatabase *db = Database();
    if (!db || !db->INIFile)
        return s;
    s.DefaultEntryID = db->INIFile->ReadString(MailSection, QStringLiteral("Default folder Entry ID"), QString());
    s.DefaultStoreID = db->INIFile->ReadString(MailSection, QStringLiteral("Default folder Store ID"), QString());
    s.ArchiveEntryID = db->INIFile->ReadString(MailSection, QStringLiteral("Archive folder Entry ID"), QString());
    s.ArchiveStoreID = db->INIFile->ReadString(MailSection, QStringLiteral("Archive folder Store ID"), QString());
    s.MailCategory = db->INIFile->ReadInteger(MailSection, QStringLiteral("Mail category"), CurrentConcept.Posit);
    return s;
}

// Writes the same keys that ReadMailImportSettings reads; a key renamed in one must be renamed in
// the other. Without a database nothing is stored and nothing is reported.
void WriteMailImportSettings(const TMailImportSettings &s)
{
    TDatabase *db = Database();
    if (!db || !db->INIFile)
        return;
    db->INIFile->WriteString(MailSection, QStringLiteral("Default folder Entry ID"), s.DefaultEntryID);
    db->INIFile->WriteString(MailSection, QStringLiteral("Default folder Store ID"), s.DefaultStoreID);
    db->INIFile->WriteString(MailSection, QStringLiteral("Archive folder Entry ID"), s.ArchiveEntryID);
    db->INIFile->WriteString(MailSection, QStringLiteral("Archive folder Store ID"), s.ArchiveStoreID);
    db->INIFile->WriteInteger(MailSection, QStringLiteral("Mail category"), s.MailCategory);
}

// Takes four characters, the mark and the blank after it, and tests for each mark once, "FW:"
// first. So "FW: RE: Plan" is listed as "Plan", while "RE: FW: Plan" becomes "FW: Plan". The test
// is case-sensitive, and only the listed text is shortened: the import uses the subject as the
// store gives it.
QString ListedMailSubject(const QString &subject)
{
    QString s = subject;
    if (s.startsWith(QLatin1String("FW:")))
        s.remove(0, 4);
    if (s.startsWith(QLatin1String("RE:")))
        s.remove(0, 4);
    return s;
}

// Prefers the HTML body and falls back to the plain one when the HTML is empty, longer than 60000
// characters or holds one of the control characters tested below. HTML of exactly 60000 characters
// is still used, 60001 is not. Only the HTML path needs the filter, since the plain path escapes
// all markup.
QString MailBodyHTML(const QString &htmlBody, const QString &plainBody)
{
    QString text = htmlBody;
    // The length is taken before the line feeds are removed, so they count towards the limit.
    bool plain = text.isEmpty() || text.size() > 60000;
    if (!plain) {
        text.remove(u'\n');
        plain = text.contains(QChar(1)) || text.contains(QChar(2)) || text.contains(QChar(26));
    }
    if (plain) {
        // A plain body is text: its markup characters are shown, not obeyed,
        // and each of its lines, an empty one too, is a line of the page, as
        // in a message imported from its file.
        text = PlainMailTextToHTML(plainBody);
        if (plainBody.size() > 59999)
            text = QStringLiteral("<i>Quorvalen comment: This e-mail was stripped of HTML formatting due its excessive "
                                  "size</i><p>")
                   + text;
        return text;
    }
    text.remove(u'\r');
    QString filtered;
    // The filter writes to a separate string, which then replaces the text; its input is already
    // free of line feeds and carriage returns.
    Services().Exchange().FilterHTML(text, QStringLiteral("BSI"), filtered);
    text = filtered;
    // Double breaks are merged only in a text that is below 60000 characters after filtering; a
    // longer one keeps them.
    if (text.size() < 60000)
        ReplaceAllText(text, QStringLiteral("<br><br>"), QStringLiteral("<br>"));
    return text;
}

// Builds the block that opens an imported topic. ImportSelectedMail puts the attachments and the
// body after it and later takes the topic's title from the same HTML, so a change to the labels or
// their order here must be checked against EMailTitle.
QString MailHeaderHTML(const QString &sender, const QString &replyAddress, const QString &to,
                       const QString &recipientAddress, const QDateTime &received, const QString &subject)
{
    // A message without a recipient address still gets a complete "To:" line, ending in
    // [mailto:Unknown]. The reply address has no such default here; the caller supplies it.
    const QString address = recipientAddress.isEmpty() ? QStringLiteral("Unknown") : recipientAddress;
    QString html = QStringLiteral("<b>From:</b> ") + escaped(sender) + QStringLiteral(" [mailto:")
                   + escaped(replyAddress) + QStringLiteral("]<br>");
    html += QStringLiteral("<b>To:</b> ") + escaped(to) + QStringLiteral(" [mailto:") + escaped(address)
            + QStringLiteral("]<br>");
    // The C locale keeps the month names in English whatever the system language is, as in "Mar
    // 05, 2021, 14:07:09".
    html += QStringLiteral("<b>Sent:</b> ") + QLocale::c().toString(received, QStringLiteral("MMM dd, yyyy, hh:mm:ss"))
            + QStringLiteral("<br>");
    html += QStringLiteral("<b>Subject:</b> <font style=\"BACKGROUND-COLOR: #0000ff\" color=\"#ffffff\" "
                           "size=\"2\"><strong>")
            + escaped(subject) + QStringLiteral("</strong></font>");
    return QStringLiteral("<FONT style=\"BACKGROUND-COLOR: #ffff80\" size=2>") + html + QStringLiteral("</font>");
}

namespace {

// The dialog's part of the shared combo behaviour.
class TMailComboHooks : public TChainedComboHooks {
public:
    TMailComboHooks(TImportMailDlg &dialog, TComboHooks &next) : TChainedComboHooks(next), FDialog(dialog) {}
    void SetMailCategory(int category) override { FDialog.SetMailCategory(category); }

private:
    TImportMailDlg &FDialog;
};

// Where the controls sit; the lists and the preview grow with the dialog.
constexpr int ListTop = 64, PreviewLeft = 364, PreviewTop = 116, BottomBand = 100, RightMargin = 22;

// Changes the background on a copy of the list's own palette, so that its other colours stay as
// they are.
void setListColor(QListWidget *list, const QColor &color)
{
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, color);
    list->setPalette(palette);
}

} // namespace

// Creates the controls, installs the combo hooks, connects the signals and only then logs on and
// opens the folders. The lists stay empty until showEvent loads them. A failure of the store is
// reported here and leaves FStore null instead of leaving the constructor as an exception.
TImportMailDlg::TImportMailDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportMailDlg"));
    setWindowTitle(QStringLiteral("Import Mail"));
    auto label = [&](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    Senders = new QListWidget(this);
    Senders->setObjectName(QStringLiteral("Senders"));
    Subjects = new QListWidget(this);
    Subjects->setObjectName(QStringLiteral("Subjects"));
    FromLabel = label("FromLabel", QStringLiteral("From:"));
    From = label("From", QStringLiteral("From:"));
    To_ = label("To_", QStringLiteral("To:"));
    Sent = label("Sent", QStringLiteral("Sent:"));
    Subject = label("Subject", QStringLiteral("Subject:"));
    Preview = new QPlainTextEdit(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setReadOnly(true);
    ImportFolder = new QLineEdit(this);
    ImportFolder->setObjectName(QStringLiteral("ImportFolder"));
    ImportFolder->setReadOnly(true);
    ArchiveFolder = new QLineEdit(this);
    ArchiveFolder->setObjectName(QStringLiteral("ArchiveFolder"));
    ArchiveFolder->setReadOnly(true);
    PickInbox = button("PickInbox", QStringLiteral("Import Folder"));
    PickArchive = button("PickArchive", QStringLiteral("Archive"));
    ImportAll = button("ImportAll", QStringLiteral("&Import All"));
    Delete = button("Delete", QStringLiteral("Delete"));
    ToArchive = button("ToArchive", QStringLiteral("Archive"));
    Import = button("Import", QStringLiteral("Insert"));
    ViewMail = button("ViewMail", QStringLiteral("View"));
    Reply = button("Reply", QStringLiteral("Reply"));
    Move = button("Move", QStringLiteral("Move"));
    auto sortButton = [&](const char *name, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("Sort"));
        b->setToolTip(hint);
        return b;
    };
    SortSenders = sortButton("SortSenders", QStringLiteral("Sort the senders"));
    SortSubjects = sortButton("SortSubjects", QStringLiteral("Sort the subjects"));
    CategoryCombo = new QComboBox(this);
    CategoryCombo->setObjectName(QStringLiteral("CategoryCombo"));
    CategoryCombo->setToolTip(QStringLiteral("Concept group of imported mail"));
    ConnectComboBox(CategoryCombo);
    SetComboRole(CategoryCombo, crMailCategory, Senders);
    // The new hooks wrap those in force at this moment, so ComboHooks must be read before
    // SetComboHooks replaces them. The earlier ones are kept for the destructor to put back.
    FHooks = std::make_unique<TMailComboHooks>(*this, ComboHooks());
    FPreviousHooks = SetComboHooks(FHooks.get());

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    MIClose = PopupMenu->addAction(QStringLiteral("Close"));
    MIClose->setObjectName(QStringLiteral("MIClose"));
    connect(MIClose, &QAction::triggered, this, &TImportMailDlg::MICloseClick);
    MISwitch = PopupMenu->addAction(QStringLiteral("Switch"));
    MISwitch->setObjectName(QStringLiteral("MISwitch"));
    connect(MISwitch, &QAction::triggered, this, &TImportMailDlg::MISwitchClick);
    // The dialog and both lists share one menu. The position arrives in the coordinates of the
    // widget that was clicked, so that widget has to map it to the screen.
    for (QWidget *w : std::initializer_list<QWidget *>{this, Senders, Subjects}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &at) { PopupMenu->popup(w->mapToGlobal(at)); });
    }

    // Fixed places above and to the left; FormResize sizes what grows.
    PickInbox->setGeometry(8, 8, 96, 24);
    ImportFolder->setGeometry(108, 8, 140, 24);
    PickArchive->setGeometry(256, 8, 80, 24);
    ArchiveFolder->setGeometry(340, 8, 140, 24);
    CategoryCombo->setGeometry(488, 8, 200, 24);
    FromLabel->setGeometry(8, 40, 140, 20);
    SortSenders->setGeometry(152, 38, 28, 22);
    SortSubjects->setGeometry(328, 38, 28, 22);
    // Only the places and widths of the lists last; FormResize replaces the height of 100 and
    // keeps the width of 172.
    Senders->move(8, ListTop);
    Subjects->move(184, ListTop);
    Senders->resize(172, 100);
    Subjects->resize(172, 100);
    From->move(PreviewLeft, 40);
    To_->move(PreviewLeft, 58);
    Sent->move(PreviewLeft, 76);
    Subject->move(PreviewLeft, 94);
    Preview->move(PreviewLeft, PreviewTop);
    setMinimumSize(720, 400);
    resize(800, 560);
    for (QListWidget *list : {Senders, Subjects}) {
        setListColor(list, MailListInactiveColor);
        // The dialog watches the focus of the lists through eventFilter, which colours the active
        // one and remembers it for the Switch command.
        list->installEventFilter(this);
    }

    // The index -1 keeps the line just clicked as the current one; 0 or more would select a row.
    connect(Senders, &QListWidget::itemClicked, this, [this] { ShowMail(Senders, -1); });
    connect(Subjects, &QListWidget::itemClicked, this, [this] { ShowMail(Subjects, -1); });
    // Shared by a double click in either list and the View button. The click that comes before has
    // already set ItemNo, and 0 means that the line is no readable mail item, so nothing happens.
    auto view = [this] {
        if (ItemNo > 0)
            StoreCall(QStringLiteral("Cannot show the message"), [this] { FStore->Display(Inbox, ItemNo); });
    };
    connect(Senders, &QListWidget::itemDoubleClicked, this, view);
    connect(Subjects, &QListWidget::itemDoubleClicked, this, view);
    connect(ViewMail, &QPushButton::clicked, this, view);
    connect(Reply, &QPushButton::clicked, this, [this] {
        if (ItemNo > 0)
            StoreCall(QStringLiteral("Cannot reply to the message"), [this] { FStore->Reply(Inbox, ItemNo); });
    });
    connect(Import, &QPushButton::clicked, this, &TImportMailDlg::ImportClick);
    connect(ImportAll, &QPushButton::clicked, this, &TImportMailDlg::ImportAllClick);
    connect(Delete, &QPushButton::clicked, this, &TImportMailDlg::DeleteClick);
    connect(Move, &QPushButton::clicked, this, &TImportMailDlg::MoveClick);
    connect(ToArchive, &QPushButton::clicked, this, &TImportMailDlg::ToArchiveClick);
    connect(PickInbox, &QPushButton::clicked, this, &TImportMailDlg::PickInboxClick);
    connect(PickArchive, &QPushButton::clicked, this, &TImportMailDlg::PickArchiveClick);
    connect(SortSenders, &QToolButton::clicked, this, &TImportMailDlg::SortSendersClick);
    connect(SortSubjects, &QToolButton::clicked, this, &TImportMailDlg::SortSubjectsClick);

    TMailStore *store = &MailStore();
    try {
        // FStore is set only after the logon has succeeded. The settings are read after that too,
        // so a failed logon leaves FSettings unread, and the destructor must not write them back.
        store->Logon();
        FStore = store;
        FSettings = ReadMailImportSettings();
        // Opens a folder by its stored IDs. If either ID is empty, it looks for the default name
        // without a message, as on a first run; if the store refuses the IDs, it says so and then
        // uses the default name.
        auto open = [&](const QString &entry, const QString &storeID, const QString &name, const QString &error) {
            if (entry.isEmpty() || storeID.isEmpty())
                return FindMailFolder(name);
            try {
                return FStore->GetFolderFromID(entry, storeID);
            } catch (const std::exception &) {
                ErrorMsg(error);
                return FindMailFolder(name);
            }
        };
        Inbox = open(FSettings.DefaultEntryID, FSettings.DefaultStoreID, QStringLiteral("Inbox"),
                     QStringLiteral("Wrong mail program import folder") + CRLF + QStringLiteral("Using Inbox instead"));
        Archive = open(FSettings.ArchiveEntryID, FSettings.ArchiveStoreID, QStringLiteral("Deleted Items"),
                       QStringLiteral("Wrong mail program archive folder") + CRLF
                           + QStringLiteral("Using Deleted Items instead"));
        // True when a default folder replaced a missing or refused one. Saving the new IDs at once
        // keeps the same message from coming up at the next start.
        if (Inbox.EntryID != FSettings.DefaultEntryID || Archive.EntryID != FSettings.ArchiveEntryID)
            SaveMailFolderIDs();
        ImportFolder->setText(Inbox.Name);
        ArchiveFolder->setText(Archive.Name);
    } catch (const std::exception &e) {
        // Without a connection ImportFromMailProgram does not show the dialog, and the store
        // actions that test FStore return at once.
        FStore = nullptr;
        ErrorMsgExc(QStringLiteral("Error communicating with the mail program"), &e);
    }
}

// Undoes the constructor: hooks first, then the logoff, then the settings, which also keeps a
// category chosen during the session.
TImportMailDlg::~TImportMailDlg()
{
    // The earlier hooks are put back only while the dialog's own are still the ones in force, so
    // that hooks set later by others are not overwritten. This must come before FHooks is
    // destroyed with the dialog.
    if (&ComboHooks() == FHooks.get())
        SetComboHooks(FPreviousHooks);
    // Without a connection FSettings may hold nothing but defaults, and writing them would wipe
    // the stored folder IDs.
    if (!FStore)
        return;
    // An exception that left a destructor would end the program, so a failed logoff is ignored and
    // the settings are still saved.
    try {
        FStore->Logoff();
    } catch (const std::exception &) {
    }
    WriteMailImportSettings(FSettings);
}

// Runs whenever the dialog is shown, but loads the mail only while the list is empty, so hiding
// and showing it again keeps the loaded lines and the choice.
void TImportMailDlg::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
    if (Senders->count() == 0)
        LoadMailList();
}

void TImportMailDlg::FormShow()
{
    Services().MainWindow().SetConceptCombo(CategoryCombo, FSettings.MailCategory);
}

void TImportMailDlg::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    FormResize();
}

// In a dialog of 800 by 560 the preview becomes 414 wide (800 - 364 - 22) and 344 high (560 - 116
// - 100), and the lists 396 high. Sizes are held at 0 or above because a widget takes no negative
// one.
void TImportMailDlg::FormResize()
{
    const int textWidth = std::max(0, width() - PreviewLeft - RightMargin);
    Preview->resize(textWidth, std::max(0, height() - PreviewTop - BottomBand));
    for (QListWidget *list : {Senders, Subjects})
        list->resize(list->width(), std::max(0, height() - list->y() - BottomBand));
    for (QLabel *l : {From, To_, Sent, Subject})
        l->resize(textWidth, 18);
    // The buttons in one row across the band below.
    int x = 8;
    // Seven buttons of 96 at steps of 100 end at 8 + 600 + 96 = 704, which fits the minimum width
    // of 720. Another button in this row needs a wider minimum.
    for (QPushButton *b : {Import, ImportAll, ViewMail, Reply, Delete, Move, ToArchive}) {
        b->setGeometry(x, height() - BottomBand + 37, 96, 26);
        x += 100;
    }
}

// Only looks at the focus events of the two lists and passes every event on to the base class, so
// the lists behave as usual.
bool TImportMailDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Senders || watched == Subjects) {
        auto *list = static_cast<QListWidget *>(watched);
        if (event->type() == QEvent::FocusIn)
            ListBoxEnter(list);
        else if (event->type() == QEvent::FocusOut)
            ListBoxExit(list);
    }
    return QDialog::eventFilter(watched, event);
}

void TImportMailDlg::ListBoxEnter(QListWidget *list)
{
    // The list is remembered here and not forgotten on exit, because focus also moves to the menu
    // and the buttons.
    FLastList = list;
    setListColor(list, MailListActiveColor);
}

void TImportMailDlg::ListBoxExit(QListWidget *list)
{
    setListColor(list, MailListInactiveColor);
}

// Sorts this list alone, so that its rows no longer match those of the other; the message number
// on each line still links the two. Sorting stays on, and lines added by a later load go to their
// sorted places.
void TImportMailDlg::SortSendersClick()
{
    Senders->setSortingEnabled(true);
    Senders->sortItems();
}

void TImportMailDlg::SortSubjectsClick()
{
    Subjects->setSortingEnabled(true);
    Subjects->sortItems();
}

void TImportMailDlg::MISwitchClick()
{
    // The list that had the focus last (the menu holds it while open).
    QListWidget *other = FLastList == Subjects ? Senders : Subjects;
    other->setFocus();
    FLastList = other;
}

void TImportMailDlg::MICloseClick()
{
    close();
}

// Searches the folders directly below the store's first top folder for an exact, case-sensitive
// name. If none matches, it falls back on position: the first folder for "Deleted Items", the
// second for other names. The result is an empty folder when there is no top folder or too few
// folders for that position.
TMailFolder TImportMailDlg::FindMailFolder(const QString &name)
{
    const QList<TMailFolder> top = FStore->Folders(TMailFolder());
    if (top.isEmpty())
        return TMailFolder();
    const QList<TMailFolder> folders = FStore->Folders(top.first());
    TMailFolder result;
    // With the folders "Trash" and "Incoming", a search for "Inbox" gives "Incoming" and one for
    // "Deleted Items" gives "Trash".
    const int fallback = name == QLatin1String("Deleted Items") ? 0 : 1;
    if (fallback < folders.size())
        result = folders[fallback];
    for (const TMailFolder &f : folders)
        if (f.Name == name)
            return f;
    return result;
}

// Copies the open folders into the settings and writes them, so Inbox and Archive must be set
// before the call.
void TImportMailDlg::SaveMailFolderIDs()
{
    FSettings.DefaultEntryID = Inbox.EntryID;
    FSettings.DefaultStoreID = Inbox.StoreID;
    FSettings.ArchiveEntryID = Archive.EntryID;
    FSettings.ArchiveStoreID = Archive.StoreID;
    WriteMailImportSettings(FSettings);
}

// Rebuilds both lists from the import folder and shows the first line. Esc ends the loading early
// and keeps the lines read so far; ImportAllMail then finds that the counts differ and loads
// again.
void TImportMailDlg::LoadMailList()
{
    if (FLoading || !FStore)
        return;
    // Message boxes below let events through, so another load could start in the middle of this
    // one. The flag stops it, and the scope resets the flag on every way out.
    TValueScope<bool> loading(FLoading, true);
    try {
        Senders->clear();
        Subjects->clear();
        const int count = FStore->Count(Inbox);
        for (int i = 1; i <= count; ++i) {
            QString subject;
            QString sender;
            try {
                // The subject is read before the sender, so that the error message can name the
                // mail whose sender cannot be read.
                subject = ListedMailSubject(FStore->Subject(Inbox, i));
                if (EscPressed())
                    break;
                sender = FStore->SenderName(Inbox, i);
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Error importing mail item #") + QString::number(i) + CRLF
                                + QStringLiteral("Sender name not readable") + CRLF + QStringLiteral("Subject: ")
                                + subject + CRLF,
                            &e);
                // Answering yes skips this message in both lists; any other answer ends the
                // loading. The lines are created only after both fields were read, so the lists
                // keep equal counts, and the store number, not the row, goes on the line.
                if (AskYesNoCancel(QStringLiteral("Continue?")) == mrYes)
                    continue;
                break;
            }
            auto *s = new QListWidgetItem(sender, Senders);
            s->setData(Qt::UserRole, i);
            auto *t = new QListWidgetItem(subject, Subjects);
            t->setData(Qt::UserRole, i);
            // Shows the count while a long folder loads. The widgets are repainted directly, since
            // the loop does not return to the event loop.
            if (i % 40 == 0) {
                FromLabel->setText(QStringLiteral("From: (") + QString::number(Senders->count()) + u')');
                for (QWidget *w : std::initializer_list<QWidget *>{Senders, Subjects, FromLabel})
                    w->repaint();
            }
        }
        ShowMail(Senders, 0);
        Senders->setFocus();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error loading mail from the default mail program folder"), &e);
    }
}

// Sets ItemNo from the current line of the list and brings the other list to the same message.
// ItemNo becomes 0 when there is no line, when its number is beyond the folder's count, when the
// item is no mail, or when the store fails. The result tells whether a message is selected.
bool TImportMailDlg::SelectedMailItem(QListWidget *list)
{
    ItemNo = 0;
    FromLabel->setText(QStringLiteral("From: (") + QString::number(list->count()) + u')');
    try {
        const int object = lineObject(list->currentItem());
        // The order of the tests matters: the store is asked only for a number above 0, and for
        // the item only when its number is within the folder.
        if (object > 0 && object <= FStore->Count(Inbox) && FStore->Item(Inbox, object).IsMail)
            ItemNo = object;
        // The rows may differ after sorting or skipping, so the message number is searched for.
        // Setting the current row raises no click signal, so ShowMail is not called again from
        // here.
        QListWidget *other = list == Senders ? Subjects : Senders;
        for (int r = 0; r < other->count(); ++r)
            if (lineObject(other->item(r)) == object) {
                other->setCurrentRow(r);
                break;
            }
    } catch (const std::exception &e) {
        ItemNo = 0;
        ErrorMsgExc(QStringLiteral("Error extracting mail item"), &e);
    }
    return ItemNo > 0;
}

// Makes a line current and fills the preview. A negative index keeps the current line; one past
// the end is moved to the last line, so after the last of five lines is removed, index 4 selects
// row 3.
void TImportMailDlg::ShowMail(QListWidget *list, int index)
{
    list->setFocus();
    if (index >= 0 && list->count() > 0)
        list->setCurrentRow(std::min(index, list->count() - 1));
    // Without a usable message the fields go back to their bare labels, so that nothing of the
    // message shown before remains.
    if (!SelectedMailItem(list)) {
        From->setText(QStringLiteral("From:"));
        To_->setText(QStringLiteral("To:"));
        Sent->setText(QStringLiteral("Sent:"));
        Subject->setText(QStringLiteral("Subject:"));
        Preview->clear();
        return;
    }
    try {
        const TMailStoreItem item = FStore->Item(Inbox, ItemNo);
        From->setText(QStringLiteral("From: ") + item.SenderName);
        To_->setText(QStringLiteral("To: ") + item.To);
        Sent->setText(QStringLiteral("Sent: ") + QLocale::c().toString(item.ReceivedTime, QStringLiteral("MMM dd, yyyy")));
        Preview->setPlainText(item.Body);
        QString subject = item.Subject;
        // Shortens a copy for the label only; the import reads the item again and takes the full
        // subject.
        ShortenAndTrim(subject, 60);
        Subject->setText(QStringLiteral("Subject: ") + subject);
    } catch (const std::exception &) {
        From->setText(QStringLiteral("From: Unknown"));
        To_->setText(QStringLiteral("To: Unknown"));
        Sent->clear();
        Subject->setText(QStringLiteral("Error!"));
        Preview->setPlainText(QStringLiteral("Error!"));
    }
}

// Takes the message ItemNo out of both lists and shows the line that moves into its row. The flag
// left tells whether the message also left the folder, in which case the store has numbered the
// later messages anew.
void TImportMailDlg::RemoveSelectedMail(bool left)
{
    if (ItemNo == 0)
        return;
    QListWidget *list = Subjects->hasFocus() ? Subjects : Senders;
    const int index = list->currentRow();
    // A copy is needed because ShowMail at the end gives ItemNo a new value.
    const int removed = ItemNo;
    for (QListWidget *l : {Senders, Subjects}) {
        // Runs from the last row up, so that taking a line out does not shift the rows still to be
        // visited. The list gives up a taken item, hence the delete.
        for (int r = l->count() - 1; r >= 0; --r) {
            const int object = lineObject(l->item(r));
            if (object == removed)
                delete l->takeItem(r);
            else if (left && object > removed)
                l->item(r)->setData(Qt::UserRole, object - 1);
        }
    }
    ShowMail(list, index);
}

// Saves the attachments of message ItemNo to temporary files, adds them to the element's data and
// appends their links to html. One that fails is reported and the rest go on; the outer handler
// catches what fails around the loop. The caller must set a layout before and save the data after.
void TImportMailDlg::AddAttachments(TComponentData &data, int element, QString &html)
{
    TDatabase *db = Database();
    try {
        html += QStringLiteral("<br><font size=2><b>Attachments:</b> ");
        data.SetAutoPlay(false);
        db->SetTemplate(element, 0);
        int X = 0, Y = 0, W = 0, H = 0;
        // The place of the first component is read before attachments are added, since
        // LayOutAttachments needs it afterwards. Without a component the zeros remain.
        if (data.DComponentNo() >= 1)
            data.GetCors(1, X, Y, W, H);
        const TMailStoreItem item = FStore->Item(Inbox, ItemNo);
        // At most 100 attachments are taken; the layout later gets the same number.
        const int taken = std::min(int(item.Attachments.size()), 100);
        bool appended = false;
        for (int k = 1; k <= taken; ++k) {
            try {
                const TMailStoreAttachment &a = item.Attachments[k - 1];
                QString name;
                TRegistryType kind = rtBinary;
                if (a.Type == MailAttachmentOLE) {
                    name = QStringLiteral("OLE-Mail-Item (") + QString::number(element) + QStringLiteral(").msg");
                } else {
                    name = SafePartFileName(a.FileName);
                    // SafePartFileName gives an empty name for one it refuses, such as "..". The
                    // exception goes to the handler of this loop, so only this attachment is
                    // dropped.
                    if (name.isEmpty())
                        throw std::runtime_error("The attachment has no usable file name");
                    kind = FileKindFromExt(QFileInfo(name).suffix());
                }
                // The number keeps two attachments of the same name apart: the second "report.pdf"
                // of a message becomes "Mail Attachment (2) report.pdf".
                const QString file = db->GetTempPath() + QStringLiteral("/Mail Attachment (") + QString::number(k)
                                     + QStringLiteral(") ") + name;
                // The file must be on disk before AddAttachmentMember takes it into a registry.
                FStore->SaveAttachment(Inbox, ItemNo, k, file);
                TRegistry *registry = nullptr;
                const int member = AddAttachmentMember(data, element, file, name, kind, registry, appended);
                // Without a member there is neither a link nor a plain name for this attachment.
                // The registry is used only below this test.
                if (member <= 0)
                    continue;
                QString shown = name;
                ShortenAndTrim(shown, 40);
                TFileStatus status = fsNone;
                int at = member;
                registry->FileFromPosition(at, faFirst, status);
                const int slot = registry->SlotFromPosition(member);
                // A link needs both an existing file and a slot above 0, because its address is
                // the slot number; otherwise the name stands in brackets as plain text.
                if (status == fsExists && slot > 0)
                    html += QStringLiteral("<a href=\"QuorvalenSlotFile=(") + QString::number(slot)
                            + QStringLiteral(")\">[") + escaped(shown) + QStringLiteral("]</a> ");
                else
                    html += u'[' + escaped(shown) + u']';
            } catch (const std::exception &e) {
                ErrorMsgExc(QStringLiteral("Error adding attachment #") + QString::number(k) + CRLF
                                + db->ElementDescription(element),
                            &e);
            }
        }
        if (appended)
            LayOutAttachments(data, X, Y, W, H, taken);
        html += QStringLiteral("</font><br>");
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding attachments to ") + db->ElementDescription(element), &e);
    }
}

// Gives the topic the layout of the current concept's template if it can be loaded. Whatever
// happens there, the first component ends up as an HTML one, because ImportSelectedMail puts the
// message text into component 1.
void TImportMailDlg::PrepareTopicLayout(TComponentData &data, int topic)
{
    TDatabase *db = Database();
    data.SetParentElement(topic);
    const int templ = CurrentConcept.TopicTemplate;
    if (templ > 0 && db->TemplateRegistry) {
        TComponentData layout(db);
        int32_t slot = db->TemplateRegistry->SlotFromPosition(templ);
        if (slot >= 0 && layout.LoadComponentData(0, QString(), slot)) {
            data.CopyData(layout, true);
            // The parent is set again after the copy, so that the data belongs to the topic and
            // not to the template it came from.
            data.SetParentElement(topic);
            db->SetTemplate(topic, templ);
        }
        layout.DisposeData();
    }
    // Covers a missing template, one that fails to load and one that starts with another kind of
    // component: all three get the predefined web layout and template 0.
    if (data.DComponentNo() == 0 || data.GetType(1) != ctHTM) {
        db->SetTemplate(topic, 0);
        data.SetPredefined(tmpWeb);
    }
}

// Imports message ItemNo as a topic under parent and returns the topic's number, or 0 when nothing
// was selected, read or added. The HTML grows in order: header, attachment links, body. The data
// is saved before the A-factor, title and priority are set, and the line leaves the lists last.
int TImportMailDlg::ImportSelectedMail(int parent)
{
    if (ItemNo == 0 || !FStore)
        return 0;
    TDatabase *db = Database();
    // A message that cannot be read adds no topic.
    TMailStoreItem item;
    try {
        item = FStore->Item(Inbox, ItemNo);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error importing mail item #") + QString::number(ItemNo), &e);
        return 0;
    }
    const int topic = db->AddNewElement(-1, parent, dmOnNode, etTopic);
    if (topic <= 0)
        return 0;
    TComponentData data(db);
    PrepareTopicLayout(data, topic);
    QString recipient;
    try {
        // An empty recipient list gives an empty string here, which MailHeaderHTML shows as
        // "Unknown". An error in this step or the next costs only the address, not the import.
        recipient = item.Recipients.value(0);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Mail header error: cannot access receipient address"));
    }
    QString reply;
    try {
        reply = FStore->ReplyToAddress(Inbox, ItemNo);
    } catch (const std::exception &) {
        ErrorMsg(QStringLiteral("Error getting the sender address"));
    }
    if (reply.isEmpty())
        reply = QStringLiteral("Unknown");
    QString html = MailHeaderHTML(item.SenderName, reply, item.To, recipient, item.ReceivedTime, item.Subject);
    // The attachments come before the body because their links are appended to html at this point
    // and should stand between the header and the text.
    if (!item.Attachments.isEmpty())
        AddAttachments(data, topic, html);
    const QString text = MailBodyHTML(item.HTMLBody, item.Body);
    html += QStringLiteral("<p>") + text;

    if (auto *texts = db->TextRegistryExt()) {
        const int member = texts->SaveHTML(html);
        // Links the stored text to the first component, which PrepareTopicLayout made an HTML one.
        // Save below writes this link with the rest of the data.
        if (member > 0 && data.DComponentNo() >= 1)
            data.SetTextItem(1, member);
    }
    data.SetModified(true);
    data.Save(topic);
    data.DisposeData();
    // The length counts the whole HTML, header and links included, not just the message text.
    db->SetAFactor(topic, StartingAFactor(int(html.size())));
    // The e-mail title: sender and subject as the header block gives them.
    db->SetTitle(topic, EMailTitle(HTMLToPlainText(html)));
    // A random priority from 1 up to, but not including, 5, so that messages imported together do
    // not all share one value.
    SetElementPriority(topic, 1.0 + QRandomGenerator::global()->bounded(4.0));
    db->WriteDatabaseInfoFile(false);
    Services().ElementWindow().UpdateElementData(topic);
    raise();
    // The folder keeps an imported message: the other lines keep their places.
    RemoveSelectedMail(false);
    return topic;
}

void TImportMailDlg::ImportClick()
{
    if (ItemNo == 0)
        return;
    int interval = 1;
    if (!GetIntervalFromUser(interval, TMinLimit(1), TMaxLimit(400)))
        return;
    // The topic goes under the current concept's hook, or under element 1 when the concept has
    // none.
    ImportSelectedMail(CurrentConcept.Hook > 0 ? CurrentConcept.Hook : 1);
}

void TImportMailDlg::ImportAllClick()
{
    ImportAllMail(false);
}

// Imports the listed messages under a new topic named after the folder, then has them archived. It
// needs complete lists: when they and the folder differ in number, for instance because mail has
// arrived, it reloads and stops, so that the user can look before trying again. With confirmed the
// question is skipped, but not the other checks.
void TImportMailDlg::ImportAllMail(bool confirmed)
{
    if (!FStore)
        return;
    TDatabase *db = Database();
    if (Senders->count() != Subjects->count() || Senders->count() != FStore->Count(Inbox)) {
        InfoMsg(QStringLiteral("Inbox mail count is different from the loaded mail count"));
        LoadMailList();
        return;
    }
    if (!confirmed && AskYesNoCancel(QStringLiteral("Are you sure you want to import all mail?")) != mrYes)
        return;
    const int n = Senders->count();
    if (ChildrenLimitExceeded(n))
        return;
    int imported = 0;
    {
        auto box = std::make_unique<TProgressBox>();
        TValueScope<TProgressBox *> current(ProgressBox, box.get());
        box->ShowWithReportExt(QStringLiteral("Importing mail"), QStringLiteral("Importing mail"), n, false, true);
        // The number of children was checked above for the whole run, so the warning is off while
        // single topics are added; the scope restores it.
        TValueScope<bool> childrenWarning(ChildrenWarningOff, true);
        // The mail category's own record (the current group when none is set).
        TConcept group = CurrentConcept;
        int category = FSettings.MailCategory;
        if (category > 0 && db->ConceptRegistryExt())
            group = db->ConceptRegistryExt()->GetConcept(category);
        db->CheckConcept(FSettings.MailCategory, group);
        const int hook = group.Hook > 0 ? group.Hook : 1;
        const int topic = db->AddNewElement(FSettings.MailCategory > 0 ? FSettings.MailCategory : -1, hook, dmOnNode,
                                            etTopic);
        if (topic <= 0)
            return;
        SetImportTarget(topic);
        db->DismissElement(topic);
        db->SetTitle(topic,
                     QStringLiteral("Mail from \"") + ImportFolder->text() + QStringLiteral("\" (") + NowString() + u')');
        // A message that fails keeps its line: the next one follows it.
        for (int k = 1; k <= n && Senders->count() > k - 1 - imported; ++k) {
            ShowMail(Senders, k - 1 - imported);
            try {
                // Read only for the progress text, so a failure is ignored here;
                // ImportSelectedMail reads the item again and reports it.
                const TMailStoreItem item = FStore->Item(Inbox, ItemNo);
                box->Msg(item.SenderName + QStringLiteral(": ") + item.Subject);
            } catch (const std::exception &) {
            }
            bool hintsChanged = false;
            SuppressHints(true, hintsChanged);
            if (ImportSelectedMail(topic) > 0)
                ++imported;
            RestoreHints(hintsChanged);
            box->ShowDone(double(k));
            // A break keeps the topics made so far. The count imported is then normally below the
            // folder's, and ArchiveAllMail moves nothing.
            if (box->Break())
                break;
        }
        box->ReportExt(CRLF + QStringLiteral("MAIL MESSAGES IMPORTED: ") + QString::number(imported), false, false);
    }
    ArchiveAllMail(imported);
    Services().ElementWindow().UpdateElementData(Services().ElementWindow().TheElement());
}

// Moves the whole import folder to the archive, but only when at least as many messages were
// imported as it holds now, so that no message is put away unread. Returns the errors the progress
// box counted, or 0 when nothing was to be moved.
int TImportMailDlg::ArchiveAllMail(int imported)
{
    const int count = FStore->Count(Inbox);
    if (imported < count) {
        InfoMsg(QStringLiteral("Warning! Some mail NOT imported!") + CRLF + QStringLiteral("Either newly arrived or unimportable")
                + CRLF + QStringLiteral("Mail imported: ") + QString::number(imported) + CRLF
                + QStringLiteral("Mail in the mail program: ") + QString::number(count) + CRLF
                + QStringLiteral("Please review and archive manually"));
        return 0;
    }
    // Moving mail into its own folder would never empty it, and the loop below runs until it is
    // empty.
    if (Inbox.EntryID == Archive.EntryID && Inbox.StoreID == Archive.StoreID)
        return 0;
    // Mail the store only reads (a mailbox file of the mail program) stays
    // where it is: the mail program archives it.
    if (!FStore->CanMove(Inbox, Archive))
        return 0;
    auto box = std::make_unique<TProgressBox>();
    TValueScope<TProgressBox *> current(ProgressBox, box.get());
    box->Show(QStringLiteral("Archiving mail"), count);
    for (int i = 1; FStore->Count(Inbox) > 0; ++i) {
        try {
            // Takes message 1 every time, since the next one moves up to its place. With three
            // messages, i runs from 1 to 3 and serves only the progress display.
            const TMailStoreItem item = FStore->Item(Inbox, 1);
            box->Msg(item.SenderName + u' ' + item.Subject);
            box->ShowDone(double(i));
            if (box->Break())
                break;
            FStore->Move(Inbox, 1, Archive);
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error archiving mail"), &e);
            // Going on would try the same first message again without end, so the first failure
            // stops the archiving.
            break;
        }
    }
    const int errors = int(box->Errors);
    // Loads again whatever the outcome, so that the lists show only what is still in the folder.
    LoadMailList();
    return errors;
}

// Runs a store action and reports an exception with the given text. The result lets callers change
// the lists only after the store has really done its part.
bool TImportMailDlg::StoreCall(const QString &failure, const std::function<void()> &call)
{
    try {
        call();
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(failure, &e);
        return false;
    }
}

void TImportMailDlg::DeleteClick()
{
    if (ItemNo == 0)
        return;
    bool left = false;
    // The call sets left through its reference, telling whether the message is gone from the
    // folder. If the store fails, the lists stay as they are.
    if (StoreCall(QStringLiteral("Cannot delete the message"), [&] { left = FStore->Delete(Inbox, ItemNo); }))
        RemoveSelectedMail(left);
}

void TImportMailDlg::MoveClick()
{
    if (ItemNo == 0)
        return;
    TMailFolder folder;
    // A cancelled choice ends here, before the store or the lists are touched.
    if (!FStore->PickFolder(folder))
        return;
    bool left = false;
    if (StoreCall(QStringLiteral("Cannot move the message"), [&] { left = FStore->Move(Inbox, ItemNo, folder); }))
        RemoveSelectedMail(left);
}

void TImportMailDlg::ToArchiveClick()
{
    if (ItemNo == 0)
        return;
    bool left = false;
    if (StoreCall(QStringLiteral("Cannot move the message"), [&] { left = FStore->Move(Inbox, ItemNo, Archive); }))
        RemoveSelectedMail(left);
}

// Changing the import folder makes the loaded numbers meaningless, since they count within the old
// folder; hence the reload at the end. The choice is saved first and holds for the next session.
void TImportMailDlg::PickInboxClick()
{
    TMailFolder folder;
    if (!FStore || !FStore->PickFolder(folder))
        return;
    Inbox = folder;
    SaveMailFolderIDs();
    ImportFolder->setText(Inbox.Name);
    LoadMailList();
}

// The lists show the import folder only, so a new archive needs no reload.
void TImportMailDlg::PickArchiveClick()
{
    TMailFolder folder;
    if (!FStore || !FStore->PickFolder(folder))
        return;
    Archive = folder;
    SaveMailFolderIDs();
    ArchiveFolder->setText(Archive.Name);
}

// The constructor has already reported a failed connection, so the dialog is then dropped without
// being shown. It lives on the stack, and its destructor logs off and saves the settings when the
// block ends.
void ImportFromMailProgram()
{
    try {
        TImportMailDlg dialog(Services().ElementWindow().DialogOwner());
        if (dialog.Connected())
            ShowModal(&dialog);
        Services().ElementWindow().SetDefaultFocus();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error importing mail from the mail program"), &e);
    }
}
