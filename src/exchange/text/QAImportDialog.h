#pragma once
// The dialog before a question-and-answer text import or an XML import of
// learning material: the templates that items with one answer and items with
// several answers take, the file and the entity decoding.
#include <QDialog>
#include <QString>
#include <cstdint>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TRadioGroup;

// What the dialog remembers between imports: the file, the two template
// choices (0 "Create default", 1 "Choose from template registry", 2 "Use the
// current element as template"), the picked or saved templates (member and
// component-data slot, -1 for none), the question and answer components of the
// Q&A template and the number of answers of the multiple-choice template.
struct TQAImportState {
    QString FileName;
    int QAChoice = 0, MCTChoice = 0;
    int QAMember = 0;
    int32_t QASlot = -1;
    int MCTMember = 0;
    int32_t MCTSlot = -1;
    int QComponent = 1, AComponent = 2;
    int MCTAnswers = 0;
};
extern TQAImportState QAImportState;

// Stores the choices and prepares the templates of the import: "Use the
// current element as template" saves the element window's components as the
// named template "Q&A import" (with objects) or "MCT import" (without), or
// falls back to the default layout after an information box. The templates
// become the patterns of imported items.
void SetUpTemplates(int QAChoice, int MCTChoice);

class TImportTXTDlg : public QDialog {
public:
    TImportTXTDlg(bool XML, QWidget *parent = nullptr);

    TRadioGroup *QAChoiceGroup, *MCTChoiceGroup;
    QPushButton *ChangeFile, *OKBtn, *CancelBtn;
    QLineEdit *Edit1;
    QCheckBox *DecodeUTFBox;

    bool _xml;
    bool DecodeUTF8 = true;
    // Bytes read so far.
    int32_t Done = 0;

    void ChangeFileClick();
    void QAChoiceGroupClick();
    void MCTChoiceGroupClick();
    // A template picked in the template registry: Which 1 the Q&A template,
    // 2 the multiple-choice template (tried for any number of answers).
    void SetImportTemplate(int Member, int Which, const QString &Name);
    void DecodeUTFBoxClick();
    void OKBtnClick();

private:
    void OpenTemplateRegistry(int Which);
};

// The import menu's commands: picks a text file (XML off) or an XML file,
// shows the dialog, then rebuilds the knowledge tree and the statistics.
void ImportTextFile(bool XML);
