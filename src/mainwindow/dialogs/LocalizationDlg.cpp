/*
 * Edits the translation table in two grids whose rows match one to one. FillGrids copies the
 * shared TranslationTable() into the grids and StoreGrid copies the second grid back, which has to
 * happen before a save because the save call is given only a file name. Import and delete switch
 * the language with NewTranslation and then refill the grids. The grids and the button panel are
 * placed by hand in layoutGrids, which runs again whenever size or font changes.
 */
#include "mainwindow/dialogs/LocalizationDlg.h"

#include "core/files/FileCopy.h"
#include "core/files/FileKinds.h"
#include "core/files/Files.h"
#include "core/Fonts.h"
#include "core/Messages.h"
#include "mainwindow/startup/ProgramSettings.h"
#include "mainwindow/Translation.h"
#include "platform/widgets/NamedWidget.h"
#include "platform/widgets/StringGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

namespace {

// One row more than there are entries: row 0 is the header, so entry i is in row i + 1.
constexpr int GridRows = TranslationEntries + 1;

// Worked out from the setting at every call, so it follows a change of language while the dialog
// is open.
QString currentFile()
{
    return GetTranslationFile(ProgramSettings.LocalizationName.toUpper());
}

} // namespace

TLocalizationDlg::TLocalizationDlg(QWidget *parent)
    : QDialog(parent),
      StringGrid1(named(new TStringGrid(this), "StringGrid1")),
      StringGrid2(named(new TStringGrid(this), "StringGrid2")),
      FontName(named(new QLabel(this), "FontName")),
      FontButton(NamedButton(this, "FontButton", QStringLiteral("Font"))),
      OKBtn(NamedButton(this, "OKBtn", QStringLiteral("OK"))),
      CancelBtn(NamedButton(this, "CancelBtn", QStringLiteral("Cancel"))),
      ExportBtn(NamedButton(this, "ExportBtn", QStringLiteral("Export"))),
      ImportBtn(NamedButton(this, "ImportBtn", QStringLiteral("Import"))),
      DeleteBtn(NamedButton(this, "DeleteBtn", QStringLiteral("Delete")))
{
    setObjectName(QStringLiteral("LocalizationDlg"));
    for (TStringGrid *grid : {StringGrid1, StringGrid2}) {
        grid->SetColCount(1);
        grid->SetRowCount(GridRows);
        grid->SetFixedRows(1);
        grid->SetHeaderRow(true);
        grid->verticalHeader()->hide();
    }
    StringGrid1->SetCell(0, 0, QStringLiteral("Original"));
    StringGrid2->SetCell(0, 0, QStringLiteral("Translation"));
    StringGrid2->SetEditing(true);
    OKBtn->setDefault(true);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ButtonPanel"));
    auto *row = new QHBoxLayout(panel);
    row->addWidget(FontName);
    row->addWidget(FontButton);
    row->addStretch();
    for (QPushButton *b : {ImportBtn, ExportBtn, DeleteBtn, OKBtn, CancelBtn})
        row->addWidget(b);

    // Scrolling or selecting a row in one grid does the same in the other.
    const auto follow = [this](TStringGrid *from, TStringGrid *to) {
        connect(from->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, to](int value) {
            // Moving the other bar makes it emit valueChanged too, which would come back here.
            // FEcho is shared by both directions and by the scrolling and selection handlers, so
            // one change is passed on once.
            if (FEcho)
                return;
            FEcho = true;
            to->verticalScrollBar()->setValue(value);
            FEcho = false;
        });
        connect(from->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, to](const QModelIndex &current) {
                    // The current index is invalid when no row is current, and then there is
                    // nothing to follow.
                    if (FEcho || !current.isValid())
                        return;
                    FEcho = true;
                    to->setCurrentIndex(to->model()->index(current.row(), 0));
                    FEcho = false;
                });
    };
    follow(StringGrid1, StringGrid2);
    follow(StringGrid2, StringGrid1);

    connect(OKBtn, &QPushButton::clicked, this, &TLocalizationDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ExportBtn, &QPushButton::clicked, this, &TLocalizationDlg::ExportBtnClick);
    connect(ImportBtn, &QPushButton::clicked, this, &TLocalizationDlg::ImportBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TLocalizationDlg::DeleteBtnClick);
    connect(FontButton, &QPushButton::clicked, this, &TLocalizationDlg::FontButtonClick);
    resize(560, 520);
    FillGrids();
}

// Called again after each change of language. It overwrites the cells below the headers, so edits
// not yet stored by StoreGrid are lost. The layout comes last because the row height depends on
// the font set here.
void TLocalizationDlg::FillGrids()
{
    const TTranslationTable &t = TranslationTable();
    for (int i = 0; i < TranslationEntries; ++i) {
        StringGrid1->SetCell(0, i + 1, t.English[size_t(i)]);
        StringGrid2->SetCell(0, i + 1, t.Translation[size_t(i)]);
    }
    const QFont font = FontToQFont(t.InterfaceFont);
    StringGrid2->setFont(font);
    FontName->setText(t.InterfaceFont.Name);
    setWindowTitle(QStringLiteral("Localization table ") + ProgramSettings.LocalizationName + QStringLiteral(" (")
                   + currentFile() + QStringLiteral(")"));
    layoutGrids();
}

void TLocalizationDlg::StoreGrid()
{
    // Text in an open cell editor is not in the cell yet; without the commit the last edit would
    // be missing from the table.
    if (StringGrid2->CellEditorOpen())
        StringGrid2->CommitEdit();
    TTranslationTable &t = TranslationTable();
    for (int i = 0; i < TranslationEntries; ++i)
        t.Translation[size_t(i)] = StringGrid2->Cell(0, i + 1);
}

// Splits the width between the grids and keeps a strip for the buttons at the bottom. With a
// height of 520 and a panel of 40 the grids get 480; the max keeps the height from going negative
// in a very low window.
void TLocalizationDlg::layoutGrids()
{
    QWidget *panel = findChild<QWidget *>(QStringLiteral("ButtonPanel"));
    const int panelHeight = panel ? panel->sizeHint().height() : 40;
    const int half = width() / 2;
    const int gridHeight = std::max(height() - panelHeight, 0);
    StringGrid1->setGeometry(0, 0, half, gridHeight);
    // Takes the rest of the width, so an odd width leaves no gap: 561 gives 280 and 281.
    StringGrid2->setGeometry(half, 0, width() - half, gridHeight);
    // One row height for both grids, so that their rows stay side by side.
    const int rowHeight =
        std::max(QFontMetrics(StringGrid1->font()).height(), QFontMetrics(StringGrid2->font()).height()) + 5;
    for (TStringGrid *grid : {StringGrid1, StringGrid2}) {
        grid->SetDefaultRowHeight(rowHeight);
        // Needs the geometry set above, since the viewport's width follows from it.
        grid->SetColWidth(0, grid->viewport()->width());
    }
    if (panel)
        panel->setGeometry(0, gridHeight, width(), panelHeight);
}

void TLocalizationDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutGrids();
}

// The layout is repeated on showing because fonts and size hints may be settled only then.
void TLocalizationDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    layoutGrids();
    StringGrid2->setFocus();
}

void TLocalizationDlg::OKBtnClick()
{
    StoreGrid();
    const QString file = currentFile();
    // On failure the dialog stays open with the edits still in the grid, so the user can try
    // again.
    if (!SaveTranslationTable(file)) {
        ErrorMsg(QStringLiteral("Cannot save translation to ") + file);
        return;
    }
    accept();
}

void TLocalizationDlg::ExportBtnClick()
{
    const QString folder = GetTranslationDirectory();
    QDir().mkpath(folder);
    QString chosen;
    GetFileFromBrowserNoCreate(folder, ProgramSettings.LocalizationName + QStringLiteral(".tra"), ftAny, chosen);
    if (chosen.isEmpty())
        return;
    // "mine" becomes "mine.TRA", while a name that already has a suffix is kept. This comes before
    // the overwrite question, so that the question is about the name really written.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".TRA");
    if (QFileInfo::exists(chosen) && !AskOverwriteFile(chosen, QString(), QStringLiteral("translation table")))
        return;
    // The table is touched only after the questions are answered; a cancelled export leaves it as
    // it was.
    StoreGrid();
    if (!SaveTranslationTable(chosen))
        ErrorMsg(QStringLiteral("Cannot save translation to ") + chosen);
}

// The file's name decides the language: "german.tra" is imported as GERMAN. Only the last suffix
// is cut, so "my.german.tra" gives MY.GERMAN.
bool TLocalizationDlg::ImportTranslation(const QString &chosen)
{
    const QString language = QFileInfo(chosen).completeBaseName().toUpper();
    if (!IsPlainFileName(language)) {
        ErrorMsg(QStringLiteral("Invalid file name: ") + language);
        return false;
    }
    QDir().mkpath(GetTranslationDirectory());
    const QString target = GetTranslationFile(language);
    // Canonical paths resolve links and relative parts, so a file already in its place is
    // recognised however it was chosen. It must not be copied, because the target is deleted first
    // and that would be the source itself.
    const bool same = QFileInfo(chosen).canonicalFilePath() == QFileInfo(target).canonicalFilePath();
    if (!same) {
        if (QFileInfo::exists(target)) {
            if (AskReplaceFile(target, chosen, QStringLiteral("translation table")) != mrYes)
                return false;
            // QFile::copy does not overwrite an existing file, so the old one has to go first.
            if (!DeleteFileSafe(target))
                return false;
        }
        if (!QFile::copy(chosen, target)) {
            ErrorMsg(QStringLiteral("Cannot copy ") + chosen + QStringLiteral(" to ") + target);
            return false;
        }
    }
    // Also reached when the chosen file was already in place: then it is just read again.
    NewTranslation(language, true, true);
    FillGrids();
    return true;
}

void TLocalizationDlg::ImportBtnClick()
{
    QString folder = GetTranslationDirectory();
    QDir().mkpath(folder);
    QString chosen;
    GetFileFromBrowser(folder, QStringLiteral("*.TRA"), ftAny, chosen);
    if (!chosen.isEmpty())
        ImportTranslation(chosen);
}

void TLocalizationDlg::DeleteBtnClick()
{
    // Taken once, before the language is switched, so the question and the deletion concern the
    // same file.
    const QString file = currentFile();
    if (AskYesNo(QStringLiteral("Do you want to delete ") + file) != mrYes)
        return;
    DeleteFileSafe(file);
    NewTranslation(QStringLiteral("NONE"), true, false);
    FillGrids();
}

void TLocalizationDlg::FontButtonClick()
{
    TTranslationTable &t = TranslationTable();
    // A copy is edited, so cancelling the font dialog leaves the table's font alone.
    TFont font = t.InterfaceFont;
    if (!ChooseFont(font))
        return;
    // Whatever colour was picked, the text keeps the window text colour.
    font.Color = clWindowText;
    t.InterfaceFont = font;
    StringGrid1->setFont(FontToQFont(font));
    StringGrid2->setFont(FontToQFont(font));
    FontName->setText(font.Name);
    // A new font can change the text height, and with it the common row height. The font is
    // already in the table here, without waiting for OK.
    layoutGrids();
}
