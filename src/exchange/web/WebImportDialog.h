#pragma once
// The web import dialog "Web articles available": lists the documents open in
// the program's web browser, tags doubles and pages already in the collection,
// closes browser tabs on request, keeps the import settings in the collection
// settings, prepares the import target and hands the checked documents to the
// import modes.
#include "exchange/web/BrowserDocuments.h"

#include <QDialog>
#include <QGroupBox>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

// A group of radio buttons with an item index (-1: none).
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &name, const QString &caption, const QStringList &items, QWidget *parent);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Count() const;
signals:
    void Clicked(int index);

private:
    QButtonGroup *FGroup;
};

// The import settings of the collection (section "Defaults").
struct TWebImportSettings {
    int MinPicSize = 3000;     // "URL MinPicSize"
    int MaxPictures = 25;      // "URL MaxPictures"
    double MinPriority = 1.0;  // "URL MinPriority"
    double MaxPriority = 33.0; // "URL MaxPriority"
};
inline TWebImportSettings WebImportSettings;

// The priority of one imported page: MinPriority + r * (MaxPriority -
// MinPriority), r uniform in [0, 1).
double ImportedPagePriority(double r);

class TWebDlg;
// Replaces the import modes (exchange/web/WebImportModes.h) for a run: given
// the dialog (its checked documents and settings) and the mode 0 to 6. Unset,
// the import modes run.
using TWebImportRunner = std::function<void(TWebDlg &dialog, int mode)>;
inline TWebImportRunner WebImportRunner;

class TWebDlg : public QDialog {
    Q_OBJECT
public:
    explicit TWebDlg(QWidget *parent = nullptr);
    ~TWebDlg() override;

    // Controls.
    QLineEdit *TitleEdit, *ConceptEdit, *MinPriorEdit, *MaxPriorEdit, *MinSizeEdit, *MaxPicsEdit, *AddressEdit;
    TRadioGroup *ImportMode, *TheFilter, *Location, *ImageLocation;
    QToolButton *MinPriorityButton, *MaxPriorityButton;
    QListWidget *ListBox1;
    QCheckBox *CloseBox, *CreateConceptBox;
    QPushButton *ImportPages, *CheckAll, *SiftBtn, *BrowseDuplicates, *View, *HelpBtn, *MIClose, *OpenAddressBtn;
    QTabWidget *PageControl;
    QLabel *CaptionLabel;
    QMenu *PopupMenu;

    // Fields.
    bool Modified = false;
    int LastItemIndex = -1;
    bool MinPriorModified = false, MaxPriorModified = false, MinSizeModified = false, MaxPicsModified = false;

    // The record of a list item (null for none).
    TIERecord *RecordOf(int item);
    QListWidgetItem *Item(int i) const;
    int CheckedCount() const;

    // Filling, scanning and checking.
    void FillDocumentList(int filter);
    // Mode 0 checks, 1 unchecks, 2 only tags; with close the marked browsers
    // are quit and the list refilled.
    void ScanDuplicates(int mode, bool close);
    void CheckSelections(bool state);
    void SwapChecks();
    void CheckAllItems();
    // Closes the browsers of the checked (or unchecked) documents.
    void CloseDocuments(bool checked);
    void CloseCurrent();
    void CloseAll();
    void ViewCurrent();
    void BrowseDuplicateElements();
    void OpenAddress();

    // Showing and the settings.
    void FormShow();
    void LoadImportLocation();
    void ShowImportModeHint();
    void PriorityButtonClick(bool minimum);
    // False when the user cancelled.
    bool AcceptImportSettings();
    bool ConfirmDocumentChoice();
    void PrepareImportTarget();
    void ImportPagesClick();

    // The text of a document for a local page: the selection (Portion) or the
    // whole page put on the clipboard (InClipboard), else the filtered body.
    bool GetTheBrowserText(TBrowserDocument *document, QString &text, bool &inClipboard, bool &portion);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void tag(int item, const QString &tag);
    void mark(int item, int mode, bool close);
    void closeRecord(int item);
    void writeSettings();
    // Sets an item's check without touching its record's Selected.
    void setCheck(int item, bool on);
    // Every item's check (and its record's Selected) becomes next(its check).
    void setChecks(const std::function<bool(bool)> &next);
    bool FShown = false;
    bool FSettingChecks = false;
};

// The open dialog (null when none).
TWebDlg *WebDlg();

// Shows the dialog with a source filter (0 all, 1 pictures, 2 encyclopedia,
// 3 videos).
void ShowWebImportDialog(int filter);

// The choice of the element window's deprecate command: "L", "R" or "C".
void AskReferenceDeprecationMode(const QString &URL, QString &mode);
