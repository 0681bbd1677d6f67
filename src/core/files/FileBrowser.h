#pragma once
// The program's own modal file chooser: a folder list, a file list and a
// preview of the selected file (pictures, sound and video with a small
// player, text and RTF, a summary of a
// collection file), with searching by name, viewing and editing through the
// desktop, deleting and renaming. The functions of FileKinds.h configure and
// run it.
#include "core/files/FileKinds.h"

#include <QDialog>
#include <QList>
#include <QMediaPlayer>
#include <QStringList>
#include <cstdint>

class QAudioOutput;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTextEdit;
class QTimer;
class QToolButton;
class QVideoWidget;
class QWidget;

// What the browser shows at a size: the panels that fit and the widths of the
// file and folder lists.
struct TFileBrowserLayout {
    bool StatusBar = false;
    bool OptionPanel = false;
    bool TopPanel = false;
    bool BottomPanel = false;
    bool TypeLabels = false; // the name and type labels
    int FileListWidth = 0;
    int FolderListWidth = 0;
};
TFileBrowserLayout FileBrowserLayout(int Width, int Height, bool Preview);

// The preview's player plays sounds and videos only.
bool PlaysInBrowser(TQVFileType kind);
// Play is enabled only while the player is stopped, Stop only while it plays.
struct TPlayerButtons {
    bool Play = false;
    bool Stop = false;
};
TPlayerButtons PlayerButtonStates(QMediaPlayer::PlaybackState state);

class TFileBrowser : public QDialog {
    Q_OBJECT
public:
    explicit TFileBrowser(QWidget *owner = nullptr);
    ~TFileBrowser() override;

    // The kind of file asked for; the kind of the last previewed file.
    TQVFileType FileType = ftAny;
    TQVFileType OldFileType = ftAny;
    // The file under preview.
    QString CurrentFile;
    // Several files may be chosen; only an existing file may be chosen.
    bool CanImportManyFiles = false;
    bool FileMustExist = true;
    // The chosen files in multi-selection mode; the chosen name.
    QStringList FilesList;
    QString TheResult;
    // The folder to start in, the name to propose, the extension (no dot) that
    // a typed name without one gets.
    QString TheStartPath;
    QString TheStartName;
    QString TheDefaultExt;

    // The filter box's entries ("description|patterns"); the first one is used.
    void SetFilter(const QString &filter);
    void SetPreview(bool on);
    // Shows the window modally; true when a name was accepted.
    bool Run();

    // The folder shown and the file list's mask.
    QString Folder() const { return FFolder; }
    QString Mask() const { return FMask; }
    // Opens a folder: the lists are refreshed, the first file selected and
    // previewed.
    void ChangeFolder(const QString &folder);
    // The names in the file list (folders in brackets when hidden ones show).
    QStringList FileNames() const;
    // Selects the file of that name (false when it is not listed) and previews it.
    bool SelectFile(const QString &name);
    // The full names of the selected files.
    QStringList SelectedFiles() const;

    // Previews the selected file.
    void PreviewCurrentFile();
    // Loads the current file into the text area when it is not larger than
    // Limit bytes; else shows the size warning.
    void LoadTextPreview(int64_t Limit);
    static constexpr int64_t AutoPreviewLimit = 70000;
    static constexpr int64_t FullPreviewLimit = 3000000;
    // The details of the current file for the status line.
    QString FileDetails() const;

    // The search: a folder path opens that folder, any other text filters the
    // list by "*" + text + "*".
    void FindClick();
    // Deletes the selected files (Delete key and menu).
    void DeleteSelectedFiles();
    // Deletes a folder of the folder list (Delete key there).
    void DeleteFolder(const QString &folder);
    // Renames the selected file (Rename, Alt+R, F6).
    void RenameSelectedFile();
    void ViewClick();
    void EditClick();
    // The close check run when OK is pressed: true when the window may close
    // with a name. Which control had the focus decides the first steps.
    bool AcceptCheck();
    // The layout rules of the window at its present size.
    void ArrangeControls();

    // The player of sounds and videos: opening a file starts playing it at
    // once; the timer follows the position and the buttons while it plays.
    // Closing releases the file.
    void OpenPlayer(const QString &file);
    void ClosePlayer();
    void PlayClick();
    void StopClick();
    void MediaTimerTimer();
    // A failed playback: the player's own error text is shown and the player
    // stops.
    void PlayerFailed(const QString &text);

    // The controls, named as the window's objects.
    QWidget *TopPanel = nullptr;
    QComboBox *DriveBox = nullptr;
    QLabel *SearchLabel = nullptr;
    QLineEdit *SearchEdit = nullptr;
    QToolButton *FindBtn = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *FileLabel = nullptr;
    QListWidget *DirBox = nullptr;
    QListWidget *FileBox = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QLabel *Image1 = nullptr;
    QTextEdit *FBrowseEdit = nullptr;
    QWidget *MediaPanel = nullptr;
    QPushButton *PlayBtn = nullptr;
    QPushButton *StopBtn = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QTimer *MediaTimer = nullptr;
    // Created with the first sound or video; video shows in the preview area.
    QMediaPlayer *MediaPlayer1 = nullptr;
    QVideoWidget *VideoView = nullptr;
    QWidget *OptionPanel = nullptr;
    QCheckBox *StretchChk = nullptr;
    QCheckBox *PreviewBox = nullptr;
    QCheckBox *HiddenBox = nullptr;
    QWidget *BottomPanel = nullptr;
    QLabel *FileNameLabel = nullptr;
    QLineEdit *FileNameEdit = nullptr;
    QLabel *FileTypeLabel = nullptr;
    QComboBox *FilterBox = nullptr;
    QPushButton *OK = nullptr;
    QPushButton *Cancel = nullptr;
    QLabel *StatusBar = nullptr;
    QMenu *BrowserMenu = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void CreatePlayer();
    void UpdatePlayerButtons();
    void RefreshFolders();
    void RefreshFiles();
    void SelectRow(int row);
    void ClearPreview();
    void ShowPicture();
    void UpdateSelectionStatus();
    bool DeleteOneFile(const QString &file, bool Ask);
    void OKClick();
    void FocusControl(QWidget *control);
    QList<QWidget *> focusColoured() const;
    static void SetFocusColour(QWidget *control, bool focused);
    // The hint of a button or the file list shown highlighted in the status
    // line while the mouse button is down.
    QString StatusHint(const QObject *control) const;
    void ShowStatusHint(const QString &hint);
    void RestoreStatusLine();
    QString FullName(const QString &item) const;

    QString FFolder;
    QString FMask;
    QAudioOutput *FAudioOutput = nullptr;
    QWidget *FLastFocus = nullptr;
    bool FShown = false;
};

// The browser while it exists (nullptr otherwise).
extern TFileBrowser *FileBrowser;
