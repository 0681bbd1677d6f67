/*
 * Runs the one window that edits a text together with its translation. The component's number,
 * position and size and the text memo's contents have to be set before PrepareForShowing, which
 * fills the translation memo, ends the start-up state and then places the window. Hiding the
 * window leads to hideEvent, where SaveContents stores changed memos for the component in
 * ParentCompNo, so that number must not change while edits are pending. Two free functions work
 * out the bounds and the memo layout without touching a widget.
 */
#include "components/TranslationEditor.h"

#include "core/Messages.h"
#include "core/ProcessValues.h"
#include "core/text/Letters.h"
#include "database/Database.h"
#include "core/Services.h"
#include "platform/Rounding.h"
#include "registries/Registry.h"
#include "registries/text/TextRegistry.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>

namespace {

// A guarded pointer: it turns null when the main window deletes the dialog it owns, and
// GetTranslationDlg then makes a new one.
QPointer<TTranslationDlg> TheDialog;

int roundi(double x)
{
    return int(Round(x));
}

TDatabase *openCollection()
{
    TDatabase *db = Database();
    return db && db->Opened() ? db : nullptr;
}

} // namespace

// The direction in which the memos follow each other gets the factor 2.11, room for two and a
// margin. With W = 200, H = 100, FX = FY = 8 and CY = 23 the width is 220 + 16 + 2 = 238 and the
// height 211 + 23 + 16 + 2 = 252.
QRect TranslationWindowBounds(int X, int Y, int W, int H, const TFrameMetrics &f, const QSize &workArea)
{
    int width, height;
    if (W >= H) {
        width = roundi(W * 1.1 + 2 * f.FX + 2);
        height = roundi(H * 2.11 + f.CY + 2 * f.FY + 2);
    } else {
        width = roundi(W * 2.11 + 2 * f.FX + 2);
        height = roundi(H * 1.01 + f.CY + 2 * f.FY + 2);
    }
    int left = X - f.FX - 1;
    int top = Y - f.CY - f.FY - 1;
    // Cut first, then shifted, as the shift relies on a size that fits. In a work area 1920 wide,
    // left 1791 and width 238 would end at 2029, so left becomes 1682.
    width = std::min(width, workArea.width());
    height = std::min(height, workArea.height());
    if (left + width > workArea.width())
        left = workArea.width() - width;
    if (top + height > workArea.height())
        top = workArea.height() - height;
    return QRect(left, top, width, height);
}

TMemoLayout TranslationMemoLayout(int CW, int CH, int W, int H)
{
    TMemoLayout layout;
    const int w = std::max(W, 1), h = std::max(H, 1);
    // The split follows the window's present shape, not only W and H. For a 200 x 100 component in
    // a 222 x 213 client area, 101 / 100 beats 105 / 200 and the memos are stacked: the text gets
    // 204 x 102, the translation starts at 102 and is 111 high, ending at 213.
    if (double(roundi(CH / 2.11)) / h >= double(roundi(CW / 2.11)) / w) {
        const int A = roundi(CH / 2.11), B = roundi(CW / 1.1);
        layout.Text = QRect(0, 0, roundi(B * 1.01), roundi(A * 1.01));
        layout.Translation = QRect(0, roundi(A * 1.01), CW, roundi(A * 1.1));
    } else {
        const int B = roundi(CW / 2.11);
        layout.Text = QRect(0, 0, roundi(B * 1.01), CH);
        layout.Translation = QRect(roundi(B * 1.01), 0, roundi(B * 1.1), CH);
    }
    return layout;
}

// ---- The window ----

TTranslationDlg::TTranslationDlg(QWidget *owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TranslationDlg"));
    setWindowTitle(QStringLiteral("Translation"));
    TextMemo = new QPlainTextEdit(this);
    TextMemo->setObjectName(QStringLiteral("TextMemo"));
    TranslationMemo = new QPlainTextEdit(this);
    TranslationMemo->setObjectName(QStringLiteral("TranslationMemo"));
    for (QPlainTextEdit *memo : {TextMemo, TranslationMemo}) {
        memo->installEventFilter(this);
        memo->setTabChangesFocus(false);
    }
    Close1 = new QAction(QStringLiteral("Close"), this);
    Close1->setObjectName(QStringLiteral("Close1"));
    Close1->setShortcut(Qt::Key_Escape);
    Hide1 = new QAction(QStringLiteral("Hide"), this);
    Hide1->setObjectName(QStringLiteral("Hide1"));
    Hide1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    for (QAction *action : {Close1, Hide1}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, &QWidget::hide);
    }
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // FormCreate.
    Starting = true;
    SetAccessMode();
    if (TDatabase *db = openCollection())
        setWindowTitle(CapitalizeWords(db->SystemTranslation));
    ResizingMemos = false;
    TranslationMemo->setFocus();
}

void TTranslationDlg::SetAccessMode()
{
    TextMemo->setEnabled(true);
    TranslationMemo->setEnabled(true);
}

void TTranslationDlg::FillMemos()
{
    TElementWindowServices &window = Services().ElementWindow();
    // The text memo is the source here, not the target: its text goes to the component first, and
    // the item number is read after that.
    window.SetPlainText(ParentCompNo, TextMemo->toPlainText());
    const int N = window.GetTextItem(ParentCompNo);
    QString translation;
    if (TDatabase *db = openCollection(); db && db->TranslationRegistry && N > 0) {
        db->TranslationRegistry->FillEmpty(N);
        int at = N;
        translation = db->TranslationRegistry->GetName(at);
    }
    if (translation.isEmpty())
        translation = QStringLiteral("?");
    TranslationMemo->setPlainText(translation);
    if (translation == QLatin1String("?"))
        TranslationMemo->selectAll();
    // Filling a memo is not an edit: with the flags cleared, hiding an untouched window stores
    // nothing.
    TextMemo->document()->setModified(false);
    TranslationMemo->document()->setModified(false);
}

TFrameMetrics TTranslationDlg::FrameMetrics() const
{
    const QRect frame = frameGeometry(), inner = geometry();
    TFrameMetrics m;
    m.FX = std::max(0, inner.left() - frame.left());
    m.FY = std::max(0, frame.bottom() - inner.bottom());
    // The caption is what the top edge has beyond the bottom border: a top of 31 and a bottom of 8
    // give 23.
    m.CY = std::max(0, inner.top() - frame.top() - m.FY);
    return m;
}

void TTranslationDlg::PlaceWindow()
{
    QSize workArea;
    if (QWidget *main = MainForm(); main && main->screen())
        workArea = main->screen()->availableGeometry().size();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        workArea = screen->geometry().size();
    const TFrameMetrics f = FrameMetrics();
    const QRect bounds = TranslationWindowBounds(X, Y, W, H, f, workArea);
    // The bounds include the frame: the window's own area lies inside it.
    setGeometry(bounds.left() + f.FX, bounds.top() + f.CY + f.FY, bounds.width() - 2 * f.FX,
                bounds.height() - f.CY - 2 * f.FY);
    // Called outright because setGeometry causes no resize event when the size stays the same,
    // though W and H may differ from the last time.
    FormResize();
}

void TTranslationDlg::PrepareForShowing()
{
    FillMemos();
    // Must come before PlaceWindow, since FormResize returns at once while Starting is set.
    Starting = false;
    PlaceWindow();
}

void TTranslationDlg::SaveContents()
{
    if (!TextMemo->document()->isModified() && !TranslationMemo->document()->isModified())
        return;
    TElementWindowServices &window = Services().ElementWindow();
    const int P = window.GetTextItem(ParentCompNo);
    TDatabase *db = openCollection();
    auto *texts = db ? dynamic_cast<TTextRegistry *>(db->TextRegistry) : nullptr;
    if (!texts)
        return;
    // The text may end up under another item number, so the component is given the returned one
    // before the components are saved.
    const int stored = texts->ReplaceTranslation(P, TextMemo->toPlainText(), TranslationMemo->toPlainText());
    window.SetTextItem(ParentCompNo, stored);
    window.SaveComponents();
    TextMemo->document()->setModified(false);
    TranslationMemo->document()->setModified(false);
}

void TTranslationDlg::FormResize()
{
    if (Starting || ResizingMemos)
        return;
    // Keeps out a nested call while the memos move; the catch lets a std::exception still reach
    // the reset below.
    ResizingMemos = true;
    try {
        const TMemoLayout layout = TranslationMemoLayout(width(), height(), W, H);
        TextMemo->setGeometry(layout.Text);
        TranslationMemo->setGeometry(layout.Translation);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Resizing error"), &e);
    }
    ResizingMemos = false;
}

void TTranslationDlg::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TTranslationDlg::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    SaveContents();
}

bool TTranslationDlg::eventFilter(QObject *watched, QEvent *event)
{
    // With two memos, forward and backward are the same switch. Returning true keeps the key from
    // the memo, so no tab is typed and no page scrolled.
    if (event->type() == QEvent::KeyPress && (watched == TextMemo || watched == TranslationMemo)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            (watched == TextMemo ? TranslationMemo : TextMemo)->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TTranslationDlg *TranslationDlg()
{
    return TheDialog;
}

TTranslationDlg *GetTranslationDlg()
{
    if (!TheDialog)
        TheDialog = new TTranslationDlg(MainForm());
    return TheDialog;
}

void HideTranslationEditor()
{
    try {
        if (TheDialog && TheDialog->isVisible())
            TheDialog->hide();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error hiding translation editor"), &e);
    }
}
