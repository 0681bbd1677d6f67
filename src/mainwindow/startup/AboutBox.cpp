/*
 * Runs one window in two roles: a translucent splash without a frame at startup, and a modal about
 * box with a panel of build details and buttons. The flag Startup selects the role, and
 * ResizeAboutBox reads it together with the picture to size the window and place its children, so
 * a change of either must be followed by that call. Clicks on the labels and the panel arrive
 * through an event filter, those on the buttons through signals. Two small dialogs, for credits
 * and contacts, live on the stack while they run modally.
 */
#include "mainwindow/startup/AboutBox.h"

#include "core/files/FileTypes.h"
#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/text/StrUtils.h"
#include "core/text/TextFiles.h"
#include "mainwindow/MainServices.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The background of the box: red 243, green 205, blue 112.
const QColor BackgroundColour(243, 205, 112);
// Sizes the window as well as the panel. The lowest control in the panel ends at 26 + 24 = 50,
// which leaves 6 pixels below it.
constexpr int BottomPanelHeight = 56;
// About 0.71; integer operands would divide to 0 and make the splash invisible.
constexpr double SplashOpacity = 180.0 / 255.0;

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// Each dimension is raised to a minimum that depends on the bottom panel. For example, a picture
// of 200 by 100 outside startup, with a panel of 56, frames of 4 and a caption of 20, gives a
// width of 208, raised to 360, and a height of 100 + 20 + 8 + 56 = 184.
TAboutBoxSize AboutBoxSize(QSize picture, bool bottomPanel, bool startup, int bottomPanelHeight, int frameWidth,
                           int frameHeight, int captionHeight)
{
    TAboutBoxSize size;
    size.Width = picture.width() + 2 * frameWidth;
    const int minWidth = bottomPanel ? 360 : 230;
    if (size.Width < minWidth) {
        size.Width = minWidth;
        // Only a picture too narrow for the minimum is centred: 200 wide in 360 with a frame of 4
        // starts at 80 - 4 - 2 = 74.
        size.PictureLeft = (size.Width - picture.width()) / 2 - frameWidth - 2;
    }
    // The splash has no caption, so startup leaves captionHeight out.
    size.Height = startup ? picture.height() + 2 * frameWidth : picture.height() + captionHeight + 2 * frameHeight;
    if (bottomPanel)
        size.Height += bottomPanelHeight;
    size.Height = std::max(size.Height, bottomPanel ? 140 : 90);
    return size;
}

// Prefers the jpg when both files exist; the result is empty when neither does.
QString StartupAboutPicture()
{
    const QString jpg = ReadablePath(QStringLiteral("bin/images/about.jpg"));
    if (QFileInfo(jpg).isFile())
        return jpg;
    const QString gif = ReadablePath(QStringLiteral("bin/images/about.gif"));
    return QFileInfo(gif).isFile() ? gif : QString();
}

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Quorvalen"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, BackgroundColour);
    setPalette(p);

    AboutPic = label(this, "AboutPic", QString());
    Label1 = label(this, "Label1", QStringLiteral("Quorvalen 18"));
    Label2 = label(this, "Label2", QStringLiteral("Quorvalen 18"));
    QFont titleFont = font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    Label2->setFont(titleFont);
    // The second title is the shadow of the first.
    Label2->setStyleSheet(QStringLiteral("color: white"));
    Label1->raise();

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    const TQVMainServices build;
    Version = label(BottomPanel, "Version", QStringLiteral("Build: ") + build.BuildNumber());
    Date = label(BottomPanel, "Date", QStringLiteral("Date: ") + build.BuildDate());
    Reseller = label(BottomPanel, "Reseller", MakerName);
    ChangePictureLabel = label(BottomPanel, "ChangePictureLabel", QStringLiteral("Choose picture"));
    SpeedButton1 = new QToolButton(BottomPanel);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("Choose a picture for Quorvalen About Box"));
    ContributionsButton = new QPushButton(QStringLiteral("Contributions"), BottomPanel);
    ContributionsButton->setObjectName(QStringLiteral("ContributionsButton"));
    // Labels and plain widgets have no clicked signal, so eventFilter acts on mouse releases over
    // these three.
    Reseller->installEventFilter(this);
    ChangePictureLabel->installEventFilter(this);
    BottomPanel->installEventFilter(this);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { ChangePictureLabelClick(); });
    connect(ContributionsButton, &QPushButton::clicked, this, [this] { ContributionsButtonClick(); });

    // Has to come last, because it reaches arrange, which moves the controls created above.
    LoadPicture(StartupAboutPicture());
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::LoadPicture(const QString &file)
{
    // A file that QPixmap cannot load also gives a null pixmap, whose size is 0 by 0.
    FPicture = file.isEmpty() ? QPixmap() : QPixmap(file);
    AboutPic->setPixmap(FPicture);
    Label1->setVisible(HasPicture());
    Label2->setVisible(HasPicture());
    if (!HasPicture())
        ContributionsButton->hide();
    ResizeAboutBox();
}

void TAboutBox::ShowSplash()
{
    Startup = true;
    BottomPanel->hide();
    setWindowOpacity(SplashOpacity);
    ResizeAboutBox();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // Paints at once, without waiting for an event loop. User input is left queued by the call
    // below, not discarded.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TAboutBox::ShowAbout()
{
    hide();
    // Must be cleared before ResizeAboutBox, which would otherwise leave out the panel and the
    // caption; eventFilter also ignores clicks while it is set.
    Startup = false;
    // Gives the box a caption in place of the frameless splash style. Qt hides a widget when its
    // window flags change, so it has to be shown again afterwards.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowOpacity(1.0);
    BottomPanel->show();
    ContributionsButton->show();
    ChangePictureLabel->show();
    QFont link = Reseller->font();
    link.setUnderline(true);
    Reseller->setFont(link);
    Reseller->setCursor(Qt::PointingHandCursor);
    ResizeAboutBox();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ShowModal(this);
}

void TAboutBox::HideAboutBox()
{
    if (isVisible())
        hide();
}

void TAboutBox::ResizeAboutBox()
{
    const bool bottom = !Startup;
    const TAboutBoxSize size = AboutBoxSize(FPicture.size(), bottom, Startup, BottomPanelHeight,
                                            SystemMetrics.FrameWidth, SystemMetrics.FrameHeight,
                                            SystemMetrics.CaptionHeight);
    // The size has to be set before arrange, which reads width() and height().
    setFixedSize(size.Width, size.Height);
    AboutPic->setGeometry(size.PictureLeft, 0, FPicture.width(), FPicture.height());
    arrange();
}

void TAboutBox::arrange()
{
    const int w = width();
    Label1->adjustSize();
    Label2->adjustSize();
    Label1->move((w - Label1->width()) / 2, 12);
    Label2->move(Label1->x() + 2, Label1->y() + 2);
    BottomPanel->setGeometry(0, height() - BottomPanelHeight, w, BottomPanelHeight);
    Version->setGeometry(8, 6, 118, 20);
    Date->setGeometry(8, 28, 118, 20);
    Reseller->setGeometry(130, 6, w - 138, 20);
    ChangePictureLabel->setGeometry(130, 28, 90, 20);
    SpeedButton1->setGeometry(222, 28, 22, 20);
    // Leaves a margin of 8 on the right: at a width of 360 the button runs from 260 to 352. The
    // floor of 250 keeps it clear of SpeedButton1, which ends at 244.
    ContributionsButton->setGeometry(std::max(w - 100, 250), 26, 92, 24);
}

bool TAboutBox::ChangePictureLabelClick()
{
    // Goes in as the current file and is tested again after the call, since the choice can leave
    // it empty.
    QString file = AboutPictureFile();
    if (!ChoosePicture(file, pkAbout))
        return false;
    // The installed picture reaches the box through PictureInstalled; a
    // cleared one leaves the box without a picture.
    if (file.isEmpty())
        LoadPicture(QString());
    return true;
}

void TAboutBox::ContributionsButtonClick()
{
    TContributions dialog(parentWidget());
    ShowModal(&dialog);
}

void TAboutBox::ResellerClick()
{
    TAddressDlg dialog(this);
    ShowModal(&dialog);
}

void TAboutBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returning true ends the handling of the release. Without it, a click on either label would
// travel on to its parent BottomPanel and open the picture choice as well. Plain labels such as
// Version ignore the release, so a click on them does reach the panel and opens that choice.
bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && !Startup) {
        if (watched == Reseller) {
            ResellerClick();
            return true;
        }
        if (watched == ChangePictureLabel || watched == BottomPanel) {
            ChangePictureLabelClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Credits and contacts ----

TContributions::TContributions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Contributions"));
    setWindowTitle(QStringLiteral("Contributions"));
    auto *layout = new QVBoxLayout(this);
    auto *title = label(this, "Label1", QStringLiteral("Quorvalen 16 Contributions: 1994-2013"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *link = label(this, "ContributorsLabel", QStringLiteral("<a href=\"%1\">Quorvalen learning material contributors</a>")
                                                      .arg(ContributorsPage));
    link->setTextFormat(Qt::RichText);
    link->setAlignment(Qt::AlignCenter);
    // QLabel emits linkActivated instead of opening the link itself, because openExternalLinks is
    // off by default.
    connect(link, &QLabel::linkActivated, this, [](const QString &address) { OpenURL(address); });
    layout->addWidget(link);
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    memo->setPlainText(QStringLiteral("Quorvalen is built by its makers and by the people who learn with it: "
                                      "thank you to everyone who reported a fault, suggested an improvement "
                                      "or shared learning material with others."));
    layout->addWidget(memo);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel, 0, Qt::AlignCenter);
    resize(420, 300);
}

TAddressDlg::TAddressDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddressDlg"));
    setWindowTitle(QStringLiteral("Company"));
    auto *layout = new QVBoxLayout(this);
    const auto memo = [this, layout](const char *name, const QString &caption, const QString &text) {
        // The joined name, such as SupportMemoLabel, is a temporary that lasts until this
        // statement ends; label copies it into the object name, so no pointer to it is kept.
        layout->addWidget(label(this, (QByteArray(name) + "Label").constData(), caption));
        auto *edit = new QPlainTextEdit(text, this);
        edit->setObjectName(QLatin1String(name));
        edit->setReadOnly(true);
        edit->setMaximumHeight(70);
        layout->addWidget(edit);
    };
    memo("SupportMemo", QStringLiteral("Support"),
         QStringLiteral("E-mail: ") + SupportAddress(QStringLiteral("support")) + QStringLiteral("\nWeb: ") + MakerSite);
    memo("CompanyMemo", QStringLiteral("Company"),
         MakerName + QStringLiteral("\nE-mail: info") + SupportDomain + QStringLiteral("\nWeb: ") + MakerSite);
    resize(360, 240);
}
