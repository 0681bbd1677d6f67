#pragma once
// The services of the import and export code that the core calls. For now the
// error report by e-mail; the other entries keep their defaults until the
// import and export code provides them.
#include "core/Services.h"

#include <QUrl>

// The mailto: address of an error report about text to address: the subject
// "Quorvalen error: " + the text on one line ("Quorvalen Report" for an empty
// text), and a body that asks the sender what they were doing and quotes the
// text. An empty address leaves the choice to the user. An invalid QUrl when
// address is not a plain e-mail address. details (the diagnostic report of
// the statistics) end the body.
QUrl ErrorReportMailURL(const QString &text, const QString &address, const QString &details = QString());

class TQVExchangeServices : public TExchangeServices {
public:
    // Opens the user's mail program with the report (ErrorReportMailURL) and
    // the diagnostic report. Failures are reported with ErrorMsg.
    void SendErrorReport(const QString &text, const QString &address) override;
    void CleanTitleMarkers(QString &text) override;
    void ReplaceInsideTag(QString &html, const QString &tag, const QString &oldText, const QString &newText) override;
};
