/*
 * Runs commands so that an exception becomes an error box and the program goes on. TApplication
 * sends every delivered event through the same guard, so a handler that throws is reported and the
 * event loop keeps running.
 */
#include "ui/GeneralError.h"

#include "config/Errors.h"
#include "config/Product.h"
#include "seams/Messages.h"

#include <exception>

namespace {
void Report(const QString& message) {
    Messages().Show(QString::fromLatin1(kApplicationTitle), message, MessageIcon::Error);
}
} // namespace

void Guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const EMeterlynError& e) {
        Report(e.Message());
    } catch (const std::exception& e) {
        Report(QString::fromUtf8(e.what()));
    } catch (...) {
        // Whatever a library threw: the program reports it and goes on, as for any error.
        Report(QStringLiteral("An unexpected error occurred."));
    }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // Stays false when the handler threw, so that event counts as not handled.
    bool result = false;
    Guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}
