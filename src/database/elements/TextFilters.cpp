// Loading and applying text filters.
#include "database/elements/TextFilters.h"
#include "database/Database.h"

#include "components/ComponentData.h"
#include "database/seams/ContentsServices.h"
#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/dialogs/ProgressBox.h"
#include "database/FileScopes.h"
#include "registries/Registry.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <memory>

// Keeps one global text filter, read from a file of bracketed sections, and applies it to strings,
// elements, the whole collection or a registry. LoadFilterFile empties the lists and fills them
// line by line through parseLine; ApplyFilter works from whatever was loaded last, so a load has
// to come first. FilterString adds a message and a running count to ApplyFilter. FilterCollection
// and FilterRegistry both go through OpenReplaceFilter, load the database's filter file and then
// walk their members under a progress box.
TReplaceFilter ReplaceFilter;

namespace {

// "#n" (n from 0 to 255) stands for the character with code n.
QString decodeCharacter(const QString &token)
{
    // A lone "#" stays literal. "#9" becomes a tab, while "#256" and "#x" are returned unchanged.
    if (token.size() > 1 && token.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const int code = token.mid(1).toInt(&ok);
        // toInt accepts white space around a number, so the trimmed comparison turns down tokens
        // that contain it.
        if (ok && code >= 0 && code <= 255 && token.mid(1).trimmed() == token.mid(1))
            return QString(QChar(code));
    }
    return token;
}

void trimEnds(QString &text, const QString &chars)
{
    // last is one past the final character kept. Text made up wholly of the given characters ends
    // with first equal to last and becomes empty.
    qsizetype first = 0, last = text.size();
    while (first < last && chars.contains(text[first]))
        ++first;
    while (last > first && chars.contains(text[last - 1]))
        --last;
    text = text.mid(first, last - first);
}

void tooMany()
{
    ErrorMsg(QStringLiteral("Too many filter strings\r\n(max=%1)").arg(MaxFilterStrings));
}

// Parses one line; false when loading must stop.
bool parseLine(TReplaceFilter &f, const QString &line)
{
    // The upper-case copy serves only to recognise headers and options; stored strings come from
    // the line itself and keep their case.
    const QString upper = UpperCase(line);
    static const char *const headers[] = {"[INCLUDE]", "[EXCLUDE]", "[DELIMITERS]", "[OPTIONS]", "[REPLACE]", "[CUT]"};
    for (int i = 0; i < 6; ++i)
        if (upper.contains(QLatin1String(headers[i]))) {
            // The index in headers becomes the section value, so the array and TFilterSection must
            // stay in the same order. The section is kept in the filter and governs the lines that
            // follow.
            f.filtering = TFilterSection(i);
            return true;
        }
    if (line.trimmed().isEmpty())
        return true;
    QString s = line;
    switch (f.filtering) {
    case _includes: {
        // A full list ends the whole load, not just this section, because false stops the caller's
        // loop.
        if (f.includes_no >= MaxFilterStrings)
            return tooMany(), false;
        const QString token = NextToken(s, QLatin1Char(' '));
        if (!token.isEmpty())
            f.includes[f.includes_no++] = token;
        break;
    }
    case _excludes:
        if (f.excludes_no >= MaxFilterStrings)
            return tooMany(), false;
        // The whole line is one entry, spaces included, unlike the include section, which takes
        // just the first token.
        f.excludes[f.excludes_no++] = line;
        break;
    case _delimiters: {
        if (f.delimiters_no >= MaxFilterStrings)
            return tooMany(), false;
        TFilterDelimiter d;
        d.L = NextToken(s, QLatin1Char(' '));
        d.R = NextToken(s, QLatin1Char(' '));
        // A missing or unknown third word means CutDelim. The line "{ } comment" gives
        // DelToComment, in upper or lower case alike.
        d.to_do = UpperCase(NextToken(s, QLatin1Char(' '))) == QLatin1String("COMMENT") ? DelToComment : CutDelim;
        if (!d.L.isEmpty() && !d.R.isEmpty())
            f.delimiters[f.delimiters_no++] = d;
        break;
    }
    case _options:
        try {
            static const char *const words[] = {"FULL", "SLIM", "RESET", "ORDATA", "NO-WAV", "NO-BMP", "REVERSE",
                                                "KEEP-NULL"};
            // Runs parallel to words, so an option must be added at the same place in both. FULL
            // and SLIM share one flag: index 0 clears it and index 1 sets it.
            bool *const flags[] = {&f.slim, &f.slim, &f.reset, &f.ordata, &f.no_wav, &f.no_bmp, &f.reverse,
                                   &f.keep_null};
            for (int i = 0; i < 8; ++i)
                if (upper.contains(QLatin1String(words[i]))) {
                    *flags[i] = i != 0;
                    // One option is taken per line, the first in the order of words.
                    break;
                }
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error processing OPTIONS section of the filter"), &e);
        }
        break;
    case _replace: {
        if (f.replace_no >= MaxFilterStrings)
            return tooMany(), false;
        TFilterReplace r;
        // Since spaces separate the tokens, a space has to be written as "#32": the line "#9 #32"
        // turns tabs into spaces. With no second token the found text is removed.
        r.old = decodeCharacter(NextToken(s, QLatin1Char(' ')));
        r.new_ = decodeCharacter(NextToken(s, QLatin1Char(' ')));
        const int n = f.replace_no + 1;
        // Replacements run one after another, so a->b followed by b->c turns a into c. This only
        // warns, and the entry is still added; the numbers shown are places in the replace list.
        for (int i = 0; i < f.replace_no; ++i)
            if (f.replaces[i].new_ == r.old)
                InfoMsg(QStringLiteral("Warning! Futile conversion\r\n") + f.replaces[i].old + QStringLiteral("->")
                        + f.replaces[i].new_ + QStringLiteral("->") + r.new_ + QStringLiteral("\r\nLines: %1 and %2")
                                                                                   .arg(i + 1)
                                                                                   .arg(n));
        if (!r.old.isEmpty())
            f.replaces[f.replace_no++] = r;
        break;
    }
    case _cut: {
        if (f.replace_no >= MaxFilterStrings) {
            tooMany();
            return true;
        }
        // Cuts go into the same list as replacements and share its limit. No replacement text is
        // set, so ApplyFilter deletes what it finds.
        TFilterReplace r;
        r.old = decodeCharacter(NextToken(s, QLatin1Char(' ')));
        r.to_do = UpperCase(NextToken(s, QLatin1Char(' '))) == QLatin1String("COMMENT") ? CutComment : CutStr;
        if (!r.old.isEmpty())
            f.replaces[f.replace_no++] = r;
        break;
    }
    }
    return true;
}

} // namespace

bool LoadFilterFile(const QString &FileName)
{
    QString name = FileName;
    try {
        TReplaceFilter &f = ReplaceFilter;
        f.reverse = f.ordata = f.keep_null = false;
        // Resetting the counts is enough to empty the lists. It happens before the file is looked
        // for, so a load that is cancelled or cannot open its file leaves these lists empty, not
        // the previous filter's.
        f.includes_no = f.excludes_no = f.delimiters_no = f.replace_no = 0;
        if (name.isEmpty() || !FileExistsFast(name)) {
            if (!Services().MainWindow().OpenReplaceFilter())
                return false;
            TDatabase *db = Database();
            // The name is taken afresh, as OpenReplaceFilter may have led to another file. Without
            // a database it is empty, the open fails and the handler reports it.
            name = db ? db->FilterFile : QString();
        }
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(name));
        bool first = true;
        while (!file.atEnd()) {
            QByteArray bytes = file.readLine();
            // The UTF-8 byte order mark can stand only at the start of the file; left in place it
            // would become part of the first line's text.
            if (first && bytes.startsWith("\xEF\xBB\xBF"))
                bytes.remove(0, 3);
            first = false;
            QString line = QString::fromUtf8(bytes);
            // Removes both kinds of line end, so files with CR LF and with LF alone read the same
            // and exclude entries carry no line end.
            while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            // Stopping early still counts as a successful load, with the entries read so far in
            // effect.
            if (!parseLine(f, line))
                break;
        }
        // Done after the last line because the option may come after the replacements it affects.
        // Each pair a->b becomes b->a, but the order of the list stays the same.
        if (f.reverse)
            for (int i = 0; i < f.replace_no; ++i)
                std::swap(f.replaces[i].old, f.replaces[i].new_);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot load filter\r\n") + name, &e);
        return false;
    }
}

bool ApplyFilter(QString &Text, bool ToEnd)
{
    try {
        const TReplaceFilter &f = ReplaceFilter;
        const QString before = Text;
        bool cut = false;
        for (int i = 0; i < f.delimiters_no; ++i) {
            // Only pairs marked CutDelim act on the text here; DelToComment pairs are passed over.
            if (f.delimiters[i].to_do != CutDelim)
                continue;
            QString removed;
            cut |= CutBetweenDelimiters(Text, removed, f.delimiters[i].L, false, ToEnd, true, QString(),
                                        f.delimiters[i].R);
        }
        // Trimming depends on an actual cut, so text that no pair touched keeps its outer blanks.
        // The bar is stripped here but not after the replacements.
        if (cut)
            trimEnds(Text, QStringLiteral("\n\f\r |"));
        const QString beforeReplacing = Text;
        for (int i = 0; i < f.replace_no; ++i)
            if (!f.replaces[i].old.isEmpty()) // a reversed cut has nothing to search
                Text.replace(f.replaces[i].old, f.replaces[i].new_, Qt::CaseSensitive);
        if (Text != beforeReplacing)
            trimEnds(Text, QStringLiteral("\n\f\r "));
        // Compares the end result with the start: replacements that cancel each other out count as
        // no change.
        return Text != before;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error filtering ") + Text, &e);
        return false;
    }
}

bool FilterString(QString &Text, bool ToEnd, int &Count)
{
    try {
        // ApplyFilter edits the text in place, so the old wording has to be saved for the message.
        const QString old = Text;
        if (!ApplyFilter(Text, ToEnd))
            return false;
        InfoMsg(QStringLiteral("Replacing: ") + old + QStringLiteral("\r\n   with: ") + Text);
        ++Count;
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error filtering string: ") + Text, &e);
        return false;
    }
}

void FilterStringList(QStringList &List, bool ToEnd, int &Count)
{
    // Lines are changed in place. Count is only ever added to, so the caller sets its starting
    // value.
    for (QString &line : List)
        FilterString(line, ToEnd, Count);
}

QString FilterCountText(int Count)
{
    if (Count == 0)
        return QStringLiteral("Nothing changed");
    // 1 gives "1 registry member has been modified", 3 gives "3 registry members have been
    // modified".
    return QStringLiteral("%1 registry member").arg(Count)
           + (Count == 1 ? QStringLiteral(" has") : QStringLiteral("s have")) + QStringLiteral(" been modified");
}

void TDatabase::FilterElement(int ElementNo, int &Count)
{
    try {
        if (!TextRegistry)
            return;
        bool changed = false;
        const int title = GetTitleItem(ElementNo);
        // With |= the call is made whatever changed already holds; a short-circuiting || would
        // skip the remaining texts after the first change.
        if (title > 0)
            changed |= TextRegistry->FilterMember(title, Count);
        std::unique_ptr<TComponentData> components = NewComponentData(this);
        // The title has been filtered by now, so a failed load leaves that change standing and
        // skips only the components.
        if (!components->Load(ElementNo))
            return;
        for (int n = 1; n <= components->DComponentNo(); ++n)
            if (const int text = components->GetTextItem(n); text > 0)
                changed |= TextRegistry->FilterMember(text, Count);
        if (changed) {
            components->SetModified(true);
            components->Save(ElementNo);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error filtering ") + ElementDescription(ElementNo), &e);
    }
}

void FilterCollection()
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    TMainWindowServices &main = Services().MainWindow();
    TElementWindowServices &window = Services().ElementWindow();
    bool deactivated = false;
    try {
        if (!main.OpenReplaceFilter())
            return;
        main.CloseBrowsers();
        main.CloseRegForms();
        if (!LoadFilterFile(db->FilterFile))
            return;
        const int records = db->ItemInfoSize();
        int count = 0;
        {
            auto box = std::make_unique<TProgressBox>(window.DialogOwner());
            box->ShowWithReportExt2(QStringLiteral("Filtering collection with ") + db->FilterFile,
                                    QStringLiteral("Filtering collection"), records, false, true, true);
            box->ShowCount(QStringLiteral("Replaced:"), 0);
            // Noted before the window is deactivated and the tree rebuilt, so that the same
            // element can be brought back into view afterwards.
            const int shown = ContentsServices().CurrentElementNo();
            window.MyDeactivate();
            // Tells the handler that the window still has to be activated again; it is cleared as
            // soon as that has happened, so a later failure does not do it twice.
            deactivated = true;
            {
                // Both scopes end before the tree is renewed and the window activated, so those
                // steps run after the bulk pass is over.
                TRecordsScope scope(*db);
                TRegistryFilesScope texts(db->TextRegistry);
                for (int element = 1; element <= records; ++element) {
                    if (element % 5 == 0) {
                        box->ShowDone(element);
                        box->ShowCount(QStringLiteral("Replaced:"), count);
                    }
                    // Checked for each element, while progress is drawn at every fifth. Elements
                    // already filtered stay changed, and the tree, window and report still follow.
                    if (box->Break())
                        break;
                    if (!db->IsDeleted(element))
                        db->FilterElement(element, count);
                }
            }
            ContentsServices().NewTree();
            ContentsServices().MakeVisible(shown, true);
            // Must precede MyActivate, so that the reload is already requested when the window
            // comes back.
            window.SetElementReload(true);
            window.MyActivate(true);
            deactivated = false;
            box->Report(FilterCountText(count), false);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error applying filter to the collection"), &e);
        if (deactivated)
            window.MyActivate(true);
    }
}

void FilterRegistry(TRegistry *Registry, const std::function<bool(int position)> &Shown)
{
    TDatabase *db = Database();
    if (!Registry || !db)
        return;
    try {
        if (!Services().MainWindow().OpenReplaceFilter())
            return;
        if (!LoadFilterFile(db->FilterFile))
            return;
        int count = 0;
        {
            auto box = std::make_unique<TProgressBox>(Services().ElementWindow().DialogOwner());
            box->ShowWithReportExt(QStringLiteral("Filtering registry with ") + db->FilterFile,
                                   QStringLiteral("Filtering registry"), Registry->GetLastPosition(), false, true);
            box->ShowCount(QStringLiteral("Replaced:"), 0);
            TRegistryFilesScope files(Registry);
            const int last = Registry->GetLastPosition();
            for (int position = 1; position <= last; ++position) {
                // Stopping is possible only at these steps: with 1200 positions, at 500 and at
                // 1000.
                if (position % 500 == 0) {
                    box->ShowDone(position);
                    box->ShowCount(QStringLiteral("Replaced:"), count);
                    if (box->Break())
                        break;
                }
                // An empty Shown stands for no restriction, so positions are then skipped only
                // when deleted.
                if ((!Shown || Shown(position)) && !Registry->IsDeleted(position))
                    Registry->FilterMember(position, count);
            }
        }
        // Shown after the block, when the progress box and the registry files scope are gone; a
        // stopped run reports its count too.
        InfoMsg(FilterCountText(count));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error filtering registry"), &e);
    }
}
