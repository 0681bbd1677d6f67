#pragma once
// The about box, which is also the splash window shown while the program
// starts, with its two small dialogs: the credits (TContributions) and the
// maker's contacts (TAddressDlg).
//
// The box is created first at start-up and lives until the end of the run:
// shown as the splash (no border, partly transparent, no bottom panel), then
// hidden, and later shown modally by the About command with the version, the
// build date, the picture the user may replace and the doors to the credits
// and the contacts.
#include <QDialog>
#include <QSize>

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

// The size of the box around a picture: the picture's width plus two frame
// widths, at least 360 with the bottom panel and 230 without (a widened box
// centres the picture at left (width - picture width) / 2 - frame width - 2);
// the picture's height plus two frame widths at start-up, plus the caption
// and two frame heights otherwise, plus the bottom panel when shown, at least
// 140 with the bottom panel and 90 without.
struct TAboutBoxSize {
    int Width = 0;
    int Height = 0;
    int PictureLeft = 0;
};
TAboutBoxSize AboutBoxSize(QSize picture, bool bottomPanel, bool startup, int bottomPanelHeight, int frameWidth,
                           int frameHeight, int captionHeight);

// The about picture at program start: bin/images/about.jpg of the program
// folder, else about.gif there, else none (empty).
QString StartupAboutPicture();

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);
    ~TAboutBox() override;

    // True while the box serves as the splash window.
    bool Startup = true;

    // Controls.
    QLabel *AboutPic;
    QLabel *Label1, *Label2; // "Quorvalen 18", over the picture
    QWidget *BottomPanel;
    QLabel *Version, *Date, *Reseller, *ChangePictureLabel;
    QToolButton *SpeedButton1;
    QPushButton *ContributionsButton;

    // Shows the box as the splash and paints it at once.
    void ShowSplash();
    // The About command: a dialog with a title bar, shown modally.
    void ShowAbout();
    // Hides the box when it is showing (before modal boxes at start-up, so that
    // the splash does not cover them).
    void HideAboutBox();
    // Loads the picture file (empty or missing: no picture) and sizes the box.
    void LoadPicture(const QString &file);
    bool HasPicture() const { return !FPicture.isNull(); }
    void ResizeAboutBox();

    // "Choose picture": the user picks a new picture or clears it; false when
    // the choice was cancelled.
    bool ChangePictureLabelClick();
    void ContributionsButtonClick();
    void ResellerClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrange();
    QPixmap FPicture;
};

// The credits.
class TContributions : public QDialog {
    Q_OBJECT
public:
    explicit TContributions(QWidget *parent = nullptr);
};

// The maker's support and company contacts.
class TAddressDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAddressDlg(QWidget *parent = nullptr);
};

// The maker's name, web site and contributors page, and its support and
// company contacts (shown in the about box and its dialogs).
inline const QString MakerName = QStringLiteral("The Quorvalen project");
inline const QString MakerSite = QStringLiteral("https://quorvalen.org");
inline const QString ContributorsPage = QStringLiteral("https://quorvalen.org/contributors");
