/*
 * Runs a pop-up that searches the concept registry while the user types and hands back the
 * position and name of the concept picked. Typing reaches Edit1Change, which turns the text into
 * case keys, refills FoundTexts and resizes the window; PaintList then draws those names. Selected
 * is a 1-based line number, 0 for none, shared by the keyboard, the mouse and the painting. Enter,
 * a double click and the tool buttons other than Close resolve that line to a registry position
 * through SelectedConcept at the moment they run. The result travels in ConceptNo and ConceptStr,
 * which ShowConceptBox reads once the modal loop has ended.
 */
#include "contents/concepts/ConceptSelectBox.h"

#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "database/CollectionSettings.h"
#include "database/Database.h"
#include "elementwindow/ElWind.h"
#include "platform/WordCase.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/widgets/PaintBox.h"
#include "registries/ConceptRegistry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Set by the constructor and cleared by the destructor; being a QPointer it cannot outlive the box
// it names.
QPointer<TConceptSelectBox> TheBox;

// Null when Database() gives none, so callers test the result before using it.
TConceptRegistry *conceptRegistry()
{
    TDatabase *db = Database();
    return db ? db->ConceptRegistryExt() : nullptr;
}

} // namespace

TConceptSelectBox *ConceptSelectBox()
{
    return TheBox.data();
}

// ---- The rules ----

QStringList FindConceptNames(const QString &filter, int count, const std::function<QString(int)> &nameAt,
                             const std::function<bool()> &stop)
{
    // Positions count from 1 and the scan ends once 30 names are held. The result is therefore the
    // first 30 distinct matches in registry order, then sorted, and not the 30 lowest names of the
    // whole registry.
    QStringList found;
    for (int p = 1; p <= count && found.size() < MaxConceptMatches; ++p) {
        // Ending here keeps the names found so far; they are returned as a normal, shorter list.
        if (stop && stop())
            break;
        const QString name = nameAt(p);
        const QString key = CaseKeys(name);
        // The empty test is needed beside contains(), because an empty name would match an empty
        // filter. Edit1Change also uses empty names to stand for deleted members.
        if (!name.isEmpty() && key.contains(filter)) {
            // Sorted by the case keys; a name equal but for case is listed
            // once.
            const auto at = std::lower_bound(found.begin(), found.end(), key,
                                             [](const QString &a, const QString &k) { return CaseKeys(a) < k; });
            // lower_bound stops at the first entry not less than key, so an equal one can only be
            // at that place. The spelling met first is the one that stays.
            if (at == found.end() || CaseKeys(*at) != key)
                found.insert(at, name);
        }
    }
    return found;
}

QString ConceptLineText(const QString &name, const QString &filter, int &matchStart)
{
    QString line = name;
    // An empty filter would be found at index 0, so it is turned into "no match" here. The index
    // comes from the case keys but is applied to the name, which relies on both having the same
    // length.
    matchStart = filter.isEmpty() ? -1 : int(CaseKeys(line).indexOf(filter));
    const int position = matchStart + 1;
    // For a match at index 50, position is 51 and the first 31 characters go; the match moves to
    // index 19, and to 22 behind the three dots. The search is repeated because the old index no
    // longer fits the shortened line.
    if (position > 40) {
        line = QStringLiteral("...") + line.mid(position - 20);
        matchStart = int(CaseKeys(line).indexOf(filter));
    }
    return line;
}

int KeepSelectedInRange(int selected, int count)
{
    if (count <= 0)
        return 0;
    if (selected < 1)
        return count;
    if (selected > count)
        return 1;
    return selected;
}

// ---- The box ----

TConceptSelectBox::TConceptSelectBox(TBoxParent parentKind, QWidget *conceptEdit, QWidget *owner)
    : QDialog(owner, Qt::Popup), TheParent(parentKind), FConceptEdit(conceptEdit)
{
    setObjectName(QStringLiteral("ConceptSelectBox"));
    setWindowTitle(QStringLiteral("Concepts"));
    // pointSize() is -1 for a font sized in pixels, hence the fallback. The line height follows
    // from it: 9 points give lines of 20 pixels.
    const int pointSize = font().pointSize() > 0 ? font().pointSize() : QFontInfo(font()).pixelSize();
    TextH = pointSize + 11;
    Edit1 = named(new QLineEdit, "Edit1");
    PaintBox1 = named(new TPaintBox, "PaintBox1");
    PaintBox1->OnPaint = [this](QImage &) { PaintList(); };
    // Both filters lead to eventFilter. Without them the arrow keys and Enter would stay with the
    // edit field and clicks with the paint box, and the highlighted line would not follow.
    PaintBox1->installEventFilter(this);
    Edit1->installEventFilter(this);
    ToolBar1 = named(new QWidget, "ToolBar1");
    auto *tools = new QVBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(0);
    // Buttons appear in the order of these calls. fitHeight reserves room for six of them, so its
    // factor has to change together with their number.
    auto tool = [tools](const char *name, const QString &text, const QString &hint) {
        auto *b = named(new QToolButton, name);
        b->setText(text);
        b->setToolTip(hint);
        tools->addWidget(b);
        return b;
    };
    ViewBtn = tool("ViewBtn", QStringLiteral("View"), QStringLiteral("View the root of the concept"));
    TransferBtn = tool("TransferBtn", QStringLiteral("Move"), QStringLiteral("Move the element to the concept"));
    LinkConcept = tool("LinkConcept", QStringLiteral("Link"), QStringLiteral("Link the element to the concept"));
    AnchorBtn = tool("AnchorBtn", QStringLiteral("Default"), QStringLiteral("Make the concept the default concept"));
    HookBtn = tool("HookBtn", QStringLiteral("Hook"), QStringLiteral("View the end of the concept's hook branch"));
    CloseBtn = tool("CloseBtn", QStringLiteral("Close"), QStringLiteral("Close"));
    tools->addStretch();

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(Edit1);
    left->addWidget(PaintBox1, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addLayout(left, 1);
    layout->addWidget(ToolBar1);
    // Without the tool bar, the choice is made by Enter or a double click, and fitHeight measures
    // the names alone.
    if (TheParent == pWebImport)
        ToolBar1->hide();

    ConceptNo = CurrentConceptNo;
    connect(Edit1, &QLineEdit::textChanged, this, &TConceptSelectBox::Edit1Change);
    connect(ViewBtn, &QToolButton::clicked, this, [this] {
        const int chosen = SelectedConcept();
        ConceptNo = chosen;
        if (TElWind *window = ElWind())
            window->GoToConcept(chosen);
    });
    connect(HookBtn, &QToolButton::clicked, this, [this] {
        const int chosen = SelectedConcept();
        TDatabase *db = Database();
        if (TConceptRegistry *registry = conceptRegistry(); db && registry && chosen > 0) {
            int position = chosen;
            // The position is a copy and is tested again after the call; the hook is followed only
            // if it is still positive and the record has a hook.
            const TConcept record = registry->GetConcept(position);
            if (position > 0 && record.Hook > 0)
                Services().ElementWindow().NewElement(db->GetLastBranchElement(record.Hook));
        }
    });
    connect(AnchorBtn, &QToolButton::clicked, this, [this] {
        const int chosen = SelectedConcept();
        ConceptNo = chosen;
        // SelectedConcept has just filled ConceptStr, so the caller's field receives the listed
        // name. A caller's widget that is not a line edit, or none at all, is left alone.
        if (auto *edit = qobject_cast<QLineEdit *>(FConceptEdit))
            edit->setText(ConceptStr);
        Services().MainWindow().SelectDefaultConcept(chosen);
        accept();
    });
    connect(LinkConcept, &QToolButton::clicked, this, [this] {
        const int chosen = SelectedConcept();
        TDatabase *db = Database();
        const int element = Services().ElementWindow().TheElement();
        // The handler does not close the box, so another concept can be linked to the element
        // next.
        if (db && chosen > 0 && element > 0)
            db->LinkConcept(element, chosen);
    });
    connect(TransferBtn, &QToolButton::clicked, this, [this] {
        const int chosen = SelectedConcept();
        const int element = Services().ElementWindow().TheElement();
        if (chosen > 0 && element > 0) {
            ContentsServices().MoveElementToConcept(element, chosen);
            Services().ElementWindow().NewElement(element);
        }
        // Emptied although the box is accepted: the move has been handled here, and the caller
        // gets back "no concept" instead of a choice to act on.
        ConceptNo = 0;
        ConceptStr.clear();
        accept();
    });
    connect(CloseBtn, &QToolButton::clicked, this, [this] {
        ConceptNo = 0;
        ConceptStr.clear();
        reject();
    });

    // Below the caller's concept field, kept inside the work area.
    const int editHeight = conceptEdit ? conceptEdit->height() : Edit1->sizeHint().height();
    Edit1->setFixedHeight(editHeight);
    int width = std::max(conceptEdit ? conceptEdit->width() : 0, 320);
    resize(width, editHeight + 3);
    QPoint corner = conceptEdit ? conceptEdit->mapToGlobal(QPoint(0, conceptEdit->height())) : QPoint(0, 0);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // With a right edge of 1919 and a width of 320, a field at x 1700 would reach 2020, so the
        // box starts at 1599. The left edge wins if the box is wider than the area.
        if (corner.x() + width > area.right())
            corner.setX(std::max(area.left(), area.right() - width));
    }
    move(corner);
    TheBox = this;
    // Comes after move(), because fitHeight reads y() to decide whether the box must go up.
    fitHeight();
}

TConceptSelectBox::~TConceptSelectBox()
{
    // The test leaves the pointer alone if a newer box has taken it over.
    if (TheBox == this)
        TheBox = nullptr;
}

void TConceptSelectBox::Edit1Change()
{
    const QString text = Edit1->text();
    // Clearing the field keeps the previous list, filter and highlight; an empty filter would
    // match every name.
    if (text.isEmpty())
        return;
    FFilter = CaseKeys(text);
    FoundTexts.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (TConceptRegistry *registry = conceptRegistry()) {
            bool shut = false;
            registry->OpenRegistryFiles(shut);
            // Closes the registry files when the block is left, by an exception too, and hands
            // back the same flag that was passed to OpenRegistryFiles.
            struct TClose {
                TConceptRegistry *r;
                bool shut;
                ~TClose() { r->CloseRegistryFiles(shut); }
            } close{registry, shut};
            // Deleted members are passed on as empty names and so drop out. When EscPressed()
            // reports true the search ends early and the names found up to then are shown.
            FoundTexts = FindConceptNames(
                FFilter, registry->GetLastPosition(),
                [registry](int p) {
                    int position = p;
                    return registry->IsDeleted(position) ? QString() : registry->GetName(position);
                },
                [] { return EscPressed(); });
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching for concepts"), &e);
    }
    QApplication::restoreOverrideCursor();
    // The first match is highlighted at once, so Enter can take it straight after typing.
    Selected = FoundTexts.isEmpty() ? 0 : 1;
    fitHeight();
    PaintBox1->Invalidate();
}

void TConceptSelectBox::fitHeight()
{
    const int editHeight = Edit1->height() > 0 ? Edit1->height() : Edit1->sizeHint().height();
    const int toolHeight = ViewBtn->sizeHint().height();
    // The taller of the list and the six buttons decides. With lines of 20, an edit of 24 and
    // buttons of 22, ten names need 227 against 159; three names need only 87, so the height is
    // 159.
    int height = std::max(int(FoundTexts.size()) * TextH + editHeight + 3, editHeight + 6 * toolHeight + 3);
    if (TheParent == pWebImport)
        height = int(FoundTexts.size()) * TextH + editHeight + 3;
    resize(width(), height);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Moves the box up until it fits, but not above the top of the area. A shorter list later
        // does not move it down again.
        if (y() + height > area.bottom())
            move(x(), std::max(area.top(), area.bottom() - height));
    }
}

void TConceptSelectBox::PaintList()
{
    try {
        QImage &canvas = PaintBox1->Canvas();
        QPainter painter(&canvas);
        const QPalette palette = Edit1->palette();
        painter.fillRect(canvas.rect(), palette.color(QPalette::Base));
        painter.setFont(font());
        const QFontMetrics metrics(font());
        for (int i = 1; i <= std::min<int>(FoundTexts.size(), MaxConceptMatches); ++i) {
            int match = -1;
            // Each piece paints its background only as wide as its text; the trailing blanks carry
            // the highlight colour on across the line.
            const QString line = ConceptLineText(FoundTexts[i - 1], FFilter, match) + QString(120, QLatin1Char(' '));
            const bool highlighted = i == Selected;
            const QColor text = highlighted ? QColor(Qt::yellow) : palette.color(QPalette::Text);
            const QColor back = highlighted ? QColor(Qt::blue) : palette.color(QPalette::Base);
            int x = 5;
            const int top = 2 + (i - 1) * TextH;
            // Every call moves x on by the width drawn, so the pieces must be drawn from left to
            // right.
            auto draw = [&](const QString &piece, const QColor &fg, const QColor &bg) {
                const int w = metrics.horizontalAdvance(piece);
                painter.fillRect(QRect(x, top, w, TextH), bg);
                painter.setPen(fg);
                painter.drawText(QRect(x, top, w, TextH), Qt::AlignVCenter | Qt::AlignLeft, piece);
                x += w;
            };
            if (match < 0) {
                draw(line, text, back);
                continue;
            }
            draw(line.left(match), text, back);
            draw(line.mid(match, FFilter.size()), Qt::black, Qt::yellow);
            draw(line.mid(match + FFilter.size()), text, back);
        }
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error searching for concepts"), &e);
    }
}

int TConceptSelectBox::SelectedConcept()
{
    // Set before the lookup, so ConceptStr can hold a name even when the result is 0.
    ConceptStr = Selected >= 1 && Selected <= FoundTexts.size() ? FoundTexts[Selected - 1] : QString();
    TConceptRegistry *registry = conceptRegistry();
    if (!registry || ConceptStr.isEmpty())
        return 0;
    int position = 0;
    return registry->FindPosition(ConceptStr, position) ? position : 0;
}

void TConceptSelectBox::Choose()
{
    // Accepts even with nothing highlighted; ConceptNo is then 0, which the caller reads as no
    // choice.
    ConceptNo = SelectedConcept();
    accept();
}

bool TConceptSelectBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Choose();
            return true;
        case Qt::Key_Escape:
            // Only the number is reset, so ConceptStr may still hold a name from an earlier button
            // click. Callers have to go by ConceptNo.
            ConceptNo = 0;
            reject();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            Selected += key->key() == Qt::Key_Up ? -1 : 1;
            Selected = KeepSelectedInRange(Selected, int(FoundTexts.size()));
            PaintBox1->Invalidate();
            return true;
        default:
            break;
        }
    }
    if (watched == PaintBox1 && event->type() == QEvent::MouseButtonPress) {
        Selected = KeepSelectedInRange(int(static_cast<QMouseEvent *>(event)->position().y()) / TextH + 1,
                                       int(FoundTexts.size()));
        PaintBox1->Invalidate();
        return true;
    }
    // Qt delivers a plain press before the double click, so Selected already stands on the clicked
    // line.
    if (watched == PaintBox1 && event->type() == QEvent::MouseButtonDblClick) {
        Choose();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TConceptSelectBox::keyPressEvent(QKeyEvent *event)
{
    // Serves Esc while the focus is outside the edit field, on a tool button for instance.
    // QDialog's own handling would close the box but leave ConceptNo as it was.
    if (event->key() == Qt::Key_Escape) {
        ConceptNo = 0;
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

TConceptChoice ShowConceptBox(TBoxParent parentKind, QWidget *conceptEdit)
{
    TConceptSelectBox box(parentKind, conceptEdit, conceptEdit ? conceptEdit->window() : nullptr);
    ShowModal(&box);
    // The dialog's accept or reject result is not used; a ConceptNo of 0 is what says that nothing
    // was picked.
    return {box.ConceptNo, box.ConceptStr};
}
