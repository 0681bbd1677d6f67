#pragma once
// The repair of a damaged collection from the main window's command: the
// options dialog, the driver that runs the checks in their fixed order, and
// the separate repair of a phonetic pair from the registry window.
#include "database/repair/RepairDatabase.h"

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;
class QAction;
class TRegistry;
class TTwinRegistries;

// The program option "Remove hidden formatting" (set by the options window).
inline bool RemoveHiddenFormatting = false;

// ---- Installing rebuilt files ----
// Puts fresh in target's place and keeps the old target as kept until the
// caller has repointed what refers into it (then it deletes kept, or calls
// RestoreKeptFile). Throws EWriteError; then target is as it was.
void InstallKeepingOld(const QString &fresh, const QString &target, const QString &kept);
// Puts the kept file back in target's place.
void RestoreKeptFile(const QString &target, const QString &kept);

// ---- Twin registries ----
// Makes the relation of the pair symmetric, starting from the word twin
// (direction 1) or the transcription twin (2), with a progress box and a
// report "Recovering twin registry".
void RecoverTwinRegistries(TTwinRegistries &twins, uint8_t direction);
// Every user and the partner of each member of source must list it among its
// users in target; progress is shown from offset on.
void RecoverTwinUsers(TRegistry &source, TRegistry &target, int offset);

// ---- The options dialog ----
class TRecoveryDialog : public QDialog {
    Q_OBJECT
public:
    explicit TRecoveryDialog(QWidget *parent = nullptr);
    QCheckBox *BasicRecoveryButton, *RecoverRegistriesButton, *RebuildLexiconButton, *RebuildTranslationButton,
        *VerifyTasklistsButton, *VerifyRepHistButton, *CheckFilespaceButton, *GarbageBox, *BackupBox;
    QLabel *Label1, *LastRecoveryL;
    QPushButton *OKBtn, *CancelBtn, *CheckAll;
    QAction *MIDetailed, *InvDetailed1;
    // Whether the collection has a translation registry (read at FormShow).
    bool HasTranslation = false;

    void FormShow();
    void OKBtnClick();
    void RecoverRegistriesButtonClick();
    void BasicRecoveryButtonClick();
    void CheckAllClick();
    void MIDetailedClick() { CheckAllClick(); }
    void InvDetailed1Click() { CheckAllClick(); }
};

// Presets the options by kind (0 the repair command, 1 the repair that
// completes an upgrade, 2 a lexicon rebuild), shows the dialog and returns its
// modal result (1 = OK).
int ShowRepairOptions(uint8_t Kind);
// "None" for a date not above 1.0, else "mmm dd, yyyy, hh:nn:ss" without a
// zero time.
QString LastRecoveryText(TDateTime date);

// Runs the whole repair on the collection open in the main window: closes it,
// opens it into a repair object, runs the selected checks in their fixed order
// with a progress box and a report, closes it and opens it again.
void RecoverCollection();
