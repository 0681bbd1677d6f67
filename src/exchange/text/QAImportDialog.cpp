/*
 * Asks for a source file and for the two templates of imported items, then starts a text or an XML
 * import. ImportTextFile picks the file, stores it in the global QAImportState and shows the
 * dialog. The dialog takes its start values from that state, and picks from the template registry
 * come back into it through SetImportTemplate. On OK, SetUpTemplates settles the templates and
 * ApplyPatterns copies them to the global TextImportPatterns. That has to happen before the import
 * call, which is given no templates as arguments.
 */
#include "exchange/text/QAImportDialog.h"

#include "components/ComponentData.h"
#include "database/seams/ContentsServices.h"
#include "core/Messages.h"
#include "core/Services.h"
#include "core/Shell.h"
#include "core/files/FileKinds.h"
#include "database/Database.h"
#include "database/ImportPatterns.h"
#include "exchange/text/QAImport.h"
#include "exchange/web/WebImportDialog.h"
#include "exchange/xml/XmlExport.h"
#include "exchange/xml/XmlImport.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/NamedWidget.h"
#include "registries/CallerType.h"
#include "registries/Registry.h"
#include "registries/window/RegistryForm.h"
#include "registries/window/RegistryWindows.h"
#include "database/seams/StatisticsServices.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Lives as long as the program, so a second import starts with the file and the choices of the
// first. Until a file is picked it names import.txt in the home folder, which need not exist:
// OKBtnClick tests for it.
TQAImportState QAImportState{QDir::homePath() + QStringLiteral("/import.txt")};

namespace {

// The order matters: the item index is stored as QAChoice or MCTChoice and compared with 0, 1 and
// 2, so a new entry belongs at the end.
const QStringList kChoices{QStringLiteral("Create default"), QStringLiteral("Choose from template registry"),
                           QStringLiteral("Use the current element as template")};

// Gives -1 without a database, without a template registry or for a member of 0 or less.
// ApplyPatterns takes a negative slot as no template.
int32_t TemplateSlot(int member)
{
    TDatabase *db = Database();
    return db && db->TemplateRegistry && member > 0 ? db->TemplateRegistry->SlotFromPosition(member) : -1;
}

// The patterns that imported items take, from the remembered templates.
void ApplyPatterns()
{
    const TQAImportState &s = QAImportState;
    TTextImportPatterns &p = TextImportPatterns;
    // A pattern needs both a member and a slot. With QAMember 7, QASlot 42 and QAChoice 2 the
    // result is pattern 2, data 42 and template 7; with QAChoice 1 the pattern is 1. With slot -1
    // the three values are 0, -1 and 0, whatever the choice.
    p.QAPattern = s.QAMember > 0 && s.QASlot >= 0 ? (s.QAChoice == 1 ? 1 : 2) : 0;
    p.QAPatternData = p.QAPattern ? s.QASlot : -1;
    p.QATemplate = p.QAPattern ? s.QAMember : 0;
    p.MCTPattern = s.MCTMember > 0 && s.MCTSlot >= 0 ? 1 : 0;
    p.MCTPatternData = p.MCTPattern ? s.MCTSlot : -1;
    p.MCTAnswers = p.MCTPattern ? s.MCTAnswers : 0;
    p.MCTTemplate = p.MCTPattern ? s.MCTMember : 0;
}

} // namespace

// Choice 1 has no branch for either kind: the member and slot already in the state stay in force,
// put there by SetImportTemplate or left from an earlier import. ApplyPatterns comes last so that
// the patterns follow the state just settled.
void SetUpTemplates(int QAChoice, int MCTChoice)
{
    TQAImportState &s = QAImportState;
    s.QAChoice = QAChoice;
    s.MCTChoice = MCTChoice;
    TElementWindowServices &window = Services().ElementWindow();
    TComponentData *components = window.ComponentSet();
    if (QAChoice == 0) {
        s.QAMember = 0;
        s.QASlot = -1;
    } else if (QAChoice == 2) {
        int q = 0, a = 0;
        // The element is saved only if it passes the test, which also delivers the component
        // numbers in q and a. Without components, after a failed test or when the save gives no
        // positive member, the fallback below applies.
        const int member =
            components && components->IsQATemplate(q, a) ? window.SaveAsNamedTemplate(QStringLiteral("Q&A import"), true)
                                                          : 0;
        if (member > 0) {
            s.QAMember = member;
            s.QASlot = TemplateSlot(member);
            s.QComponent = q;
            s.AComponent = a;
        } else {
            InfoMsg(QStringLiteral("Current template is not a valid Q&A template!\r\nDefault classic template will be "
                                   "used instead"));
            s.QAMember = 0;
            s.QASlot = -1;
            s.QComponent = 1;
            s.AComponent = 2;
        }
    }
    if (MCTChoice == 0) {
        s.MCTMember = 0;
        s.MCTSlot = -1;
    } else if (MCTChoice == 2) {
        int q = 0, answers = 0;
        const int member = components && components->IsMCTTemplate(q, answers)
                               ? window.SaveAsNamedTemplate(QStringLiteral("MCT import"), false)
                               : 0;
        if (member > 0) {
            s.MCTMember = member;
            s.MCTSlot = TemplateSlot(member);
            s.MCTAnswers = answers;
        } else {
            InfoMsg(QStringLiteral("Current template is not a valid MCT template!\r\nDefault MCT template will be used "
                                   "instead"));
            s.MCTMember = 0;
            s.MCTSlot = -1;
            s.MCTAnswers = 0;
        }
    }
    ApplyPatterns();
}

// The remembered choices are set before the signals are connected, so a remembered choice 1 does
// not open the template registry by itself.
TImportTXTDlg::TImportTXTDlg(bool XML, QWidget *parent) : QDialog(parent), _xml(XML)
{
    setObjectName(QStringLiteral("ImportTXTDlg"));
    setWindowTitle(XML ? QStringLiteral("Import XML learning material") : QStringLiteral("Import Text"));
    QFont font;
    if (Services().MainWindow().MainFont(font))
        setFont(font);
    QAChoiceGroup = new TRadioGroup(QStringLiteral("QAChoiceGroup"), QStringLiteral("&Question and Answer template"),
                                    kChoices, this);
    MCTChoiceGroup = new TRadioGroup(QStringLiteral("MCTChoiceGroup"),
                                     QStringLiteral("&Multiple Choice Test template"), kChoices, this);
    QAChoiceGroup->SetItemIndex(QAImportState.QAChoice);
    MCTChoiceGroup->SetItemIndex(QAImportState.MCTChoice);
    ChangeFile = NamedButton(this, "ChangeFile", QStringLiteral("&Choose file to import"));
    Edit1 = named(new QLineEdit(QAImportState.FileName, this), "Edit1");
    // For display only: OKBtnClick takes the path from QAImportState, so text typed here would
    // have no effect.
    Edit1->setReadOnly(true);
    DecodeUTFBox = named(new QCheckBox(QStringLiteral("Decode UTF-8"), this), "DecodeUTFBox");
    DecodeUTFBox->setToolTip(QStringLiteral("Convert UTF-8 encoded characters to Unicode for display in HTML"));
    // Has to agree with the initial value of DecodeUTF8, because that flag changes only when the
    // user clicks the box.
    DecodeUTFBox->setChecked(true);
    DecodeUTFBox->setEnabled(!XML);
    OKBtn = NamedButton(this, "OKBtn", QStringLiteral("&OK"));
    OKBtn->setDefault(true);
    CancelBtn = NamedButton(this, "CancelBtn", QStringLiteral("Cancel"));

    auto *layout = new QVBoxLayout(this);
    auto *groups = new QHBoxLayout;
    groups->addWidget(QAChoiceGroup);
    groups->addWidget(MCTChoiceGroup);
    layout->addLayout(groups);
    auto *file = new QHBoxLayout;
    file->addWidget(ChangeFile);
    file->addWidget(Edit1, 1);
    layout->addLayout(file);
    layout->addWidget(DecodeUTFBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    connect(ChangeFile, &QPushButton::clicked, this, [this] { ChangeFileClick(); });
    connect(QAChoiceGroup, &TRadioGroup::Clicked, this, [this] { QAChoiceGroupClick(); });
    connect(MCTChoiceGroup, &TRadioGroup::Clicked, this, [this] { MCTChoiceGroupClick(); });
    connect(DecodeUTFBox, &QCheckBox::clicked, this, [this] { DecodeUTFBoxClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// folder is a local copy, so a pick made here leaves the database's own paths as they were;
// ImportTextFile is the one that stores the folder. An empty pick keeps the former file.
void TImportTXTDlg::ChangeFileClick()
{
    TDatabase *db = Database();
    QString folder = db ? (_xml ? db->XMLPath : db->TextPath) : QString();
    // The text registry's file box, which remembers the folder of its pick.
    const QString file = GetTextFileName(folder);
    if (file.isEmpty())
        return;
    QAImportState.FileName = file;
    Edit1->setText(file);
}

// Which uses the numbers of SetImportTemplate, 1 for the Q&A template and 2 for the
// multiple-choice one.
void TImportTXTDlg::OpenTemplateRegistry(int Which)
{
    if (!Services().MainWindow().OpenReg(rtTemplate))
        return;
    if (TRegistryForm *form = RegistryWindowOf(rtTemplate))
        form->OpenRegistryLink(lsMCTImport, this, 0, uint8_t(Which), 0);
}

void TImportTXTDlg::QAChoiceGroupClick()
{
    if (QAChoiceGroup->ItemIndex() == 1)
        OpenTemplateRegistry(1);
}

void TImportTXTDlg::MCTChoiceGroupClick()
{
    if (MCTChoiceGroup->ItemIndex() == 1)
        OpenTemplateRegistry(2);
}

// Writes the pick into the state at once, not at OK, so it outlasts a cancelled dialog. A Which
// other than 1 or 2 changes no template and only brings the dialog to the front.
void TImportTXTDlg::SetImportTemplate(int Member, int Which, const QString &Name)
{
    TQAImportState &s = QAImportState;
    TRadioGroup *group = nullptr;
    if (Which == 1) {
        s.QAMember = Member;
        s.QASlot = TemplateSlot(Member);
        group = QAChoiceGroup;
    } else if (Which == 2) {
        s.MCTMember = Member;
        s.MCTSlot = TemplateSlot(Member);
        s.MCTAnswers = 111;
        group = MCTChoiceGroup;
    }
    // The button of item 1 is looked up by object name, such as "QAChoiceGroup1", and shows the
    // name of the picked template from then on. If no such button is found, the caption stays.
    if (group)
        if (auto *item = group->findChild<QRadioButton *>(group->objectName() + QStringLiteral("1")))
            item->setText(Name);
    raise();
    activateWindow();
}

void TImportTXTDlg::DecodeUTFBoxClick()
{
    DecodeUTF8 = DecodeUTFBox->isChecked();
}

// The dialog closes in both cases, also after the message about a missing file.
void TImportTXTDlg::OKBtnClick()
{
    const QString file = QAImportState.FileName;
    if (QFile::exists(file)) {
        SetUpTemplates(QAChoiceGroup->ItemIndex(), MCTChoiceGroup->ItemIndex());
        if (_xml)
            ImportXML(file, false);
        else
            ImportQATextFile(file, DecodeUTF8);
        Services().ElementWindow().RefreshElement();
    } else {
        InfoMsg(QStringLiteral("File not found: ") + file);
    }
    accept();
}

void ImportTextFile(bool XML)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    QString folder = ExchangeStartFolder(XML ? db->XMLPath : db->TextPath), file;
    GetFileFromBrowser(folder, QString(), XML ? ftXML : ftText, file);
    if (file.isEmpty())
        return;
    (XML ? db->XMLPath : db->TextPath) = QFileInfo(file).absolutePath();
    // Has to be set before the dialog is built, as the constructor fills the file line from it.
    QAImportState.FileName = file;
    TImportTXTDlg dialog(XML, Services().ElementWindow().DialogOwner());
    // The result is not read: the tree and the statistics are rebuilt after Cancel too.
    ShowModal(&dialog);
    ContentsServices().InitTree();
    StatisticsServices().Update();
}
