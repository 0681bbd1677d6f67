#pragma once
// The "HTML Export" dialog: the page title, the author's data, the status and
// price of the collection and an optional template file.
#include "exchange/html/HtmlExport.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TRadioGroup;

class THTMLForm : public QDialog {
    Q_OBJECT
public:
    explicit THTMLForm(QWidget *parent = nullptr);

    QLineEdit *TheTitleEdit, *AuthorEdit, *EMailEdit, *WebsiteEdit, *AddressEdit, *DownloadURLEdit, *InfoURLEdit,
        *PriceEdit, *TemplateFileEdit;
    TRadioGroup *StatusRadioGroup;
    QCheckBox *UseTemplateBox;
    QPushButton *OK, *Cancel, *FindTemplate;

    int StartElement = 1;

    void FormShow();
    void OKClick();
    void PriceEditClick();
    void FindTemplateClick();
    // The file browser for a template (tests replace it).
    static std::function<QString(const QString &folder)> PickTemplateFile;
};
