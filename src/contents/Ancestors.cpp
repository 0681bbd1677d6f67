/*
 * Lists the path from the root of the knowledge tree to one element in a small tool window and
 * lets the user jump to an ancestor. AncestorLines turns the path into indented texts paired with
 * element numbers; ShowAncestors puts them into the list box and keeps each number in the item's
 * user data, where SelectedLineElement reads it back for the click handlers. DisplayedElement is
 * kept while the window is hidden, and showEvent fills the list from it.
 */
#include "contents/Ancestors.h"

#include "contents/Contents.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/numeric/Queue.h"
#include "database/Database.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

bool AncestorsFollowElement = true;

namespace {
QPointer<TAncestors> TheAncestors;

// The most dots a line is indented by.
constexpr int MaxIndent = 255;
} // namespace

TAncestors *AncestorsWindow()
{
    return TheAncestors.data();
}

bool AncestorLines(TDatabase &db, int element, QList<TAncestorLine> &lines)
{
    TQueue path(QString(), InMemory);
    db.GetPathList(element, path);
    const int depth = path.Size - 1;
    // The queue counts from 1 and runs from the element up to the root, so it is read backwards.
    // With three entries, position 3 is the root at k = 0 and position 1 the element at k = 2,
    // indented by 8 dots.
    for (int position = path.Size; position >= 1; --position) {
        const int member = path.GetItem(position);
        const int k = path.Size - position;
        // Level 63 still fits with 252 dots; level 64 would need 256, so the walk ends there and
        // no child line is added.
        if (k * 4 > MaxIndent)
            return false;
        lines.append({QString(k * 4, QLatin1Char('.')) + db.GetTitleExt(member, true, true), member});
    }
    const QString dots(depth * 4, QLatin1Char('.'));
    const int firstChild = db.HasChildren(element) ? db.GetFirstChild(element) : 0;
    if (firstChild != 0)
        lines.append({dots + QStringLiteral("... [first child] ...") + db.GetTitleExt(firstChild, true, true),
                      firstChild});
    else
        lines.append({dots + QStringLiteral("... [childless]"), element});
    return true;
}

TAncestors::TAncestors() : QWidget(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("Ancestors"));
    setWindowTitle(QStringLiteral("Ancestors"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    layout->addWidget(ListBox1);
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { LineClick(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { LineDoubleClick(); });
    resize(420, 260);
    TheAncestors = this;
}

TAncestors::~TAncestors()
{
    if (TheAncestors == this)
        TheAncestors = nullptr;
}

void TAncestors::ShowAncestors(int element, bool focus)
{
    // Stored before the visibility test, so that a hidden window shows the right element once
    // showEvent calls this method again.
    DisplayedElement = element;
    if (!isVisible())
        return;
    try {
        ListBox1->clear();
        TDatabase *db = Database();
        if (element == 0 || !db || !db->Opened())
            return;
        QList<TAncestorLine> lines;
        const bool whole = AncestorLines(*db, element, lines);
        for (const TAncestorLine &line : lines) {
            auto *item = new QListWidgetItem(line.Text, ListBox1);
            item->setData(Qt::UserRole, line.Element);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        if (!whole) {
            ErrorMsg(QStringLiteral("Error displaying the ancestor path"));
        } else if (lines.size() >= 2) {
            // The last line stands for the first child, so the element itself is on the row before
            // it: three path entries make four lines and row 2.
            ListBox1->setCurrentRow(int(lines.size()) - 2);
        }
        if (focus)
            ListBox1->setFocus();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying the ancestor path"), e);
    }
}

void TAncestors::RefreshAncestors()
{
    if (isVisible() && DisplayedElement != 0)
        ShowAncestors(DisplayedElement, false);
}

int TAncestors::SelectedLineElement() const
{
    const QListWidgetItem *item = ListBox1->currentItem();
    // The list can have a current item that is not selected; only a selected one counts, and 0
    // means no line.
    if (!item || !item->isSelected())
        return 0;
    return item->data(Qt::UserRole).toInt();
}

void TAncestors::SelectedAncestor()
{
    const int element = SelectedLineElement();
    if (element != 0)
        if (TContents *contents = MainContentsWindow())
            contents->MakeVisible(element, true);
}

void TAncestors::SetListFont(const QFont &font)
{
    ListBox1->setFont(font);
}

void TAncestors::LineClick()
{
    const int element = SelectedLineElement();
    if (element == 0)
        return;
    // With the flag off, the element window does not send its new path here; otherwise the list
    // would shrink to the path of the clicked ancestor.
    AncestorsFollowElement = false;
    Services().ElementWindow().NewElement(element);
    AncestorsFollowElement = true;
}

void TAncestors::LineDoubleClick()
{
    if (SelectedLineElement() != 0)
        OpenContentsWindow();
}

void TAncestors::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (TContents *contents = MainContentsWindow())
        SetListFont(contents->TreeFont());
    ShowAncestors(DisplayedElement, false);
}

void TAncestors::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape || e->modifiers() & Qt::AltModifier) {
        Services().ElementWindow().BringToFront();
        return;
    }
    QWidget::keyPressEvent(e);
}
