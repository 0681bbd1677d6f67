#pragma once
// Checks of the timelines against each other and against the repetition
// history, and the mailing of the sleep data for research.
#include "platform/DateTime.h"

#include <QString>

class TSleepClass;

struct TVerificationTotals {
    int MidnightShift = 0;
    int MissingBlocks = 0;
    int RepetitionsInSleep = 0;
};

// Looks every usable repetition of every item up in the activity timeline and
// the sleep log; writes and opens reports/Timeline and Repetition history
// verification.txt of the open collection.
TVerificationTotals VerifyRepetitionHistory();

// The overlaps of sleep blocks with learning blocks, day by day, in
// reports/sleepoverlaps.txt (opened; deleted again when there is none). The
// number of overlapping days.
int WriteOverlapReport(const TSleepClass *sleepLog, const TSleepClass *activity);

// The name of the mailed copy of the sleep log: the user's name made a valid
// file name, "-", the date as "dd-mmm-yyyy" and ".tim", every space removed.
QString SleepMailFileName(const QString &userName, TDateTime when);
// The mail's text naming the three copies.
QString SleepMailText(TDateTime when, const QString &sleepLog, const QString &history, const QString &collection);

// Copies the sleep log, the repetition history and the collection file of the
// open collection to its temporary folder and hands them to the mail program,
// addressed to the research address ("Error sending sleep&learning data
// files" when the mail program does not take them). The collection file is
// copied while it stays open, and the copy's stored password is emptied. The
// copies stay until the collection closes: the mail program reads them after
// it took the message. True when the mail program took it.
bool MailSleepData();
