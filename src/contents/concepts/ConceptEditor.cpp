/*
 * Shows one concept record in a panel and collects the user's changes to it in TheConcept.
 * Templates and branch elements are picked in other windows: a button opens the window in link
 * mode with this editor as the caller, and the choice comes back through ChangeTemplate or
 * NewBranch, which update the record and redisplay it. The check boxes and the priority are
 * different, as they stay in their widgets until WriteConceptData reads them. Modified links the
 * two halves, since without it WriteConceptData does nothing.
 */
#include "contents/concepts/ConceptEditor.h"

#include "contents/Contents.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/WindowPlacement.h"
#include "core/text/NumberDateFormat.h"
#include "database/Database.h"
#include "platform/Numbers.h"
#include "platform/widgets/NamedWidget.h"
#include "registries/ConceptRegistry.h"
#include "registries/Registry.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

TDatabase *db()
{
    TDatabase *d = Database();
    // A database that exists but is not open counts as none, so callers need to test only for
    // null.
    return d && d->Opened() ? d : nullptr;
}

} // namespace

Qt::CheckState AutoApplyState(TAutoApply mode)
{
    switch (mode) {
    case amAsk: return Qt::PartiallyChecked;
    case amAlways: return Qt::Checked;
    // Any other mode shows as unchecked, and AutoApplyOf turns that into amNever. A mode added
    // later needs a case in both functions, or a modified write would replace it with amNever.
    default: return Qt::Unchecked;
    }
}

TAutoApply AutoApplyOf(Qt::CheckState state)
{
    switch (state) {
    case Qt::PartiallyChecked: return amAsk;
    case Qt::Checked: return amAlways;
    default: return amNever;
    }
}

double ReadDefaultPriority(const QString &text, double old)
{
    bool ok = false;
    QString t = text.trimmed();
    t.replace(u',', u'.');
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return old;
    return std::clamp(v, 0.0, 100.0);
}

std::function<void(TConceptEditor &, TCallerType, int)> TConceptEditor::OpenTemplateLink =
    [](TConceptEditor &editor, TCallerType kind, int current) {
        if (!Services().MainWindow().OpenReg(rtTemplate))
            return;
        // Opening can succeed without a form being found, so the form is tested as well. The
        // editor goes along as the caller that the choice is meant for.
        if (TRegistryForm *form = RegistryWindowOf(rtTemplate))
            form->OpenRegistryLink(kind, &editor, 0, 0, current);
    };

std::function<void(TConceptEditor &, TCallerType, int)> TConceptEditor::OpenTreeLink =
    [](TConceptEditor &editor, TCallerType kind, int element) {
        TContents *tree = MainContentsWindow();
        if (!tree)
            return;
        // showNormal brings the tree back if it was minimized, and raise puts it above the other
        // windows before the link is set up.
        tree->showNormal();
        tree->show();
        tree->raise();
        tree->SetUpLink(kind, &editor, element, 0, 0);
    };

TConceptEditor::TConceptEditor(QWidget *parent) : QWidget(parent)
{
    // The handlers are registered per link kind and not per editor, so a static initializer does
    // it once, when the first editor is made. Each request carries its own caller, which is how
    // the choice reaches the right editor.
    static const bool linked = [] {
        for (const TCallerType kind : {lsConceptRoot, lsConceptHook})
            SetContentsLinkHandler(kind, [](TContents &, const TContentsLinkRecord &request, int element) {
                // A caller that is null or of another class gives null here, and the choice is
                // dropped.
                if (auto *editor = qobject_cast<TConceptEditor *>(request.Caller.data()))
                    editor->NewBranch(element, request.CallerType);
            });
        return true;
    }();
    Q_UNUSED(linked);
    setObjectName(QStringLiteral("ConceptEditor"));
    UseMainWindowFont(this);
    auto *grid = new QGridLayout(this);
    const auto label = [this](const char *name) {
        auto *l = named(new QLabel(this), name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    const auto button = [this](const char *name, const QString &caption) {
        return NamedButton(this, name, caption);
    };
    GoToConceptBtn = named(new QToolButton(this), "GoToConceptBtn");
    GoToConceptBtn->setText(QStringLiteral("Go"));
    GoToConceptBtn->setToolTip(QStringLiteral("Go to the concept element"));
    RootBtn = button("RootBtn", QStringLiteral("Root element"));
    HookBtn = button("HookBtn", QStringLiteral("Hook branch"));
    TopicTemplateBtn = button("TopicTemplateBtn", QStringLiteral("Topic template"));
    ItemTemplateBtn = button("ItemTemplateBtn", QStringLiteral("Item template"));
    TaskTemplateBtn = button("TaskTemplateBtn", QStringLiteral("Task template"));
    // Pairs each button with the member that will hold its label. The loop creates the label,
    // stores it through the pointer and fills grid rows 0 to 5; the rows below are numbered by
    // hand from 6, so a new entry here means moving them down.
    const struct {
        QWidget *button;
        QLabel **label;
        const char *name;
    } rows[] = {{GoToConceptBtn, &DefaultElement, "DefaultElement"},
                {RootBtn, &RootLabel, "RootLabel"},
                {HookBtn, &HookLabel, "HookLabel"},
                {TopicTemplateBtn, &TopicTemplateLabel, "TopicTemplateLabel"},
                {ItemTemplateBtn, &ItemTemplateLabel, "ItemTemplateLabel"},
                {TaskTemplateBtn, &TaskTemplateLabel, "TaskTemplateLabel"}};
    int row = 0;
    for (const auto &r : rows) {
        *r.label = label(r.name);
        grid->addWidget(r.button, row, 0);
        grid->addWidget(*r.label, row++, 1);
    }
    const auto check = [this](const char *name, const QString &caption) {
        auto *c = named(new QCheckBox(caption, this), name);
        // The third, grayed state stands for amAsk, so a two-state box could not show every mode.
        c->setTristate(true);
        // Without the filter a click on the box would not set Modified, and WriteConceptData would
        // skip the change.
        c->installEventFilter(this);
        return c;
    };
    TopicAutoApplyCheck = check("TopicAutoApplyCheck", QStringLiteral("Auto-apply topic templates"));
    ItemAutoApplyCheck = check("ItemAutoApplyCheck", QStringLiteral("Auto-apply item template"));
    SimilarAutoApplyCheck =
        check("SimilarAutoApplyCheck", QStringLiteral("Auto-apply similar templates (pictures, sounds, etc.)"));
    grid->addWidget(TopicAutoApplyCheck, 6, 0, 1, 2);
    grid->addWidget(ItemAutoApplyCheck, 7, 0, 1, 2);
    grid->addWidget(SimilarAutoApplyCheck, 8, 0, 1, 2);
    Button5 = button("Button5", QStringLiteral("Default priority"));
    PriorityEdit = named(new QLineEdit(QStringLiteral("5.0"), this), "PriorityEdit");
    PriorityEdit->installEventFilter(this);
    grid->addWidget(Button5, 9, 0);
    grid->addWidget(PriorityEdit, 9, 1);
    grid->setRowStretch(10, 1);
    grid->setColumnStretch(1, 1);

    connect(GoToConceptBtn, &QToolButton::clicked, this, &TConceptEditor::GoToConceptBtnClick);
    connect(RootBtn, &QPushButton::clicked, this, [this] { BranchBtnClick(lsConceptRoot); });
    connect(HookBtn, &QPushButton::clicked, this, [this] { BranchBtnClick(lsConceptHook); });
    connect(TopicTemplateBtn, &QPushButton::clicked, this, [this] { TemplateBtnClick(lsConceptTopicTemplate); });
    connect(ItemTemplateBtn, &QPushButton::clicked, this, [this] { TemplateBtnClick(lsConceptItemTemplate); });
    connect(TaskTemplateBtn, &QPushButton::clicked, this, [this] { TemplateBtnClick(lsConceptTaskTemplate); });
    connect(Button5, &QPushButton::clicked, this, [this] { PriorityEdit->setFocus(); });
}

bool TConceptEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Modified follows the user's input and not the widgets' change signals, because
    // DisplayConceptData also sets these widgets and must not make the record look edited. The
    // event is passed on, so the widget still handles it.
    if ((event->type() == QEvent::MouseButtonPress && qobject_cast<QCheckBox *>(watched))
        || (event->type() == QEvent::KeyPress && watched == PriorityEdit))
        Modified = true;
    return QWidget::eventFilter(watched, event);
}

// Fills the widgets from TheConcept and leaves Modified as it is. Without an open database the
// element, root and hook texts are empty, and the templates show their fallback names.
void TConceptEditor::DisplayConceptData()
{
    TDatabase *d = db();
    try {
        DefaultElement->setText(d ? d->ElementDescription(TheConcept.TheElement) : QString());
        const auto templateName = [d](int posit, const QString &none) {
            // Position 0 means that no template is chosen, so the name given by the caller is
            // shown instead, such as "Classic" for items.
            if (posit == 0 || !d || !d->TemplateRegistry)
                return none;
            int p = posit;
            return d->TemplateRegistry->GetName(p);
        };
        ItemTemplateLabel->setText(templateName(TheConcept.ItemTemplate, QStringLiteral("Classic")));
        TopicTemplateLabel->setText(templateName(TheConcept.TopicTemplate, QStringLiteral("Article")));
        TaskTemplateLabel->setText(templateName(TheConcept.TaskTemplate, QStringLiteral("Task")));
        RootLabel->setText(d ? d->GetTitle(TheConcept.Root) : QString());
        HookLabel->setText(d ? d->GetTitle(TheConcept.Hook) : QString());
        TopicAutoApplyCheck->setCheckState(AutoApplyState(TheConcept.TopicAutoApply));
        ItemAutoApplyCheck->setCheckState(AutoApplyState(TheConcept.ItemAutoApply));
        SimilarAutoApplyCheck->setCheckState(AutoApplyState(TheConcept.SimilarAutoApply));
        PriorityEdit->setText(FormatFloat(QStringLiteral("0.####"), TheConcept.DefaultPriority));
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Error displaying category data"), &e);
    }
}

void TConceptEditor::WriteConceptData(int ObjectPosit)
{
    if (!Modified)
        return;
    TDatabase *d = db();
    TConceptRegistry *concepts = d ? d->ConceptRegistryExt() : nullptr;
    // Modified stays set when there is no registry to write to, so a later call can still store
    // the changes.
    if (!concepts)
        return;
    // Only the widget-held values are gathered here; templates, root and hook are already in
    // TheConcept. Priority text that is no number leaves the record's value unchanged.
    TheConcept.DefaultPriority = ReadDefaultPriority(PriorityEdit->text(), TheConcept.DefaultPriority);
    TheConcept.TopicAutoApply = AutoApplyOf(TopicAutoApplyCheck->checkState());
    TheConcept.ItemAutoApply = AutoApplyOf(ItemAutoApplyCheck->checkState());
    TheConcept.SimilarAutoApply = AutoApplyOf(SimilarAutoApplyCheck->checkState());
    try {
        concepts->WriteConcept(ObjectPosit, TheConcept);
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot write concept"), &e);
    }
    Modified = false;
}

void TConceptEditor::ChangeTemplate(int Posit, TCallerType CallerType)
{
    switch (CallerType) {
    case lsConceptItemTemplate: TheConcept.ItemTemplate = Posit; break;
    case lsConceptConceptTemplate: TheConcept.ConceptTemplate = Posit; break;
    case lsConceptTopicTemplate: TheConcept.TopicTemplate = Posit; break;
    case lsConceptTaskTemplate: TheConcept.TaskTemplate = Posit; break;
    // An unknown kind returns before Modified is set, so it causes neither a write nor a
    // redisplay.
    default: return;
    }
    Modified = true;
    DisplayConceptData();
}

// Puts the chosen element into the record and asks for the registry window to come back in front
// of the tree. Modified is not set here, because BranchBtnClick sets it when the link is opened.
void TConceptEditor::NewBranch(int element, TCallerType CallerType)
{
    try {
        if (CallerType == lsConceptRoot)
            TheConcept.Root = element;
        else if (CallerType == lsConceptHook)
            TheConcept.Hook = element;
        else
            return;
        DisplayConceptData();
        emit BringRegistryToFront();
    } catch (const std::exception &e) {
        ErrorMsgExc(QStringLiteral("Cannot select a new branch into a concept"), &e);
    }
}

void TConceptEditor::TemplateBtnClick(TCallerType kind)
{
    QWidget *b = kind == lsConceptTopicTemplate ? TopicTemplateBtn
                 : kind == lsConceptItemTemplate ? ItemTemplateBtn
                                                 : TaskTemplateBtn;
    const QPoint below = b->mapToGlobal(QPoint(0, b->height()));
    // The position is requested before the link opens the registry window, to have it appear just
    // under the button.
    RequestRegistryPosition(below.x(), below.y());
    // Set when the link is opened, so the record counts as modified even if no template is then
    // picked.
    Modified = true;
    const int current = kind == lsConceptTopicTemplate ? TheConcept.TopicTemplate
                        : kind == lsConceptItemTemplate ? TheConcept.ItemTemplate
                                                        : TheConcept.TaskTemplate;
    OpenTemplateLink(*this, kind, current);
}

void TConceptEditor::BranchBtnClick(TCallerType kind)
{
    OpenTreeLink(*this, kind, kind == lsConceptRoot ? TheConcept.Root : TheConcept.Hook);
    Modified = true;
}

void TConceptEditor::GoToConceptBtnClick()
{
    // A record without an element has no page to go to, so the click does nothing.
    if (TheConcept.TheElement > 0)
        Services().ElementWindow().NewElement(TheConcept.TheElement);
}
