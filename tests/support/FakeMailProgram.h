#pragma once
// Stands in for the desktop's mail program while it lives: records every
// message handed over and answers with Result (0: the mail program took it).
#include "exchange/mail/MailSending.h"

#include <QList>
#include <functional>

class TFakeMailProgram : public TMailProgram {
public:
    TFakeMailProgram() : Old(SetMailProgram(this)) {}
    ~TFakeMailProgram() override { SetMailProgram(Old); }
    TFakeMailProgram(const TFakeMailProgram &) = delete;
    TFakeMailProgram &operator=(const TFakeMailProgram &) = delete;
    int Send(const TMailMessage &message) override
    {
        Sent.append(message);
        if (OnSend)
            OnSend(message);
        return Result;
    }
    QList<TMailMessage> Sent;
    int Result = 0;
    // Runs while the message is being handed over (the mail program reading
    // its attachments, say).
    std::function<void(const TMailMessage &)> OnSend;
    TMailProgram *Old = nullptr;
};
