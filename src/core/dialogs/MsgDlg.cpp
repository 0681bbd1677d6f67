/*
 * Builds and runs modal message boxes. A builder picks a caption, colour, button set and default,
 * creates the dialog on the stack, fills it through prepare, shows it with ShowModal and, for
 * questions, returns TheResult. The text is measured and the window placed at the moment of
 * showing, so message, fonts, captions and position have to be set before that. Mouse clicks and
 * keys meet in done, which answers with TheResult whatever code it is given. A pointer shared by
 * the file names the box on screen, and the search address is shared by the help boxes.
 */
#include "core/dialogs/MsgDlg.h"

#include "core/text/TextFiles.h"

#include "core/Services.h"
#include "platform/Exceptions.h"
#include "platform/widgets/ModalPresenter.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QToolButton>
#include <QUrl>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString DefaultSearchEngine = QStringLiteral("https://www.google.com/search?q=");

// Set when a box becomes visible and cleared only by the box it points to, so an older box that
// closes does not wipe out the entry of a newer one.
TMsgDialog *currentDialog = nullptr;

// Returns a reference so that the getter and the setter work on the same stored address, which
// starts as the default at the first call.
QString &searchEngine()
{
    static QString address = DefaultSearchEngine;
    return address;
}


// The label's top and the space below it, in pixels.
constexpr int LabelTop = 15;
constexpr int LabelBottomSpace = 20;
// The message keeps this much of the work area free on each axis.
constexpr int WorkAreaMargin = 100;
constexpr int MinBoxWidth = 400;
// Both sides together: when the label decides the width, 30 pixels stay free on its left and 30 on
// its right.
constexpr int LabelSideSpace = 60;

// Boxes need the widget application and its thread; anything else is a failure
// to show the box, which the message layer turns into its last resort.
void requireWidgets()
{
    // The cast gives null without an application object and also for an application that is not a
    // widget application, so both cases throw here.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        throw Exception(QStringLiteral("There is no window system to show the message"));
    if (QThread::currentThread() != app->thread())
        throw Exception(QStringLiteral("Message boxes can be shown only by the program's main thread"));
}

// Falls back from the widget's screen to the primary one and then to a fixed rectangle, so the
// layout has a usable size even with no screen.
QRect workArea(const QWidget *w)
{
    QScreen *s = w->screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 800, 600);
}

// Works on a copy of the palette and replaces one role, which leaves the widget's other colours as
// they were.
void setColour(QWidget *w, QPalette::ColorRole role, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
}

// The builders fill this by position in braces, so the order of the fields must not change without
// changing them too.
struct TBoxKind {
    const char *caption;
    QColor background;
    TButtons buttons;
    TMsgButton defaultButton;
    bool allowEsc;
};

const TButtons ErrorButtons = MsgButtons({bOK, bCopy, bEMail, bReport});

// Creates nothing: prepares a created dialog as the builders do, in their order.
void prepare(TMsgDialog &d, const TBoxKind &kind, const QString &text)
{
    d.setWindowTitle(QString::fromLatin1(kind.caption));
    d.SetMessage(text);
    setColour(&d, QPalette::Window, kind.background);
    d.AllowEsc = kind.allowEsc;
    // Has to be stored before ShowButtons below, which reads the set to decide what to reveal.
    d.TheButtons = kind.buttons;
    d.MakeDefault(d.Button(kind.defaultButton));
    d.ShowButtons();
}

QWidget *owner()
{
    return Services().ElementWindow().DialogOwner();
}

// The dialog lives on this function's stack, so the answer is read before it is destroyed. The
// default -1 for x and y means centred.
int runBox(const TBoxKind &kind, const QString &text, int x = -1, int y = -1)
{
    requireWidgets();
    TMsgDialog d(owner());
    prepare(d, kind, text);
    d.X = x;
    d.Y = y;
    ShowModal(&d);
    return d.TheResult;
}

// The message label keeps the message as given (its text() is the message) and
// draws it with every kind of line break as a line break.
class TMessageLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Replaces the label's own drawing, since text() must stay the unconverted message. The
    // alignment and word wrap match those that LayoutBox measures with; if they differed, the text
    // would not fit the label.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        style()->drawItemText(&p, contentsRect(), int(alignment()) | Qt::TextWordWrap, palette(), isEnabled(),
                              DisplayText(text()), foregroundRole());
    }
};

// Esc is off because a plain Yes/No box offers no Cancel. The variants below copy this value, add
// the Cancel button and switch Esc on.
const TBoxKind QuestionBox = {"Question", QColor(0xD7, 0xFF, 0xFF), MsgButtons({bCopy, bYes, bNo}), bYes, false};

} // namespace

// ---------------------------------------------------------------------------

TMsgDialog::TMsgDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MsgDialog"));
    setWindowTitle(QStringLiteral("Message"));
    setAutoFillBackground(true);
    setColour(this, QPalette::Window, Qt::white);
    // The dialog itself takes the keyboard focus, as its buttons accept none, so that keys arrive
    // in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    QFont mainFont;
    if (Services().MainWindow().MainFont(mainFont))
        setFont(mainFont);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // The frame is stretched over the whole box, so it must let mouse events through to what it
    // covers.
    Bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);

    MsgLabel = new TMessageLabel(this);
    MsgLabel->setObjectName(QStringLiteral("MsgLabel"));
    // Messages may contain angle brackets or ampersands; as plain text they are shown literally
    // instead of being read as markup.
    MsgLabel->setTextFormat(Qt::PlainText);
    MsgLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MsgLabel->setWordWrap(true);
    // A label has no click signal, so eventFilter watches its mouse releases to make the message
    // work as a link.
    MsgLabel->installEventFilter(this);

    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto *row = new QHBoxLayout(ToolBar1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto makeButton = [this, row](const char *name, const char *caption) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        // Hidden explicitly, because Qt shows a child along with its parent unless the child was
        // hidden by a call. Only the buttons that ShowButtons reveals appear.
        b->hide();
        row->addWidget(b);
        return b;
    };
    // Display order.
    Ok = makeButton("Ok", "&OK");
    Yes = makeButton("Yes", "&Yes");
    No = makeButton("No", "&No");
    All = makeButton("All", "&All");
    Copy = makeButton("Copy", "Co&py");
    Search = makeButton("Search", "&Search");
    Help = makeButton("Help", "&Help");
    Info = makeButton("Info", "&Info");
    Report = makeButton("Report", "&Report");
    EMailBtn = makeButton("EMailBtn", "&E-Mail");
    Cancel = makeButton("Cancel", "&Cancel");
    row->addStretch(1);

    // TheResult must be stored before done is called, since done ignores its argument and answers
    // with the field.
    auto answer = [this](int result) {
        TheResult = result;
        done(result);
    };
    // OK leaves TheResult untouched, so an information box closed with OK still answers mrCancel.
    connect(Ok, &QToolButton::clicked, this, [this] { done(TheResult); });
    connect(Yes, &QToolButton::clicked, this, [answer] { answer(mrYes); });
    connect(No, &QToolButton::clicked, this, [answer] { answer(mrNo); });
    connect(All, &QToolButton::clicked, this, [answer] { answer(mrAll); });
    connect(Cancel, &QToolButton::clicked, this, [answer] { answer(mrCancel); });
    // Copies the message with its original line breaks, not the converted text on the label, and
    // leaves the box open.
    connect(Copy, &QToolButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(FMessage); });
    for (QToolButton *b : {Search, Help, Info})
        connect(b, &QToolButton::clicked, this, [this] { OpenLink(); });
    connect(Report, &QToolButton::clicked, this, [this] { MailMessage(ErrorReportAddress()); });
    connect(EMailBtn, &QToolButton::clicked, this, [this] { MailMessage(QString()); });
}

TMsgDialog::~TMsgDialog()
{
    if (currentDialog == this)
        currentDialog = nullptr;
}

// Keeps two copies in step: FMessage is measured, copied and mailed, while the label's text is
// what gets painted.
void TMsgDialog::SetMessage(const QString &text)
{
    FMessage = text;
    MsgLabel->setText(text);
}

QToolButton *TMsgDialog::Button(TMsgButton b) const
{
    switch (b) {
    case bOK: return Ok;
    case bCopy: return Copy;
    case bEMail: return EMailBtn;
    case bReport: return Report;
    case bHelp: return Help;
    case bInfo: return Info;
    case bYes: return Yes;
    case bNo: return No;
    case bCancel: return Cancel;
    case bAll: return All;
    case bGoogle: return Search;
    }
    return nullptr;
}

// Searches the enumeration for the widget, the reverse of Button. A null or foreign button gives
// bOK.
TMsgButton TMsgDialog::ButtonKind(const QToolButton *button) const
{
    for (unsigned b = bOK; b <= bGoogle; ++b)
        if (Button(TMsgButton(b)) == button)
            return TMsgButton(b);
    return bOK;
}

// Passing null just releases the old default, after which Enter and Space do nothing.
void TMsgDialog::MakeDefault(QToolButton *btn)
{
    if (DefaultButton) {
        DefaultButton->setDown(false);
        DefaultButton->setText(DefaultButton->text());
        DefaultButton->update();
    }
    DefaultButton = btn;
    if (btn && btn != Ok)
        btn->setDown(true);
}

void TMsgDialog::ShowButtons()
{
    // Starts again from zero so that a second call, made after captions change, does not add the
    // widths twice. Buttons already visible are not hidden by a smaller set.
    ButtonWidth = 0;
    // The order in which the widths are summed.
    static const TMsgButton order[] = {bOK, bInfo, bYes, bNo, bCancel, bAll, bCopy, bEMail, bReport, bHelp, bGoogle};
    for (TMsgButton b : order) {
        if (!HasButton(TheButtons, b))
            continue;
        QToolButton *btn = Button(b);
        btn->setVisible(true);
        ButtonWidth += btn->sizeHint().width();
    }
}

void TMsgDialog::OpenLink()
{
    // The link buttons and the label share this method, so a box without an address simply ignores
    // the click.
    if (URL.isEmpty())
        return;
    if (!QDesktopServices::openUrl(QUrl(URL, QUrl::TolerantMode)))
        ErrorMsg(QStringLiteral("Cannot access this URL:") + CRLF + URL);
}

void TMsgDialog::MailMessage(const QString &address)
{
    Services().Exchange().SendErrorReport(FMessage, address);
}

// Tests isHidden rather than isVisible: a button in a box that is not yet on screen is not
// visible, but it counts here once ShowButtons has revealed it.
TButtons TMsgDialog::VisibleButtons() const
{
    TButtons set = 0;
    for (unsigned b = bOK; b <= bGoogle; ++b)
        if (!Button(TMsgButton(b))->isHidden())
            set |= 1u << b;
    return set;
}

// Forward runs Yes, No, All, Cancel and back to Yes, and passes over missing buttons; backward
// runs the other way. With Yes, No and Cancel shown, forward from No finds no All and gives
// Cancel, and forward from Cancel falls through to Yes. When no rule applies, current is returned,
// so an OK box keeps its default.
TMsgButton TMsgDialog::NextDefault(TMsgButton current, TButtons visible, bool forward)
{
    auto shown = [visible](TMsgButton b) { return HasButton(visible, b); };
    if (forward) {
        if (current == bYes && shown(bNo))
            return bNo;
        if (current == bNo && shown(bAll))
            return bAll;
        if (current == bNo && shown(bCancel))
            return bCancel;
        if (current == bAll && shown(bCancel))
            return bCancel;
        return shown(bYes) ? bYes : current;
    }
    if (current == bYes && shown(bCancel))
        return bCancel;
    if (current == bCancel && shown(bAll))
        return bAll;
    if (current == bCancel && shown(bNo))
        return bNo;
    if (current == bAll && shown(bNo))
        return bNo;
    return shown(bNo) && shown(bYes) ? bYes : current;
}

void TMsgDialog::LayoutBox()
{
    const QRect area = workArea(this);
    const int maxWidth = std::max(area.width() - WorkAreaMargin, 1);
    const int maxHeight = std::max(area.height() - WorkAreaMargin, 1);
    MsgLabel->setMaximumSize(maxWidth, maxHeight);

    // Word wrap within the largest width, then the label takes the size the text needs.
    const QFontMetrics fm(MsgLabel->font());
    // The height of 1 << 20 is practically unlimited, so wrapping depends on the width alone and
    // the result is the full height of the text.
    const QRect needed = fm.boundingRect(QRect(0, 0, maxWidth, 1 << 20),
                                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, DisplayText(FMessage));
    const int labelWidth = std::min(needed.width(), maxWidth);
    const int labelHeight = std::min(needed.height(), maxHeight);

    // The widest demand wins. A label of 300 pixels with 250 pixels of buttons asks for 360 and
    // 250, so the box gets the minimum of 400 and the label starts at (400 - 300) / 2 = 50.
    const int width = std::max({labelWidth + LabelSideSpace, ButtonWidth, MinBoxWidth});
    const int toolBarHeight = ToolBar1->sizeHint().height();
    // The client area; the caption and the borders around it are the frame's.
    const int height = LabelTop + labelHeight + LabelBottomSpace + toolBarHeight;
    MsgLabel->setGeometry((width - labelWidth) / 2, LabelTop, labelWidth, labelHeight);
    setFixedSize(width, height);

    // Centring counts the whole window: the caption height and 3 pixels of border.
    const int outerHeight = height + style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 3;
    // Each axis is decided separately, so a box can have a fixed X and still be centred
    // vertically. A coordinate of exactly -1 cannot be asked for.
    const int left = X == -1 ? area.x() + (area.width() - width) / 2 : X;
    const int top = Y == -1 ? area.y() + (area.height() - outerHeight) / 2 : Y;
    move(left, top);
    // Called directly because Qt may send no resize event now, with the box still hidden or its
    // size unchanged. The handler ignores its argument, so null is fine.
    resizeEvent(nullptr);
}

void TMsgDialog::resizeEvent(QResizeEvent *)
{
    const int toolBarHeight = ToolBar1->sizeHint().height();
    ToolBar1->setGeometry(0, height() - toolBarHeight, width(), toolBarHeight);
    Bevel1->setGeometry(rect());
    Bevel1->lower();
}

void TMsgDialog::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        currentDialog = this;
        // Measured here, at the last moment, so that fonts and captions changed after prepare are
        // counted. A call for a box already visible skips this branch.
        LayoutBox();
        auto &main = Services().MainWindow();
        main.HideAboutBox();
        main.HideBrowserPicture();
        // Pairs the hiding of the browser picture with exactly one restore, even if the box is
        // hidden twice or was never shown.
        FShown = true;
        QDialog::setVisible(true);
        setFocus();
        return;
    }
    QDialog::setVisible(visible);
    if (!visible && FShown) {
        FShown = false;
        if (currentDialog == this)
            currentDialog = nullptr;
        Services().MainWindow().RestoreBrowserPicture();
    }
}

void TMsgDialog::done(int)
{
    // Every way of closing answers TheResult: 2 unless Yes, No or All was pressed.
    QDialog::done(TheResult);
}

// Gives the answer of the default button without clicking it or closing the box. With OK or Copy
// as the default, TheResult stays as it was.
int TMsgDialog::TakeDefaultAnswer()
{
    if (DefaultButton == Yes)
        TheResult = mrYes;
    else if (DefaultButton == No)
        TheResult = mrNo;
    else if (DefaultButton == All)
        TheResult = mrAll;
    else if (DefaultButton == Cancel)
        TheResult = mrCancel;
    setResult(TheResult);
    return TheResult;
}

// Closing the window ends here, without a look at AllowEsc; that flag governs the Esc key in
// keyPressEvent.
void TMsgDialog::reject()
{
    done(TheResult);
}

// The base class would use up Tab for moving the focus before keyPressEvent saw it, so both Tab
// keys are handed over here and reported as handled.
bool TMsgDialog::event(QEvent *e)
{
    // Tab moves the default button, not the focus.
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::event(e);
}

void TMsgDialog::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape:
        // When Esc is not allowed the key is still accepted below, so it neither closes the box
        // nor travels on to the parent.
        if (AllowEsc)
            done(TheResult);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (DefaultButton)
            DefaultButton->click();
        break;
    case Qt::Key_Tab:
    case Qt::Key_Right:
    case Qt::Key_Left: {
        if (!DefaultButton)
            break;
        const TMsgButton current = ButtonKind(DefaultButton);
        const TMsgButton next = NextDefault(current, VisibleButtons(), e->key() != Qt::Key_Left);
        if (next != current)
            MakeDefault(Button(next));
        break;
    }
    case Qt::Key_Backtab:
        break;
    default:
        // Unhandled keys are passed on instead of being swallowed.
        e->ignore();
        return;
    }
    e->accept();
}

// Acts on the release of the left button over the message, and only when there is an address;
// other events go to the base class.
bool TMsgDialog::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == MsgLabel && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton && !URL.isEmpty()) {
        OpenLink();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------

TMsgDialog *CurrentMsgDialog()
{
    return currentDialog;
}

QString DisplayText(const QString &text)
{
    QString s = text;
    // Pairs must go before the single CR, or CR LF would turn into two line breaks. LF CR LF CR
    // also comes out right: the first step joins the middle pair, the second the remaining one,
    // leaving two line feeds.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

QString SearchEngineAddress()
{
    return searchEngine();
}

// Accepts a strictly valid http or https address with a host. Anything else, such as an ftp
// address, stores the default rather than keeping the previous setting.
void SetSearchEngineAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() && (scheme == u"https" || scheme == u"http"))
        searchEngine() = address.trimmed();
    else
        searchEngine() = DefaultSearchEngine;
}

// The topic "disk full" becomes %22disk%20full%22+Quorvalen after the engine's address, so the
// topic is searched as one phrase.
QString ErrorHelpURL(const QString &topic)
{
    return SearchEngineAddress() + QStringLiteral("%22") + QString::fromLatin1(QUrl::toPercentEncoding(topic))
           + QStringLiteral("%22") + QStringLiteral("+Quorvalen");
}

QString ErrorReportAddress()
{
    return SupportAddress(QStringLiteral("bugs"));
}

void ShowErrorBox(const QString &text)
{
    // Logged before the box is tried, so the entry exists even if requireWidgets throws.
    WriteErrorLog(text);
    runBox({"Error!", Qt::yellow, ErrorButtons, bOK, true}, text);
}

void ShowErrorHelpBox(const QString &text, const QString &topic)
{
    WriteErrorLog(text);
    requireWidgets();
    TMsgDialog d(owner());
    prepare(d, {"Error!", Qt::yellow, ErrorButtons | MsgButtons({bGoogle}), bOK, true},
            text + CRLF + CRLF + QStringLiteral("Click Search to Google for help"));
    // The message is a link to the search.
    QFont f = d.MsgLabel->font();
    f.setUnderline(true);
    d.MsgLabel->setFont(f);
    setColour(d.MsgLabel, QPalette::WindowText, Qt::blue);
    d.MsgLabel->setCursor(Qt::PointingHandCursor);
    // Must be set before the box is shown; with no address the Search button and the message would
    // do nothing.
    d.URL = ErrorHelpURL(topic);
    ShowModal(&d);
}

int ShowFatalBox(const QString &text)
{
    WriteErrorLog(text);
    requireWidgets();
    TMsgDialog d(owner());
    // The default is No, shown as Abort, and Esc is off, so Enter aborts. The new captions below
    // leave the answers alone: Continue still gives mrYes and Abort mrNo.
    prepare(d, {"Fatal Error!!!", Qt::red, MsgButtons({bCopy, bEMail, bReport, bYes, bNo}), bNo, false}, text);
    QFont f = d.MsgLabel->font();
    f.setBold(true);
    d.MsgLabel->setFont(f);
    setColour(d.MsgLabel, QPalette::WindowText, Qt::white);
    d.Yes->setText(QStringLiteral("Continue"));
    d.No->setText(QStringLiteral("&Abort"));
    d.Report->setText(QStringLiteral("&Report this error!!!   "));
    d.ShowButtons(); // the new captions change the widths
    ShowModal(&d);
    return d.TheResult;
}

void ShowInfoBox(const QString &text)
{
    runBox({"Information", Qt::white, MsgButtons({bOK, bCopy}), bOK, true}, text);
}

void ShowInfoBoxAt(int x, int y, const QString &text)
{
    runBox({"Information", Qt::white, MsgButtons({bOK, bCopy}), bOK, true}, text, x, y);
}

int AskYesNoBox(const QString &text)
{
    return runBox(QuestionBox, text);
}

int AskYesNoCancelBox(const QString &text)
{
    TBoxKind kind = QuestionBox;
    kind.buttons |= MsgButtons({bCancel});
    kind.allowEsc = true;
    return runBox(kind, text);
}

int AskYesNoDefaultNoBox(const QString &text)
{
    TBoxKind kind = QuestionBox;
    kind.buttons |= MsgButtons({bCancel});
    kind.allowEsc = true;
    kind.defaultButton = bNo;
    return runBox(kind, text);
}

int AskQuestion(const QString &text)
{
    // Both a builder and a call of the message layer: it returns normally.
    try {
        TBoxKind kind = QuestionBox;
        kind.buttons |= MsgButtons({bCancel, bAll});
        kind.allowEsc = true;
        return runBox(kind, text);
    } catch (...) {
        // With no window system, or on another thread, requireWidgets throws and the caller gets
        // the same answer as after Esc.
        return mrCancel;
    }
}
