#include "platform/IniFile.h"

#include "platform/AnsiCodec.h"
#include "platform/AsciiCase.h"
#include "platform/SafeWrite.h"

#include <QFile>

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

} // namespace

struct TCustomIniFile::Data {
    QList<Section> sections;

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
    QFile f(fileName);
    if (f.open(QIODevice::ReadOnly))
        D->load(f.readAll());
    else
        D->load(QByteArray());
}

TCustomIniFile::~TCustomIniFile() = default;

QString TCustomIniFile::ReadString(const QString &section, const QString &ident, const QString &def) const
{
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
    Section *s = D->find(section);
    if (!s) {
        Section ns;
        ns.name = section;
        ns.header = true;
        ns.lines.append(Line{u'[' + section + u']', QString(), false});
        D->sections.append(ns);
        s = &D->sections.last();
    }
    if (Line *l = Data::findKey(s, ident)) {
        l->raw = l->raw.left(l->raw.indexOf(u'=') + 1) + v;
    } else {
        // After the last non-blank line of the section, so that blank separators
        // stay in front of the next section.
        qsizetype at = s->lines.size();
        while (at > 1 && s->lines[at - 1].raw.trimmed().isEmpty())
            --at;
        s->lines.insert(at, Line{ident + u'=' + v, ident, true});
    }
    Changed();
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
    keys.clear();
    if (const Section *s = D->find(section))
        for (const Line &l : s->lines)
            if (l.isKey)
                keys.append(l.key);
}

void TCustomIniFile::ReadSections(QStringList &sections) const
{
    sections.clear();
    for (const Section &s : D->sections)
        if (s.header)
            sections.append(s.name);
}

void TCustomIniFile::ReadSectionValues(const QString &section, QStringList &values) const
{
    values.clear();
    if (const Section *s = D->find(section))
        for (const Line &l : s->lines)
            if (l.isKey)
                values.append(l.key + u'=' + valueOf(l));
}

bool TCustomIniFile::SectionExists(const QString &section) const
{
    return D->find(section) != nullptr;
}

bool TCustomIniFile::ValueExists(const QString &section, const QString &ident) const
{
    return Data::findKey(D->find(section), ident) != nullptr;
}

void TCustomIniFile::DeleteKey(const QString &section, const QString &ident)
{
    Section *s = D->find(section);
    if (!s)
        return;
    for (qsizetype i = 0; i < s->lines.size(); ++i)
        if (s->lines[i].isKey && sameName(s->lines[i].key, ident)) {
            s->lines.removeAt(i);
            Changed();
            return;
        }
}

void TCustomIniFile::EraseSection(const QString &section)
{
    bool any = false;
    for (qsizetype i = D->sections.size() - 1; i >= 0; --i)
        if (D->sections[i].header && sameName(D->sections[i].name, section)) {
            D->sections.removeAt(i);
            any = true;
        }
    if (any)
        Changed();
}

void TCustomIniFile::UpdateFile()
{
    RewriteFile(FFileName, D->save());
}

void TMemIniFile::UpdateFile()
{
    TCustomIniFile::UpdateFile();
    FModified = false;
}
