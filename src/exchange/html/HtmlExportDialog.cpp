/*
 * Fills a modal form with the held export settings, takes them back on OK and starts the export of
 * one branch. ShowHTMLExportDialog needs an opened collection, sets StartElement and calls
 * FormShow before the form goes modal. The form and the export work on the one settings object
 * that HTMLExportSettings returns by reference, so what OK stores there is what ExportHTML gets.
 * Cancel closes the form without taking the fields over.
 */
#include "exchange/html/HtmlExportDialog.h"

#include "core/WindowPlacement.h"
#include "core/Services.h"
#include "database/Database.h"
#include "exchange/ExchangeServices.h"
#include "exchange/web/WebImportDialog.h"
#include "platform/widgets/ModalPresenter.h"
#include "platform/widgets/FileBox.h"
#include "platform/widgets/NamedWidget.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

std::function<QString(const QString &)> THTMLForm::PickTemplateFile = [](const QString &folder) {
    TFileBox box;
    box.Title = QStringLiteral("HTML template");
    box.Folder = folder;
    box.Filter = QStringLiteral("*.htm");
    return ChooseInFileBox(box);
};

// Builds the widgets and connections but leaves the fields empty; FormShow fills them and has to
// be called before the form is shown.
THTMLForm::THTMLForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HTMLForm"));
    setWindowTitle(QStringLiteral("HTML Export"));
    UseMainWindowFont(this);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    const auto edit = [&](const char *name, const QString &label) {
        auto *e = named(new QLineEdit(this), name);
        form->addRow(label, e);
        return e;
    };
    TheTitleEdit = edit("TheTitleEdit", QStringLiteral("&Title"));
    AuthorEdit = edit("AuthorEdit", QStringLiteral("name"));
    EMailEdit = edit("EMailEdit", QStringLiteral("e-mail"));
    WebsiteEdit = edit("WebsiteEdit", QStringLiteral("website"));
    AddressEdit = edit("AddressEdit", QStringLiteral("address"));
    // The order of the captions is that of THTMLStatus, because the chosen index is stored as
    // Status: 0 is hsFree, 1 hsShareware, 2 hsCommercial.
    StatusRadioGroup = new TRadioGroup("StatusRadioGroup", QStringLiteral("Status"),
                                       {QStringLiteral("Free"), QStringLiteral("Shareware"), QStringLiteral("Commercial")},
                                       this);
    form->addRow(StatusRadioGroup);
    DownloadURLEdit = edit("DownloadURLEdit", QStringLiteral("URL download"));
    InfoURLEdit = edit("InfoURLEdit", QStringLiteral("URL info"));
    PriceEdit = edit("PriceEdit", QStringLiteral("Price"));
    auto *templateRow = new QHBoxLayout;
    UseTemplateBox = named(new QCheckBox(QStringLiteral("Use Template"), this), "UseTemplateBox");
    TemplateFileEdit = named(new QLineEdit(this), "TemplateFileEdit");
    FindTemplate = NamedButton(this, "FindTemplate", QStringLiteral("..."));
    templateRow->addWidget(UseTemplateBox);
    templateRow->addWidget(TemplateFileEdit, 1);
    templateRow->addWidget(FindTemplate);
    layout->addLayout(templateRow);
    auto *buttons = new QHBoxLayout;
    OK = NamedButton(this, "OK", QStringLiteral("OK"));
    OK->setDefault(true);
    Cancel = NamedButton(this, "Cancel", QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons);
    connect(OK, &QPushButton::clicked, this, &THTMLForm::OKClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FindTemplate, &QPushButton::clicked, this, &THTMLForm::FindTemplateClick);
    connect(PriceEdit, &QLineEdit::textEdited, this, &THTMLForm::PriceEditClick);
    // Selecting text in the price field counts as well as typing, so going over an old price
    // already switches the status.
    connect(PriceEdit, &QLineEdit::selectionChanged, this, &THTMLForm::PriceEditClick);
}

void THTMLForm::FormShow()
{
    THTMLExportSettings &s = HTMLExportSettings();
    if (TDatabase *db = Database())
        ReadHTMLExportSettings(*db, s);
    TheTitleEdit->setText(s.Title);
    AuthorEdit->setText(s.Author);
    EMailEdit->setText(s.EMail);
    WebsiteEdit->setText(s.Website);
    AddressEdit->setText(s.Address);
    StatusRadioGroup->SetItemIndex(s.Status);
    DownloadURLEdit->setText(s.DownloadURL);
    InfoURLEdit->setText(s.InfoURL);
    // Changing the text can also change the selection, which is connected to PriceEditClick.
    // Unblocked, filling the field could turn a status of hsFree into hsCommercial.
    PriceEdit->blockSignals(true);
    PriceEdit->setText(s.Price);
    PriceEdit->blockSignals(false);
    UseTemplateBox->setChecked(s.UseTemplate);
    TemplateFileEdit->setText(s.TemplateFile);
}

void THTMLForm::PriceEditClick()
{
    StatusRadioGroup->SetItemIndex(hsCommercial);
}

void THTMLForm::FindTemplateClick()
{
    // The browser starts where the present template lies: "/a/b/page.htm" gives "/a/b".
    const QString folder = QFileInfo(TemplateFileEdit->text()).absolutePath();
    const QString chosen = PickTemplateFile(folder);
    // An empty name means that nothing was chosen; the old file name and the check box stay as
    // they were.
    if (chosen.isEmpty())
        return;
    TemplateFileEdit->setText(chosen);
    UseTemplateBox->setChecked(true);
}

void THTMLForm::OKClick()
{
    THTMLExportSettings &s = HTMLExportSettings();
    s.Title = TheTitleEdit->text();
    s.Author = AuthorEdit->text();
    s.EMail = EMailEdit->text();
    s.Website = WebsiteEdit->text();
    s.Address = AddressEdit->text();
    // A group without a choice may report an index below 0; it is stored as 0, hsFree.
    s.Status = std::max(0, StatusRadioGroup->ItemIndex());
    s.DownloadURL = DownloadURLEdit->text();
    s.InfoURL = InfoURLEdit->text();
    // A price is kept for hsCommercial alone: "10" typed and the status then set back to Free
    // stores an empty price.
    s.Price = s.Status == hsCommercial ? PriceEdit->text() : QString();
    s.UseTemplate = UseTemplateBox->isChecked();
    s.TemplateFile = TemplateFileEdit->text();
    TDatabase *db = Database();
    // The held settings have been changed by now, but without an opened collection there is
    // nowhere to write them and nothing to export.
    if (!db || !db->Opened()) {
        reject();
        return;
    }
    WriteHTMLExportSettings(*db, s);
    // Hides the form before the export starts, so that it does not stand over the export's
    // progress.
    accept();
    ExportHTML(*db, s, StartElement);
}

void ShowHTMLExportDialog(int startElement)
{
    TDatabase *db = Database();
    if (!db || !db->Opened())
        return;
    THTMLForm form(Services().ElementWindow().DialogOwner());
    // Element numbers start at 1 here; a start of 0 or less becomes 1.
    form.StartElement = std::max(1, startElement);
    form.FormShow();
    ShowModal(&form);
}

void TQVExchangeServices::ShowHTMLExport(int startElement)
{
    ShowHTMLExportDialog(startElement);
}
