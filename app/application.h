#pragma once

#include <QApplication>

namespace korvane::app {

// The application object. A failure that no handler catches is shown in a message box naming it,
// and the program ends.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    static void reportUncaught(const char *what);
};

} // namespace korvane::app
