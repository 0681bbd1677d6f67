/*
 * Takes one element block off the front of a list of lines and fills an element-data record from
 * it. InitElementData comes first, since it sets the target, the component set and the flags that
 * ReadElementFromText obeys. The parser handles the heading lines itself and hands the learning
 * data, the components and the repetition history to their own readers, which all consume the same
 * list in turn. HasInfo and HasRepHist tell the caller which optional parts were found.
 */
#include "exchange/text/ElementText.h"

#include "components/ComponentData.h"
#include "core/Messages.h"
#include "core/numeric/NumberMap.h"
#include "core/numeric/Queue.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "database/Database.h"
#include "exchange/text/ElementInfoText.h"
#include "memory/history/HistoryBackup.h"

namespace {

// The number after "#" up to a blank; 0 when there is none.
int blockNumber(const QString &line)
{
    // "Begin Element #12 x" gives 12. A blank right after the "#" gives 0, because the text up to
    // the first blank is then empty.
    const qsizetype hash = line.indexOf(u'#');
    if (hash < 0)
        return 0;
    bool ok = false;
    const int n = line.mid(hash + 1).section(u' ', 0, 0).trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

void InitElementData(TElementData &Data, TDatabase *Database, int ElementNo, TComponentData *ComponentData,
                     bool ReadComponents, bool ReadRepHist, bool TemplateOnly, bool KeepSlot)
{
    try {
        // The reset has to come first, as it would wipe the fields set below.
        Data = TElementData();
        Data.ElementNo = ElementNo;
        Data.ComponentData = ComponentData;
        if (ComponentData)
            ComponentData->SetParentElement(ElementNo);
        Data.ReadComponents = ReadComponents;
        Data.ReadRepHist = ReadRepHist;
        Data.TemplateOnly = TemplateOnly;
        Data.KeepSlot = KeepSlot;
        if (Database)
            Database->InitItemInfo(Data.ItemInfo, Data.ItemInfo.EType);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error initializing element data"), &e);
    }
}

bool ReadElementFromText(QStringList &List, TElementData &Data, const TNumberMap *ElementMap)
{
    // Kept before any line is removed: when the block breaks off the list is empty, and the report
    // could not show where the text came from.
    const QString blockText = List.join(QStringLiteral("\r\n")).left(200);
    const auto premature = [&] {
        ErrorMsg(QStringLiteral("Errors in imported text file\r\nPremature element source termination\r\nElement text: ")
                 + blockText);
        return false;
    };
    try {
        while (!List.isEmpty() && !List.first().startsWith(QLatin1String("Begin Element #")))
            List.removeFirst();
        if (List.isEmpty())
            return premature();
        // Lines before the block have been skipped, so the list may start with the rest of an
        // earlier block.
        Data.FromElementNo = blockNumber(List.takeFirst());
        // A target of 0 means that none was chosen, so the block's own number is used. The map is
        // applied afterwards and overrides both: block 12 goes to 340 when the map holds 340 for
        // 12.
        if (Data.ElementNo == 0)
            Data.ElementNo = Data.FromElementNo;
        if (ElementMap && ElementMap->InRange(Data.FromElementNo))
            Data.ElementNo = ElementMap->Get(Data.FromElementNo);
        QString key, value;
        const auto expect = [&](const char *expected) {
            if (List.isEmpty())
                return false;
            PopListToken(List, key, value);
            return !ReportWrongToken(key, QLatin1String(expected));
        };
        // A failure with an empty list means the text ended too early and is reported as such;
        // otherwise the wrong key has been reported already. The later checks follow the same
        // pattern.
        if (!expect("Source"))
            return List.isEmpty() ? premature() : false;
        Data.Source = value;
        if (!expect("Parent"))
            return List.isEmpty() ? premature() : false;
        bool ok = false;
        Data.FromParent = value.trimmed().toInt(&ok);
        if (!ok)
            ErrorMsg(QStringLiteral("Wrong parent ") + value);
        if (!expect("ParentTitle"))
            return List.isEmpty() ? premature() : false;
        Data.ParentTitle = value;
        // The priority line is optional, so it is looked at before it is popped; an unreadable
        // value counts as 0.
        if (!List.isEmpty() && List.first().contains(QLatin1String("Priority="))) {
            PopListToken(List, key, value);
            bool parsed = false;
            const double priority = value.trimmed().toDouble(&parsed);
            Data.Priority = parsed ? priority : 0;
        }
        // The info block is taken only when its number equals that of the element block; otherwise
        // its lines stay in the list.
        if (!List.isEmpty() && List.first().contains(QLatin1String("Begin ElementInfo #"))
            && blockNumber(List.first()) == Data.FromElementNo) {
            List.removeFirst();
            if (!expect("Title"))
                return List.isEmpty() ? premature() : false;
            Data.Title = QString(value).replace(QChar(2), QStringLiteral("\r\n"));
            if (!ReadElementInfoKeys(List, Data))
                return List.isEmpty() ? premature() : false;
            Data.HasInfo = true;
        }
        if (Data.ReadComponents && Data.ComponentData) {
            // Set again because the target may have changed since InitElementData, through the
            // block's number or the map.
            Data.ComponentData->SetParentElement(Data.ElementNo);
            Data.ComponentData->LoadFromList(List);
            if (TDatabase *db = Database(); db && Data.ElementNo > 0)
                Data.ItemInfo.TitlePtr = db->GetTitleItem(Data.ElementNo);
        }
        // Cleared even when no history is wanted, so a record used again does not keep the history
        // of the previous element.
        Data.RepHist.clear();
        if (Data.ReadRepHist) {
            // Lines up to the history's end; a block without one ends on its
            // own "End Element #" line.
            while (!List.isEmpty() && !List.first().contains(QLatin1String("Begin RepHist #"))
                   && !List.first().startsWith(QLatin1String("End Element #")))
                List.removeFirst();
            if (!List.isEmpty() && List.first().contains(QLatin1String("Begin RepHist #"))) {
                List.removeFirst();
                ReadRepetitionHistoryList(List, Data.RepHist);
                Data.HasRepHist = true;
                if (!List.isEmpty() && List.first().contains(QLatin1String("End RepHist #")))
                    List.removeFirst();
            }
        }
        // The "End Element #" line is not removed here. A following call skips it while looking
        // for the next "Begin Element #", so blocks can be read one after another from the same
        // list.
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error reading element from list"), &e);
        return false;
    }
}
