#include "platform/IniFile.h"

#include "platform/AnsiCodec.h"
#include "platform/AsciiCase.h"
#include "platform/Exceptions.h"
#include "platform/SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool sameName(const QString &a, const QString &b)
{
    return SameTextAscii(a, b);
}

struct Line {
    QString raw;   // the line as read or written, without its line end
    QString key;   // the key name when this is a key line (trimmed), else empty
    bool isKey = false;
};

struct Section {
    QString name;       // empty for the lines before the first section
    bool header = false; // false only for the leading block
    QList<Line> lines;
};

Line parseLine(const QString &raw)
{
    Line l;
    l.raw = raw;
    const QString t = raw.trimmed();
    if (t.isEmpty() || t.startsWith(u';'))
        return l;
    const qsizetype eq = raw.indexOf(u'=');
    if (eq <= 0)
        return l;
    const QString key = raw.left(eq).trimmed();
    if (key.isEmpty())
        return l;
    l.key = key;
    l.isKey = true;
    return l;
}

// A value as a write stores it: a lone CR that a hand-edited line holds
// reads as the blank that writing the value again would put there.
QString valueOf(const Line &l)
{
    return l.raw.mid(l.raw.indexOf(u'=') + 1).replace(u'\r', u' ');
}

// What tells that a file changed on disk: a rewrite renames a new file over
// the old one, so the inode changes with every write.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileStamp &o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
               && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
               && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp stampOf(const QString &path)
{
    FileStamp stamp;
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modified = status.st_mtim;
    stamp.changed = status.st_ctim;
    return stamp;
}

// The lock that every writer of the program's INI files takes on the file's
// folder while it reads the file anew and writes it. A writer that cannot
// have it within a few seconds writes all the same.
class TFolderLock {
public:
    explicit TFolderLock(const QString &file)
    {
        const QString folder = QFileInfo(file).absolutePath();
        FFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (FFd < 0)
            return;
        for (int tries = 0; ::flock(FFd, LOCK_EX | LOCK_NB) != 0; ++tries) {
            if (errno != EWOULDBLOCK || tries == 300) {
                ::close(FFd);
                FFd = -1;
                return;
            }
            QThread::msleep(10);
        }
    }
    ~TFolderLock()
    {
        if (FFd >= 0)
            ::close(FFd); // which ends the lock
    }
    TFolderLock(const TFolderLock &) = delete;
    TFolderLock &operator=(const TFolderLock &) = delete;

private:
    int FFd = -1;
};

} // namespace

struct TCustomIniFile::Change {
    enum Kind { Write, DeleteKey, EraseSection };
    Kind kind = Write;
    QString section;
    QString ident;
    QString value;
};

struct TCustomIniFile::Data {
    QList<Section> sections;
    // The changes not yet written, in order.
    QList<Change> pending;
    // The file as it was when last read or written here.
    FileStamp stamp;

    Section *find(const QString &name)
    {
        for (Section &s : sections)
            if (s.header && sameName(s.name, name))
                return &s;
        return nullptr;
    }
    const Section *find(const QString &name) const
    {
        return const_cast<Data *>(this)->find(name);
    }
    static Line *findKey(Section *s, const QString &key)
    {
        if (!s)
            return nullptr;
        for (Line &l : s->lines)
            if (l.isKey && sameName(l.key, key))
                return &l;
        return nullptr;
    }
    static const Line *findKey(const Section *s, const QString &key)
    {
        return findKey(const_cast<Section *>(s), key);
    }

    void load(const QByteArray &bytes)
    {
        sections.clear();
        sections.append(Section{});
        QString text = DecodeUtf8OrAnsi(bytes);
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString raw = lines[i];
            if (raw.endsWith(u'\r'))
                raw.chop(1);
            if (i == lines.size() - 1 && raw.isEmpty())
                break; // text ended with a line end
            const QString t = raw.trimmed();
            if (t.startsWith(u'[')) {
                const qsizetype close = t.indexOf(u']');
                if (close > 0) {
                    Section s;
                    s.name = t.mid(1, close - 1).trimmed();
                    s.header = true;
                    s.lines.append(Line{raw, QString(), false});
                    sections.append(s);
                    continue;
                }
            }
            sections.last().lines.append(parseLine(raw));
        }
    }

    // Reads the file as it is on disk now. Throws EFOpenError when the file
    // exists but cannot be read.
    void read(const QString &fileName)
    {
        stamp = stampOf(fileName);
        QFile f(fileName);
        if (!stamp.exists) {
            load(QByteArray());
        } else if (f.open(QIODevice::ReadOnly)) {
            load(f.readAll());
        } else {
            stamp = FileStamp();
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
        }
    }

    // Applies one change; false when it changes nothing.
    bool apply(const Change &c)
    {
        switch (c.kind) {
        case Change::Write: {
            Section *s = find(c.section);
            if (!s) {
                Section ns;
                ns.name = c.section;
                ns.header = true;
                ns.lines.append(Line{u'[' + c.section + u']', QString(), false});
                sections.append(ns);
                s = &sections.last();
            }
            if (Line *l = findKey(s, c.ident)) {
                const QString raw = l->raw.left(l->raw.indexOf(u'=') + 1) + c.value;
                if (raw == l->raw)
                    return false;
                l->raw = raw;
                return true;
            }
            // After the last non-blank line of the section, so that blank
            // separators stay in front of the next section.
            qsizetype at = s->lines.size();
            while (at > 1 && s->lines[at - 1].raw.trimmed().isEmpty())
                --at;
            s->lines.insert(at, Line{c.ident + u'=' + c.value, c.ident, true});
            return true;
        }
        case Change::DeleteKey: {
            Section *s = find(c.section);
            if (!s)
                return false;
            for (qsizetype i = 0; i < s->lines.size(); ++i)
                if (s->lines[i].isKey && sameName(s->lines[i].key, c.ident)) {
                    s->lines.removeAt(i);
                    return true;
                }
            return false;
        }
        case Change::EraseSection: {
            bool any = false;
            for (qsizetype i = sections.size() - 1; i >= 0; --i)
                if (sections[i].header && sameName(sections[i].name, c.section)) {
                    sections.removeAt(i);
                    any = true;
                }
            return any;
        }
        }
        return false;
    }

    QByteArray save() const
    {
        QString out;
        for (const Section &s : sections)
            for (const Line &l : s.lines) {
                out += l.raw;
                out += QLatin1String("\r\n");
            }
        return out.toUtf8();
    }
};

TCustomIniFile::TCustomIniFile(const QString &fileName)
    : FFileName(fileName), D(std::make_unique<Data>())
{
    try {
        D->read(fileName);
    } catch (const EFOpenError &) {
        // Unreadable: read as empty, and read again at the next look.
        D->load(QByteArray());
    }
}

TCustomIniFile::~TCustomIniFile() = default;

void TCustomIniFile::Refresh() const
{
    if (!FollowsDisk() || stampOf(FFileName) == D->stamp)
        return;
    try {
        D->read(FFileName);
    } catch (const EFOpenError &) {
        return; // what was read before stands
    }
    for (const Change &c : D->pending)
        D->apply(c);
}

void TCustomIniFile::change(const Change &c)
{
    Refresh();
    if (!D->apply(c))
        return;
    D->pending.append(c);
    if (FUpdates > 0)
        FChangedInUpdate = true;
    else
        Changed();
}

void TCustomIniFile::EndUpdate()
{
    if (FUpdates == 0 || --FUpdates > 0 || !FChangedInUpdate)
        return;
    FChangedInUpdate = false;
    Changed();
}

QString TCustomIniFile::ReadString(const QString &section, const QString &ident, const QString &def) const
{
    Refresh();
    const Line *l = Data::findKey(D->find(section), ident);
    return l ? valueOf(*l) : def;
}

int TCustomIniFile::ReadInteger(const QString &section, const QString &ident, int def) const
{
    return StrToIntDef(ReadString(section, ident, QString()), def);
}

bool TCustomIniFile::ReadBool(const QString &section, const QString &ident, bool def) const
{
    const QString s = ReadString(section, ident, QString()).trimmed();
    int v = 0;
    if (TryStrToInt(s, v))
        return v != 0;
    if (sameName(s, QStringLiteral("TRUE")))
        return true;
    if (sameName(s, QStringLiteral("FALSE")))
        return false;
    return def;
}

double TCustomIniFile::ReadFloat(const QString &section, const QString &ident, double def) const
{
    return StrToFloatDef(ReadString(section, ident, QString()), def);
}

void TCustomIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    QString v = value;
    v.replace(u'\r', u' ').replace(u'\n', u' '); // a value is one line
    change(Change{Change::Write, section, ident, v});
}

void TCustomIniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void TCustomIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TCustomIniFile::WriteFloat(const QString &section, const QString &ident, double value)
{
    WriteString(section, ident, FloatToStr(value));
}

void TCustomIniFile::ReadSection(const QString &section, QStringList &keys) const
{
    Refresh();
    keys.clear();
    if (const Section *s = D->find(section))
        for (const Line &l : s->lines)
            if (l.isKey)
                keys.append(l.key);
}

void TCustomIniFile::ReadSections(QStringList &sections) const
{
    Refresh();
    sections.clear();
    for (const Section &s : D->sections)
        if (s.header)
            sections.append(s.name);
}

void TCustomIniFile::ReadSectionValues(const QString &section, QStringList &values) const
{
    Refresh();
    values.clear();
    if (const Section *s = D->find(section))
        for (const Line &l : s->lines)
            if (l.isKey)
                values.append(l.key + u'=' + valueOf(l));
}

bool TCustomIniFile::SectionExists(const QString &section) const
{
    Refresh();
    return D->find(section) != nullptr;
}

bool TCustomIniFile::ValueExists(const QString &section, const QString &ident) const
{
    Refresh();
    return Data::findKey(D->find(section), ident) != nullptr;
}

void TCustomIniFile::DeleteKey(const QString &section, const QString &ident)
{
    change(Change{Change::DeleteKey, section, ident, QString()});
}

void TCustomIniFile::EraseSection(const QString &section)
{
    change(Change{Change::EraseSection, section, QString(), QString()});
}

void TCustomIniFile::UpdateFile()
{
    TFolderLock lock(FFileName);
    const FileStamp now = stampOf(FFileName);
    if (D->pending.isEmpty() && now.exists)
        return;
    if (!(now == D->stamp)) {
        // Another writer was here: its changes stay, this object's go on top.
        D->read(FFileName);
        for (const Change &c : D->pending)
            D->apply(c);
    }
    RewriteFile(FFileName, D->save());
    D->pending.clear();
    D->stamp = stampOf(FFileName);
}

void TMemIniFile::UpdateFile()
{
    TCustomIniFile::UpdateFile();
    FModified = false;
}
