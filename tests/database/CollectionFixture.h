#pragma once
// The collection test fixture: a temporary program folder and collection
// folder, the recording service doubles, a message recorder that answers every
// box, a fixed clock, seeded random numbers, and a created and opened
// collection. Every multi-step test ends with CheckInvariants().
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "mainwindow/MainServices.h"
#include "mainwindow/menu/ConceptGroup.h"
#include "registries/Concept.h"
#include "support/MessageRecorder.h"
#include "support/ServiceDoubles.h"

#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>

// The main window as the collection sees it: the password dialog answers with
// the text the test types, the collection copy does what the test says, and
// every call that matters to the collection is counted.
class TCollectionMainWindow : public TRecordingMainWindow {
public:
    // The text typed into the password dialog, and the prompts it was shown with.
    QString TypedPassword;
    QStringList PasswordPrompts;
    int AskPassword(const QString &prompt, const QString &expected) override
    {
        PasswordPrompts << prompt;
        return expected.isEmpty() || TypedPassword == expected ? 1 : 0;
    }
    // Scrambles with the program's own key setting.
    void UnscrambleString(QString &text) const override { FScrambler.UnscrambleString(text); }

    struct Copy {
        QString source, destination;
        bool eraseTarget;
    };
    QList<Copy> Copies;
    // Runs at each copy; its result is the copy's result (true when unset).
    std::function<bool()> OnCopy;
    bool CopyDatabase(const QString &source, const QString &destination, bool eraseTarget) override
    {
        Copies.append({source, destination, eraseTarget});
        return OnCopy ? OnCopy() : true;
    }

    int PickListCleanings = 0;
    int DateComparisons = 0;
    int BackgroundInitializations = 0;
    QStringList Themes;
    void DeleteLastSystemUsed() override { ++PickListCleanings; }
    void CompareDates() override { ++DateComparisons; }
    void InitializeBackground() override { ++BackgroundInitializations; }
    void SetDefaultTheme(const QString &theme) override { Themes << theme; }
    // The titles given to elements, in order.
    QStringList Titles;
    bool NewTitle(int, const QString &title) override
    {
        Titles << title;
        return false;
    }
    // The elements whose parameters changed, in order; OnNewParameters runs
    // at each notice (a test makes it fail there).
    QList<int> ParameterChanges;
    std::function<void(int)> OnNewParameters;
    void NewParameters(int element) override
    {
        ParameterChanges << element;
        if (OnNewParameters)
            OnNewParameters(element);
    }
    // The concept and tasklist combos, filled from the open collection as
    // the main window fills them.
    void SetConceptCombo(QComboBox *combo, int &selectedConcept) override
    {
        if (TDatabase *db = Database())
            FillConceptCombo(*db, combo, selectedConcept);
    }
    void SetTaskCombo(QComboBox *combo) override
    {
        if (TDatabase *db = Database())
            FillTaskCombo(*db, combo);
    }

    // The simplified interface, the hints switched and the layouts applied.
    bool Simplified = false;
    QList<bool> HintSwitches;
    QStringList DefaultLayouts;
    bool IsSimplified() const override { return Simplified; }
    void ShowHints(bool on) override { HintSwitches << on; }
    void SetDefaultLayout(const QString &layout) override { DefaultLayouts << layout; }
    // The subset files that browsers were opened on.
    QStringList SubsetBrowsers;
    void OpenSubsetBrowser(const QString &fileName) override { SubsetBrowsers << fileName; }
    QStringList BrowserCaptions;
    void SetSubsetBrowserCaption(const QString &caption) override { BrowserCaptions << caption; }
    // BrowseElements opens a browser on a file that is not empty.
    bool BrowseElements(const QString &subsetFile, QWidget *) override
    {
        if (QFileInfo(subsetFile).size() <= 0)
            return false;
        SubsetBrowsers << subsetFile;
        return true;
    }
    QList<int> RegistriesOpened;
    bool OpenReg(int registryType) override
    {
        RegistriesOpened << registryType;
        return false;
    }

private:
    TQVMainServices FScrambler;
};

class CollectionFixture : public ::testing::Test {
protected:
    // 10:00 on 1 March 2021 unless a test sets another time.
    CollectionFixture();
    ~CollectionFixture() override;

    // Sets the fixed clock (the collection's and the program's).
    void SetClock(TDateTime now);
    void SetClock(int year, int month, int day, int hour, int minute = 0);
    // The path of the test collection's header file and its folder.
    QString CollectionFile() const { return FCollections.filePath(QStringLiteral("test.kno")); }
    QString CollectionFolder() const { return FCollections.filePath(QStringLiteral("test")); }
    QString CollectionsFolder() const { return FCollections.path(); }
    // Creates (during start-up, without asking) and opens the test collection
    // and shows its root; true when it is open.
    bool CreateCollection();
    // What the program's first display of a new collection leaves: the root
    // titled with the collection's name, so the text registry is not empty.
    void ShowRoot();
    // Opens a collection as the user would (not during start-up).
    bool Open(QString path, bool checkFolders = true);
    // Overwrites bytes of a closed header file.
    void PatchHeader(qsizetype offset, const QByteArray &bytes);
    QByteArray HeaderBytes() const;
    // The bytes of a file (empty when it cannot be read).
    static QByteArray FileBytes(const QString &path);
    // Makes the open collection's elements these records (element N is
    // records[N - 1], the root first), each with its tree node (marked deleted
    // with a deleted element), and sets the header's counts of live elements,
    // items and memorized items to match.
    void WriteElementRecords(const QList<QByteArray> &records);
    // The consistency of the collection (see CollectionInvariants.h).
    void CheckInvariants();

    TServiceDoubles Doubles;
    TCollectionMainWindow Main;
    TMessageRecorder Messages;
    // The answer of the upgrade's backup choice ("B", "C", "Q", or empty for a
    // closed dialog) and the messages it was shown with.
    QString UpgradeChoice;
    QStringList ChoiceMessages;
    std::mt19937 Random{20210301};
    TDateTime Clock = 0;
    std::unique_ptr<TDatabase> Db;

private:
    QTemporaryDir FCollections;
    TMainWindowServices *FOldMain = nullptr;
    QString FOldDisplayName;
    TChoiceDialog FOldChoiceDialog;
    // The process-wide values that the collection settings hand out, put back
    // after each test.
    TSettingsInForce FOldSettings;
    TDayFigures FOldDay;
    TBrowserColumns FOldColumns;
    TRegistryWindowPlacement FOldRegistryWindow;
    int32_t FOldConcept = 0, FOldTasklist = 0;
    TConcept FOldCurrentConcept;
    TDateTime FOldRecovery = 0;
    QString FOldLayout, FOldAuthor;
};
