#pragma once

#include <QString>
#include <stdexcept>
#include <utility>

// Base of every error that ends an operation of the program's own: it carries the message the
// user is shown. Failures a user operation expects (a refused name, a missing file) are returned
// as a TResult instead.
class EMeterlynError : public std::runtime_error {
public:
    explicit EMeterlynError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};

// The outcome of a user operation: success, or the caption and text to show the user.
class [[nodiscard]] TResult {
public:
    static TResult Ok() { return TResult(); }
    static TResult Fail(QString caption, QString text) {
        TResult result;
        result.ok_ = false;
        result.caption_ = std::move(caption);
        result.text_ = std::move(text);
        return result;
    }

    explicit operator bool() const { return ok_; }
    const QString& Caption() const { return caption_; }
    const QString& Text() const { return text_; }

private:
    TResult() = default;
    bool ok_ = true;
    QString caption_;
    QString text_;
};
