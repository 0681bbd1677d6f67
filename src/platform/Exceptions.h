#pragma once
// Exceptions raised by the platform layer and the program's own code. Every one
// carries a message that the message layer shows as it stands.
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString &Message() const { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A file could not be opened (missing, no access, or held by another user).
class EFOpenError : public Exception { using Exception::Exception; };
// A file could not be created or replaced.
class EFCreateError : public Exception { using Exception::Exception; };
// Reading failed or ran past the end of the data.
class EReadError : public Exception { using Exception::Exception; };
// Writing failed (disk full, device error).
class EWriteError : public Exception { using Exception::Exception; };
// A text could not be converted to a number or date.
class EConvertError : public Exception { using Exception::Exception; };
// A value lies outside the range its destination can hold.
class ERangeError : public Exception { using Exception::Exception; };
// An integer count or sum went past the largest value of its type.
class EIntOverflow : public Exception { using Exception::Exception; };
