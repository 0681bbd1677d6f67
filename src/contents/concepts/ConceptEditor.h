#pragma once
// The concept editor: the panel of the concept registry window that shows and
// edits one concept's record (its element, the root and hook of its branch,
// the templates its new elements receive, how they are applied, and its
// default priority). Nothing is stored until the registry window asks it to
// write the record.
#include "registries/CallerType.h"
#include "registries/Concept.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The check box states of the three apply modes: unchecked never, grayed ask,
// checked always.
Qt::CheckState AutoApplyState(TAutoApply mode);
TAutoApply AutoApplyOf(Qt::CheckState state);
// The typed default priority: a number held to 0..100; text that is no
// number keeps old.
double ReadDefaultPriority(const QString &text, double old);

class TConceptEditor : public QWidget {
    Q_OBJECT
public:
    explicit TConceptEditor(QWidget *parent = nullptr);

    TConcept TheConcept;
    bool Modified = false;

    QLabel *DefaultElement, *RootLabel, *HookLabel, *ItemTemplateLabel, *TopicTemplateLabel, *TaskTemplateLabel;
    QToolButton *GoToConceptBtn;
    QPushButton *RootBtn, *HookBtn, *TopicTemplateBtn, *ItemTemplateBtn, *TaskTemplateBtn, *Button5;
    QCheckBox *TopicAutoApplyCheck, *ItemAutoApplyCheck, *SimilarAutoApplyCheck;
    QLineEdit *PriorityEdit;

    void DisplayConceptData();
    // When modified: the edit fields into the record, written at the concept
    // registry position.
    void WriteConceptData(int ObjectPosit);
    // A template accepted in the template registry window for the kind.
    void ChangeTemplate(int Posit, TCallerType CallerType);
    // An element accepted in the knowledge tree as the root or the hook.
    void NewBranch(int element, TCallerType CallerType);

    void TemplateBtnClick(TCallerType kind);
    void BranchBtnClick(TCallerType kind);
    void GoToConceptBtnClick();

    // Opens the template registry window in link mode for the kind, showing
    // the template at position (tests replace it).
    static std::function<void(TConceptEditor &, TCallerType kind, int current)> OpenTemplateLink;
    // Puts the knowledge tree into link mode for the kind, showing element
    // (tests replace it).
    static std::function<void(TConceptEditor &, TCallerType kind, int element)> OpenTreeLink;

signals:
    // The concept registry window comes to the front.
    void BringRegistryToFront();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
