#pragma once
// The image download dialog "Download images": the pictures of one HTML
// component of the displayed element, fetched into local files in the
// background, which the user inserts as image components, localises (stored
// in the image registry, the page pointing at the local copies), renames or
// deletes from the page.
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QNetworkAccessManager;
class QNetworkReply;
class QFile;
class QPushButton;
class TWeb;

// ---- Rules of the dialog ----

enum TImageItemState : uint8_t { isPlain, isDownloading, isThumbPresent, isFullPresent, isNoPicture, isDeleted };
// The list text of an item: its mark, then the name.
QString ImageItemText(TImageItemState state, const QString &name, double percent = 0);
// "Downloaded <done> of <count> images" while downloads run, else "Images: <count>".
QString ImageDownloadCaption(bool downloading, int done, int count);
// The part of the component area that the inserted pictures take: 0.5 n /
// (n + 4) + 0.2.
double InsertAreaFraction(int n);
// The area of n inserted pictures in a component area of width x height
// pixels, right of the squeezed components.
QRect InsertArea(int n, int width, int height);

// A picture of an HTML text: where its tag lies and what it says.
struct TPagePicture {
    qsizetype Start = 0, Length = 0;
    QString Src, Alt;
    int Width = 0, Height = 0;
};
// The <img> tags of the text in document order (entities of the address
// decoded).
QList<TPagePicture> PagePictures(const QString &html);
// The source of every picture whose source contains address or thumb (when
// not empty) becomes source; the count changed.
int SetPictureSources(QString &html, const QString &address, const QString &thumb, const QString &source);
// The pictures whose source (normalised) lies inside address or thumb.
QList<int> PicturesOfAddress(const QString &html, const QString &address, const QString &thumb);
// Removes the pictures of these indices from the text.
void RemovePagePictures(QString &html, QList<int> indices);
// The present file of an item: a file of the name with any extension that
// is not empty (empty when none).
QString PresentImageFile(int element, int compNo, bool thumb, int item);

// The picture of the page as the component shows it (index in document
// order), rendered at its box; tests replace it. Empty: grabbed from the view.
inline std::function<QImage(TWeb *web, int index, QSize size)> PagePictureGrabber;

class TImgDown : public QDialog {
    Q_OBJECT
public:
    TImgDown(TWeb *web, int compNo, const QString &sourceFile, QWidget *parent = nullptr);
    ~TImgDown() override;

    // Controls.
    QListWidget *ListBox1;
    QLabel *Image1, *NameLabel, *Size, *URLLabel, *HintLabel;
    QLineEdit *NewName;
    QPushButton *InsertBtn, *LocalizeBtn, *SelectAll, *OKBtn, *DeleteBtn, *ViewBtn;
    QMenu *PopupMenu;

    // Fields.
    bool ImagesDownloaded = false;
    bool ImagesDeleted = false;
    bool Abort = false;
    int SuccessfulDownloadCount = 0;
    QStringList Names, URLs, Thumbs;
    QList<TImageItemState> States;
    QString ThePictureShowing;
    QPointer<TWeb> Web;
    int WebCompNo = 0;
    int ElementNo = 0;
    QString SourceFile;
    QString PageURL;
    QString TargetFileName;
    bool Closing = false;

    void FormShow();
    void FillList();
    // The cache pass (network false) or the network pass.
    void DownloadPass(bool network);
    void SelectAllClick();
    void InsertBtnClick();
    void LocalizeBtnClick();
    void DeleteBtnClick();
    void ViewBtnClick();
    void EditName();
    void StoreNewName();
    void UpdateButtons();
    void ShowDetails();
    // The name and address labels take the largest font their text fits in.
    void FitDetailFonts();
    void UpdateCaption();
    // The present file of an item: full, else thumbnail (empty when none).
    QString ItemFile(int index) const;
    int RunningDownloads() const;
    // The page's HTML as the component holds it now.
    QString PageHTML() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct TDownloader {
        QPointer<QNetworkReply> Reply;
        int DIndex = 0;
        std::unique_ptr<QFile> Target;
    };
    void build();
    void setState(int index, TImageItemState state, double percent = 0);
    void stateFromFile(int index, const QString &file, TImageItemState present);
    void startDownload(int index, const QString &target);
    void downloadProgress(int slot, qint64 read, qint64 total);
    void downloadDone(int slot);
    void abortDownloads();
    // A late event after closing: beeps, stops the downloads, clears the hint.
    void lateEvent();
    bool writePage(const QString &html);
    QList<int> checkedWithFiles() const;
    QString itemName(int index) const;

    QNetworkAccessManager *FManager;
    QList<std::shared_ptr<TDownloader>> FDownloaders;
    QElapsedTimer FLastRepaint;
    bool FActivated = false;
};

// Opens the dialog on the HTML component compNo of the displayed element.
void ShowImageDownloadDialog(TWeb *web, int compNo, const QString &sourceFile);
