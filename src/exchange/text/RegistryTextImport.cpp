/*
 * Parses record files line by line and writes their texts into registries. The three readers run
 * through readLines, which decodes the lines, moves the progress box and stops on a break; their
 * handlers gather the lines of a record and store them when its closing asterisk line comes.
 * ImportRegistryTexts finds a member by the position in the header, whereas the pair imports look
 * up the text itself. ImportRegistryText and ImportTranslationFile open the file and set the
 * global ProgressBox, but the readers also work while it is null.
 */
#include "exchange/text/RegistryTextImport.h"

#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/Scopes.h"
#include "core/Services.h"
#include "core/dialogs/ProgressBox.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "registries/Registry.h"
#include "registries/lexicon/TwinRegistries.h"

#include <QFile>
#include <memory>

namespace {

// Joins the lines of a multi-line text, whatever line ends the file itself uses.
const QString CRLF = QStringLiteral("\r\n");

// A run of blanks counts as one separator, so the word indexes in the header tests hold with extra
// spacing. Tabs do not separate words.
QStringList words(const QString &line)
{
    return line.split(u' ', Qt::SkipEmptyParts);
}

// The asterisks may stand anywhere in the line. Callers test for a header first, so a line that
// passes both tests starts a block instead of ending the record.
bool isRecordEnd(const QString &line)
{
    return line.contains(QLatin1String("**********"));
}

// Without a message sink the text is dropped, so an import can also run with no report.
void report(const QString &text, bool error = false)
{
    if (TMessageSink *sink = MessageSink())
        sink->Report(text, error);
}

QString oneLine(const QString &text)
{
    QString s = text;
    OneLineSpaces(s);
    return s;
}

// Removes the blank lines gathered between a text and the next header. The lines "cat" and "" are
// joined to "cat\r\n", which differs from the registry member "cat" until the end is cut.
QString trimEnd(QString text)
{
    while (!text.isEmpty() && (text.endsWith(u'\r') || text.endsWith(u'\n') || text.endsWith(u' ')))
        text.chop(1);
    return text;
}

// Reads the file line by line: every line adds its length + 2 to the box's
// progress; a break stops. Lines end without CR or LF.
template <class Handler>
void readLines(QIODevice &File, Handler handle)
{
    // Counts decoded characters plus 2 for the line end, while the box's total is the file size in
    // bytes, so the progress is an estimate. A line of three letters ended by LF alone takes 4
    // bytes but counts 5.
    int64_t done = 0;
    while (!File.atEnd()) {
        QByteArray bytes = File.readLine();
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        const QString line = DecodeText(bytes);
        done += line.size() + 2;
        if (ProgressBox) {
            // The break is tested before the line is handled, so the current line is dropped. As
            // records are stored only at their end line, a half-read one is left out.
            ProgressBox->ShowDone(double(done));
            if (ProgressBox->Break())
                break;
        }
        handle(line);
    }
}

// The separator is added only after existing text, so leading blank lines vanish while later ones
// are kept: "", "a", "", "b" gives "a\r\n\r\nb".
void append(QString &text, const QString &line)
{
    if (!text.isEmpty())
        text += CRLF;
    text += line;
}

// The pair reader of translation and transcription texts.
template <class Apply>
void readPairs(QIODevice &File, const QString &SecondWord, Apply apply)
{
    // These outlive the single handler call and collect one record. A header only switches between
    // them; the end line hands both to apply and empties them for the next pair.
    QString text, second;
    bool collectingSecond = false;
    readLines(File, [&](const QString &line) {
        if (IsTextBlockHeader(line, QStringLiteral("Text"))) {
            collectingSecond = false;
        } else if (IsTextBlockHeader(line, SecondWord)) {
            collectingSecond = true;
        } else if (isRecordEnd(line)) {
            apply(text, second);
            text.clear();
            second.clear();
            collectingSecond = false;
        } else {
            append(collectingSecond ? second : text, line);
        }
    });
}

// An equal stored value counts as unchanged (false: nothing to store); a
// stored value other than "?" and "???" is merged into value; true when
// value is to be stored.
bool mergeWithStored(const QString &text, const QString &stored, QString &value, TRegistryTextCounts &counts)
{
    // Has to come before the merge, or an equal value would be stored again and counted as merged.
    if (stored == value) {
        ++counts.Unchanged;
        return false;
    }
    if (!stored.isEmpty() && stored != QLatin1String("?") && stored != QLatin1String("???")) {
        MergeTranslations(text, stored, value);
        ++counts.Merged;
    } else {
        ++counts.Imported;
    }
    return true;
}

} // namespace

// Position is written only once the words have the right form. It is 0 if the number cannot be
// read, and the result is then false, so callers should not pass a variable whose old value they
// still need.
bool IsRegistryRecordHeader(const QString &Line, int &Position)
{
    const QStringList w = words(Line);
    // The size test has to stand first, since the others read words 0 and 3.
    if (w.size() < 4 || !w[0].contains(QLatin1String("*****")) || !w[3].contains(QLatin1String("(Pos=")))
        return false;
    // In "***** #12 Text (Pos=345)" the fourth word is "(Pos=345)". Skipping the five characters
    // of "(Pos=" leaves "345)", and cutting at the bracket leaves 345.
    QString rest = w[3].mid(w[3].indexOf(QLatin1String("(Pos=")) + 5);
    rest = rest.left(rest.indexOf(u')'));
    bool ok = false;
    Position = rest.toInt(&ok);
    return ok;
}

// Word may be a part of the third word, so "Transl" also accepts "Translation".
bool IsTextBlockHeader(const QString &Line, const QString &Word)
{
    const QStringList w = words(Line);
    return w.size() >= 3 && w[0].contains(QLatin1String("*****")) && w[2].contains(Word);
}

// Walks through the alternatives of Old and then of New, and takes one only if it is neither in
// the result nor in the part still to come. With Old "a / b" and New "b / c" the first b is passed
// over because another follows, and the result is "a / b / c".
void MergeTranslations(const QString &Text, const QString &Old, QString &New)
{
    // Kept for the report, since New is emptied and rebuilt. The work string also has to be
    // composed before New is cleared.
    const QString copy = New;
    QString work = Old + QStringLiteral(" / ") + New;
    New.clear();
    const TCharSet trimmed{u'\r', u'\n', u' '};
    while (!work.isEmpty()) {
        const qsizetype slash = work.indexOf(u'/');
        QString part = slash < 0 ? work : work.left(slash);
        work = slash < 0 ? QString() : work.mid(slash + 1);
        TrimCharSet(part, trimmed, true, true);
        if (!part.isEmpty() && !New.contains(part) && !work.contains(part))
            New += QStringLiteral(" / ") + part;
    }
    // Each part was added with " / " in front, so the first separator is cut off here.
    TrimCharSet(New, TCharSet{u'\r', u'\n', u' ', u'/'}, true, true);
    report(QStringLiteral("Merging\r\n   Text: ") + Text.left(70) + QStringLiteral("\r\n   Old: ") + Old.left(70)
           + QStringLiteral("\r\n   New: ") + copy.left(70) + QStringLiteral("\r\n   Merged: ") + New);
}

// Imported counts each record that reaches an existing member, Replaced only those whose text
// differed. With ten records of which three were edited the counts are 10 and 3. After an
// exception the counts reached so far come back.
TRegistryTextCounts ImportRegistryTexts(TRegistry *Registry, QIODevice &File)
{
    TRegistryTextCounts counts;
    try {
        // Translation and comment registries get false here, which goes to RenameMember with each
        // changed text.
        const bool unique = Registry->TheType != rtTranslation && Registry->TheType != rtComment;
        int position = 0;
        bool collecting = false;
        QString text;
        readLines(File, [&](const QString &line) {
            // A variable of its own, because a failed parse can write 0 to it, which must not
            // disturb the position of the record being collected.
            int header = 0;
            if (IsRegistryRecordHeader(line, header)) {
                position = header;
                text.clear();
                collecting = true;
            } else if (isRecordEnd(line)) {
                // An end line without a header, a position outside 1 to the last one and a deleted
                // member are passed over without a count or a report.
                if (collecting && position >= 1 && position <= Registry->GetLastPosition()
                    && !Registry->IsDeleted(position)) {
                    int at = position;
                    const QString old = Registry->GetName(at);
                    if (old != text) {
                        Registry->RenameMember(position, text, unique);
                        ++counts.Replaced;
                        report(QStringLiteral("Replacing:\r\n   Old=") + oneLine(old) + QStringLiteral("\r\n   New=")
                               + oneLine(text));
                        if (ProgressBox)
                            ProgressBox->ShowCount(QStringLiteral("Replaced:"), counts.Replaced);
                    }
                    ++counts.Imported;
                }
                text.clear();
                collecting = false;
            } else if (collecting) {
                append(text, line);
            }
        });
        report(QStringLiteral("\r\nSTATISTICS\r\n   Imported texts: ") + QString::number(counts.Imported)
               + QStringLiteral("\r\n   Replaced texts:") + QString::number(counts.Replaced));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error importing registry texts"), &e);
    }
    return counts;
}

// The text is looked up in the text registry, and its position there is also its position in the
// translation registry, so the two have to stay parallel. Exceptions are caught for each pair, so
// reading can go on with the next record.
void ApplyTranslation(const QString &Text, const QString &Translation, TRegistryTextCounts &Counts)
{
    if (Translation == QLatin1String("???")) {
        ++Counts.Untranslated;
        return;
    }
    TDatabase *db = Database();
    if (!db || !db->TextRegistry || !db->TranslationRegistry)
        return;
    TRegistry *texts = db->TextRegistry;
    TRegistry *translations = db->TranslationRegistry;
    const QString text = trimEnd(Text);
    int n = 0;
    try {
        int index = 0;
        if (!texts->FindIndex(text, index)) {
            report(QStringLiteral("Text not found: ") + oneLine(text) + QStringLiteral("\r\n   Transl: ") + Translation,
                   true);
            ++Counts.NotFound;
            return;
        }
        n = texts->GetPosition(index);
        QString translation = Translation.trimmed();
        // The translation registry may be shorter than the text registry. It is filled up to 500
        // positions past n, but not beyond the last text, so that nearby pairs need no further
        // call: with 10000 texts and n at 1200 the target is 1700.
        if (translations->GetLastPosition() < n)
            translations->FillEmpty(std::min(texts->GetLastPosition(), n + 500));
        int at = n;
        // A registry that still ends before n gives an empty stored value, so the translation
        // counts as new.
        const QString stored = translations->GetLastPosition() >= n ? translations->GetName(at) : QString();
        if (mergeWithStored(text, stored, translation, Counts))
            translations->RenameMember(n, translation, false);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding translation\r\nText: ") + text + QStringLiteral("\r\nTransl: ")
                        + Translation + QStringLiteral("\r\nPosit: ") + QString::number(n),
                    &e);
    }
}

// Unlike an unknown text in ApplyTranslation, an unknown word is no error: it is added with its
// transcription and counted as imported. A known word goes through the same merge as a
// translation.
void ApplyTranscription(const QString &Word, const QString &Transcription, TRegistryTextCounts &Counts)
{
    if (Transcription == QLatin1String("???")) {
        ++Counts.Untranslated;
        return;
    }
    TDatabase *db = Database();
    TTwinRegistries *phonetic = db ? db->PhoneticRegistry : nullptr;
    if (!phonetic || !phonetic->Twin1)
        return;
    const QString word = trimEnd(Word);
    int position = 0;
    try {
        int index = 0;
        if (phonetic->Twin1->FindIndex(word, index)) {
            position = phonetic->Twin1->GetPosition(index);
            QString transcription = Transcription.trimmed();
            if (mergeWithStored(word, phonetic->TranscriptionFromPosition(position), transcription, Counts))
                phonetic->ReplaceMember(word, transcription);
        } else {
            phonetic->AddItem(word, Transcription.trimmed());
            ++Counts.Imported;
            report(QStringLiteral("New transcription: ") + oneLine(word) + QStringLiteral("\r\n   Text: ")
                   + Transcription);
            if (ProgressBox)
                ProgressBox->ShowCount(QStringLiteral("New"), Counts.Imported);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error adding transcription\r\nText: ") + word + QStringLiteral("\r\nTranscr: ")
                        + Transcription + QStringLiteral("\r\nPosit: ") + QString::number(position),
                    &e);
    }
}

// ImportingText is set for the length of the run. After a break the statistics are still reported,
// for the records read until then.
TRegistryTextCounts ImportTranslationText(QIODevice &File)
{
    TRegistryTextCounts counts;
    try {
        TFlagScope importing(ImportingText, true);
        readPairs(File, QStringLiteral("Transl"),
                  [&](const QString &text, const QString &translation) { ApplyTranslation(text, translation, counts); });
        report(QStringLiteral("\r\nSTATISTICS\r\n   Imported translations: ") + QString::number(counts.Imported)
               + QStringLiteral("\r\n   Merged translations: ") + QString::number(counts.Merged)
               + QStringLiteral("\r\n   Texts not found: ") + QString::number(counts.NotFound)
               + QStringLiteral("\r\n   Unchanged: ") + QString::number(counts.Unchanged)
               + QStringLiteral("\r\n   Untranslated texts:") + QString::number(counts.Untranslated));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error importing translation text"), &e);
    }
    return counts;
}

TRegistryTextCounts ImportTranscriptionText(QIODevice &File)
{
    TRegistryTextCounts counts;
    try {
        TFlagScope importing(ImportingText, true);
        readPairs(File, QStringLiteral("Transcr"),
                  [&](const QString &word, const QString &transcription) {
                      ApplyTranscription(word, transcription, counts);
                  });
        // Words that are not found get added, so the number of missing texts is a fixed 0 in this
        // report.
        report(QStringLiteral("\r\nSTATISTICS\r\n   Imported transcriptions: ") + QString::number(counts.Imported)
               + QStringLiteral("\r\n   Merged transcriptions: ") + QString::number(counts.Merged)
               + QStringLiteral("\r\n   Texts not found: 0\r\n   Unchanged: ") + QString::number(counts.Unchanged)
               + QStringLiteral("\r\n   Unmatched texts:") + QString::number(counts.Untranslated));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error importing translation text"), &e);
    }
    return counts;
}

// A registry of type rtPhonetic1 is read as word and transcription pairs; the others are read by
// member position. A null registry or an empty file name ends the command silently.
void ImportRegistryText(TRegistry *Registry, const QString &Folder)
{
    if (!Registry)
        return;
    QString folder = Folder;
    const QString fileName = Services().MainWindow().GetTextFile(folder);
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ErrorMsg(QStringLiteral("Cannot open file: ") + fileName);
        return;
    }
    TFlagScope importing(ImportingText, true);
    auto box = std::make_unique<TProgressBox>();
    box->ShowWithReportExt(QStringLiteral("Importing registry text"), QStringLiteral("Importing registry text"),
                           file.size(), false, true);
    // Declared after box, so it is destroyed first and ProgressBox no longer points to the box
    // when that is deleted. Keep this order.
    TValueScope<TProgressBox *> current(ProgressBox, box.get());
    if (Registry->TheType == rtPhonetic1)
        ImportTranscriptionText(file);
    else
        ImportRegistryTexts(Registry, file);
}

// Sets up only the file and the progress box; ImportTranslationText sets ImportingText itself.
void ImportTranslationFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ErrorMsg(QStringLiteral("Cannot open file: ") + FileName);
        return;
    }
    try {
        auto box = std::make_unique<TProgressBox>();
        box->ShowWithReportExt(QStringLiteral("Importing text registry"), QStringLiteral("Importing text registry"),
                               file.size(), false, true);
        TValueScope<TProgressBox *> current(ProgressBox, box.get());
        ImportTranslationText(file);
        report(QStringLiteral("OK"));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error importing text to registry"), &e);
    }
}
