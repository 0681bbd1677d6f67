#pragma once
// Test helper: while it lives, the messages handed to the mail program are
// recorded instead of sent, and answered with Result (0: the mail program took
// the message).
#include "exchange/mail/MailSending.h"

#include <QList>

class TMailRecorder : public TMailProgram {
public:
    TMailRecorder() : FOld(SetMailProgram(this)) {}
    ~TMailRecorder() override { SetMailProgram(FOld); }
    TMailRecorder(const TMailRecorder &) = delete;
    TMailRecorder &operator=(const TMailRecorder &) = delete;

    int Send(const TMailMessage &message) override
    {
        Sent << message;
        return Result;
    }
    QList<TMailMessage> Sent;
    int Result = 0;

private:
    TMailProgram *FOld;
};
