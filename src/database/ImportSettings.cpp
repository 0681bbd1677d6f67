/*
 * Keeps the mode, concept group and target that imports use, tidies one parsed item, and names and
 * deletes an element's temporary component files. Both ways of storing options end with the Hook
 * of ImportConcept equal to ImportTarget.
 */
#include "database/ImportSettings.h"

#include "core/files/Files.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "database/Database.h"

#include <QStringList>

int GetImportTarget()
{
    return ImportTarget;
}

void SetImportTarget(int ElementNo)
{
    ImportTarget = ElementNo;
    ImportConcept.Hook = ElementNo;
}

TImportMode GetImportMode()
{
    return ImportMode;
}

void SetImportOptions(TImportMode Mode, int Target, int32_t ConceptPosit, const TConcept &Concept)
{
    ImportMode = Mode;
    ImportConcept = Concept;
    ImportConceptPosit = ConceptPosit;
    SetImportTarget(Target);
}

void SetImportOptionsKeepTarget(const TConcept &Concept)
{
    ImportConcept = Concept;
    ImportConcept.Hook = ImportTarget;
}

void NormalizeImportData(TImportData &Data)
{
    NormalizeLineBreaks(Data.Q);
    for (QString &answer : Data.A)
        NormalizeLineBreaks(answer);
    // used is the next free place at the front: answers "", "x", "", "y" become "x", "y", "", "y"
    // with AnswerNo 2.
    int used = 0;
    for (size_t i = 0; i < Data.A.size(); ++i)
        if (!Data.A[i].isEmpty()) {
            if (int(i) != used)
                Data.A[used] = Data.A[i];
            ++used;
        }
    Data.AnswerNo = uint8_t(used);
}

QString ElementTempFileName(int ElementNo, int ComponentNo)
{
    TDatabase *db = Database();
    const QString folder = db ? db->GetTempPath() : QString();
    return folder + QStringLiteral("/Element#") + QString::number(ElementNo) + QStringLiteral("-Component#")
           + (ComponentNo == 0 ? QStringLiteral("*.*") : QString::number(ComponentNo));
}

void DeleteElementTempFiles()
{
    try {
        // Without a collection ElementTempFileName would have an empty folder and yield a mask at
        // the file-system root.
        if (!Services().ElementWindow().Exists() || !Database())
            return;
        const int element = Services().ElementWindow().TheElement();
        if (element == 0)
            return;
        QStringList files;
        // The "-Component#" after the number keeps the mask of element 1 from matching files of
        // element 12.
        CountFiles(ElementTempFileName(element, 0), &files);
        for (const QString &file : files)
            DeleteFileSafe(file);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot delete temporary files"), &e);
    }
}
