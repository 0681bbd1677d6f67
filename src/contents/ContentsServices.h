#pragma once
// The contents subsystem's services to the rest of the program
// (database/seams/ContentsServices.h): the element filters, the browsers, the
// find and replace dialogs, and the knowledge-tree and ancestors windows while
// they exist (without them their operations change nothing and answer as an
// empty tree does).
#include "contents/ElementFilter.h"
#include "contents/History.h"
#include "database/seams/ContentsServices.h"

class TContentsWindowServices : public TContentsServices {
public:
    // ---- Filters, browsers and the leech manager ----
    bool ElementPassesFilter(int element, const TItemInfo &record, const TFilter &filter, bool potential) override;
    void ReadFilter(TFilter &filter, const QString &section) override;
    bool ShowElementFilter(int filterType) override;
    TBrowserWindow *NewBrowser(QWidget *owner) override;
    QString SubsetOperationVerb(int operation) const override;
    void ShowLeechManager() override;

    // ---- The knowledge-tree and ancestors windows ----
    void InitTree() override;
    void NewTree() override;
    void SetAccessMode() override;
    void CloseSecondContents() override;
    void UnRestore(int element) override;
    void ExpandNode(int element) override;
    void MakeVisible(int element, bool clearSelection) override;
    bool DeleteCurrentElement(bool ask) override;
    void UpdateIcon(int element) override;
    void AddMissingNode(int element) override;
    void UpdateTitle(int element, const QString &title) override;
    void RefreshAncestors() override;
    void ShowAncestors(int element, bool focus) override;
    void ShowAncestorsWindow(int element) override;
    void ClearAncestors() override;
    int CurrentElementNo() const override;
    void MoveElementToConcept(int element, int conceptNo) override;
    QString ChooseTransferTarget() override;
    int AddChild(int catNo, int parent, uint8_t type) override;
    void BranchOperation(int root, const QString &operation) override;
    void CollapseRoot() override;
    QFont TreeFont() const override;
    void SetTreeFont(const QFont &font) override;
    bool Synch() const override;
    void SetSynch(bool on) override;
    bool AutoScroll() const override;
    void SetAutoScroll(bool on) override;
    bool Sorted() const override;
    void SetSorted(bool on) override;
    void FindNextInWindow(int mode) override;
    QString SaveCurrentBranch() override;
    void SetUpLink(int status, QObject *caller, int oldTarget, int compNo, int element) override;

    // ---- Search ----
    void OpenTextSearch(bool html) override;
    void ShowFindElements() override;
    void ShowFindTexts() override;
    void ShowReplaceTexts() override;
    void CloseFindDialogs() override;
    bool HideFindDialog() override;
    void FindNext() override;
    int SearchRegistryTexts(const QString &text, const QString &subsetFile) override;
    void SetFindTexts(const QString &search, const QString &replace) override;

private:
    // Adds the element through the collection (no tree window to show it).
    int AddChildToCollection(int catNo, int parent, uint8_t type);
};

// The program's contents services (installed at start-up).
TContentsWindowServices &ProgramContentsServices();
