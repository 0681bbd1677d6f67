#pragma once
// The target chooser: a short remembered list of collections (favourites, or
// transfer targets), tasklists or subset files, from which the user picks
// one by a one-key shortcut or adds a new one by browsing. The collection list
// previews the highlighted collection and brings up another running copy of
// the program that has it open.
#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <functional>

class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QTextEdit;
class TCustomIniFile;

enum TChooserType : uint8_t { ctCollection, ctTransfer, ctTasklist, ctSubset };

inline constexpr int ChooserListLimit = 30;

// The list of a type, from its section (values of keys 1 to 30, gaps
// allowed, empty values skipped), sorted without duplicates.
QStringList ReadChooserList(TChooserType type);
// Erases the section and writes the first 30 entries from key 1 on.
void SaveChooserList(TChooserType type, const QStringList &list);
QStringList ReadTasklistNames();
void SaveTasklistList(const QStringList &list);
// Sorted, without duplicates (compared with case: paths on this system).
QStringList SortedChooserList(QStringList list);
// The shown name of an entry: the file name without folder and extension,
// every word capitalized.
QString ChooserDisplayName(const QString &entry);
// One key per name from "abcdefghijklmnopqrstuvwxyz0123456789": the first
// character of the lower-cased name still free, else the first free one,
// else ".".
QStringList ChooserKeys(const QStringList &names);
// The widths of the two lists in percent of the window: each held to 10..80,
// both scaled to 75 together when they exceed it.
void ChooserSplits(int &split1, int &split2);

class TTargetDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTargetDlg(TChooserType type, const QStringList &list, QWidget *parent = nullptr);

    QStringList TheList;
    TChooserType TheType;
    QString TheChoice;
    bool SwitchedToOtherCopy = false;
    // Rows whose collection is open in another running copy.
    QList<bool> OpenElsewhere;
    QStringList Keys;

    QListWidget *ListBox1, *ListBox2;
    QSplitter *Splitter;
    QTextEdit *RichEdit1;
    QPushButton *OK, *Cancel, *Add, *DelBtn;
    QMenu *PopupMenu1;

    void FillLists();
    void FormActivate();
    void FormDeactivate();
    void SelectionChanged();
    void OKClick();
    void AddClick();
    void DelBtnClick();
    // Brings up the copy that has the collection open (tests replace it);
    // false when no copy answered.
    static std::function<bool(const QString &collection)> SwitchToCopy;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;

private:
    bool FActivated = false;
};

// The general entry: the choice, empty when nothing was chosen.
QString ChooseTarget(TChooserType type);
QString ChooseCollectionTarget();
QString ChooseTransferTarget();
QString ChooseTasklistTarget();
QString ChooseSubsetTarget();
// Browsing for a new target of the type (tests replace it): collections
// through the collection file dialog, subsets through the subset file dialog.
extern std::function<QString(TChooserType)> BrowseForTarget;
