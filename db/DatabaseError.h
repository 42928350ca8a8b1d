#pragma once
#include <QString>
#include <stdexcept>

/// The one exception kind of the database layer. Its text is what the user sees, e.g.
/// "MySQL Error Table 'x.y' doesn't exist" or "Database not defined!".
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};
