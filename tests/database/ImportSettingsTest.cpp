/*
 * Checks the preparation of imported questions and answers, the global import options, and the
 * naming and deletion of an element's temporary files. The option tests work on globals that
 * outlive a test, so the last step sets plain values again. The file test needs a created
 * collection for its temporary folder and an element window double that says which element is
 * shown.
 */
#include "database/CollectionFixture.h"

#include "database/ImportSettings.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(ImportData, NormalizedAnswersMoveToTheFront)
{
    TImportData data;
    data.T = "\r\ntitle\n";
    data.Q = "\nline 1\r\nline 2\n";
    data.A = {"", "second\n", "", "fourth", "", "", ""};
    NormalizeImportData(data);
    // Two answers are filled, so they move to slots 0 and 1. Slot 3 still holds its old "fourth",
    // so AnswerNo must be used to tell where the answers end.
    EXPECT_EQ(data.AnswerNo, 2);
    EXPECT_EQ(data.A[0], "second");
    EXPECT_EQ(data.A[1], "fourth");
    EXPECT_EQ(data.A[2], "");
    EXPECT_EQ(data.A[3], "fourth") << "slots after the moved answers keep what they held";
    EXPECT_EQ(data.Q, "line 1\r\nline 2");
    EXPECT_EQ(data.T, "\r\ntitle\n") << "the title stays";
}

TEST(ImportOptions, KeepTargetKeepsTheFirstTarget)
{
    TConcept first;
    first.TheElement = 7;
    first.Hook = 9;
    // The concept arrives with hook 9, but the target 12 is stored in the same field and wins.
    SetImportOptions(imConcept, 12, 3, first);
    EXPECT_EQ(GetImportMode(), imConcept);
    EXPECT_EQ(GetImportTarget(), 12) << "the target overwrites the copied hook";
    EXPECT_EQ(ImportConcept.Hook, 12);
    EXPECT_EQ(ImportConcept.TheElement, 7);
    EXPECT_EQ(ImportConceptPosit, 3);

    TConcept other;
    other.TheElement = 20;
    other.Hook = 21;
    SetImportOptionsKeepTarget(other);
    EXPECT_EQ(GetImportTarget(), 12);
    EXPECT_EQ(ImportConcept.TheElement, 20);
    EXPECT_EQ(ImportConcept.Hook, 12);

    SetImportTarget(30);
    EXPECT_EQ(GetImportTarget(), 30);
    EXPECT_EQ(ImportConcept.Hook, 30);
    // The options are global, so later tests would otherwise start with this concept and target.
    SetImportOptions(imNode, 1, 0, TConcept());
}

class TempFiles : public CollectionFixture {};

TEST_F(TempFiles, NamesAndDeletionOfTheShownElementsFiles)
{
    ASSERT_TRUE(CreateCollection());
    const QString temp = Db->GetTempPath();
    EXPECT_EQ(ElementTempFileName(12, 3), temp + "/Element#12-Component#3");
    // Component 0 stands for all components and gives a wildcard pattern.
    EXPECT_EQ(ElementTempFileName(12, 0), temp + "/Element#12-Component#*.*");

    // Elements 120 and 2 share digits with 12; a pattern matched too loosely would delete their
    // files as well.
    const QStringList files = {ElementTempFileName(12, 1), ElementTempFileName(12, 3) + ".htm",
                               ElementTempFileName(120, 1), ElementTempFileName(2, 1)};
    for (const QString &file : files) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    }
    DeleteElementTempFiles(); // no element window: nothing goes
    for (const QString &file : files)
        EXPECT_TRUE(QFile::exists(file));

    Doubles.ElementWindow.Present = true;
    Doubles.ElementWindow.Element = 12;
    DeleteElementTempFiles();
    EXPECT_FALSE(QFile::exists(files[0]));
    EXPECT_FALSE(QFile::exists(files[1]));
    EXPECT_TRUE(QFile::exists(files[2]));
    EXPECT_TRUE(QFile::exists(files[3]));
    Doubles.ElementWindow.Present = false;
}

} // namespace
