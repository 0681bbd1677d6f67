#pragma once
// Mail messages whose text goes beyond the code page: German, Greek, Japanese
// and an emoji in UTF-8, sent as a text part in quoted-printable beside an
// HTML part in base64, or as one text part in base64 or 8-bit bytes. The
// subject is Greek in an encoded word.
#include <QByteArray>
#include <QList>
#include <QString>

inline const QString MailWords = QString::fromUtf8("Der Fußgänger weiß es. Καλημέρα κόσμε. 日本語を勉強します。 🎉");
inline const QString MailSubject = QString::fromUtf8("Καλημέρα");

// Quoted-printable: bytes beyond ASCII and "=" as "=XX", soft line breaks
// keeping lines short.
inline QByteArray QuotedPrintable(const QByteArray &bytes)
{
    QByteArray out, line;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const QByteArray token =
            b >= 128 || b == '=' ? "=" + QByteArray::number(b, 16).toUpper().rightJustified(2, '0') : QByteArray(1, c);
        if (line.size() + token.size() > 72) {
            out += line + "=\n";
            line.clear();
        }
        line += token;
    }
    return out + line;
}

struct TUnicodeMail {
    const char *Name;
    QByteArray Message; // line ends CR LF
};

inline QList<TUnicodeMail> UnicodeMails()
{
    const QByteArray header = "From: Ann <ann@x.org>\nTo: Bob <bob@y.org>\nSubject: =?UTF-8?B?"
                              + MailSubject.toUtf8().toBase64()
                              + "?=\nDate: Mon, 1 Jun 2020 12:00:00 +0000\nMIME-Version: 1.0\n";
    const QByteArray words = MailWords.toUtf8();
    const QByteArray html = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                            "</head><body><p>"
                            + words + "</p></body></html>";
    const QList<TUnicodeMail> mails = {
        {"alternative",
         header + "Content-Type: multipart/alternative; boundary=\"b\"\n\n--b\nContent-Type: text/plain; charset=utf-8\n"
             "Content-Transfer-Encoding: quoted-printable\n\n"
             + QuotedPrintable(words)
             + "\n--b\nContent-Type: text/html; charset=UTF-8\nContent-Transfer-Encoding: base64\n\n" + html.toBase64()
             + "\n--b--\n"},
        {"base64", header + "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
                       + words.toBase64() + "\n"},
        {"8bit", header + "Content-Type: text/plain; charset=\"UTF-8\"\nContent-Transfer-Encoding: 8bit\n\n" + words
                     + "\n"},
    };
    QList<TUnicodeMail> out;
    for (TUnicodeMail m : mails) {
        m.Message.replace("\n", "\r\n");
        out << m;
    }
    return out;
}
