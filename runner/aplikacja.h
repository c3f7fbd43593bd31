#pragma once
// The program's application object: an exception that escapes a Qt event handler is handed
// to the application's log instead of ending the program.

#include <QApplication>

namespace runner {

class AplikacjaKelvaro : public QApplication {
    Q_OBJECT
public:
    AplikacjaKelvaro(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// "std::runtime_error w obsłudze zdarzenia" for the exception being handled.
QString opisWyjatku(const std::type_info* typ);

} // namespace runner
