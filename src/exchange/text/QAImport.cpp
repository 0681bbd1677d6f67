/*
 * Imports questions and answers, and lines with clozes, from a text file as items under a new
 * topic. ImportQATextFile first makes sure that the file holds something to import, then creates
 * the topic and reads the file once more, line by line. Cloze lines become items at once through
 * ImportClozeLine, while question and answer lines are gathered in one record until the next
 * question or the end of the file completes it. Both kinds of item are placed under the topic.
 */
#include "exchange/text/QAImport.h"

#include "core/Messages.h"
#include "core/Scopes.h"
#include "core/Services.h"
#include "core/dialogs/ProgressBox.h"
#include "core/dialogs/ProgressPace.h"
#include "core/numeric/Queue.h"
#include "core/text/DateText.h"
#include "core/text/HtmlText.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "database/FileScopes.h"
#include "database/ImportSettings.h"
#include "exchange/html/HTMLFilter.h"
#include "registries/Concept.h"

#include <QFile>
#include <memory>

namespace {

// Strips blanks, CR, LF and character 2 from both ends only; tabs and anything inside the text
// stay.
QString trimmedLine(const QString &s)
{
    int b = 0, e = s.size();
    auto trim = [](QChar c) { return c == QChar(2) || c == u'\n' || c == u'\r' || c == u' '; };
    while (b < e && trim(s[b]))
        ++b;
    while (e > b && trim(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// The concept copy whose hook and root are the import topic.
TConcept TopicConcept(int Topic)
{
    // Works on a copy, so the current concept keeps its own root and hook.
    TConcept c = CurrentConcept;
    c.Root = Topic;
    c.Hook = Topic;
    return c;
}

// The next line of the file as the import takes it: without the file's mark,
// with every non-ASCII character as a numeric entity under DecodeUTF8. Count
// is the number of bytes read.
QString nextLine(QIODevice &File, int Encoding, bool DecodeUTF8, int64_t &Count)
{
    // Has to be asked before the read, which moves the position; the mark is removed only from the
    // first line of the file.
    const bool first = File.pos() == 0;
    QString line;
    ReadEncodedTextLine(File, Encoding, Count, line);
    if (first && line.startsWith(QChar(0xFEFF)))
        line.remove(0, 1);
    return DecodeUTF8 && !line.isEmpty() ? ToNumericEntities(line) : line;
}

// A line with cloze 1: each cloze number makes an item.
bool isClozeLine(const QString &Line)
{
    return Line.contains(QLatin1String("{{c1::")) && Line.contains(QLatin1String("}}"));
}

// "Q" in either case with ":" as the second or the third character.
bool isQuestionLine(const QString &Line)
{
    return !Line.isEmpty() && Line[0].toUpper() == u'Q'
           && ((Line.size() > 1 && Line[1] == u':') || (Line.size() > 2 && Line[2] == u':'));
}

// Whether the file holds a question line or a cloze line; the file is read
// through and set back to its start.
bool hasQuestions(QIODevice &File, int Encoding, bool DecodeUTF8)
{
    // Reading stops at the first match, so a file that starts with a question costs little here.
    bool found = false;
    while (!found && !File.atEnd()) {
        int64_t count = 0;
        const QString line = nextLine(File, Encoding, DecodeUTF8, count);
        found = isClozeLine(line) || isQuestionLine(line);
    }
    File.seek(0);
    return found;
}

} // namespace

int AddTextImportTopic(const QString &FileName)
{
    TDatabase *db = Database();
    // Element 1 serves as the parent when the current concept has no hook.
    const int hook = CurrentConcept.Hook > 0 ? CurrentConcept.Hook : 1;
    const int topic = db->AddNewElement(CurrentConcept.Posit > 0 ? CurrentConcept.Posit : -1, hook, dmOnNode, etTopic);
    if (topic <= 0)
        return 0;
    db->DismissElement(topic);
    db->SetTitle(topic, QStringLiteral("Text File Import (") + NowString() + QStringLiteral(") from File: ") + FileName);
    // Reached only when the topic was created, so a failed attempt leaves the import target as it
    // was.
    SetImportTarget(topic);
    return topic;
}

// Makes one item for each cloze number, counting up from 1, and returns how many were made.
// "{{c1::Paris}} is in {{c2::France}}" gives "[...] is in France" with the answer Paris, then
// "Paris is in [...]" with the answer France. The first number not found ends the loop, so a line
// with clozes 1 and 3 gives one item.
int ImportClozeLine(const QString &Line, int Topic)
{
    TDatabase *db = Database();
    int made = 0;
    for (int i = 1; i <= 30; ++i) {
        try {
            // Each round starts from the untouched line, because the steps below remove the cloze
            // marks from the copy.
            QString copy = Line, answer;
            const QString open = QStringLiteral("{{c") + QString::number(i) + QStringLiteral("::");
            if (!CutBetweenDelimiters(copy, answer, open, false, false, false,
                                      QStringLiteral("<span class=\"cloze\">[...]</span>"), QStringLiteral("}}")))
                break;
            // Uncovers the clozes that are left, those with the same number included, so that the
            // question shows their plain text.
            for (int j = 1; j <= 30; ++j) {
                const QString other = QStringLiteral("{{c") + QString::number(j) + QStringLiteral("::");
                QString inner;
                // The inner text is known only after the cut, so a placeholder goes in first and
                // is then replaced by that text. Each pass removes one cloze mark, which is what
                // ends the loop.
                while (CutBetweenDelimiters(copy, inner, other, false, false, false, QStringLiteral("xxxzzzxxx"),
                                            QStringLiteral("}}")))
                    copy.replace(QStringLiteral("xxxzzzxxx"), inner);
            }
            const TConcept c = TopicConcept(Topic);
            const int e = db->AddNewElement(c.Posit > 0 ? c.Posit : -1, Topic, dmOnNode, etItem);
            if (e <= 0)
                break;
            if (db->Pending)
                db->Pending->Add(e, Unique);
            TImportData data;
            data.AnswerNo = 1;
            data.Q = copy;
            data.A[0] = answer;
            db->ImportElementData(e, data, false);
            ++made;
        } catch (const std::exception &e) {
            ErrorMsgExc(QStringLiteral("Error adding texts from Anki"), &e);
            break;
        }
    }
    return made;
}

// Returns the topic's number, or 0 when none was created. A failure after that point is reported,
// but the topic is still opened and returned with whatever was imported into it.
int ImportQATextFile(const QString &FileName, bool DecodeUTF8)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return 0;
    if (!QFile::exists(FileName)) {
        InfoMsg(QStringLiteral("File not found: ") + FileName);
        return 0;
    }
    int topic = 0;
    try {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot open the file");
        // The encoding from the whole file: the file is read as it was
        // opened, so that a source the learner may not change is read too.
        const int encoding = TextEncodingOfContent(file.readAll());
        // Finding the encoding left the position at the end of the file; nextLine also needs
        // position 0 to recognise the first line.
        file.seek(0);
        // Checked before the topic is created, so a file without questions adds nothing to the
        // collection.
        if (!hasQuestions(file, encoding, DecodeUTF8)) {
            ErrorMsg(QStringLiteral("No questions found in the file:\r\n") + FileName
                     + QStringLiteral("\r\n\r\nA question-and-answer text file holds a line \"Q: \" and the question, "
                                      "followed by a line \"A: \" and the answer (\"A1: \" to \"A6: \" for the "
                                      "other answers of a multiple-choice test), or lines with clozes written "
                                      "{{c1::text}}.\r\nNothing was imported."));
            return 0;
        }
        topic = AddTextImportTopic(FileName);
        if (topic <= 0)
            return 0;
        TConcept target = TopicConcept(topic);
        const int64_t size = file.size();
        auto box = std::make_unique<TProgressBox>();
        box->Show(QStringLiteral("Importing ") + FileName, size);
        // Declared after the box and therefore destroyed before it, while the box still exists.
        TValueScope<TProgressBox *> current(ProgressBox, box.get());
        TBulkPassScope pass(*db);
        TImportData data;
        TProgressPace pace;
        bool pending = false, broken = false;
        int64_t done = 0;
        // Stores the gathered item and empties the record, so the next question starts without
        // text from this one. Scripts are taken out of the question and of each answer first.
        auto create = [&] {
            data.Q = WithoutScripts(data.Q);
            for (QString &a : data.A)
                a = WithoutScripts(a);
            db->AddItemTexts(target, data);
            data = TImportData();
            pending = false;
        };
        // A failed write stops the pass at the element it was making.
        const auto failed = [&] { return !pass.Failure().isEmpty(); };
        while (!file.atEnd() && !failed()) {
            int64_t count = 0;
            const QString line = nextLine(file, encoding, DecodeUTF8, count);
            // Counted before empty lines are skipped, so the progress shown follows the position
            // in the file.
            done += count;
            if (line.isEmpty())
                continue;
            if (done < size && pace.Due()) {
                box->ShowDone(double(done));
                if (box->Break()) {
                    // Also prevents the final create below: an item still being gathered when the
                    // user stops is dropped.
                    broken = true;
                    break;
                }
            }
            // Tested first, so a line such as "Q: {{c1::x}}" is treated as a cloze line. It leaves
            // a question being gathered as it is.
            if (isClozeLine(line)) {
                ImportClozeLine(line, topic);
                continue;
            }
            if (isQuestionLine(line)) {
                // Only a question line that follows an answer completes the item. Several question
                // lines in a row are joined: "Q: a", "Q: b", "A: c" make one item whose question
                // has two lines.
                if (pending)
                    create();
                data.Q += trimmedLine(line.mid(2)) + QStringLiteral("\r\n");
            } else if (line[0].toUpper() == u'A') {
                // A question counts as complete only from here on, so one without an answer line
                // at the end of the file makes no item.
                pending = true;
                // A line of one character has no second one to read, so a blank takes its place
                // and no answer is stored.
                const QChar c = line.size() > 1 ? line[1] : QChar(u' ');
                // "A:Paris" keeps its first letter: only "A:" goes.
                const QString rest = trimmedLine(line.mid(c == u':' ? 2 : 3));
                // The digit is the index: "A3: Rome" adds "Rome" to A[3], and "A: Rome" adds it to
                // A[0]. The array therefore needs at least seven places. Repeated lines with the
                // same label are appended as further lines of that answer.
                if (c >= u'1' && c <= u'6')
                    data.A[c.unicode() - u'0'] += rest + QStringLiteral("\r\n");
                else if (c == u':')
                    data.A[0] += rest + QStringLiteral("\r\n");
            }
        }
        // No question line follows the last item to complete it, so it is stored here, unless the
        // user stopped the import or a write failed.
        if (!broken && pending && !failed())
            create();
        // What reached the disk when the pass could not write everything.
        if (!pass.Finish())
            ErrorMsg(QStringLiteral("Import stopped: %1 items written").arg(pass.Written()) + QStringLiteral("\r\n")
                     + pass.Failure());
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error importing items from a text file"), &e);
    }
    if (topic > 0)
        Services().ElementWindow().NewElement(topic);
    return topic;
}
