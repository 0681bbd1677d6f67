#pragma once
// The localization table: the 49 English interface texts beside their
// translations in the language in use, edited and saved to the language's
// file, exported under another name, imported from a chosen file, or deleted.
#include <QDialog>

class QLabel;
class QPushButton;
class TStringGrid;

class TLocalizationDlg : public QDialog {
    Q_OBJECT
public:
    explicit TLocalizationDlg(QWidget *parent = nullptr);

    TStringGrid *StringGrid1; // "Original", read-only
    TStringGrid *StringGrid2; // "Translation", editable
    QLabel *FontName;
    QPushButton *FontButton, *OKBtn, *CancelBtn, *ExportBtn, *ImportBtn, *DeleteBtn;

    // The grids from the table, and the caption.
    void FillGrids();
    // The translations from the second grid into the table.
    void StoreGrid();
    void OKBtnClick();
    void ExportBtnClick();
    void ImportBtnClick();
    void DeleteBtnClick();
    void FontButtonClick();
    // Copies a chosen file into translat as the language's file (asking
    // before one is replaced) and reads it; false when nothing was read.
    bool ImportTranslation(const QString &chosen);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutGrids();
    bool FEcho = false;
};
