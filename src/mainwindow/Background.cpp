/*
 * Fills the screen behind the program's windows with a colour and an optional picture, and carries
 * out the commands that change them. FPicture holds the picture as read, and showPicture scales a
 * copy into the label whenever the picture or the window's size changes. SetBackground shows and
 * hides the window and puts the program's windows back above it. The free functions and the
 * TQVMain commands reach the window through BackWindow and do without it when there is none.
 */
#include "mainwindow/Background.h"

#include "core/files/FileTypes.h"
#include "core/Messages.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "mainwindow/QVMain.h"
#include "mainwindow/VisualBrowser.h"
#include "mainwindow/startup/StartupWindows.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPalette>
#include <QScreen>

TBack::TBack(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus),
      Image1(new QLabel(this)),
      FColor(RGBColor(0, 0, 128))
{
    setObjectName(QStringLiteral("Back"));
    setWindowTitle(QStringLiteral("Back"));
    setAutoFillBackground(true);
    setEnabled(false);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    SetColor(FColor);
    if (QScreen *screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr)
        setGeometry(screen->availableGeometry());
}

void TBack::SetColor(TColor color)
{
    // Keeps the value as given, so Color returns it even when it converts to no valid colour and
    // dark blue is shown.
    FColor = color;
    QPalette pal = palette();
    const QColor shown = ColorToQColor(color);
    pal.setColor(QPalette::Window, shown.isValid() ? shown : QColor(Qt::darkBlue));
    setPalette(pal);
    update();
}

void TBack::InitializeBackground()
{
    SetColor(clActiveCaption);
    QString file = SettingsInForce.BackgroundPicture;
    if (file.isEmpty())
        file = BackgroundPictureFile();
    // The path in force is tried, or the one from BackgroundPictureFile when that is empty.
    // LoadPicture stands last, so it runs only for an existing file; if it fails, both paths are
    // emptied below.
    if (!file.isEmpty() && QFileInfo(file).isFile() && LoadPicture(file)) {
        SetBackgroundPictureFile(file);
        SettingsInForce.BackgroundPicture = file;
        return;
    }
    ClearPicture();
    SetBackgroundPictureFile(QString());
    SettingsInForce.BackgroundPicture.clear();
}

bool TBack::LoadPicture(const QString &file)
{
    QImageReader reader(file);
    // The content decides, not the extension, so a PNG named background.jpg loads too.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    // A failed read also drops the picture that was there before.
    FPicture = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    showPicture();
    return !FPicture.isNull();
}

void TBack::ClearPicture()
{
    FPicture = QPixmap();
    showPicture();
}

void TBack::showPicture()
{
    // Scaling starts from the picture as read, so repeated resizing loses no quality. A picture of
    // 1000 by 1000 in a window of 1920 by 1080 becomes 1080 by 1080, with the colour showing at
    // its sides.
    Image1->setGeometry(rect());
    if (FPicture.isNull())
        Image1->clear();
    else
        Image1->setPixmap(FPicture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TBack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showPicture();
}

TBack *BackWindow()
{
    return qobject_cast<TBack *>(StartupWindows().Back.data());
}

void SetBackground(bool visible)
{
    TBack *back = BackWindow();
    if (!back || back->isVisible() == visible)
        return;
    try {
        if (!visible) {
            back->hide();
            return;
        }
        // Taken afresh at each showing, as the screen's free area may have changed since.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            back->setGeometry(screen->availableGeometry());
        back->show();
        back->lower();
        if (QApplication::activeWindow()) {
            const TStartupWindows &w = StartupWindows();
            // Each raise puts a window on top, so the list runs from the bottom up and the element
            // window ends in front.
            for (QWidget *window : {w.ElDataWind.data(), w.Stats.data(), w.Contents.data(), w.ElWind.data()})
                if (window && window->isVisible())
                    window->raise();
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying Quorvalen background"), &e);
    }
}

void SwitchBackground()
{
    if (TBack *back = BackWindow())
        SetBackground(!back->isVisible());
}

// ---- The main window's background commands ----

void TQVMain::InitializeBackground()
{
    if (TBack *back = BackWindow())
        back->InitializeBackground();
}

void TQVMain::MIBackColorClick()
{
    TBack *back = BackWindow();
    if (!back)
        return;
    int32_t color = back->Color();
    if (!ExecuteColorDialog(color))
        return;
    back->SetColor(color);
    SettingsInForce.BackgroundColor = color;
    // The colour is in force either way, but it is written down only when a collection is open.
    if (FDatabase->Opened() && FDatabase->INIFile)
        FDatabase->INIFile->WriteInteger(QStringLiteral("Defaults"), QStringLiteral("Background Color"), color);
    SetBackground(true);
}

void TQVMain::MIBackgroundPictureClick()
{
    if (!FDatabase->Opened())
        return;
    QString file = BackgroundPictureFile();
    if (!ChoosePicture(file, pkBackground))
        return;
    TBack *back = BackWindow();
    // An empty name here means no picture: the window keeps its colour and stays shown or hidden
    // as it was.
    if (file.isEmpty()) {
        SettingsInForce.BackgroundPicture.clear();
        if (back)
            back->ClearPicture();
        return;
    }
    // The installed picture is already in the window (PictureInstalled).
    SetBackground(true);
}

void TQVMain::HideBrowserPicture()
{
    if (VBrowser)
        VBrowser->hide();
}

void TQVMain::RestoreBrowserPicture()
{
    if (VBrowser)
        VBrowser->show();
}
