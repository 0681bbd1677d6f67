/*
 * Shows one grid row per component and turns the row order the user leaves into a permutation for
 * the callback. FormShow fills the grid while the dialog is being constructed, and each row gets
 * its component's number both as visible text and as the object of its first cell. A drag
 * renumbers the text only, so the objects still tell where each row came from, and Order reads
 * them when OK is clicked. The component data is only read here; reordering it is left to the
 * callback.
 */
#include "components/editors/OrderEditor.h"

#include "components/ComponentData.h"
#include "core/ProcessValues.h"
#include "core/WindowPlacement.h"
#include "platform/widgets/StringGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Widths of the first six columns, 295 in total. The seventh has no entry because FormResize gives
// it the remaining space.
constexpr int Widths[] = {35, 70, 45, 45, 50, 50};

QString flag(bool on)
{
    return on ? QStringLiteral("T") : QStringLiteral("-");
}

} // namespace

TOrderEditor::TOrderEditor(QWidget *parent, TComponentData &data, std::function<void(const QVector<int> &)> apply)
    : QDialog(parent), FData(data), FApply(std::move(apply))
{
    setObjectName(QStringLiteral("OrderEditor"));
    setWindowTitle(QStringLiteral("Component Order Editor"));
    setToolTip(QStringLiteral("Drag and drop rows to change the component order"));
    if (MainForm())
        setFont(MainForm()->font());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = new TStringGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setStyleSheet(QStringLiteral("QTableView { background: white; }"));
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->SetColCount(7);
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetRowMoving(true);
    StringGrid1->SetDefaultRowHeight(fontMetrics().height() + 3);
    StringGrid1->OnRowMoved = [this](int, int) { StringGrid1RowMoved(); };
    layout->addWidget(StringGrid1);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->addStretch();
    OK = new QPushButton(QStringLiteral("&OK"), Panel1);
    OK->setObjectName(QStringLiteral("OK"));
    Cancel = new QPushButton(QStringLiteral("&Cancel"), Panel1);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    layout->addWidget(Panel1);
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 260);
    FormShow();
}

void TOrderEditor::FormShow()
{
    const int N = FData.DComponentNo();
    StringGrid1->SetRowCount(N + 1);
    StringGrid1->SetFixedRows(1);
    const QStringList headers = {"No", "Type", "MCT", "Ans", "S.Ext", "T.Ext", "Registered name"};
    for (int c = 0; c < 7; ++c) {
        StringGrid1->SetCell(c, 0, headers[c]);
        StringGrid1->SetColWidth(c, c < 6 ? Widths[c] : 100);
    }
    for (int i = 1; i <= N; ++i) {
        StringGrid1->SetCell(0, i, QString::number(i));
        // The number travels as the cell's object because the text of the same cell is overwritten
        // after every move.
        StringGrid1->SetObject(0, i, i);
        StringGrid1->SetCell(1, i, ComponentTypeName(FData.GetType(i)));
        const TMCT mct = FData.GetMCT(i);
        StringGrid1->SetCell(2, i, mct == mctWrong ? QStringLiteral("W") : mct == mctCorrect ? QStringLiteral("C")
                                                                                               : QStringLiteral("-"));
        StringGrid1->SetCell(3, i, flag(FData.IsAnswer(i)));
        StringGrid1->SetCell(4, i, flag(FData.SourceExtra(i)));
        StringGrid1->SetCell(5, i, flag(FData.TemplateExtra(i)));
        const QString name = FData.GetRegisteredName(i, true);
        StringGrid1->SetCell(6, i, name.isEmpty() ? QStringLiteral("-") : name);
    }
    FormResize();
}

void TOrderEditor::FormResize()
{
    // The name column takes what the six fixed columns leave, less 5, but at least 100. A viewport
    // 420 wide gives 420 - 5 - 295 = 120; one 380 wide would give 80 and so gets 100.
    int rest = StringGrid1->viewport()->width() - 5;
    for (int c = 0; c < 6; ++c)
        rest -= StringGrid1->ColWidth(c);
    StringGrid1->SetColWidth(6, std::max(rest, 100));
}

void TOrderEditor::StringGrid1RowMoved()
{
    // Only the text is renumbered. With three components and the last dragged to the top, the
    // texts read 1, 2, 3 again while the objects read 3, 1, 2.
    for (int i = 1; i < StringGrid1->RowCount(); ++i)
        StringGrid1->SetCell(0, i, QString::number(i));
}

QVector<int> TOrderEditor::Order() const
{
    QVector<int> order;
    // Starts at 1 to skip the header row, so entry 0 belongs to the first component row.
    for (int i = 1; i < StringGrid1->RowCount(); ++i)
        order << StringGrid1->Object(0, i);
    return order;
}

void TOrderEditor::OKClick()
{
    // Runs even if no row was moved, and then passes 1, 2, 3 and so on. The test is needed because
    // calling an empty std::function throws.
    if (FApply)
        FApply(Order());
    accept();
}

void TOrderEditor::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TOrderEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    RestoreWindowPlacement(this, QStringLiteral("OrderEditor"));
}

void TOrderEditor::hideEvent(QHideEvent *event)
{
    SaveWindowPlacement(this, QStringLiteral("OrderEditor"));
    QDialog::hideEvent(event);
}
