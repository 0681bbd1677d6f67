/*
 * Runs a single title window whose instance pointer is shared by the free functions at the end.
 * Opening fills the memo, and the memo's change signal passes the text on to the element window's
 * caption; an event filter sees Enter and Esc before the memo does. The ways out meet in
 * StoreEditedTitle or CancelEditing, and both hand the focus back to the element window. FClosing
 * must be set before close() is called, because closeEvent treats a close without it as a
 * cancelled edit.
 */
#include "elementwindow/TitleEditor.h"

#include "core/InterfaceState.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/text/StrUtils.h"
#include "database/Database.h"
#include "elementwindow/ElWind.h"
#include "elementwindow/ElWindForm.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPointer<TTitleEdit> instance;

// Gives an empty string when no collection is open or the element number is zero or negative.
QString storedTitle(int element)
{
    TDatabase *db = OpenCollection();
    return db && element > 0 ? db->GetTitleExt(element, true, false) : QString();
}

void focusElementWindow()
{
    if (TElWind *w = ElWind()) {
        w->BringToFront();
        w->Form()->activateWindow();
        w->SetDefaultFocus();
    }
}

} // namespace

TTitleEdit::TTitleEdit(QWidget *owner, int elementNo) : QWidget(owner, Qt::Tool), ElementNo(elementNo)
{
    setObjectName(QStringLiteral("TitleEdit"));
    setWindowTitle(QStringLiteral("Title"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto *buttons = new QHBoxLayout(ButtonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    const auto button = [this, buttons](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, ButtonPanel);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        // The buttons take no focus, so after a click on Restore the keyboard still works in the
        // memo and Enter and Esc still reach the event filter.
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
        return b;
    };
    Save = button("Save", QStringLiteral("Save"), QStringLiteral("Save the currently edited title (Enter)"));
    CloseButton = button("CloseButton", QStringLiteral("Close"), QStringLiteral("Quit without saving (Esc)"));
    RestoreTitle = button("RestoreTitle", QStringLiteral("Restore"), QStringLiteral("Restore the previously saved title"));
    layout->addWidget(ButtonPanel);
    TitleMemo = new QPlainTextEdit(this);
    TitleMemo->setObjectName(QStringLiteral("TitleMemo"));
    TitleMemo->setToolTip(QStringLiteral("New title for the current element"));
    TitleMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TitleMemo->installEventFilter(this);
    layout->addWidget(TitleMemo, 1);
    // Connected before OpenTitleEditor fills the memo, so the starting text already goes through
    // TitleMemoChange.
    connect(TitleMemo, &QPlainTextEdit::textChanged, this, [this] { TitleMemoChange(); });
    connect(Save, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    connect(RestoreTitle, &QPushButton::clicked, this, [this] { RestoreTitleClick(); });
}

TTitleEdit::~TTitleEdit()
{
    if (instance == this)
        instance = nullptr;
}

void TTitleEdit::TitleMemoChange()
{
    const QString text = TitleMemo->toPlainText();
    // Empty or multi-line text, for instance after a paste, leaves the caption at the last
    // one-line text.
    if (text.isEmpty() || text.contains(u'\n') || text.contains(u'\r'))
        return;
    if (TElWind *w = ElWind())
        w->SetWindowCaption(text);
}

bool TTitleEdit::TitleMemoKeyDown(int key)
{
    if (key == Qt::Key_Escape) {
        CancelEditing(true);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        StoreEditedTitle();
        return true;
    }
    return false;
}

void TTitleEdit::RestoreTitleClick()
{
    TitleMemo->setPlainText(storedTitle(ElementNo));
}

void TTitleEdit::StoreEditedTitle()
{
    const QString text = OneLineText(TitleMemo->toPlainText());
    Services().MainWindow().NewTitle(ElementNo, text);
    // close() runs closeEvent at once; without the flag it would cancel the edit and put the
    // caption back.
    FClosing = true;
    close();
    if (TElWind *w = ElWind()) {
        if (w->TitleComponent != 0) {
            int n = w->TitleComponent;
            // The title component stays linked only while its text, made one line, equals the
            // caption. A title typed differently from that text sets TitleComponent to 0.
            if (OneLineText(w->TitleText(false, n)) != w->WindowCaption())
                w->TitleComponent = 0;
        }
    }
    focusElementWindow();
}

void TTitleEdit::CancelEditing(bool CallClose)
{
    // Uses the element the window shows now, which need not be ElementNo if the window has moved
    // on since the editor was opened.
    if (TElWind *w = ElWind(); w && w->TheElement() != 0)
        w->SetWindowCaption(storedTitle(w->TheElement()));
    if (CallClose) {
        FClosing = true;
        close();
    }
    focusElementWindow();
}

void TTitleEdit::FitToFont()
{
    // A font 16 pixels high gives a memo of 36 pixels.
    const int memoHeight = QFontMetrics(TitleMemo->font()).height() + 20;
    TitleMemo->setFixedHeight(memoHeight);
    const int frame = frameGeometry().height() - geometry().height();
    resize(width(), memoHeight + qMax(0, frame));
}

bool TTitleEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TitleMemo && event->type() == QEvent::KeyPress)
        if (TitleMemoKeyDown(static_cast<QKeyEvent *>(event)->key()))
            return true;
    return QWidget::eventFilter(watched, event);
}

void TTitleEdit::closeEvent(QCloseEvent *event)
{
    // Reached when the window is closed by its frame. CancelEditing gets false because the close
    // is already under way and must not be started again.
    if (!FClosing) {
        FClosing = true;
        CancelEditing(false);
    }
    // Deletion on close is deferred, so the pointer is cleared here; an editor opened right
    // afterwards is then a new one, not the closing one.
    if (instance == this)
        instance = nullptr;
    QWidget::closeEvent(event);
}

void OpenTitleEditor(int ElementNo, const QString &Text)
{
    // An open editor keeps its own element and text; the arguments of this call are ignored.
    if (instance) {
        instance->show();
        instance->raise();
        instance->activateWindow();
        return;
    }
    TElWind *w = ElWind();
    QWidget *owner = w ? static_cast<QWidget *>(w->Form()) : nullptr;
    const QString text = Text.isEmpty() ? storedTitle(ElementNo) : Text;
    auto *editor = new TTitleEdit(owner, ElementNo);
    instance = editor;
    QFont font;
    if (Services().MainWindow().MainFont(font))
        editor->TitleMemo->setFont(font);
    editor->TitleMemo->setPlainText(text);
    bool changed = false;
    SuppressHints(true, changed);
    editor->show();
    // Needs the window shown first, since the frame's size is not known earlier.
    editor->FitToFont();
    if (owner) {
        const QRect r = owner->frameGeometry();
        const int panel = editor->ButtonPanel->sizeHint().width();
        // The button panel sticks out to the left so that the memo lines up with the element
        // window. With that window at 200, 600 wide, and a panel of 150, the editor starts at 50
        // and is 750 wide. Near the screen's edge the position stops at 0.
        const int left = qMax(0, r.left() - panel);
        const int top = qMax(0, r.top() - editor->frameGeometry().height());
        editor->resize(r.width() + panel, editor->height());
        editor->move(left, top);
    }
    RestoreHints(changed);
    editor->raise();
    editor->activateWindow();
    editor->TitleMemo->setFocus();
    editor->TitleMemo->selectAll();
}

bool CloseTitleEditor()
{
    try {
        if (!instance)
            return false;
        instance->CancelEditing(true);
        return true;
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error closing the title editor"), e);
        return false;
    }
}

TTitleEdit *TitleEditor() { return instance; }
