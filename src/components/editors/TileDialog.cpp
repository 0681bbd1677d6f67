/*
 * Lets the user choose the columns and rows for a number of components and previews the resulting
 * cells. The fields _Count, _Cols and _Rows are the state, and FormActivate refreshes the edits,
 * the label and the preview from them. Return in an edit passes from eventFilter through ColsEnter
 * or RowsEnter to Enter, which reads the number and adapts the other side. OKClick takes in
 * numbers typed but not confirmed that way, and the result stays in _Cols and _Rows.
 */
#include "components/editors/TileDialog.h"

#include "core/ProcessValues.h"
#include "platform/widgets/PaintBox.h"
#include "platform/Rounding.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

uint16_t SmallestFit(int count, int other)
{
    if (other < 1)
        return 1;
    // Integer division rounded up: 7 components with 3 columns give (7 + 2) / 3 = 3 rows. A count
    // of 0 would give 0 and is raised to 1.
    return uint16_t(std::max(1, (count + other - 1) / other));
}

TTileDlg::TTileDlg(QWidget *parent, int Count, uint16_t Cols, uint16_t Rows)
    : QDialog(parent), _Count(uint16_t(Count)), _Cols(Cols), _Rows(Rows)
{
    setObjectName(QStringLiteral("TileDlg"));
    setWindowTitle(QStringLiteral("Tile arrangement"));
    if (MainForm())
        setFont(MainForm()->font());
    auto *grid = new QGridLayout(this);
    ComponentsL = new QLabel(QStringLiteral("Components: ") + QString::number(Count), this);
    ComponentsL->setObjectName(QStringLiteral("ComponentsL"));
    auto *colsLabel = new QLabel(QStringLiteral("Columns:"), this);
    auto *rowsLabel = new QLabel(QStringLiteral("Rows:"), this);
    ColsE = new QLineEdit(this);
    ColsE->setObjectName(QStringLiteral("ColsE"));
    RowsE = new QLineEdit(this);
    RowsE->setObjectName(QStringLiteral("RowsE"));
    SquaresL = new QLabel(this);
    SquaresL->setObjectName(QStringLiteral("SquaresL"));
    PaintBox1 = new TPaintBox(this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setMinimumSize(240, 180);
    PaintBox1->OnPaint = [this](QImage &canvas) { DrawPreview(canvas); };
    OK = new QPushButton(QStringLiteral("&OK"), this);
    OK->setObjectName(QStringLiteral("OK"));
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    grid->addWidget(ComponentsL, 0, 0, 1, 2);
    grid->addWidget(colsLabel, 1, 0);
    grid->addWidget(ColsE, 1, 1);
    grid->addWidget(rowsLabel, 2, 0);
    grid->addWidget(RowsE, 2, 1);
    grid->addWidget(SquaresL, 3, 0, 1, 2);
    grid->addWidget(PaintBox1, 0, 2, 5, 1);
    grid->addWidget(OK, 5, 1);
    grid->addWidget(Button2, 5, 2);
    auto *close = new QAction(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("MIClose"));
    close->setShortcut(Qt::Key_Escape);
    addAction(close);
    connect(close, &QAction::triggered, this, &QDialog::reject);
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    ColsE->installEventFilter(this);
    RowsE->installEventFilter(this);
    // Push buttons in a QDialog are auto-default unless told otherwise. With that off, the default
    // mark of OK is governed by Enter and eventFilter alone.
    OK->setAutoDefault(false);
    Button2->setAutoDefault(false);
    // Comes last because it writes to the edits, the label and the paint box created above.
    FormActivate();
}

void TTileDlg::DrawPreview(QImage &canvas) const
{
    QPainter p(&canvas);
    p.fillRect(canvas.rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(canvas.rect().adjusted(0, 0, -1, -1));
    // A side of 0 counts as 1, which keeps the divisions below from dividing by zero.
    const int cols = std::max<int>(1, _Cols), rows = std::max<int>(1, _Rows);
    const int w = canvas.width() / cols, h = canvas.height() / rows;
    p.setPen(QPen(Qt::yellow, 3));
    p.setBrush(Qt::blue);
    for (int k = 1; k <= _Count; ++k) {
        // Cells fill row by row, counted from 0: with 3 columns, k = 5 gives column 1 and row 1.
        const int col = (k - 1) % cols, row = (k - 1) / cols;
        p.drawRect(col * w, row * h, w - 1, h - 1);
    }
}

void TTileDlg::FormActivate()
{
    ColsE->setText(QString::number(_Cols));
    RowsE->setText(QString::number(_Rows));
    SquaresL->setText(QStringLiteral("Rectangles: ") + QString::number(int(_Cols) * int(_Rows)));
    PaintBox1->Invalidate();
    ColsE->setModified(false);
    RowsE->setModified(false);
}

bool TTileDlg::ReadCount(QLineEdit *edit, uint16_t &value) const
{
    bool ok = false;
    // Parsed as a floating number, so "1e1" is accepted as 10; Round then makes it whole.
    const double number = edit->text().trimmed().toDouble(&ok);
    if (!ok)
        return false;
    const int64_t n = Round(number);
    // A count beyond the components (or below one) is refused: the grid
    // search needs one from 1 to the number of components.
    if (n < 1 || n > std::max<int>(1, _Count))
        return false;
    value = uint16_t(n);
    return true;
}

void TTileDlg::Enter(QLineEdit *edit, uint16_t &side, uint16_t &other)
{
    uint16_t value = 0;
    if (ReadCount(edit, value)) {
        // The fields change at once, before OK, so a dialog cancelled later can still hold other
        // values than it was opened with.
        side = value;
        other = SmallestFit(_Count, side);
    }
    // Also runs after refused input, putting the last valid numbers back into both edits.
    FormActivate();
    if (value != 0)
        OK->setDefault(true);
}

void TTileDlg::ColsEnter()
{
    Enter(ColsE, _Cols, _Rows);
}

void TTileDlg::RowsEnter()
{
    Enter(RowsE, _Rows, _Cols);
}

void TTileDlg::OKClick()
{
    uint16_t value = 0;
    // FormActivate leaves the edits unmodified, so only text typed since then is read. A refused
    // number keeps the field as it was.
    if (RowsE->isModified() && ReadCount(RowsE, value))
        _Rows = value;
    if (ColsE->isModified() && ReadCount(ColsE, value))
        _Cols = value;
    accept();
}

bool TTileDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == ColsE || watched == RowsE)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == ColsE)
                ColsEnter();
            else
                RowsEnter();
            // The key is consumed here, so Return in an edit does not reach the dialog and press
            // its default button.
            return true;
        }
        // Another key means the number may be changing, so OK loses the default mark until Enter
        // accepts a count.
        OK->setDefault(false);
    }
    return QDialog::eventFilter(watched, event);
}
