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
    TConcept c = CurrentConcept;
    c.Root = Topic;
    c.Hook = Topic;
    return c;
}

} // namespace

int AddTextImportTopic(const QString &FileName)
{
    TDatabase *db = Database();
    const int hook = CurrentConcept.Hook > 0 ? CurrentConcept.Hook : 1;
    const int topic = db->AddNewElement(CurrentConcept.Posit > 0 ? CurrentConcept.Posit : -1, hook, dmOnNode, etTopic);
    if (topic <= 0)
        return 0;
    db->DismissElement(topic);
    db->SetTitle(topic, QStringLiteral("Text File Import (") + NowString() + QStringLiteral(") from File: ") + FileName);
    SetImportTarget(topic);
    return topic;
}

int ImportClozeLine(const QString &Line, int Topic)
{
    TDatabase *db = Database();
    int made = 0;
    for (int i = 1; i <= 30; ++i) {
        try {
            QString copy = Line, answer;
            const QString open = QStringLiteral("{{c") + QString::number(i) + QStringLiteral("::");
            if (!CutBetweenDelimiters(copy, answer, open, false, false, false,
                                      QStringLiteral("<span class=\"cloze\">[...]</span>"), QStringLiteral("}}")))
                break;
            for (int j = 1; j <= 30; ++j) {
                const QString other = QStringLiteral("{{c") + QString::number(j) + QStringLiteral("::");
                QString inner;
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
        topic = AddTextImportTopic(FileName);
        if (topic <= 0)
            return 0;
        TConcept target = TopicConcept(topic);
        const int encoding = DetectTextEncoding(FileName);
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot open the file");
        const int64_t size = file.size();
        auto box = std::make_unique<TProgressBox>();
        box->Show(QStringLiteral("Importing ") + FileName, size);
        TValueScope<TProgressBox *> current(ProgressBox, box.get());
        TBulkPassScope pass(*db);
        TImportData data;
        TProgressPace pace;
        bool pending = false, broken = false, first = true;
        int64_t done = 0;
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
            QString line;
            int64_t count = 0;
            ReadEncodedTextLine(file, encoding, count, line);
            done += count;
            if (first && line.startsWith(QChar(0xFEFF)))
                line.remove(0, 1);
            first = false;
            if (line.isEmpty())
                continue;
            if (DecodeUTF8)
                line = ToNumericEntities(line);
            if (done < size && pace.Due()) {
                box->ShowDone(double(done));
                if (box->Break()) {
                    broken = true;
                    break;
                }
            }
            if (line.contains(QLatin1String("{{c1::")) && line.contains(QLatin1String("}}"))) {
                ImportClozeLine(line, topic);
                continue;
            }
            const QChar c0 = line[0].toUpper();
            if (c0 == u'Q' && ((line.size() > 1 && line[1] == u':') || (line.size() > 2 && line[2] == u':'))) {
                if (pending)
                    create();
                data.Q += trimmedLine(line.mid(2)) + QStringLiteral("\r\n");
            } else if (c0 == u'A') {
                pending = true;
                const QChar c = line.size() > 1 ? line[1] : QChar(u' ');
                // "A:Paris" keeps its first letter: only "A:" goes.
                const QString rest = trimmedLine(line.mid(c == u':' ? 2 : 3));
                if (c >= u'1' && c <= u'6')
                    data.A[c.unicode() - u'0'] += rest + QStringLiteral("\r\n");
                else if (c == u':')
                    data.A[0] += rest + QStringLiteral("\r\n");
            }
        }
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
