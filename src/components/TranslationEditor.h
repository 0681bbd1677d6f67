#pragma once
// The translation editor: a small window that stays on top beside a text
// component and shows the component's text above (or beside) its
// translation, both editable; hiding it stores the edits. One window per
// process, made on first use; closing only hides it.
#include <QRect>
#include <QSize>
#include <QWidget>
#include <cstdint>

class QAction;
class QPlainTextEdit;

// The window's frame: its side width, its bottom height and its caption.
struct TFrameMetrics {
    int FX = 0, FY = 0, CY = 0;
};

// The window's bounds for a component at screen position (X, Y) of W x H
// pixels: a wide component gets the memos stacked, a tall one side by side;
// the window is cut to and kept inside the work area.
QRect TranslationWindowBounds(int X, int Y, int W, int H, const TFrameMetrics &frame, const QSize &workArea);

// The memos' rectangles in a client area of CW x CH for a W x H component.
struct TMemoLayout {
    QRect Text, Translation;
};
TMemoLayout TranslationMemoLayout(int CW, int CH, int W, int H);

class TTranslationDlg : public QWidget {
public:
    explicit TTranslationDlg(QWidget *owner);

    QPlainTextEdit *TextMemo, *TranslationMemo;
    QAction *Close1, *Hide1;

    bool ResizingMemos = false;
    bool Starting = true;
    int32_t X = 0, Y = 0, W = 0, H = 0;
    uint8_t ParentCompNo = 0;

    // FillMemos, then the layout and the window's place.
    void PrepareForShowing();
    // The component's text stored again from the text memo; the translation
    // memo shows its translation ("?" selected for none).
    void FillMemos();
    void PlaceWindow();
    // Stores the memos when either was modified.
    void SaveContents();
    void SetAccessMode();
    void FormResize();
    // The window's frame as the desktop draws it (0 without decoration).
    TFrameMetrics FrameMetrics() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The window (none until the first translation request).
TTranslationDlg *TranslationDlg();
// The window, made when missing (owned by the main window).
TTranslationDlg *GetTranslationDlg();
// Hides the window when it is shown (storing its edits first).
void HideTranslationEditor();
