/*
 * Lets the logic of a registry window run without its window, over a real collection. The logic
 * calls TRecordingView as it would call the form, and the view keeps the last value of each
 * setting, a list of displays and a few counters for a test to read. In the other direction a test
 * fills Edits, which the logic fetches through PendingEdits when it saves. Members have to be
 * added before Window() is called, because that call sizes the checks by the registry's last
 * position. CallingRegistryWindow also registers TRecordingCallers, which turns requests to the
 * asking windows into lines of text that can be compared.
 */
#pragma once
// A registry window's logic over a real collection, driven through a view
// that records what it is told.
#include "registries/FilespaceFixture.h"

#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryFormLogic.h"
#include "registries/window/RegistryLinks.h"
#include "registries/window/RegistryWindows.h"
#include "support/RegistryLinkDoubles.h"
#include "support/ServiceDoubles.h"

#include <QCoreApplication>
#include <memory>
#include <optional>

namespace {

// The view as the logic drives it: what it was last told, and the edits the
// test puts into its controls.
class TRecordingView : public TRegistryFormView {
public:
    bool Shown = true;
    QList<TMemberItem> Items;
    int ItemIndex = -1;
    QString Combo;
    QStringList History;
    QString Caption;
    int Maximum = 0, Position = 0;
    TMemberFacts Facts;
    QStringList Users;
    QList<TMemberDisplay> Displays;
    // Counts calls rather than keeping a flag, so a test can tell that the view was emptied even
    // if a member is shown again afterwards.
    int Clears = 0;
    // The test's side of the view: set a Modified flag together with its text, then let the logic
    // save. The flags are dropped by ClearModified but the texts stay, so a second edit has to set
    // its flag again.
    TPendingEdits Edits;
    int Reloads = 0;
    bool AcceptEnabled = false;
    int Closes = 0, Fronts = 0;

    bool IsShown() const override { return Shown; }
    void ShowPage(const QList<TMemberItem> &items, int itemIndex) override
    {
        Items = items;
        ItemIndex = itemIndex;
    }
    void SetItemIndex(int index) override { ItemIndex = index; }
    void SetComboText(const QString &text, bool) override { Combo = text; }
    void SetComboHistory(const QStringList &names) override { History = names; }
    void SetCaption(const QString &caption) override { Caption = caption; }
    void SetScrollBar(int maximum, int position, int) override
    {
        Maximum = maximum;
        Position = position;
    }
    void ShowFacts(const TMemberFacts &facts) override { Facts = facts; }
    void SetUsers(const QStringList &users, int) override { Users = users; }
    void SetSubsetButtons(bool, bool, bool, bool) override {}
    void ClearMemberView() override { ++Clears; }
    bool DisplayMember(const TMemberDisplay &display) override
    {
        // Appended and not overwritten, so that an unchanged size of the list proves that a member
        // was not displayed a second time.
        Displays << display;
        return true;
    }
    TPendingEdits PendingEdits() const override { return Edits; }
    void ClearModified() override
    {
        Edits.RichModified = Edits.WebModified = Edits.MemoModified = false;
    }
    void StopWebEditing() override {}
    void SaveEmbeddedEditor(int) override {}
    void ReloadElementComponents() override { ++Reloads; }
    void SetAcceptEnabled(bool enabled) override { AcceptEnabled = enabled; }
    void BringToFront() override { ++Fronts; }
    void CloseWindow() override { ++Closes; }
    // The rich edit's font (none: the window has no rich edit).
    std::optional<TFont> RichFont;
    bool RichEditFont(TFont &font) const override
    {
        // An empty optional leaves font untouched and returns false, which is how the logic learns
        // that there is no font to read.
        if (RichFont)
            font = *RichFont;
        return RichFont.has_value();
    }
    bool ComboEnabled = true;
    void SetComboEnabled(bool enabled) override { ComboEnabled = enabled; }
    QStringList Texts() const
    {
        QStringList t;
        for (const TMemberItem &m : Items)
            t << m.Text;
        return t;
    }
};

// The asking windows' parts, recorded.
class TRecordingCallers : public TNullRegistryLinkCallers {
public:
    int Shown = 0;
    QStringList Calls;
    int ShownElement(QObject *) override { return Shown; }
    void GoToElement(QObject *, int e) override { Calls << QStringLiteral("GoTo %1").arg(e); }
    void NewTemplate(QObject *, int p, int mode) override { Calls << QStringLiteral("Template %1 %2").arg(p).arg(mode); }
    void NewRegistryLink(QObject *, int c, TRegistryType t, int p) override
    {
        Calls << QStringLiteral("Component %1 %2 %3").arg(c).arg(int(t)).arg(p);
    }
    void NewSelectionLink(QObject *, TRegistryType t, int p) override
    {
        Calls << QStringLiteral("Selection %1 %2").arg(int(t)).arg(p);
    }
    void NewBackgroundLink(QObject *, int old, int p) override
    {
        Calls << QStringLiteral("Background %1 %2").arg(old).arg(p);
    }
    void InsertLink(QObject *, int c, const QString &link) override
    {
        // The link is joined on after arg has run, so percent signs inside it reach the record as
        // they are.
        Calls << QStringLiteral("Insert %1 ").arg(c) + link;
    }
    void InsertHTMLImage(QObject *, int c, int p) override { Calls << QStringLiteral("Image %1 %2").arg(c).arg(p); }
    void MoveElementToConceptGroup(QObject *, int p) override { Calls << QStringLiteral("MoveToGroup %1").arg(p); }
    void TransferBrowserToCategory(QObject *, int p) override { Calls << QStringLiteral("BrowserMove %1").arg(p); }
    void SelectNewTasklist(int p) override { Calls << QStringLiteral("Tasklist %1").arg(p); }
    void SelectDefaultConcept(int p) override { Calls << QStringLiteral("Concept %1").arg(p); }
    void TransferTasklist(QObject *, int p) override { Calls << QStringLiteral("Transfer %1").arg(p); }
    void ChangeCategory(QObject *, int p) override { Calls << QStringLiteral("Category %1").arg(p); }
    bool ChangeTemplate(QObject *, int p, TCallerType k) override
    {
        Calls << QStringLiteral("ConceptTemplate %1 %2").arg(p).arg(int(k));
        return true;
    }
    void SetImportTemplate(QObject *, int p, const QString &name, int n) override
    {
        Calls << QStringLiteral("Import %1 %2 %3").arg(p).arg(name).arg(n);
    }
    // The element window of the registry window's own commands: it shows
    // Shown; Components components take members (0: none does).
    QObject Window;
    int Components = 1;
    QObject *ElementWindow() override { return &Window; }
    void SetReferenceNo(QObject *, int p) override { Calls << QStringLiteral("Reference %1").arg(p); }
    bool AppendElementExt(QObject *) override
    {
        Calls << QStringLiteral("Append");
        return true;
    }
    int GetComponentToInsert(QObject *, TComponentType type, bool confirm, double, const QString &name) override
    {
        Calls << QStringLiteral("Take %1 %2 ").arg(int(type)).arg(confirm) + name;
        return Components;
    }
    void BeginNeuralLearning(QObject *) override { Calls << QStringLiteral("Neural"); }
};

class RegistryWindow : public FilespaceFixture {
protected:
    void TearDown() override
    {
        // The logic goes first because it holds a plain pointer to the collection, which the base
        // class takes down last. Closed windows are deleted through posted events, so these are
        // delivered by hand while the collection is still there.
        FLogic.reset();
        CloseRegistryWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearRegistryWindows();
        FilespaceFixture::TearDown();
    }
    // The logic of a window of the type, bound and showing subset 0 with
    // rows rows.
    TRegistryFormLogic &Window(TRegistryType type, int rows = 10)
    {
        // The type is entered as open by hand, since no real window is created here that would do
        // it. TearDown clears the entry again.
        AddOpenRegistryType(type);
        FLogic = std::make_unique<TRegistryFormLogic>(type, Db.get(), View);
        FLogic->TheRegistry = Db->RegistryFromRType(type);
        FLogic->ListBoxItems = rows;
        FLogic->IsActive = true;
        // Checks are indexed by member position, not by row or index, so the size must reach the
        // last position in use. Members added after this call may lie beyond it.
        FLogic->SetChecksSize(FLogic->TheRegistry->GetLastPosition());
        FLogic->SetNewSubset(0);
        return *FLogic;
    }
    // Members "M001" ... of the comment registry, in name order.
    QList<int> Comments(int count)
    {
        // The result counts from 0 and the names from 1: positions[0] belongs to M001 and
        // positions[4] to M005.
        QList<int> positions;
        // Three digits with leading zeros make the order of names the order of numbers, M002
        // before M010, so a member's index in subset 0 equals its number. This holds up to 999
        // members.
        for (int i = 1; i <= count; ++i)
            positions << Db->CommentRegistry->AddMember(QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')));
        return positions;
    }
    // Two plain texts, "Alpha" and "Beta".
    std::pair<int, int> PlainTexts()
    {
        TRegistry *texts = Db->TextRegistry;
        const int alpha = texts->AddMember(QStringLiteral("Alpha"));
        const int beta = texts->AddMember(QStringLiteral("Beta"));
        for (int p : {alpha, beta})
            texts->SetFormat(p, 3);
        return {alpha, beta};
    }
    static QString Name(int i) { return QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')); }

    // Declared before FLogic, so that it is destroyed after the logic that refers to it.
    TRecordingView View;
    std::unique_ptr<TRegistryFormLogic> FLogic;
    // Files handed to the desktop (the reports of the window's passes) are
    // recorded, never opened.
    TUrlRecorder Urls;
};

// A registry window whose asking windows and element window are recorded.
class CallingRegistryWindow : public RegistryWindow {
protected:
    void SetUp() override
    {
        RegistryWindow::SetUp();
        SetRegistryLinkCallers(&Callers);
    }
    void TearDown() override
    {
        // The registration is a pointer to a member of this fixture, so it is withdrawn before the
        // windows are closed and before Callers is destroyed.
        SetRegistryLinkCallers(nullptr);
        RegistryWindow::TearDown();
    }

    TRecordingCallers Callers;
};

} // namespace
