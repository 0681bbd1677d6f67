/*
 * Checks how an error text and an address become a mailto link, and that sending opens that link.
 * The link tests call ErrorReportMailURL alone and read the query back decoded. The sending test
 * goes through TQVExchangeServices while a TUrlRecorder holds the opened URLs and a
 * ScriptedAnswerer answers the message box. An invalid URL is the sign of a refused address.
 */
#include "exchange/ExchangeServices.h"

#include "core/dialogs/MsgDlg.h"
#include "support/ScriptedAnswerer.h"
#include "support/ServiceDoubles.h"

#include <QDialog>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// FullyDecoded turns %26, %23 and the like back into characters, so expectations can be written as
// plain text. An absent key gives an empty string.
QString queryValue(const QUrl &url, const QString &key)
{
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

TEST(ErrorReportMail, SubjectAndBodyAboutTheText)
{
    const QUrl url = ErrorReportMailURL("Cannot open file\r\nDisk full & more #2 + 100%", "bugs2020@quorvalen.org");
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), "bugs2020@quorvalen.org");
    // The line break of the text becomes one space in the subject, while the body keeps two lines
    // and quotes each with "> ".
    EXPECT_EQ(queryValue(url, "subject"), "Quorvalen error: Cannot open file Disk full & more #2 + 100%");
    const QString body = queryValue(url, "body");
    EXPECT_TRUE(body.startsWith("Please explain what you were doing")) << body.toStdString();
    EXPECT_TRUE(body.contains("\r\n> Cannot open file\r\n> Disk full & more #2 + 100%\r\n")) << body.toStdString();
    // The plus and the ampersand of the text are encoded, not taken as query syntax.
    EXPECT_TRUE(url.toEncoded().contains("%2B%20100%25"));
    // An unencoded & from the text would split the query and give a further item.
    EXPECT_EQ(QUrlQuery(url).queryItems().size(), 2);
}

TEST(ErrorReportMail, EmptyTextAndEmptyAddress)
{
    const QUrl url = ErrorReportMailURL(QString(), QString());
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.path(), "");
    EXPECT_EQ(queryValue(url, "subject"), "Quorvalen Report");
    EXPECT_FALSE(queryValue(url, "body").contains("> "));
}

TEST(ErrorReportMail, AddressesThatAreNotPlainAreRefused)
{
    for (const char *bad : {"a@b.org?cc=c@d.org", "a@b.org&body=x", "a b@c.org", "x", "@b.org", "a@b.org%0Acc"})
        EXPECT_FALSE(ErrorReportMailURL("t", bad).isValid()) << bad;
    EXPECT_TRUE(ErrorReportMailURL("t", " first.last+tag@mail.example.org ").isValid());
}

TEST(ErrorReportMail, SendingOpensTheMailProgram)
{
    TServiceDoubles doubles;
    TUrlRecorder urls;
    TQVExchangeServices exchange;
    exchange.SendErrorReport("Disk full", "bugs@quorvalen.org");
    ASSERT_EQ(urls.Urls.size(), 1);
    // The body ends with the diagnostic report.
    const QString sent = urls.Urls[0].toString(QUrl::FullyEncoded);
    EXPECT_TRUE(sent.startsWith(ErrorReportMailURL("Disk full", "bugs@quorvalen.org").toString(QUrl::FullyEncoded)));
    EXPECT_TRUE(urls.Urls[0].query(QUrl::FullyDecoded).contains(QString(20, u'-') + "DETAILS"));

    // A bad address is reported and nothing is opened.
    ScriptedAnswerer answers;
    QString shown;
    answers.Then([&](QDialog *d) { shown = dynamic_cast<TMsgDialog *>(d)->Message(); }, "Ok");
    exchange.SendErrorReport("Disk full", "a@b.org?cc=c@d.org");
    EXPECT_EQ(urls.Urls.size(), 1);
    EXPECT_EQ(shown, "Cannot send the e-mail: invalid address\r\na@b.org?cc=c@d.org");
}

} // namespace
