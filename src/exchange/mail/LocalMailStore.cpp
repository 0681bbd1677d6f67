/*
 * Finds the folders that mail programs keep on this computer and reads messages out of them; in
 * Maildir folders it can also move and delete. Logon builds the tree of accounts and folders and
 * comes first, since the other calls look their folder up there by entry and store ID. A message
 * number then leads through the folder's listing, made again when its disk stamp changes, to a
 * file or byte range and on to the parsed message. One parsed message is cached; a move, a
 * deletion or a renewed listing drops it. Mailbox files are read but not changed.
 */
#include "exchange/mail/LocalMailStore.h"

#include "core/Shell.h"
#include "core/Services.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "exchange/mail/MailMessage.h"
#include "exchange/mail/MailSending.h"
#include "exchange/mail/Mailboxes.h"
#include "exchange/mail/MimeParts.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/ModalPresenter.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Goes before the path in an account's entry ID. An account that is itself a Maildir folder has an
// Inbox node of the same path and root, and without the prefix the two would have equal IDs.
const QString AccountPrefix = QStringLiteral("account:");
// How deep folders nest and how many there are, at most.
constexpr int MaxDepth = 8;
// Counts every node of the tree, accounts included.
constexpr size_t MaxFolders = 5000;
// The most of a message's header read to list it.
constexpr qint64 MaxHeader = 256 * 1024;

// A Mailbox is one file holding many messages and is left unchanged; a Maildir is a folder with
// one file for each message, which can be renamed and so moved or deleted.
enum class TKind { Account, Mailbox, Maildir };

// One entry of the folder tree. Parent and Children are positions in TData::Nodes and not
// pointers, so they stay right when the vector grows; an account has the Parent -1.
struct TNode {
    TKind Kind = TKind::Account;
    QString Name;
    QString Path; // the account's folder, the mailbox file or the Maildir folder
    QString Root; // the account's folder
    int Parent = -1;
    QList<int> Children;
};

// Where one message lies: a whole file, or the bytes [Start, End) of one.
struct TPlace {
    QString File;
    qint64 Start = 0;
    // A negative End stands for the whole file, as with a Maildir message.
    qint64 End = -1;
    qint64 Size() const { return End < 0 ? QFileInfo(File).size() : End - Start; }
    // Tells messages apart for the cache. The range is part of it because the messages of a
    // mailbox share one file: "/m/Inbox#0-1200" and "/m/Inbox#1200-3000" are two messages.
    QString Key() const { return File + u'#' + QString::number(Start) + u'-' + QString::number(End); }
};

// The listing of one folder, kept while the folder is unchanged on disk.
struct TIndex {
    // What stampOf gave when the listing was made; empty in a new entry.
    QList<qint64> Stamp;
    QList<TMboxMessage> Messages; // a mailbox file
    QStringList Files;            // a Maildir folder
    // Filled by header() as subjects are asked for, under the message number counted from 1. It
    // goes with the listing, as the numbers can then mean other messages.
    QHash<int, std::pair<QString, QString>> Headers; // subject, sender
};

qint64 modified(const struct stat &st)
{
    // Seconds and nanoseconds in one number, so that two changes within a second still differ: 2 s
    // and 5 ns give 2000000005.
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The change stamp of a path: device, inode, size and modification time.
QList<qint64> stampOf(const QString &path)
{
    struct stat st {};
    // A path that cannot be examined has a stamp too. It is not empty, so it compares equal while
    // the path stays missing and differs once the path appears.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {-1};
    return {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size), modified(st)};
}

// The name for the tree: ".Sent" becomes "Sent", and "INBOX" becomes "Inbox". That one spelling
// matters, since the sorting of folders and accounts compares with it exactly.
QString shownName(const QString &fileName)
{
    QString name = fileName;
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.compare(QLatin1String("inbox"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("Inbox");
    return name;
}

// Links are refused, as in the entry list of scan, so that a link back to a parent folder cannot
// send the scan in circles.
bool isRealDir(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// A quick look that makes no listing: a mailbox counts when its file has bytes, a Maildir when cur
// or new holds a file.
bool hasMessages(const TNode &node)
{
    if (node.Kind == TKind::Mailbox)
        return QFileInfo(node.Path).size() > 0;
    for (const char *sub : {"/cur", "/new"})
        if (!QDir(node.Path + QLatin1String(sub)).entryList(QDir::Files).isEmpty())
            return true;
    return false;
}

QString refusedInMailbox(const QString &file, const QString &what)
{
    return QStringLiteral("The message is kept in a mailbox file of the mail program, which Quorvalen only reads:")
           + CRLF + file + CRLF + what + QStringLiteral(" it in the mail program");
}

// Renames one file to a name that must not exist yet; the file is never lost
// and nothing is overwritten.
void renameFile(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    // Test and rename are one step of the kernel, so a file of the target's name that appears
    // meanwhile is not replaced; the call then fails with EEXIST.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return;
    // Kept at once, because later calls may overwrite errno.
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: a second link, then
        // the old name goes.
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return;
        }
        // link also fails with EEXIST when the target exists, so the fallback overwrites nothing
        // either. The messages below have to tell of this failure and not of the first one.
        error = errno;
    }
    if (error == EXDEV)
        throw Exception(QStringLiteral("The message cannot be moved to another file system; move it in the mail program")
                        + CRLF + from);
    if (error == EEXIST)
        throw Exception(QStringLiteral("A message of that name is in the folder already:") + CRLF + to);
    throw Exception(QStringLiteral("Cannot move the message file:") + CRLF + from + CRLF
                    + QString::fromLocal8Bit(strerror(error)));
}

// The roles of a message's parts: its plain and HTML bodies (-1 when none),
// the others attachments in order.
struct TRoles {
    int Plain = -1;
    int Html = -1;
    QList<int> Attachments;
};

// Gives each part one role. The first plain and the first HTML text that are neither attached nor
// too large become the bodies, the rest attachments: text/plain, text/html and a PDF give Plain 0,
// Html 1 and Attachments {2}. A second plain text would join the attachments.
TRoles rolesOf(const TMimeMessage &message)
{
    TRoles roles;
    for (int i = 0; i < message.Parts.size(); ++i) {
        const TMimeLeaf &leaf = message.Parts[i];
        const QString upper = UpperCase(leaf.Header);
        // A file name alone makes a part an attachment, even when its type is text.
        const bool attached = !leaf.FileName.isEmpty() || upper.contains(QLatin1String("CONTENT-DISPOSITION: ATTACHMENT"));
        // A text above the limit is not taken as a body, so MailStoreItemOf does not decode it; it
        // is listed as an attachment instead.
        const bool fits = leaf.Size <= MailLimits.Part;
        if (!attached && fits && roles.Plain < 0 && upper.contains(QLatin1String("CONTENT-TYPE: TEXT/PLAIN")))
            roles.Plain = i;
        else if (!attached && fits && roles.Html < 0 && upper.contains(QLatin1String("CONTENT-TYPE: TEXT/HTML")))
            roles.Html = i;
        else
            roles.Attachments.append(i);
    }
    return roles;
}

// Copies the bytes of a message to a file of its own.
void copyMessage(const TPlace &place, const QString &file)
{
    QFile in(place.File), out(file);
    if (!in.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open the message:") + CRLF + place.File);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFCreateError(QStringLiteral("Cannot create the file:") + CRLF + file);
    in.seek(place.Start);
    // Without an End the copy runs from Start to the end of the file.
    qint64 left = place.End < 0 ? in.size() - place.Start : place.End - place.Start;
    while (left > 0) {
        // Read in pieces of at most 1 MiB, so a large message is not held in memory as a whole.
        const QByteArray chunk = in.read(std::min<qint64>(left, 1 << 20));
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size())
            throw EWriteError(QStringLiteral("Error writing to file:") + CRLF + file);
        left -= chunk.size();
    }
}

} // namespace

// Turns a parsed message into the fields the import uses. The bodies and attachments follow
// rolesOf, the same split by which MailAttachmentPart later finds an attachment again.
TMailStoreItem MailStoreItemOf(const TMimeMessage &message)
{
    TMailStoreItem item;
    item.Subject = message.Subject;
    // A message without a sender gives an empty mailbox here, and so an empty SenderName.
    const TMimeMailbox from = message.From.value(0);
    item.SenderName = !from.Name.isEmpty() ? from.Name : from.Address;
    QStringList to;
    for (const TMimeMailbox &m : message.To)
        to << (m.Name.isEmpty() ? m.Address : m.Name);
    item.To = to.join(QStringLiteral("; "));
    // The addresses of To come before those of Cc; a mailbox with a name but no address is left
    // out here, though To above still shows its name.
    for (const QList<TMimeMailbox> *list : {&message.To, &message.Cc})
        for (const TMimeMailbox &m : *list)
            if (!m.Address.isEmpty())
                item.Recipients << m.Address;
    for (const TMimeMailbox &m : message.ReplyTo)
        if (!m.Address.isEmpty())
            item.ReplyRecipients << m.Address;
    item.ReceivedTime = message.Date;
    const TRoles roles = rolesOf(message);
    if (roles.Plain >= 0)
        item.Body = DecodePartText(message.Content(roles.Plain), message.Parts[roles.Plain].Charset);
    if (roles.Html >= 0)
        item.HTMLBody = DecodePartText(message.Content(roles.Html), message.Parts[roles.Html].Charset);
    // The plain text is made from the HTML when the message has no plain body of its own.
    if (roles.Plain < 0 && roles.Html >= 0)
        item.Body = HTMLToPlainText(item.HTMLBody);
    for (int i : roles.Attachments) {
        const TMimeLeaf &leaf = message.Parts[i];
        QString name = leaf.FileName;
        if (name.isEmpty()) {
            // An unnamed part gets a name from its place among all parts, not among the
            // attachments: after a plain and an HTML body it is "Part 3". A message within the
            // message gets the ending "eml", other parts the one MimePartKind gives.
            const bool message822 = UpperCase(leaf.Header).contains(QLatin1String("CONTENT-TYPE: MESSAGE/RFC822"));
            const QString ext = message822 ? QStringLiteral("eml") : MimePartKind(leaf.Header).Ext.toLower();
            name = QStringLiteral("Part ") + QString::number(i + 1) + u'.' + ext;
        }
        item.Attachments.append({1, name});
    }
    return item;
}

// Leads from an attachment number, counted from 1 as in the item's list, to the index of the part.
// With a plain text, an HTML text and a PDF, 1 gives 2, while 0 and 2 give -1.
int MailAttachmentPart(const TMimeMessage &message, int a)
{
    const TRoles roles = rolesOf(message);
    return a >= 1 && a <= roles.Attachments.size() ? roles.Attachments[a - 1] : -1;
}

// The tree, the listings and the cached message behind the store. Nodes changes during discover
// alone, so a reference to a node holds until the next Logon.
struct TLocalMailStore::TData {
    std::vector<TNode> Nodes;
    QList<int> Accounts;
    QHash<QString, TIndex> Indexes;
    // The message read last, and what the import took of it.
    QString CachedKey;
    // CachedKey, Cached and CachedItem belong together: message() fills the three and forget()
    // empties them.
    std::unique_ptr<TMimeMessage> Cached;
    TMailStoreItem CachedItem;

    // Appends a node, enters it with its parent and returns its index. The vector may move its
    // storage here, so code that adds nodes has to hold indexes and no references.
    int add(TKind kind, const QString &name, const QString &path, const QString &root, int parent)
    {
        Nodes.push_back({kind, name, path, root, parent, {}});
        const int n = int(Nodes.size()) - 1;
        if (parent >= 0)
            Nodes[size_t(parent)].Children.append(n);
        return n;
    }

    // The mailbox files and Maildir folders in dir, below parent.
    void scan(int parent, const QString &dir, const QString &root, int depth)
    {
        // The account's own folder has depth 0, so folders down to depth 8 are read and those at 9
        // are not.
        if (depth > MaxDepth)
            return;
        // Hidden entries are wanted because subfolders can have names such as ".Sent". Links are
        // left out to keep the scan from running in circles.
        const QFileInfoList entries =
            QDir(dir).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                    QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &entry : entries) {
            // Tested before each entry, so once the tree is full the scans of the outer folders
            // stop as well.
            if (Nodes.size() >= MaxFolders)
                return;
            const QString name = entry.fileName(), path = entry.absoluteFilePath();
            if (entry.isDir()) {
                // The folders cur, new and tmp hold a Maildir's messages and are no folders of
                // their own. Those ending in ".sbd" or ".directory" are scanned below from the
                // folder they belong to; taken here, their contents would not hang under it.
                if (name == QLatin1String("cur") || name == QLatin1String("new") || name == QLatin1String("tmp")
                    || name.endsWith(QLatin1String(".sbd"))
                    || (name.startsWith(u'.') && name.endsWith(QLatin1String(".directory"))) || !IsMaildirFolder(path))
                    continue;
                const int n = add(TKind::Maildir, shownName(name), path, root, parent);
                // KMail keeps the subfolders of "x" in ".x.directory"; others
                // keep them inside the folder.
                const QString kmail = dir + QStringLiteral("/.") + name + QStringLiteral(".directory");
                if (isRealDir(kmail))
                    scan(n, kmail, root, depth + 1);
                scan(n, path, root, depth + 1);
            } else if (entry.isFile() && !name.endsWith(QLatin1String(".msf"))) {
                // An empty file has no content to be judged by, so it passes as a mailbox when an
                // index file stands beside it: an empty "Drafts" needs "Drafts.msf".
                const bool mailbox = entry.size() == 0 ? QFileInfo::exists(path + QStringLiteral(".msf"))
                                                       : LooksLikeMailbox(path);
                if (!mailbox)
                    continue;
                const int n = add(TKind::Mailbox, shownName(name), path, root, parent);
                // Thunderbird keeps the subfolders of "x" in "x.sbd".
                if (isRealDir(path + QStringLiteral(".sbd")))
                    scan(n, path + QStringLiteral(".sbd"), root, depth + 1);
            }
        }
    }

    void addAccount(const QString &label, const QString &folder, QSet<QString> &seen)
    {
        const QFileInfo info(folder);
        if (!info.isDir() || Nodes.size() >= MaxFolders)
            return;
        // The canonical path makes one folder reached by two ways, such as through a link, the
        // same entry of seen. It also becomes the store ID of the account's folders.
        const QString root = info.canonicalFilePath();
        if (seen.contains(root))
            return;
        seen.insert(root);
        const int account = add(TKind::Account, label, root, root, -1);
        // A Maildir folder at the top is the account's inbox.
        if (IsMaildirFolder(root))
            add(TKind::Maildir, QStringLiteral("Inbox"), root, root, account);
        // The top counts as depth 0, and what lies in it hangs directly below the account, beside
        // the Inbox just added.
        scan(account, root, root, 0);
        // Taken after the scan, since adding nodes can move the vector and leave an earlier
        // reference dangling.
        QList<int> &children = Nodes[size_t(account)].Children;
        if (children.isEmpty()) {
            // An account without children is still the last node, so removing it shifts no index
            // that is in use.
            Nodes.pop_back();
            return;
        }
        // Brings Inbox to the front and leaves the others in the order of the scan; discover
        // relies on it when it looks at the first child.
        std::stable_sort(children.begin(), children.end(), [this](int a, int b) {
            return Nodes[size_t(a)].Name == QLatin1String("Inbox") && Nodes[size_t(b)].Name != QLatin1String("Inbox");
        });
        Accounts.append(account);
    }

    // The profiles of one Thunderbird home, the one it starts with first.
    void addThunderbird(const QString &home, QSet<QString> &seen)
    {
        const QString iniFile = home + QStringLiteral("/profiles.ini");
        if (!QFileInfo(iniFile).isFile())
            return;
        const TMemIniFile ini(iniFile);
        QStringList sections;
        ini.ReadSections(sections);
        struct TProfile {
            QString Name, Path;
        };
        QList<TProfile> profiles;
        // The paths of the preferred profiles in the order their sections name them; a position in
        // this list is a profile's rank below.
        QStringList first;
        auto resolve = [&](const QString &path, bool relative) {
            return relative ? home + u'/' + path : path;
        };
        for (const QString &section : sections) {
            if (section.startsWith(QLatin1String("Install"), Qt::CaseInsensitive)) {
                const QString path = ini.ReadString(section, QStringLiteral("Default"), QString());
                // The canonical form lets this path be compared with those of the profiles,
                // whether either was written relative or absolute.
                if (!path.isEmpty())
                    first << QFileInfo(resolve(path, !QDir::isAbsolutePath(path))).canonicalFilePath();
            } else if (section.startsWith(QLatin1String("Profile"), Qt::CaseInsensitive)) {
                const QString path = ini.ReadString(section, QStringLiteral("Path"), QString());
                if (path.isEmpty())
                    continue;
                // A profile without a name goes by its path, and a path not marked otherwise is
                // taken as relative to home. For a folder that does not exist canonicalFilePath is
                // empty, and the loop below skips it.
                const TProfile profile{ini.ReadString(section, QStringLiteral("Name"), path),
                                       QFileInfo(resolve(path, ini.ReadBool(section, QStringLiteral("IsRelative"), true)))
                                           .canonicalFilePath()};
                if (ini.ReadBool(section, QStringLiteral("Default"), false))
                    first << profile.Path;
                profiles << profile;
            }
        }
        // Profiles missing in first share the last rank and keep their order: with first {B}, the
        // profiles A, B, C have the ranks 1, 0, 1 and come out as B, A, C.
        std::stable_sort(profiles.begin(), profiles.end(), [&](const TProfile &a, const TProfile &b) {
            const auto rank = [&](const TProfile &p) { return first.contains(p.Path) ? first.indexOf(p.Path) : first.size(); };
            return rank(a) < rank(b);
        });
        for (const TProfile &profile : profiles) {
            if (profile.Path.isEmpty())
                continue;
            for (const char *kind : {"/Mail", "/ImapMail"}) {
                const QString folder = profile.Path + QLatin1String(kind);
                // Each folder below Mail or ImapMail is one account. The profile's name is added
                // to the label when there are several profiles, as their accounts can have equal
                // names.
                for (const QString &account :
                     QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
                    addAccount(QStringLiteral("Thunderbird: ") + account
                                   + (profiles.size() > 1 ? QStringLiteral(" (") + profile.Name + u')' : QString()),
                               folder + u'/' + account, seen);
            }
        }
    }

    // Builds the tree afresh. Listings and the cached message go first, because they belong to the
    // old state.
    void discover()
    {
        Nodes.clear();
        Accounts.clear();
        Indexes.clear();
        forget();
        // Shared by the sources below, so a folder that two of them reach is listed once, under
        // the label of the first.
        QSet<QString> seen;
        const QString home = QDir::homePath();
        for (const char *thunderbird : {"/.thunderbird", "/.icedove", "/snap/thunderbird/common/.thunderbird",
                                        "/.var/app/org.mozilla.Thunderbird/.thunderbird"})
            addThunderbird(home + QLatin1String(thunderbird), seen);
        addAccount(QStringLiteral("Evolution: On This Computer"),
                   UserDataFolder() + QStringLiteral("/evolution/mail/local"), seen);
        addAccount(QStringLiteral("KMail: Local Folders"), UserDataFolder() + QStringLiteral("/local-mail"), seen);
        addAccount(QStringLiteral("Maildir: ~/Maildir"), home + QStringLiteral("/Maildir"), seen);
        addAccount(QStringLiteral("Mail: ~/Mail"), home + QStringLiteral("/Mail"), seen);
        // The accounts whose inbox holds mail come first.
        std::stable_sort(Accounts.begin(), Accounts.end(), [this](int a, int b) {
            // The first child exists, as addAccount drops accounts without children, and it is the
            // Inbox if there is one. The stable sort keeps the order of discovery within both
            // groups.
            const auto full = [this](int account) {
                const TNode &first = Nodes[size_t(Nodes[size_t(account)].Children.first())];
                return first.Name == QLatin1String("Inbox") && hasMessages(first);
            };
            return full(a) && !full(b);
        });
    }

    void forget()
    {
        CachedKey.clear();
        Cached.reset();
        CachedItem = TMailStoreItem();
    }

    // Finds a node by entry and store ID; the name plays no part, so callers may leave it empty.
    // The result is -1 when nothing fits.
    int find(const TMailFolder &folder) const
    {
        for (size_t n = 0; n < Nodes.size(); ++n) {
            const TNode &node = Nodes[n];
            const QString entry = node.Kind == TKind::Account ? AccountPrefix + node.Path : node.Path;
            if (entry == folder.EntryID && node.Root == folder.StoreID)
                return int(n);
        }
        return -1;
    }

    // The lookup for calls that cannot go on without the folder: it throws where find gives -1.
    const TNode &node(const TMailFolder &folder) const
    {
        const int n = find(folder);
        if (n < 0)
            throw Exception(QStringLiteral("The mail folder is not found: ") + folder.Name);
        return Nodes[size_t(n)];
    }

    TMailFolder folderOf(int n) const
    {
        const TNode &node = Nodes[size_t(n)];
        return {node.Name, node.Kind == TKind::Account ? AccountPrefix + node.Path : node.Path, node.Root};
    }

    // The folder's listing, read again when the folder changed on disk.
    TIndex &index(const TNode &node)
    {
        // A folder asked for the first time gets an empty entry here, which cannot match a stamp.
        // The reference is for use at once, since a lookup of another folder may insert and move
        // the entries.
        TIndex &index = Indexes[node.Path];
        QList<qint64> stamp;
        // A file added, removed or renamed in cur or new changes the time of that folder, so the
        // stamps of the two folders stand for the Maildir's contents.
        if (node.Kind == TKind::Maildir)
            stamp = stampOf(node.Path + QStringLiteral("/cur")) + stampOf(node.Path + QStringLiteral("/new"));
        else if (node.Kind == TKind::Mailbox)
            stamp = stampOf(node.Path);
        // An account has no stamp, so it passes this test and comes out with an empty listing.
        if (stamp == index.Stamp && !stamp.isEmpty())
            return index;
        index = TIndex();
        // Taken before the folder is read: a change during the reading leaves an older stamp here,
        // and the next call reads again.
        index.Stamp = stamp;
        // After a change the same file and byte range can hold another message, so the key of the
        // cached one proves nothing any more.
        forget();
        if (node.Kind == TKind::Mailbox) {
            QFile file(node.Path);
            if (!file.open(QIODevice::ReadOnly))
                throw EFOpenError(QStringLiteral("Cannot open the mailbox file:") + CRLF + node.Path);
            index.Messages = ScanMailbox(file);
        } else if (node.Kind == TKind::Maildir) {
            QList<std::pair<QString, QString>> files;
            for (const char *sub : {"/cur", "/new"}) {
                const QString dir = node.Path + QLatin1String(sub);
                // Files with the flag T count as deleted and get no number; this is how a message
                // that Delete has flagged drops out of the folder.
                for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::NoSymLinks))
                    if (!MaildirFlags(name).contains(u'T'))
                        files.append({MaildirUniqueName(name), dir + u'/' + name});
            }
            // Sorted by unique name and then by path, so the message numbers do not depend on the
            // order in which the disk lists the files.
            std::sort(files.begin(), files.end());
            for (const auto &f : files)
                index.Files << f.second;
        }
        return index;
    }

    int count(const TNode &node)
    {
        const TIndex &i = index(node);
        return int(node.Kind == TKind::Mailbox ? i.Messages.size() : i.Files.size());
    }

    // Turns a message number into its place. Numbers count from 1: a folder of three takes 1 to 3,
    // and 3 is the list entry 2. The range is tested against a listing that count has just brought
    // up to date.
    TPlace place(const TNode &node, int message)
    {
        if (message < 1 || message > count(node))
            throw Exception(QStringLiteral("There is no message #") + QString::number(message) + QStringLiteral(" in ")
                            + node.Name);
        const TIndex &i = index(node);
        if (node.Kind == TKind::Mailbox)
            return {node.Path, i.Messages[message - 1].Start, i.Messages[message - 1].End};
        return {i.Files[message - 1], 0, -1};
    }

    // The whole message, read by the MIME library where it lies.
    const TMimeMessage &message(const TNode &node, int n)
    {
        // Comes before the look at the cache, because it can find the folder changed and empty the
        // cache.
        const TPlace at = place(node, n);
        if (at.Key() == CachedKey && Cached)
            return *Cached;
        forget();
        // Tested by size before anything is read, so an oversized message is not loaded first.
        const QString tooLarge = MailMessageTooLarge(at.File, at.Size());
        if (!tooLarge.isEmpty())
            throw Exception(tooLarge);
        // Read into an object of its own: if reading fails, the cache stays empty as forget left
        // it.
        auto read = std::make_unique<TMimeMessage>();
        const bool ok = at.End < 0 ? read->ReadFile(at.File) : read->ReadFileRange(at.File, at.Start, at.End);
        if (!ok)
            throw Exception(QStringLiteral("The message cannot be read:") + CRLF + at.File);
        Cached = std::move(read);
        CachedItem = MailStoreItemOf(*Cached);
        // A message without a usable date gets the time of the file that holds it.
        if (!CachedItem.ReceivedTime.isValid())
            CachedItem.ReceivedTime = QFileInfo(at.File).lastModified();
        // Set last, so that a failure in the steps before leaves no key that claims a finished
        // entry.
        CachedKey = at.Key();
        return *Cached;
    }

    const TMailStoreItem &item(const TNode &node, int n)
    {
        // Called for its effect: it fills CachedItem, or finds it filled already. The returned
        // reference holds the item until another message is read.
        message(node, n);
        return CachedItem;
    }

    // The subject and sender of a message, from its header alone.
    const std::pair<QString, QString> &header(const TNode &node, int n)
    {
        TIndex &i = index(node);
        // A subject or sender asked for once is answered from the listing without opening the file
        // again.
        auto known = i.Headers.constFind(n);
        if (known != i.Headers.constEnd())
            return *known;
        const TPlace at = place(node, n);
        QFile file(at.File);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(at.Start))
            throw EFOpenError(QStringLiteral("Cannot open the message:") + CRLF + at.File);
        // The smaller of the message's size and MaxHeader, so reading neither runs into the next
        // message of a mailbox nor goes on through a huge header.
        const qint64 limit = std::min(at.Size(), MaxHeader);
        QByteArray bytes;
        while (bytes.size() < limit) {
            const QByteArray chunk = file.read(std::min<qint64>(8192, limit - bytes.size()));
            if (chunk.isEmpty())
                break;
            bytes += chunk;
            // The header ends at the first empty line, with either kind of line end. The search
            // covers all the bytes so far and not just the new piece, since the empty line can lie
            // across two pieces.
            const qsizetype end = bytes.indexOf("\n\n") >= 0 ? bytes.indexOf("\n\n") : bytes.indexOf("\n\r\n");
            if (end >= 0) {
                // Keeps the line end of the last header line: in "Subject: x\n\nHi" end is 10, and
                // the 11 bytes "Subject: x\n" remain. The line end added for Read below then makes
                // the empty line that closes a header.
                bytes.truncate(end + 1);
                break;
            }
        }
        TMimeMessage head;
        if (!head.Read(bytes + "\n"))
            throw Exception(QStringLiteral("The message cannot be read:") + CRLF + at.File);
        const TMimeMailbox from = head.From.value(0);
        return *i.Headers.insert(n, {head.Subject, from.Name.isEmpty() ? from.Address : from.Name});
    }

    // A Maildir message renamed into another Maildir folder (cur/ or new/ as
    // it was), the listings of both read again.
    void moveInto(const TNode &from, int n, const TNode &to)
    {
        // Looked up first, while the listing still has the message under this number.
        const TPlace at = place(from, n);
        const QFileInfo file(at.File);
        const QString sub = file.dir().dirName();
        forget();
        renameFile(at.File, to.Path + u'/' + sub + u'/' + file.fileName());
        // Both listings go at once instead of waiting for their stamps to differ; the numbers
        // after the moved message have shifted in the one and may have in the other.
        Indexes.remove(from.Path);
        Indexes.remove(to.Path);
    }
};

TLocalMailStore::TLocalMailStore() : D(std::make_unique<TData>()) {}

TLocalMailStore::~TLocalMailStore() = default;

// Has to run before the other calls, which find no folders until the tree is built. Calling it
// again searches the disk anew.
void TLocalMailStore::Logon()
{
    D->discover();
    if (D->Accounts.isEmpty())
        throw Exception(QStringLiteral("No local folders of a mail program were found (Thunderbird, Evolution, KMail, ")
                        + QStringLiteral("~/Maildir, ~/Mail)"));
}

QList<TMailFolder> TLocalMailStore::Folders(const TMailFolder &parent)
{
    QList<TMailFolder> folders;
    // A parent that is not set stands for the top of the tree and gives the accounts.
    const QList<int> children = parent.IsSet() ? D->node(parent).Children : D->Accounts;
    for (int n : children)
        folders << D->folderOf(n);
    return folders;
}

TMailFolder TLocalMailStore::GetFolderFromID(const QString &entryID, const QString &storeID)
{
    // The IDs are those folderOf gave out. An account is refused like an unknown folder, because
    // it holds no messages itself.
    const int n = D->find({QString(), entryID, storeID});
    if (n < 0 || D->Nodes[size_t(n)].Kind == TKind::Account)
        throw Exception(QStringLiteral("The mail folder is not found: ") + entryID);
    return D->folderOf(n);
}

bool TLocalMailStore::PickFolder(TMailFolder &folder)
{
    QDialog dialog(Services().ElementWindow().DialogOwner());
    dialog.setObjectName(QStringLiteral("MailFolderDlg"));
    dialog.setWindowTitle(QStringLiteral("Mail Folders"));
    auto *tree = new QTreeWidget(&dialog);
    tree->setObjectName(QStringLiteral("Folders"));
    tree->setHeaderHidden(true);
    // The accounts with their folders; only a folder can be chosen.
    std::function<void(QTreeWidgetItem *, int)> add = [&](QTreeWidgetItem *parent, int n) {
        const TNode &node = D->Nodes[size_t(n)];
        auto *item = parent ? new QTreeWidgetItem(parent, {node.Name}) : new QTreeWidgetItem(tree, {node.Name});
        // The node's index goes with the item, so the choice can be led back to its folder after
        // the dialog closes.
        item->setData(0, Qt::UserRole, n);
        if (node.Kind == TKind::Account)
            item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
        for (int child : node.Children)
            add(item, child);
    };
    for (int account : D->Accounts)
        add(nullptr, account);
    tree->expandAll();
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("Cancel"));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // A double click on an account does not close the dialog, as an account cannot be chosen.
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, &dialog, [&](QTreeWidgetItem *item) {
        if (item->flags() & Qt::ItemIsSelectable)
            dialog.accept();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(tree);
    layout->addLayout(buttons);
    dialog.resize(420, 480);
    // Besides Cancel, OK with no current item or with an account as the current item counts as no
    // choice; folder then stays as the caller gave it.
    if (ShowModal(&dialog) != QDialog::Accepted || !tree->currentItem()
        || !(tree->currentItem()->flags() & Qt::ItemIsSelectable))
        return false;
    folder = D->folderOf(tree->currentItem()->data(0, Qt::UserRole).toInt());
    return true;
}

int TLocalMailStore::Count(const TMailFolder &folder)
{
    return D->count(D->node(folder));
}

TMailStoreItem TLocalMailStore::Item(const TMailFolder &folder, int index)
{
    return D->item(D->node(folder), index);
}

QString TLocalMailStore::Subject(const TMailFolder &folder, int index)
{
    // Goes by the header alone, so listing a folder does not parse whole messages. SenderName uses
    // the same stored pair, and asking for both reads the file once.
    return D->header(D->node(folder), index).first;
}

QString TLocalMailStore::SenderName(const TMailFolder &folder, int index)
{
    return D->header(D->node(folder), index).second;
}

QString TLocalMailStore::ReplyToAddress(const TMailFolder &folder, int index)
{
    const TMimeMessage &message = D->message(D->node(folder), index);
    // The reply addresses come before the senders, and the first mailbox with an address wins;
    // without one the result is empty.
    for (const QList<TMimeMailbox> *list : {&message.ReplyTo, &message.From})
        for (const TMimeMailbox &m : *list)
            if (!m.Address.isEmpty())
                return m.Address;
    return QString();
}

void TLocalMailStore::Display(const TMailFolder &folder, int index)
{
    const TNode &node = D->node(folder);
    const TPlace at = D->place(node, index);
    const QString tooLarge = MailMessageTooLarge(at.File, at.Size());
    if (!tooLarge.isEmpty())
        throw Exception(tooLarge);
    TDatabase *db = Database();
    // The name is fixed, so a message displayed later overwrites the copy of the one before.
    // Without a collection the system's temporary folder takes it.
    const QString file = (db ? db->GetTempPath() : QDir::tempPath()) + QStringLiteral("/Mail message.eml");
    copyMessage(at, file);
    ShellOpenFile(file);
}

void TLocalMailStore::Reply(const TMailFolder &folder, int index)
{
    const TMailStoreItem item = Item(folder, index);
    const QString address = ReplyToAddress(folder, index);
    QString quoted;
    // The line ends are made one kind before splitting, or each quoted line would keep a carriage
    // return: "a\r\nb" becomes "> a\r\n> b\r\n".
    for (const QString &line : QString(item.Body).replace(CRLF, QStringLiteral("\n")).split(u'\n'))
        quoted += QStringLiteral("> ") + line + CRLF;
    // A subject that begins with "Re:" in upper or lower case is kept, so the prefix does not pile
    // up over several replies.
    const QString subject =
        item.Subject.startsWith(QLatin1String("Re:"), Qt::CaseInsensitive) ? item.Subject : QStringLiteral("Re: ") + item.Subject;
    SendMailSimple(item.SenderName, address, subject, true, CRLF + CRLF + quoted);
}

bool TLocalMailStore::Delete(const TMailFolder &folder, int index)
{
    const TNode &node = D->node(folder);
    if (node.Kind != TKind::Maildir) {
        // Checks the message number before refusing and supplies the file name for the refusal.
        const TPlace at = D->place(node, index);
        throw Exception(refusedInMailbox(at.File, QStringLiteral("Delete")));
    }
    // The account's Trash folder takes it; without one it is flagged deleted.
    for (const TNode &trash : D->Nodes)
        if (trash.Kind == TKind::Maildir && trash.Root == node.Root && trash.Path != node.Path
            && trash.Name.compare(QLatin1String("Trash"), Qt::CaseInsensitive) == 0) {
            // The move changes listings but not Nodes, so node, trash and the running loop stay
            // valid.
            D->moveInto(node, index, trash);
            return true;
        }
    // Reached when the account has no Trash folder or the message already lies in it.
    const TPlace at = D->place(node, index);
    const QFileInfo file(at.File);
    D->forget();
    // The file goes to cur even from new, since flags in a file name belong to the messages in
    // cur. The next listing leaves it out because of its T, though the file itself remains.
    renameFile(at.File, node.Path + QStringLiteral("/cur/") + WithMaildirFlag(file.fileName(), u'T'));
    D->Indexes.remove(node.Path);
    return true;
}

bool TLocalMailStore::Move(const TMailFolder &folder, int index, const TMailFolder &target)
{
    const TNode &from = D->node(folder);
    const TNode &to = D->node(target);
    if (from.Kind != TKind::Maildir) {
        const TPlace at = D->place(from, index);
        throw Exception(refusedInMailbox(at.File, QStringLiteral("Move")));
    }
    if (to.Kind != TKind::Maildir)
        throw Exception(QStringLiteral("A message can only be moved into a Maildir folder; ") + to.Name
                        + QStringLiteral(" is a mailbox file, which Quorvalen only reads"));
    // Source and target are the same folder: nothing is renamed, and false says that no message
    // moved.
    if (to.Path == from.Path)
        return false;
    D->moveInto(from, index, to);
    return true;
}

// Asks beforehand whether both folders are known and of the kind Move accepts. It uses find and
// not node, so an unknown folder gives false and no exception.
bool TLocalMailStore::CanMove(const TMailFolder &folder, const TMailFolder &target)
{
    const int from = D->find(folder), to = D->find(target);
    return from >= 0 && to >= 0 && D->Nodes[size_t(from)].Kind == TKind::Maildir
           && D->Nodes[size_t(to)].Kind == TKind::Maildir;
}

void TLocalMailStore::SaveAttachment(const TMailFolder &folder, int index, int a, const QString &file)
{
    const TMimeMessage &message = D->message(D->node(folder), index);
    // Counts the attachments as the item's list does, so the number a user picked there leads to
    // the same part.
    const int part = MailAttachmentPart(message, a);
    if (part < 0)
        throw Exception(QStringLiteral("The message has no attachment #") + QString::number(a));
    // This can really occur, as rolesOf puts texts that are too large for a body among the
    // attachments.
    if (message.Parts[part].Size > MailLimits.Part)
        throw Exception(QStringLiteral("This part of the mail message is larger than ")
                        + FormatByteSize(double(MailLimits.Part)) + QStringLiteral(", the most that can be imported"));
    if (!message.WriteContent(part, file))
        throw EFCreateError(QStringLiteral("Error writing to file:") + CRLF + file);
}
